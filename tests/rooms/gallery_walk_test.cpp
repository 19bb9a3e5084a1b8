// The gallery as a player meets it: a finished puzzle's picture brought from
// the shelf, hung by clicking a frame in the walk, the walk steered with the
// arrow keys and the mouse, and the gallery saved on leaving and found again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "io/app.h"
#include "rooms/gallery.h"
#include "rooms/gallery3d.h"
#include "rooms/gallery3d_probe.h"
#include "rooms/gallery_probe.h"
#include "rooms/store_room_probe.h"
#include "tests/rooms/shelf_fixture.h"
#include "ui/desktop.h"

namespace {

using namespace shelf_test;

class GalleryWalk : public Shelf {
 protected:
  void SetUp() override {
    Shelf::SetUp();
    add_box({"Harbour", 320, 240});
    add_box({"Tower", 200, 300});
    config("[BOXNAMES]\n0=Harbour\n1=Tower\n[BOXPOSS]\n0=50 100\n1=200 100\n");
    progress("Harbour", 100, 3725, "12 March");
    progress("Tower", 60, 100);
    start();
  }
  void press(int window) {
    int x, y;
    modal::centre_of(window, &x, &y);
    click(x, y);
  }
  // Hangs the finished picture of a box on the shelf in the new-picture frame.
  void bring(const char* name) {
    box* b = box_find(name);
    ASSERT_NE(b, nullptr);
    int x, y;
    centre(b, &x, &y);
    click(x, y);
    answers({yes()});  // the gallery is the first choice
    press(store_room_button(STORE_FINISHED));
  }
  // Screen position of a view column and row.
  void view_point(int column, int row, int* x, int* y) {
    window_get_screen_pos(g3d_view_window(), x, y);
    *x += G3D_VIEW_X + column;
    *y += G3D_VIEW_Y + row;
  }
  // A view column that looks at the middle of a frame, and the frame's slot.
  int frame_column(int* slot) {
    const g3d_column* cols = g3d_columns();
    for (int i = 0; i < g3d_view_width(); i++) {
      double x;
      int s = g3d_column_slot(&cols[i], &x);
      if (s >= 0 && x > 30 && x < 34) {
        *slot = s;
        return i;
      }
    }
    return -1;
  }
};

TEST_F(GalleryWalk, AFinishedPictureIsHungWithAClickAndKeptWhenTheGallerySaves) {
  bring("Harbour");
  ASSERT_EQ(window_get_background(), gallery_window());
  const gallery_record* t = gallery_temp();
  ASSERT_NE(t->picture, nullptr);
  EXPECT_EQ(t->picture->width, 248);
  EXPECT_EQ(t->picture->height, 186);
  EXPECT_STREQ(t->name, "Harbour");
  EXPECT_EQ(t->count, 48);
  EXPECT_EQ(t->seconds, 3725);
  EXPECT_STREQ(t->note, "12 March");
  EXPECT_FALSE(exists("sfiles/bimage.tmp"));

  // Click the middle of a frame: the picture goes up on the wall.
  int slot = -1;
  int column = frame_column(&slot);
  ASSERT_GE(column, 0);
  int x, y;
  view_point(column, g3d_view_height() / 2, &x, &y);
  click(x, y);
  ASSERT_NE(gallery_slot(slot)->picture, nullptr) << slot;
  EXPECT_EQ(gallery_temp()->picture, nullptr);
  frames(2);
  // It hangs the right way round in its own frame: every view column across
  // the frame shows the picture column under it (a quarter of a map unit per
  // texel, the picture centred in the 256 texels of the cell), each row a
  // nearest-neighbour pick of the picture's rows over its projected height.
  const IMG* pic = gallery_slot(slot)->picture;
  const g3d_column* cols = g3d_columns();
  const int H = g3d_view_height();
  int checked = 0, wrong = 0;
  for (int c = 0; c < g3d_view_width(); c++) {
    double cell_x;
    if (g3d_column_slot(&cols[c], &cell_x) != slot) continue;
    int pc = static_cast<int>(std::floor(4 * cell_x)) - (G3D_CELL_TEXELS - pic->width) / 2;
    int ph = cols[c].height * pic->height / G3D_CELL_TEXELS;
    if (pc < 0 || pc >= pic->width || ph <= 2) continue;
    int top = (H - ph) / 2;
    int64_t step = (static_cast<int64_t>(pic->height) << 16) / ph;
    for (int r : {top, H / 2, top + ph - 1}) {
      const uint8_t* p =
          img_pixels(pic) + ((static_cast<int64_t>(r - top) * step) >> 16) * pic->pitch + 3 * pc;
      int sx, sy;
      view_point(c, r, &sx, &sy);
      wrong += harness::pixel(sx, sy) != static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
      checked++;
    }
  }
  EXPECT_GT(checked, 60);
  EXPECT_EQ(wrong, 0);
  EXPECT_NE(std::strstr(gallery_info_text(), "Harbour"), nullptr);
  EXPECT_NE(std::strstr(gallery_info_text(), "1:2:05"), nullptr);
  // A click on an empty frame with nothing waiting in the new-picture frame
  // swaps two empty frames: nothing is asked, nothing moves or is repainted.
  int empty = -1, empty_column = -1;
  for (int c = 0; c < g3d_view_width() && empty < 0; c++) {
    double cell_x;
    int s = g3d_column_slot(&cols[c], &cell_x);
    if (s >= 0 && s != slot && cell_x > 30 && cell_x < 34 && gallery_slot(s)->picture == nullptr)
      empty = s, empty_column = c;
  }
  ASSERT_GE(empty, 0) << "an empty frame in view";
  std::vector<uint32_t> view_before;
  int vx0, vy0;
  view_point(0, 0, &vx0, &vy0);
  for (int r = 0; r < H; r++)
    for (int c = 0; c < g3d_view_width(); c++) view_before.push_back(harness::pixel(vx0 + c, vy0 + r));
  answers({yes()});
  view_point(empty_column, H / 2, &x, &y);
  click(x, y);
  frames(2);
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(gallery_slot(empty)->picture, nullptr);
  EXPECT_EQ(gallery_temp()->picture, nullptr);
  EXPECT_EQ(gallery_slot(slot)->picture, pic);
  std::vector<uint32_t> view_after;
  for (int r = 0; r < H; r++)
    for (int c = 0; c < g3d_view_width(); c++) view_after.push_back(harness::pixel(vx0 + c, vy0 + r));
  EXPECT_TRUE(view_after == view_before) << "the view changed";

  // Save and leave: nothing waits in the new-picture frame, so nothing is asked.
  answers({});
  press(gallery_save_button());
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(window_get_background(), store_room_window());
  rooms_test::Bytes file = rooms_test::slurp(path(GALLERY_FILE));
  ASSERT_GT(file.size(), 8u + 50 * 140);
  EXPECT_NE(rooms_test::get(file, 8 + 140 * static_cast<size_t>(slot)), 0);

  // Back again after a restart: the picture hangs where it was put.
  restart(800, 600);
  store_room_command(STORE_GALLERY);
  ASSERT_EQ(window_get_background(), gallery_window());
  ASSERT_NE(gallery_slot(slot)->picture, nullptr);
  EXPECT_STREQ(gallery_slot(slot)->name, "Harbour");
  EXPECT_EQ(gallery_temp()->picture, nullptr);
  press(gallery_leave_button());
  EXPECT_EQ(window_get_background(), store_room_window());
}

TEST_F(GalleryWalk, ThePictureLeftInTheNewFrameIsAskedAboutAndTheTempButtonsExplainThemselves) {
  store_room_command(STORE_GALLERY);
  ASSERT_EQ(window_get_background(), gallery_window());
  // Nothing in the frame to hang; nothing pointed at to take down.
  answers({yes(), yes()});
  press(gallery_put_button());
  press(gallery_take_button());
  EXPECT_EQ(asked(), (std::vector<std::string>{text(GALLERY_MSG_EMPTY_FRAME), text(GALLERY_MSG_NOTHING_POINTED)}));
  press(gallery_leave_button());

  bring("Harbour");
  // Leaving with the picture unhung asks first; "no" stays in the room.
  answers({no()});
  press(gallery_save_button());
  EXPECT_EQ(asked(), std::vector<std::string>{text(GALLERY_MSG_UNHUNG)});
  EXPECT_EQ(window_get_background(), gallery_window());
  ASSERT_NE(gallery_temp()->picture, nullptr);
  // Delete puts it away.
  key(SDLK_DELETE);
  EXPECT_EQ(gallery_temp()->picture, nullptr);
  answers({});
  press(gallery_save_button());
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(window_get_background(), store_room_window());
}

TEST_F(GalleryWalk, TheInformationWindowSpeaksOnlyOfTheFrameUnderTheMouse) {
  store_room_command(STORE_GALLERY);
  frames();
  int slot = -1, column = frame_column(&slot), x, y;
  ASSERT_GE(column, 0);
  view_point(column, g3d_view_height() / 2, &x, &y);
  harness::mouse_move(x, y);
  harness::step();
  frames();
  EXPECT_STREQ(gallery_info_text(), text(310).c_str()) << "an empty frame under the mouse";
  // The mouse off the view, where no frame is: nothing is said.
  int vx, vy, vw, vh;
  window_get_screen_rect(g3d_view_window(), &vx, &vy, &vw, &vh);
  ASSERT_FALSE(2 >= vx && 2 < vx + vw && 590 >= vy && 590 < vy + vh);
  harness::mouse_move(2, 590);
  harness::step();
  frames();
  EXPECT_STREQ(gallery_info_text(), "");
  harness::mouse_move(x, y);
  harness::step();
  frames();
  EXPECT_STREQ(gallery_info_text(), text(310).c_str()) << "and again when it comes back";
}

TEST_F(GalleryWalk, ArrowKeysAccelerateTheWalkAndWallsHoldItInsideTheRoom) {
  store_room_command(STORE_GALLERY);
  frames();
  double x0, y0, x, y;
  int heading;
  g3d_get_camera(&x0, &y0, &heading);
  EXPECT_EQ(heading, 90);
  // Holding the up arrow: a unit faster each tick up to ten.
  harness::key_down(SDLK_UP);
  harness::step();
  double speed, turn;
  for (int tick = 1; tick <= 12; tick++) {
    harness::advance(33);
    g3d_get_speed(&speed, &turn);
    EXPECT_EQ(speed, std::min(tick, 10)) << tick;
  }
  g3d_get_camera(&x, &y, &heading);
  EXPECT_GT(y, y0 + 40);
  // Held long enough, the far wall stops the walk ten units short.
  harness::advance(33 * 60);
  g3d_get_camera(&x, &y, &heading);
  EXPECT_LE(y, 444 - 10);
  EXPECT_GE(y, 444 - 11);
  // Let go: the speed halves each tick.
  harness::key_up(SDLK_UP);
  harness::step();
  harness::advance(33);
  g3d_get_speed(&speed, &turn);
  EXPECT_EQ(speed, 5);
  harness::advance(33 * 2);
  g3d_get_speed(&speed, &turn);
  EXPECT_EQ(speed, 1.25);
  // The left arrow turns left.
  harness::key_down(SDLK_LEFT);
  harness::step();
  harness::advance(33 * 3);
  harness::key_up(SDLK_LEFT);
  harness::step();
  harness::advance(33 * 10);
  g3d_get_camera(&x, &y, &heading);
  EXPECT_GT(heading, 90);

  // Walk mode: the mouse steers from the view centre; right click ends it.
  key(SDLK_g);
  EXPECT_EQ(g3d_walking(), 1);
  int cx, cy;
  view_point(g3d_view_width() / 2, g3d_view_height() / 2, &cx, &cy);
  int before = heading;
  harness::mouse_move(cx - 20, cy);  // to the left: turn left by ten degrees
  harness::step();
  g3d_get_camera(&x, &y, &heading);
  EXPECT_EQ(heading, (before + 10) % 360);
  key(SDLK_ESCAPE);
  EXPECT_EQ(g3d_walking(), 0);
  key(SDLK_g);
  EXPECT_EQ(g3d_walking(), 1);
  harness::mouse_down(cx, cy, 2);
  harness::mouse_up(cx, cy, 2);
  harness::step();
  EXPECT_EQ(g3d_walking(), 0);
  // Keypad plus and minus zoom within the five sizes.
  int zoom = g3d_zoom();
  key(SDLK_KP_PLUS);
  EXPECT_EQ(g3d_zoom(), std::min(zoom + 1, 4));
  for (int i = 0; i < 6; i++) key(SDLK_KP_MINUS);
  EXPECT_EQ(g3d_zoom(), 0);
  int w, h;
  window_get_size(g3d_view_window(), &w, &h);
  EXPECT_EQ(w, 148 + 10);
  EXPECT_EQ(h, 74 + 46);
  // Grown to its largest (upwards, keeping its bottom, then down from the
  // title strip), the view pushes the tool windows it reaches down below it,
  // as far as the screen lets them go.
  int view = g3d_view_window(), vx, vy;
  window_get_pos(view, &vx, &vy);
  for (int tool : {gallery_temp_window(), gallery_info_window()}) {
    window_show(tool, 1);
    window_move(tool, tool == gallery_temp_window() ? vx : vx + 320, vy + h + 10);
  }
  for (int i = 0; i < 4; i++) key(SDLK_KP_PLUS);
  window_get_pos(view, &vx, &vy);
  window_get_size(view, &w, &h);
  ASSERT_EQ(vy, DESKTOP_TITLE_HEIGHT) << "the view reaches the title strip and leaves it in sight";
  for (int tool : {gallery_temp_window(), gallery_info_window()}) {
    int tx, ty, tw, th;
    window_get_pos(tool, &tx, &ty);
    window_get_size(tool, &tw, &th);
    // Below the view, or as far down as an 800 x 600 screen lets it go.
    EXPECT_TRUE(ty >= vy + h + 10 || ty + th == 600) << "a tool window left under the view at " << ty;
    EXPECT_LE(ty + th, 600) << "a tool window pushed off the screen";
  }
  press(gallery_leave_button());
}

}  // namespace
