// The gallery without the game around it: the file of fifty slots and what a
// damaged one does, fitting pictures, the walk's view sizes, rays from the
// start, walls that stop and deflect the camera, picking a frame, and the
// new-picture frame's exchanges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "gfx/img.h"
#include "gfx/skin.h"
#include "rooms/gallery.h"
#include "rooms/gallery3d.h"
#include "rooms/gallery3d_probe.h"
#include "rooms/gallery_probe.h"
#include "tests/rooms/fixture.h"
#include "ui/lang.h"

namespace {

using rooms_test::Bytes;

// A w x h picture whose pixels tell where they are.
IMG* pattern(int w, int h, int seed) {
  IMG* img = img_new(w, h, IMG_24BIT);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* p = img_pixels(img) + y * img->pitch + 3 * x;
      p[0] = static_cast<uint8_t>(x + seed), p[1] = static_cast<uint8_t>(y * 3), p[2] = static_cast<uint8_t>(seed);
    }
  return img;
}

void hang(int slot, IMG* picture, const char* name, int count = 0, int seconds = 0, const char* note = "") {
  gallery_record* r = slot < 0 ? gallery_temp() : gallery_slot(slot);
  img_free(r->picture);
  r->picture = picture;
  std::snprintf(r->name, sizeof r->name, "%s", name);
  r->count = count;
  r->seconds = seconds;
  std::snprintf(r->note, sizeof r->note, "%s", note);
}

bool same_pixels(const IMG* a, const IMG* b) {
  if (a == nullptr || b == nullptr || a->width != b->width || a->height != b->height) return false;
  for (int y = 0; y < a->height; y++)
    if (std::memcmp(img_pixels(a) + y * a->pitch, img_pixels(b) + y * b->pitch, 3 * static_cast<size_t>(a->width)))
      return false;
  return true;
}

double distance_to_wall(double px, double py, int wall) {
  int ax, ay, bx, by;
  g3d_vertex(wall, &ax, &ay);
  g3d_vertex((wall + 1) % G3D_VERTICES, &bx, &by);
  double ex = bx - ax, ey = by - ay;
  double t = std::clamp(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
  return std::hypot(px - (ax + t * ex), py - (ay + t * ey));
}

class Gallery : public rooms_test::GameDir {
 protected:
  void SetUp() override {
    GameDir::SetUp();
    lt_init(VINDRAL_SOURCE_DIR "/assets/pack/english.ini");
    g3d_world_reset();
    g3d_set_view_width(764);
  }
  void TearDown() override {
    gallery_done();
    lt_done();
    GameDir::TearDown();
  }
  // The camera in the middle of the north wing's south side, looking north at
  // wall 9's second cell (slot 19), whose middle lies under the view centre.
  void face_slot_19() {
    g3d_set_camera(96.0, 200.0, 90);
    g3d_cast();
    g3d_pick_at(g3d_view_width() / 2, g3d_view_height() / 2);
    ASSERT_EQ(g3d_pointed_slot(), 19);
  }
};

// --- the file --------------------------------------------------------------------------------

TEST_F(Gallery, SavedSlotsComeBackWithTheirPicturesAndTheFileIsLaidOutAsTheGameReadsIt) {
  IMG* a = pattern(20, 10, 1);
  IMG* b = pattern(7, 248, 2);
  IMG* a_copy = pattern(20, 10, 1);
  IMG* b_copy = pattern(7, 248, 2);
  hang(3, a, "Harbour", 48, 3725, "12 March");
  hang(40, b, "Tower", 12, 59, "today");  // a slot the walls never show is kept all the same
  ASSERT_EQ(gallery_save(GALLERY_FILE), 1);
  EXPECT_FALSE(std::filesystem::exists(std::string(GALLERY_FILE) + ".new"));

  Bytes f = rooms_test::slurp(GALLERY_FILE);
  const size_t pic_a = 36 + 20 * 10 * 3, pic_b = 36 + 7 * 248 * 3;
  ASSERT_EQ(f.size(), 8 + 50 * 140 + pic_a + pic_b);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "GALL");
  EXPECT_EQ(rooms_test::get(f, 4), 1);
  size_t slot3 = 8 + 3 * 140;
  EXPECT_NE(rooms_test::get(f, slot3), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[slot3 + 4]), "Harbour");
  EXPECT_EQ(rooms_test::get(f, slot3 + 68), 48);
  EXPECT_EQ(rooms_test::get(f, slot3 + 72), 3725);
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[slot3 + 76]), "12 March");
  EXPECT_EQ(rooms_test::get(f, slot3 + 140), IMG_MAGIC);  // the picture follows its record
  EXPECT_EQ(rooms_test::get(f, 8), 0);                    // slot 0 is empty

  gallery_free();
  EXPECT_EQ(gallery_slot(3)->picture, nullptr);
  ASSERT_EQ(gallery_load(GALLERY_FILE), 1);
  EXPECT_TRUE(same_pixels(gallery_slot(3)->picture, a_copy));
  EXPECT_TRUE(same_pixels(gallery_slot(40)->picture, b_copy));
  EXPECT_STREQ(gallery_slot(40)->name, "Tower");
  EXPECT_EQ(gallery_slot(40)->seconds, 59);
  for (int s = 0; s < GALLERY_SLOTS; s++)
    if (s != 3 && s != 40) {
      EXPECT_EQ(gallery_slot(s)->picture, nullptr) << s;
    }
  img_free(a_copy);
  img_free(b_copy);
}

TEST_F(Gallery, ADamagedFileLoadsAsAnEmptyGalleryAndIsLeftAsItWas) {
  hang(0, pattern(30, 20, 5), "First");
  hang(49, pattern(10, 10, 6), "Last");
  ASSERT_EQ(gallery_save(GALLERY_FILE), 1);
  const Bytes good = rooms_test::slurp(GALLERY_FILE);
  const size_t pic0 = 8 + 140;  // slot 0's picture record
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"magic never written (a save cut short)", [](Bytes& b) { rooms_test::set(b, 0, 0); }},
      {"another magic", [](Bytes& b) { b[0] = 'X'; }},
      {"only the header", [](Bytes& b) { b.resize(8); }},
      {"cut inside a record", [](Bytes& b) { b.resize(8 + 140 * 2 + 70); }},
      {"cut inside the last picture", [](Bytes& b) { b.resize(b.size() - 5); }},
      {"a picture of absurd width", [pic0](Bytes& b) { rooms_test::set(b, pic0 + 4, 0x7FFFFFF0); }},
      {"a picture larger than a frame", [pic0](Bytes& b) { rooms_test::set(b, pic0 + 4, 300); }},
      {"a picture in a format of its own", [pic0](Bytes& b) { rooms_test::set(b, pic0 + 12, 1); }},
      {"empty file", [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    rooms_test::spill(GALLERY_FILE, bad);
    hang(7, pattern(4, 4, 1), "left over");
    EXPECT_EQ(gallery_load(GALLERY_FILE), 0) << c.what;
    for (int s = 0; s < GALLERY_SLOTS; s++) ASSERT_EQ(gallery_slot(s)->picture, nullptr) << c.what << " slot " << s;
    EXPECT_EQ(rooms_test::slurp(GALLERY_FILE), bad) << c.what;
  }
  std::filesystem::remove(GALLERY_FILE);
  EXPECT_EQ(gallery_load(GALLERY_FILE), 0);
}

TEST_F(Gallery, AFailedSaveLeavesTheOldFileWhole) {
  hang(2, pattern(8, 8, 3), "Old");
  ASSERT_EQ(gallery_save(GALLERY_FILE), 1);
  const Bytes old = rooms_test::slurp(GALLERY_FILE);
  hang(2, pattern(9, 9, 4), "New");
  // The new file cannot be made beside the old one.
  std::filesystem::create_directory(std::string(GALLERY_FILE) + ".new");
  EXPECT_EQ(gallery_save(GALLERY_FILE), 0);
  EXPECT_EQ(rooms_test::slurp(GALLERY_FILE), old);
  EXPECT_EQ(gallery_save("no/such/dir/gallery.dat"), 0);
}

// --- pictures and texts ----------------------------------------------------------------------

TEST_F(Gallery, PicturesAreFittedTo248EitherWayWithAnOutline) {
  struct Case {
    int w, h, fw, fh;
  };
  for (Case c : {Case{1000, 500, 248, 124}, Case{100, 100, 248, 248}, Case{500, 1000, 124, 248},
                 Case{3, 1000, 1, 248}, Case{248, 248, 248, 248}}) {
    IMG* src = pattern(c.w, c.h, 9);
    IMG* fit = gallery_fit_picture(src);
    EXPECT_EQ(fit->width, c.fw) << c.w << "x" << c.h;
    EXPECT_EQ(fit->height, c.fh) << c.w << "x" << c.h;
    EXPECT_EQ(fit->format, IMG_24BIT);
    auto rgb = [fit](int x, int y) {
      const uint8_t* p = img_pixels(fit) + y * fit->pitch + 3 * x;
      return static_cast<int32_t>(p[2] << 16 | p[1] << 8 | p[0]);
    };
    const int32_t outline = ge_color(GE_GALLERY_OUTLINE) & 0xFFFFFF;
    EXPECT_EQ(rgb(0, 0), outline);
    EXPECT_EQ(rgb(c.fw - 1, c.fh / 2), outline);
    EXPECT_EQ(rgb(c.fw / 2, c.fh - 1), outline);
    img_free(fit);
    img_free(src);
  }
}

// --- the walk ---------------------------------------------------------------------------------

TEST_F(Gallery, AWallColourMissingFromTheSkinEndsTheGame) {
  std::filesystem::create_directories("sfiles");
  rooms_test::spill("sfiles/skin.ini", rooms_test::bytes("[GALLERY]\nTexture0=40 22 18\nTexture1=130 18 4\n"
                                                         "Texture2=16 30\nTexture3=212 16 6\n"));
  EXPECT_EXIT(g3dscene_init(), ::testing::ExitedWithCode(1), "g3dscene_init: Texture2 not found in \\[GALLERY\\]");
  rooms_test::spill("sfiles/skin.ini", rooms_test::bytes("[GALLERY]\nTexture0=40 22 18\n"));
  EXPECT_EXIT(g3dscene_init(), ::testing::ExitedWithCode(1), "g3dscene_init: Texture1 not found");
}

TEST(GalleryView, TheViewGrowsWithTheZoomInStepsOfFour) {
  struct Case {
    int screen, zoom, w, h;
  };
  for (Case c : {Case{800, 4, 764, 382}, Case{800, 0, 148, 74}, Case{800, 2, 456, 228}, Case{1920, 4, 1884, 942},
                 Case{4000, 4, 2048, 1024}}) {
    int w, h;
    g3d_view_size(c.screen, c.zoom, &w, &h);
    EXPECT_EQ(w, c.w) << c.screen << " zoom " << c.zoom;
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(w % 4, 0);
  }
}

TEST_F(Gallery, FromTheStartTheViewLooksNorthAcrossTheHallAtTheFarWall) {
  g3d_cast();
  const int W = g3d_view_width();
  const g3d_column* cols = g3d_columns();
  // The centre rays meet wall 9 (y = 444) 413 units away, from inside: its own second frame.
  const g3d_column& mid = cols[W / 2];
  EXPECT_EQ(mid.wall, 9);
  EXPECT_EQ(mid.side, 1);
  double f = W * 0.5 / std::tan(40.0 * M_PI / 180.0);
  int expected = 2 * static_cast<int>(std::floor(std::floor(f * 64 / 413.0 + 0.5) / 2));
  EXPECT_NEAR(mid.height, expected, 2);
  EXPECT_EQ(mid.height % 2, 0);
  EXPECT_NEAR(mid.along, 64.0, 0.5);
  double cell_x;
  EXPECT_EQ(g3d_column_slot(&mid, &cell_x), 19);
  // Every column sees a wall of the closed room from inside, and the shortest is kept.
  int least = mid.height;
  for (int i = 0; i < W; i++) {
    ASSERT_GE(cols[i].wall, 0) << i;
    EXPECT_EQ(cols[i].side, 1) << i;
    EXPECT_GT(cols[i].height, 0);
    least = std::min(least, cols[i].height);
  }
  EXPECT_EQ(g3d_min_height(), least);
  // The left edge looks 40 degrees left of north, the right edge 40 right: left columns lie west.
  EXPECT_NE(cols[0].wall, cols[W - 1].wall);
}

TEST_F(Gallery, CellsMapToSlotsAndPictureColumnsCentredInTheirCell) {
  // Seen from inside, wall i holds slots 2i and 2i + 1; across a cell the position runs mirrored.
  struct Case {
    int wall;
    double along;
    int side, slot;
    double x;
  };
  for (Case c : {Case{0, 10.0, 1, 0, 54.0}, Case{0, 70.0, 1, 1, 58.0}, Case{17, 100.0, 1, 35, 28.0},
                 Case{5, 3.0, 0, 0, 3.0}, Case{5, 65.0, 0, 1, 1.0}}) {
    g3d_column col{100, c.wall, c.along, c.side};
    double x;
    EXPECT_EQ(g3d_column_slot(&col, &x), c.slot) << c.wall << " " << c.along;
    EXPECT_DOUBLE_EQ(x, c.x);
  }
  g3d_column none{0, -1, 0.0, 0};
  double x;
  EXPECT_EQ(g3d_column_slot(&none, &x), -1);
  // A 248-wide picture leaves four texels of wall each side; a 124-wide one 66.
  struct Pic {
    double x;
    int width, column;
  };
  for (Pic p : {Pic{0.0, 248, -1}, Pic{1.0, 248, 0}, Pic{32.0, 248, 124}, Pic{62.9, 248, 247}, Pic{63.0, 248, -1},
                Pic{16.0, 124, -1}, Pic{16.5, 124, 0}, Pic{47.25, 124, 123}, Pic{48.0, 124, -1}}) {
    EXPECT_EQ(g3d_picture_column(p.x, p.width), p.column) << p.x << " " << p.width;
  }
}

TEST_F(Gallery, WalkingStraightAtAWallStopsTenUnitsShortOfIt) {
  g3d_set_camera(128.0, 31.0, 270);  // facing wall 0 (y = 1)
  g3d_move(0, 50.0);
  double x, y;
  int heading;
  g3d_get_camera(&x, &y, &heading);
  EXPECT_NEAR(x, 128.0, 1e-6);
  EXPECT_GE(distance_to_wall(x, y, 0), 10.0);
  EXPECT_LT(distance_to_wall(x, y, 0), 11.0);
  EXPECT_EQ(heading, 270);
  // Backwards walks away again; turns wrap round the circle.
  g3d_move(0, -5.0);
  g3d_get_camera(&x, &y, &heading);
  EXPECT_GT(distance_to_wall(x, y, 0), 14.0);
  g3d_move(-280, 0.0);
  g3d_get_camera(&x, &y, &heading);
  EXPECT_EQ(heading, 350);
}

TEST_F(Gallery, WalkingAtThirtyDegreesToAWallSlidesAlongIt) {
  g3d_set_camera(100.0, 31.0, 330);  // 30 degrees off wall 0, heading for it
  g3d_move(0, 100.0);
  double x, y;
  int heading;
  g3d_get_camera(&x, &y, &heading);
  EXPECT_EQ(heading, 330);
  EXPECT_GE(distance_to_wall(x, y, 0), 10.0);
  EXPECT_LT(y, 12.0);
  // Unblocked the walk would have reached x = 134.6 where it met the wall; sliding takes it well past.
  EXPECT_GT(x, 160.0);
  // Nowhere along the way did it come closer than ten units to any wall.
  for (int w = 0; w < G3D_WALLS; w++) EXPECT_GE(distance_to_wall(x, y, w), 10.0) << w;
}

TEST_F(Gallery, PickingFindsTheFrameAndTellsWhetherThePictureItselfIsUnderThePointer) {
  face_slot_19();
  const int W = g3d_view_width(), H = g3d_view_height();
  EXPECT_EQ(g3d_picture_hit(), 0);
  EXPECT_STREQ(gallery_info_text(), lt_get(310));  // an empty frame
  hang(19, pattern(248, 124, 3), "Harbour", 48, 3725, "12 March");
  g3d_repick();
  EXPECT_EQ(g3d_picture_hit(), 1);
  EXPECT_NE(std::strstr(gallery_info_text(), "Harbour"), nullptr);
  EXPECT_NE(std::strstr(gallery_info_text(), "1:2:05"), nullptr);
  const int h = g3d_columns()[W / 2].height;
  const int ph = h * 124 / 256;
  // On the wall above the picture: the frame, not the picture.
  g3d_pick_at(W / 2, (H - ph) / 2 - 3);
  EXPECT_EQ(g3d_pointed_slot(), 19);
  EXPECT_EQ(g3d_picture_hit(), 0);
  EXPECT_STREQ(gallery_info_text(), "");
  // Above the wall (the ceiling) and outside the view: nothing.
  g3d_pick_at(W / 2, (H - h) / 2 - 2);
  EXPECT_EQ(g3d_pointed_slot(), -1);
  g3d_pick_at(W + 5, H / 2);
  EXPECT_EQ(g3d_pointed_slot(), -1);
}

TEST_F(Gallery, TheNewPictureFrameTradesWholeRecordsWithThePointedFrame) {
  face_slot_19();
  hang(-1, pattern(40, 30, 1), "Harbour", 48, 100, "today");
  IMG* harbour = gallery_temp()->picture;
  // Onto the empty wall frame: the new-picture frame empties.
  gallery_swap();
  EXPECT_EQ(gallery_slot(19)->picture, harbour);
  EXPECT_STREQ(gallery_slot(19)->name, "Harbour");
  EXPECT_EQ(gallery_slot(19)->count, 48);
  EXPECT_EQ(gallery_temp()->picture, nullptr);
  EXPECT_STREQ(gallery_temp()->name, "");
  // Swapping two empty frames (another frame in view, the new-picture frame
  // just emptied) does nothing.
  const g3d_column* cols = g3d_columns();
  int other = -1;
  for (int c = 0; c < g3d_view_width() && other < 0; c++) {
    double cell_x;
    int s = g3d_column_slot(&cols[c], &cell_x);
    if (s >= 0 && s != 19 && cell_x > 30 && cell_x < 34) {
      g3d_pick_at(c, g3d_view_height() / 2);
      other = s;
    }
  }
  ASSERT_GE(other, 0) << "another frame in view";
  ASSERT_EQ(g3d_pointed_slot(), other);
  ASSERT_EQ(gallery_slot(other)->picture, nullptr);
  gallery_swap();
  EXPECT_EQ(g3d_pointed_slot(), other);
  EXPECT_EQ(gallery_slot(other)->picture, nullptr);
  EXPECT_STREQ(gallery_slot(other)->name, "");
  EXPECT_EQ(gallery_temp()->picture, nullptr);
  EXPECT_STREQ(gallery_temp()->name, "");
  EXPECT_EQ(gallery_slot(19)->picture, harbour);
  EXPECT_STREQ(gallery_info_text(), lt_get(310));
  // Taken down and hung again.
  face_slot_19();
  gallery_take();
  EXPECT_EQ(gallery_temp()->picture, harbour);
  EXPECT_EQ(gallery_slot(19)->picture, nullptr);
  gallery_put();
  EXPECT_EQ(gallery_slot(19)->picture, harbour);
  // A second picture changes places with the one on the wall.
  hang(-1, pattern(20, 20, 2), "Tower", 12);
  IMG* tower = gallery_temp()->picture;
  gallery_put();
  EXPECT_EQ(gallery_slot(19)->picture, tower);
  EXPECT_EQ(gallery_temp()->picture, harbour);
  EXPECT_STREQ(gallery_temp()->name, "Harbour");
  EXPECT_NE(std::strstr(gallery_info_text(), "Tower"), nullptr);
  // Put away: gone for good.
  gallery_discard();
  EXPECT_EQ(gallery_temp()->picture, nullptr);
  EXPECT_EQ(gallery_slot(19)->picture, tower);
}

}  // namespace
