// Where a piece lies on the screen: exact quarter turns, the corners of a
// turned mask and of the shadow under a lifted piece, and rectangles clipped
// to the screen.
#include "puzzle/geometry.h"

#include <gtest/gtest.h>

#include "gfx/img.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"

namespace {

TEST(Rotate, QuarterTurnsAreExactAndCounterClockwiseOnScreen) {
  struct Case {
    int angle;
    dpoint out;
  } cases[] = {{0, {3, 5}}, {90, {5, -3}}, {180, {-3, -5}}, {270, {-5, 3}}, {-90, {-5, 3}}, {450, {5, -3}}};
  for (const auto& c : cases) {
    dpoint r = rotate_point({3, 5}, c.angle);
    EXPECT_EQ(r.x, c.out.x) << c.angle;
    EXPECT_EQ(r.y, c.out.y) << c.angle;
  }
  // A point right of the centre goes up the screen on a positive turn.
  io_point p = rotate_about({110, 50}, {100, 50}, 90);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 40);
  // Coordinates are rounded to the nearest pixel on both sides of zero.
  p = rotate_point_int({10, 0}, 45);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, -7);
  p = rotate_point_int({-10, 3}, 30);  // (-7.16, 7.60)
  EXPECT_EQ(p.x, -7);
  EXPECT_EQ(p.y, 8);
}

// One shape with a 60 x 70 mask and an 80 x 90 shadow 10 left of and 8 above it.
class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    pix_init();
    shape_table_alloc(1);
    piece_shape& s = shape_table()[0];
    s.mask = img_new(60, 70, IMG_16BIT);
    s.shadow = img_new(80, 90, IMG_8BIT);
    s.shadow_dx = -10;
    s.shadow_dy = -8;
    piece_table_alloc(1);
    p = pieces();
    p->x = 100;
    p->y = 50;
  }
  void TearDown() override {
    piece_table_free();
    shape_table_free();
  }
  piece* p = nullptr;
};

TEST_F(Geometry, CornersAndRectangleOfATurnedPiece) {
  struct Case {
    int angle;
    dpoint corners[4];
    int32_t rect[4];
  } cases[] = {
      {0, {{100, 50}, {159, 50}, {159, 119}, {100, 119}}, {100, 50, 159, 119}},
      {90, {{100, 50}, {100, -9}, {169, -9}, {169, 50}}, {100, -9, 169, 50}},
      {180, {{100, 50}, {41, 50}, {41, -19}, {100, -19}}, {41, -19, 100, 50}},
  };
  for (const auto& c : cases) {
    p->angle = c.angle;
    int32_t tl[2], br[2];
    piece_geometry(p, 0, tl, br);
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(p->corners[k].x, c.corners[k].x) << c.angle << " corner " << k;
      EXPECT_EQ(p->corners[k].y, c.corners[k].y) << c.angle << " corner " << k;
    }
    for (int k = 0; k < 4; k++) EXPECT_EQ(p->rect[k], c.rect[k]) << c.angle;
    EXPECT_EQ(tl[0], c.rect[0]);
    EXPECT_EQ(br[1], c.rect[3]);
  }
  // The shadow falls down and right by the lift, its own offset added.
  p->angle = 0;
  p->lift = 4;
  int32_t tl[2], br[2];
  piece_geometry(p, 1, tl, br);
  EXPECT_EQ(tl[0], 94);
  EXPECT_EQ(tl[1], 46);
  EXPECT_EQ(br[0], 173);
  EXPECT_EQ(br[1], 135);
}

TEST_F(Geometry, RectanglesAreClippedToTheScreen) {
  io_video_select(0);
  io_video_create(320, 240, 24);
  io_tiles_init();
  struct Case {
    int x, y, angle, lift;
    int32_t rect[4], shadow[4];
  } cases[] = {
      {100, 50, 90, 0, {100, 0, 169, 50}, {0, 0, -1, 0}},  // resting: no shadow
      {100, 50, 0, 4, {100, 50, 159, 119}, {94, 46, 173, 135}},
      {290, 200, 0, 4, {290, 200, 319, 239}, {284, 196, 319, 239}},
      {400, 50, 0, 0, {0, 0, -1, 0}, {0, 0, -1, 0}},    // off the right
      {-70, 20, 0, 7, {0, 0, -1, 0}, {0, 19, 6, 108}},  // only the shadow shows
  };
  for (const auto& c : cases) {
    p->x = c.x;
    p->y = c.y;
    p->angle = c.angle;
    p->lift = c.lift;
    piece_update_rects(p);
    if (c.rect[2] == -1)
      EXPECT_EQ(p->rect[2], -1) << c.x;
    else
      for (int k = 0; k < 4; k++) EXPECT_EQ(p->rect[k], c.rect[k]) << c.x << " rect " << k;
    if (c.shadow[2] == -1)
      EXPECT_EQ(p->shadow_rect[2], -1) << c.x;
    else
      for (int k = 0; k < 4; k++) EXPECT_EQ(p->shadow_rect[k], c.shadow[k]) << c.x << " shadow " << k;
  }
  // Invalidating marks what shows, the shadow included.
  io_video_begin_paint();
  io_flush_tiles();
  io_video_end_paint();
  p->x = 100;
  p->y = 50;
  p->lift = 4;
  piece_update_rects(p);
  piece_invalidate(p);
  EXPECT_TRUE(io_is_dirty(170, 130, 1, 1));
  EXPECT_FALSE(io_is_dirty(0, 200, 1, 1));
  io_tiles_done();
  io_video_close();
}

}  // namespace
