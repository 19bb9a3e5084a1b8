// Piece rendering: the lookup tables, the pixel rules of every span kind, the
// light that stays put while a piece turns, whole-pixel stepping that lands on
// the very pixels of fixed-point stepping, drawing kept to dirty tiles, the
// repaint marks of a frame, and a golden frame of lit, turned, selected and
// lifted pieces with their shadows.
#include "puzzle/render.h"
#include "puzzle/render_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "io/tiles.h"
#include "io/video.h"
#include "io/video_probe.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "tests/puzzle/table_fixture.h"

namespace {

using puzzle_test::Table;

// The rules written out plainly, to check the tables against.
int shade_rule(int level, int c) {
  int b = static_cast<int>(std::floor(level * 255.0 / 31.0 + 0.5));
  if (b <= 128) return (c * b) >> 7;
  return ((127 - (b - 128)) * c + (b - 128) * 255) / 127;
}
int blend_rule(int coverage, int level, int d, int c) {
  int cover = static_cast<int>(std::floor((31 - coverage) * d / 31.0 + 0.5));
  int shade = static_cast<int>(std::floor(coverage * shade_rule(level, c) / 31.0 + 0.5));
  return (cover + shade) & 255;
}

// A normal code from azimuth and elevation steps.
int code(int azimuth, int elevation) { return azimuth << 4 | (15 - elevation); }

TEST(RenderTables, HoldTheRules) {
  render_tables_init();
  const uint8_t* cover = render_cover_table();
  const uint8_t* shade = render_shade_table();
  const uint16_t* light = render_light_table();
  // Coverage is the low five bits of whatever byte indexes the cover table.
  EXPECT_EQ(cover[200 << 8 | 0], 200);
  EXPECT_EQ(cover[200 << 8 | 31], 0);
  EXPECT_EQ(cover[200 << 8 | 0xE0 | 16], 97);  // 15 * 200 / 31 = 96.8
  // A flat normal is level 16, which lightens a little: B = 132.
  EXPECT_EQ(render_light_of(0), 128);
  EXPECT_EQ(light[31], RENDER_FLAT_LEVEL << 11 | 31 << 6);
  EXPECT_EQ(shade[16 << 13 | 31 << 8 | 100], (123 * 100 + 4 * 255) / 127);
  EXPECT_EQ(shade[0 << 13 | 31 << 8 | 200], 0);
  EXPECT_EQ(shade[31 << 13 | 31 << 8 | 7], 255);
  EXPECT_EQ(shade[16 << 13 | 0 << 8 | 255], 0);  // no coverage, nothing of the picture
  for (int level : {0, 9, 16, 17, 25, 31})
    for (int a : {1, 16, 30})
      for (int c : {0, 77, 255})
        EXPECT_EQ(shade[level << 13 | a << 8 | c], std::floor(a * shade_rule(level, c) / 31.0 + 0.5))
            << level << " " << a << " " << c;
  // The second half repeats the first, so a turned azimuth wraps round.
  for (int j : {0, 31, 4321, 32767}) EXPECT_EQ(light[j], light[j + 32768]);
  // Slopes facing the light (upper left) are bright, those facing away dark.
  int towards = render_light_of(code(24, 8)), away = render_light_of(code(56, 8));
  EXPECT_GT(towards, 128);
  EXPECT_LT(away, 128);
  EXPECT_EQ(light[code(24, 8) << 5 | 31] >> 11, towards >> 3);
}

TEST(RenderTables, RotationCodeIsTheAzimuthOffset) {
  struct Case {
    int angle, out;
  } cases[] = {{0, 0}, {90, 16 << 4}, {180, 32 << 4}, {359, 63 << 4}, {360, 0}, {-90, 48 << 4}, {27, 4 << 4}};
  for (const auto& c : cases) EXPECT_EQ(rotation_code(c.angle), c.out) << c.angle;
}

// Spans over hand-made images: one row of four mask words on a table of one colour.
class Spans : public Table {
 protected:
  static constexpr uint8_t kTable[3] = {40, 80, 120};
  static constexpr uint8_t kPic[4][3] = {{10, 20, 30}, {100, 150, 200}, {1, 2, 3}, {50, 60, 70}};

  void SetUp() override {
    Table::SetUp();
    pic_ = img_new(4, 1, IMG_24BIT);
    std::memcpy(img_pixels(pic_), kPic, 12);
    io_video_begin_paint();
  }
  void TearDown() override {
    io_video_end_paint();
    img_free(mask_);
    img_free(pic_);
    Table::TearDown();
  }
  void words(std::vector<uint16_t> w) {
    img_free(mask_);
    mask_ = img_new(static_cast<int>(w.size()), 1, IMG_16BIT);
    for (size_t i = 0; i < w.size(); i++) {
      img_pixels(mask_)[2 * i] = static_cast<uint8_t>(w[i]);
      img_pixels(mask_)[2 * i + 1] = static_cast<uint8_t>(w[i] >> 8);
    }
  }
  // Fills the row at (10, 10) with kind, the picture and mask as source.
  void draw(int kind, const IMG* image, int rotation = 0) {
    for (int x = 0; x < 20; x++) set(x, 10, kTable[0] | kTable[1] << 8 | kTable[2] << 16);
    span_select(kind);
    span_set_source(image, pic_, 0, 0, rotation);
    int w = image->width - 1;
    dpoint sc[4] = {{10, 10}, {10.0 + w, 10}, {10.0 + w, 10}, {10, 10}};
    dpoint tc[4] = {{0, 0}, {1.0 * w, 0}, {1.0 * w, 0}, {0, 0}};
    int32_t tl[2] = {0, 0}, br[2] = {kW - 1, kH - 1};
    quad_fill(sc, tc, tl, br);
  }
  static std::vector<int> channels(int x) {
    const uint8_t* p = addr(x, 10);
    return {p[0], p[1], p[2]};
  }
  IMG* mask_ = nullptr;
  IMG* pic_ = nullptr;
};

TEST_F(Spans, PieceRuleOfEveryKind) {
  words({0x8000, 31, 0, 16});
  for (int kind : {0x10, 0x11, 0x30, 0x31, 0, 1}) {
    bool selected = (kind & 0x20) != 0;
    draw(kind, mask_);
    // Flat and fully covered: the picture exactly, red full when selected.
    EXPECT_EQ(channels(10), (std::vector<int>{10, 20, selected ? 255 : 30})) << kind;
    // Coverage 31 without a bevel: the picture at level 16.
    std::vector<int> lit;
    for (int c = 0; c < 3; c++) lit.push_back(shade_rule(16, c == 2 && selected ? 255 : kPic[1][c]));
    EXPECT_EQ(channels(11), lit) << kind;
    EXPECT_EQ(channels(12), (std::vector<int>{40, 80, 120})) << kind;
    // Half covered: half table, half lit picture.
    std::vector<int> half;
    for (int c = 0; c < 3; c++)
      half.push_back(blend_rule(16, 16, kTable[c], c == 2 && selected ? 255 : kPic[3][c]));
    EXPECT_EQ(channels(13), half) << kind;
    // Neither side of the row is touched.
    EXPECT_EQ(channels(9), (std::vector<int>{40, 80, 120}));
    EXPECT_EQ(channels(14), (std::vector<int>{40, 80, 120}));
  }
  // A kind of no routine draws nothing.
  draw(0x40, mask_);
  EXPECT_EQ(channels(10), (std::vector<int>{40, 80, 120}));
}

TEST_F(Spans, ShadowRuleDarkensThroughTheTable) {
  IMG* shadow = img_new(3, 1, IMG_8BIT);
  img_pixels(shadow)[0] = 255;
  img_pixels(shadow)[1] = 0;
  img_pixels(shadow)[2] = 128;
  for (int kind : {8, 9}) {
    draw(kind, shadow);
    EXPECT_EQ(channels(10), (std::vector<int>{0, 0, 0})) << kind;
    EXPECT_EQ(channels(11), (std::vector<int>{40, 80, 120})) << kind;
    EXPECT_EQ(channels(12), (std::vector<int>{20, 40, 60})) << kind;  // 127 / 255 of the table
  }
  img_free(shadow);
}

TEST_F(Spans, TheLightStaysPutWhileThePieceTurns) {
  // A slope facing the lower right, turned half round, faces the light.
  words({static_cast<uint16_t>(code(56, 8) << 5 | 31)});
  draw(0x10, mask_, rotation_code(180));
  std::vector<int> turned = channels(10);
  words({static_cast<uint16_t>(code(24, 8) << 5 | 31)});
  draw(0x10, mask_, 0);
  EXPECT_EQ(turned, channels(10));
  draw(0x10, mask_, rotation_code(180));
  EXPECT_NE(turned, channels(10));
}

TEST_F(Spans, BackwardsAndClippedSpans) {
  words({0x8000, 0x8000, 0x8000, 0x8000});
  span_select(0x10);
  span_set_source(mask_, pic_, 0, 0, 0);
  int32_t tl[2] = {0, 0}, br[2] = {kW - 1, kH - 1};
  for (int x = 0; x < 20; x++) set(x, 10, 0x787878);
  // Corners given the wrong way round: every span runs backwards and draws nothing.
  dpoint back[4] = {{13, 10}, {10, 10}, {10, 10}, {13, 10}};
  dpoint tc[4] = {{0, 0}, {3, 0}, {3, 0}, {0, 0}};
  quad_fill(back, tc, tl, br);
  for (int x = 8; x < 16; x++) EXPECT_EQ(px(x, 10), 0x787878u) << x;
  // A clip from column 12 to 12 draws the third picture pixel only.
  dpoint fwd[4] = {{10, 10}, {13, 10}, {13, 10}, {10, 10}};
  int32_t ctl[2] = {12, 0}, cbr[2] = {12, kH - 1};
  quad_fill(fwd, tc, ctl, cbr);
  EXPECT_EQ(px(11, 10), 0x787878u);
  EXPECT_EQ(px(12, 10), 0x030201u);
  EXPECT_EQ(px(13, 10), 0x787878u);
}

class Pieces : public Table {};

// Pieces at right angles take short cuts: whole-pixel steps in the span
// routines, and a piece drawn mask row by mask row, the first time in a pose,
// and from its sprite of runs of alike words from the second time on. Each
// must put down exactly the pixels of fixed-point stepping, lit and selected
// pieces and shadows alike.
TEST_F(Pieces, RightAngleShortCutsLandWhereFixedPointStepsDo) {
  make_puzzle(256, 192, 64, 2);
  piece& p = at(5);
  const piece_shape& shape = shape_table()[p.shape];
  p.x = 300;
  p.y = 200;
  p.lift = cut_lift();
  zorder_to_top(&p);
  auto screen_bytes = [] {
    std::vector<uint8_t> out;
    for (int y = 0; y < kH; y++) out.insert(out.end(), addr(0, y), addr(0, y) + 3 * kW);
    return out;
  };
  auto clear = [] {
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) set(x, y, 0x4080c0);
  };
  for (int angle : {0, 90, 180, 270}) {
    for (int selected : {0, 1}) {
      p.angle = angle;
      p.selected = selected;
      piece_update_rects(&p);
      for (int which = 0; which < 2; which++) {
        std::vector<uint8_t> frames[4];
        int64_t short_cuts[4] = {};  // spans drawn with whole-pixel steps, by way
        for (int way = 0; way < 4; way++) {
          int64_t whole0, all0, whole1, all1;
          render_span_counts(&whole0, &all0);
          io_invalidate(0, 0, kW, kH);
          io_video_begin_paint();
          clear();
          if (way < 2) {
            int kind = (which == 0 ? 0x10 | (selected ? 0x20 : 0) : 8) | (way == 0 ? 0 : 1);
            span_select(kind);
            if (which == 0)
              span_set_source(shape.mask, picture_, p.pic_x, p.pic_y, rotation_code(angle));
            else
              span_set_source(shape.shadow, nullptr, 0, 0, 0);
            const int32_t* r = which == 0 ? p.rect : p.shadow_rect;
            int32_t tl[2] = {r[0], r[1]}, br[2] = {r[2], r[3]};
            quad_fill(which == 0 ? p.corners : p.shadow_corners, which == 0 ? p.tex : p.shadow_tex, tl, br);
          } else {
            piece_draw(&p, which);
          }
          frames[way] = screen_bytes();
          render_span_counts(&whole1, &all1);
          short_cuts[way] = whole1 - whole0;
          io_flush_tiles();
          io_video_end_paint();
        }
        std::string what =
            "angle " + std::to_string(angle) + (selected ? " selected" : "") + (which ? " shadow" : " piece");
        EXPECT_TRUE(frames[0] == frames[1]) << what << ": whole-pixel steps";
        // The comparison above means something only if the short cut ran.
        EXPECT_EQ(short_cuts[0], 0) << what;
        EXPECT_GT(short_cuts[1], 20) << what << ": the whole-pixel routine drew the rows";
        EXPECT_TRUE(frames[0] == frames[2]) << what << ": mask rows";
        EXPECT_TRUE(frames[0] == frames[3]) << what << ": drawn again, from the sprite";
        // A piece is drawn from its mask the first time only.
        if (which == 0) {
          EXPECT_GT(short_cuts[2], 20) << what;
          EXPECT_EQ(short_cuts[3], 0) << what;
        }
        int changed = 0;
        for (int y = 0; y < kH; y++)
          for (int x = 0; x < kW; x++) changed += px(x, y) != 0x4080c0u;
        EXPECT_GT(changed, 2000) << what;
      }
    }
  }
}

// What the renderer keeps of the shapes goes with the picture: a second
// puzzle cut with other tabs is drawn from its own masks.
TEST_F(Pieces, ANewPuzzleIsDrawnFromItsOwnShapes) {
  for (int edge_type : {1, 4}) {
    if (edge_type != 1) {
      render_set_picture(nullptr);
      img_free(picture_);
      piece_table_free();
      shape_table_free();
    }
    make_puzzle(256, 192, 64, edge_type);
    piece& p = at(5);
    p.x = 200;
    p.y = 150;
    piece_update_rects(&p);
    std::vector<uint8_t> frames[2];
    for (int way = 0; way < 2; way++) {
      io_invalidate(0, 0, kW, kH);
      io_video_begin_paint();
      for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) set(x, y, 0);
      if (way == 0) {
        span_select(0x10);
        span_set_source(shape_table()[p.shape].mask, picture_, p.pic_x, p.pic_y, 0);
        int32_t tl[2] = {p.rect[0], p.rect[1]}, br[2] = {p.rect[2], p.rect[3]};
        quad_fill(p.corners, p.tex, tl, br);
      } else {
        piece_draw(&p, 0);
      }
      for (int y = 0; y < kH; y++) frames[way].insert(frames[way].end(), addr(0, y), addr(0, y) + 3 * kW);
      io_flush_tiles();
      io_video_end_paint();
    }
    EXPECT_TRUE(frames[0] == frames[1]) << "edge type " << edge_type;
  }
}

// Only marked tiles are drawn into, and there exactly what a whole repaint
// draws: rows and columns of tiles with clean ones between them, at right
// angles (mask rows) and in mid-turn (the scan conversion).
TEST_F(Pieces, DrawingStaysInsideDirtyTiles) {
  make_puzzle(256, 192, 64);
  int tw, th, cols, rows;
  io_tiles_geometry(&tw, &th, &cols, &rows);
  piece& p = at(0);
  for (int angle : {0, 27, 90, 180}) {
    p.x = 400;
    p.y = 200;
    p.angle = angle;
    refresh();
    frame(0x00ff00);
    std::vector<uint32_t> whole;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) whole.push_back(px(x, y));
    clean_tiles();
    // Three tiles under the piece, with clean tiles between them.
    int tx = (p.rect[0] + 8) / tw, ty = (p.rect[1] + 8) / th;
    std::vector<std::pair<int, int>> marked = {{tx, ty}, {tx + 2, ty}, {tx, ty + 2}, {tx + 1, ty + 3}};
    for (auto [cx, cy] : marked) io_invalidate(cx * tw, cy * th, 1, 1);
    io_video_begin_paint();
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) set(x, y, 0x00ff00);
    pieces_draw_resting();
    int drawn = 0;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        bool dirty = false;
        for (auto [cx, cy] : marked) dirty = dirty || (x / tw == cx && y / th == cy);
        uint32_t want = dirty ? whole[static_cast<size_t>(y) * kW + x] : 0x00ff00u;
        ASSERT_EQ(px(x, y), want) << "angle " << angle << " at " << x << "," << y;
        drawn += dirty && want != 0x00ff00u;
      }
    EXPECT_GT(drawn, tw * th) << angle;
    io_flush_tiles();
    io_video_end_paint();
  }
}

TEST_F(Pieces, AFrameRepaintsWhereAPieceWasAndIs) {
  make_puzzle(256, 192, 64);
  frame();
  clean_tiles();
  // Nothing changed: nothing to repaint.
  pieces_prepare_frame();
  EXPECT_FALSE(io_is_dirty(0, 0, kW, kH));
  // Moved: the old place and the new one. A piece changed by hand is put on
  // the active list, as the table puts there what it changes.
  piece& p = at(3);
  int old_x = p.rect[0] + 5, old_y = p.rect[1] + 5;
  p.x += 200;
  p.y += 150;
  piece_touch(&p);
  pieces_prepare_frame();
  EXPECT_TRUE(io_is_dirty(old_x, old_y, 1, 1));
  EXPECT_TRUE(io_is_dirty(p.rect[0] + 5, p.rect[1] + 5, 1, 1));
  EXPECT_EQ(p.drawn_x, p.x);
  EXPECT_FALSE(io_is_dirty(0, kH - 1, 1, 1));
  // Lifted: the shadow's place as well; marked dirty: its place only.
  clean_tiles();
  p.lift = cut_lift();
  piece_touch(&p);
  pieces_prepare_frame();
  ASSERT_NE(p.shadow_rect[2], -1);
  EXPECT_TRUE(io_is_dirty(p.shadow_rect[2], p.shadow_rect[3], 1, 1));
  clean_tiles();
  at(8).dirty = 1;
  piece_touch(&at(8));
  pieces_prepare_frame();
  EXPECT_TRUE(io_is_dirty(at(8).rect[0], at(8).rect[1], 1, 1));
  EXPECT_EQ(at(8).dirty, 0);
}

// Every pixel of a table with resting pieces at all four quarter turns and one
// caught in mid-turn, a joined group, selected pieces, and two lifted pieces
// whose shadows fall over the table and a piece. Kept as a BMP beside the
// other screenshots for a look.
TEST_F(Pieces, GoldenFrame) {
  make_puzzle(320, 256, 64, 1, 0, 0, 0);
  struct Place {
    int index, x, y, angle, selected, lifted;
  } places[] = {
      {7, 360, 20, 0, 0, 0},    {8, 460, 110, 90, 0, 0}, {9, 460, 230, 180, 0, 0}, {13, 340, 330, 270, 0, 0},
      {12, 170, 250, 45, 0, 0}, {10, 30, 270, 0, 1, 0},  {14, 560, 300, 90, 1, 0}, {11, 250, 160, 0, 0, 1},
      {15, 520, 40, 27, 1, 1},  {16, 40, 190, 0, 0, 0},
  };
  for (const auto& pl : places) {
    piece& p = at(pl.index);
    p.x = pl.x;
    p.y = pl.y;
    p.angle = pl.angle;
    p.selected = pl.selected;
    p.lift = pl.lifted ? cut_lift() : 0;
    if (pl.lifted) zorder_to_top(&p);
  }
  // Pieces 0, 1, 5 and 6 lie joined at their places in the picture; the rest are off the table.
  for (int i : {0, 1, 5, 6}) {
    solved(i, 30, 20);
    at(i).group = 0;
  }
  for (int i : {2, 3, 4, 17, 18, 19}) at(i).x = 2000;
  refresh();
  frame();
  std::filesystem::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  EXPECT_TRUE(io_video_save_bmp(VINDRAL_BINARY_DIR "/screenshots/table_pieces.bmp"));
  EXPECT_EQ(checksum(), 0x3aff1188a37125aull) << std::hex << checksum();
}

}  // namespace
