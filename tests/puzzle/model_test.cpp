// The puzzle model: the two random sequences, grid metrics and jitter, the
// chequerboard of tab directions, the shuffle, bringing pieces to rest on the
// table, groups, the connected percentage and the z-order list.
#include "puzzle/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/img.h"
#include "io/gdi.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/rtrand.h"
#include "tests/puzzle/fixture.h"

namespace {

using puzzle_test::describe;

// Adds resets of the table size, the connected percentage and both random sequences to the shared
// fixture. These run before WithCurves::TearDown frees the tables and compares the block count, so
// no test hands its state to the next.
class Model : public puzzle_test::WithCurves {
 protected:
  void TearDown() override {
    table_set_size(0, 0);
    connected_percent_set(0);
    random_reset();
    rt_srand(1);
    WithCurves::TearDown();
  }
  // Pieces from bottom to top, checking the links both ways.
  static std::vector<int> stack() {
    // Walks the z-order from the bottom through the above links and records each piece's index as
    // its offset in the piece table. Each piece's below link must name the piece visited just
    // before it, and the last one visited must be the top.
    std::vector<int> out;
    const piece* prev = nullptr;
    for (piece* p = zorder_bottom(); p != nullptr; p = p->above) {
      EXPECT_EQ(p->below, prev);
      out.push_back(static_cast<int>(p - pieces()));
      prev = p;
      // Stops a walk that would never end if the above links ever formed a cycle.
      if (out.size() > 100000) break;
    }
    EXPECT_EQ(zorder_top(), prev);
    return out;
  }
};

// Right after random_reset, draws of next_random(100) give 24 and then 99; later tests use 24 to
// see whether anything drew since a reset.
TEST(PuzzleRandom, EveryLayoutStartsTheSameSequence) {
  random_reset();
  EXPECT_EQ(next_random(100), 24u);
  EXPECT_EQ(next_random(100), 99u);
  random_reset();
  // n = 0 draws nothing: the next draw is still the first of the sequence.
  EXPECT_EQ(next_random(0), 0u);
  EXPECT_EQ(next_random(100), 24u);
  random_reset();
}

// Seeded with 1, the runtime generator gives fixed raw values. rt_rand_mod takes the next raw
// value modulo n: 6334 % 10 = 4.
TEST(RuntimeRandom, OneSequenceFromOne) {
  rt_srand(1);
  EXPECT_EQ(rt_rand(), 41);
  EXPECT_EQ(rt_rand(), 18467);
  EXPECT_EQ(rt_rand_mod(10), 4);  // 6334
  // A modulus of nothing still moves the sequence on.
  EXPECT_EQ(rt_rand_mod(0), 0);  // 26500
  EXPECT_EQ(rt_rand(), 19169);
  // Reseeds so later tests start from the same runtime sequence.
  rt_srand(1);
}

// The cases fit cols = w / s and mx = (w - cols * s) / 2, both rounded down. For example, 1900 /
// 43 = 44 columns using 1892 pixels, which leaves 8, so mx = 4. On the other axis, 1000 / 43 = 23
// rows using 989 pixels, which leaves 11, so my = 5.
TEST(Layout, MetricsCentreThePieces) {
  struct Case {
    int w, h, s, cols, rows, mx, my;
  } cases[] = {
      {640, 480, 64, 10, 7, 0, 16},
      {1900, 1000, 43, 44, 23, 4, 5},
      {101, 100, 50, 2, 2, 0, 0},
      {99, 400, 100, 0, 4, 49, 0},  // narrower than a piece: no columns
  };
  for (const auto& c : cases) {
    puzzle_desc d = describe(c.w, c.h, c.s);
    int cols, rows, mx, my;
    layout_metrics(&d, &cols, &rows, &mx, &my);
    EXPECT_EQ(cols, c.cols) << c.w << "x" << c.h << " / " << c.s;
    EXPECT_EQ(rows, c.rows) << c.w << "x" << c.h << " / " << c.s;
    EXPECT_EQ(mx, c.mx) << c.w << "x" << c.h << " / " << c.s;
    EXPECT_EQ(my, c.my) << c.w << "x" << c.h << " / " << c.s;
  }
}

// Edge type 3 with no jitter gives a 10 x 7 grid with (10 + 1) x (7 + 1) points stored row by row.
// The last check reads 24, the first value after a reset, so the layout drew no random numbers.
TEST_F(Model, RegularGridDrawsNoRandomNumbers) {
  puzzle_desc d = describe(640, 480, 64, 0, 3);
  layout_build(&d);
  EXPECT_EQ(d.piece_count, 70);
  EXPECT_EQ(puzzle_current()->piece_count, 70);
  const grid_point* g = layout_grid();
  for (int i = 0; i <= 7; i++)
    for (int j = 0; j <= 10; j++) {
      EXPECT_EQ(g[i * 11 + j].x, 64 * j);
      EXPECT_EQ(g[i * 11 + j].y, 64 * i);
    }
  EXPECT_EQ(next_random(100), 24u);
}

// 1000 x 800 at 50 gives 20 x 16 pieces and 21 x 17 points. A jitter of 10 moves the inner points
// by -5 to 4 pixels on each axis, and leaves the border points where they are.
TEST_F(Model, JitterMovesInnerPointsOnly) {
  puzzle_desc d = describe(1000, 800, 50, 10);
  layout_build(&d);
  const grid_point* g = layout_grid();
  int lo = 0, hi = 0;
  for (int i = 0; i <= 16; i++)
    for (int j = 0; j <= 20; j++) {
      int dx = g[i * 21 + j].x - 50 * j, dy = g[i * 21 + j].y - 50 * i;
      if (i == 0 || j == 0 || i == 16 || j == 20) {
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, 0);
        continue;
      }
      lo = std::min({lo, dx, dy});
      hi = std::max({hi, dx, dy});
    }
  EXPECT_EQ(lo, -5);
  EXPECT_EQ(hi, 4);
  // The same description gives the same grid: the generator starts afresh.
  std::vector<int> first;
  // Packs each point into one number (y stays below 10000), so the second build can be compared
  // point by point.
  for (int k = 0; k < 21 * 17; k++) first.push_back(g[k].x * 10000 + g[k].y);
  layout_build(&d);
  for (int k = 0; k < 21 * 17; k++)
    EXPECT_EQ(layout_grid()[k].x * 10000 + layout_grid()[k].y, first[static_cast<size_t>(k)]);
}

// 200 x 150 at 50 gives 4 x 3 pieces and 5 x 4 points, read with at(column, row). The checked
// points show 0x80 set where column + row is odd. Every border edge has type 0.
TEST_F(Model, TabsAlternateAndBordersAreStraight) {
  puzzle_desc d = describe(200, 150, 50, 0, 5);
  layout_build(&d);
  const grid_point* g = layout_grid();
  auto at = [&](int j, int i) { return g[i * 5 + j]; };
  EXPECT_EQ(at(1, 1).h_type, 5);
  EXPECT_EQ(at(1, 1).v_type, 5);
  EXPECT_EQ(at(1, 2).h_type, 5 | 0x80);
  EXPECT_EQ(at(1, 2).v_type, 5 | 0x80);
  EXPECT_EQ(at(2, 1).v_type, 5 | 0x80);
  for (int i = 0; i <= 3; i++) {
    EXPECT_EQ(at(0, i).v_type, 0);
    EXPECT_EQ(at(4, i).v_type, 0);
  }
  for (int j = 0; j <= 4; j++) {
    EXPECT_EQ(at(j, 0).h_type, 0);
    EXPECT_EQ(at(j, 3).h_type, 0);
  }
  EXPECT_EQ(at(0, 1).h_type, 5 | 0x80);  // a row's first edge is inner
}

TEST_F(Model, OutlinePreviewDrawsTheCutLines) {
  io_video_select(0);
  io_video_create(400, 300, 24);
  io_tiles_init();
  io_gdi_begin();
  ge_draw_reset();
  io_video_begin_paint();
  int pitch;
  uint8_t* fb = io_video_pixels(&pitch);
  // Paints the whole framebuffer white at 3 bytes per pixel, so a black first byte can only come
  // from a drawn line.
  for (int y = 0; y < 300; y++) std::fill(fb + y * pitch, fb + y * pitch + 400 * 3, 255);
  puzzle_desc d = describe(330, 250, 80, 0, 0);  // straight edges, margins (5, 5)
  layout_build(&d);
  layout_outline_draw(10, 20);
  auto black = [&](int x, int y) { return fb[y * pitch + 3 * x] == 0; };
  // Borders on the pieces' outer pixels; inner lines on the last pixel of the piece before them.
  EXPECT_TRUE(black(100, 25));   // top border, y = 20 + 5
  EXPECT_TRUE(black(15, 100));   // left border
  EXPECT_TRUE(black(100, 264));  // bottom border, 25 + 240 - 1
  EXPECT_TRUE(black(334, 100));  // right border, 15 + 320 - 1
  EXPECT_TRUE(black(100, 104));  // first inner row line, 25 + 80 - 1
  EXPECT_TRUE(black(94, 150));   // first inner column line, 15 + 80 - 1
  // The pixels on either side of a line stay white, so each line is one pixel wide.
  EXPECT_FALSE(black(100, 105));
  EXPECT_FALSE(black(100, 103));
  EXPECT_FALSE(black(60, 60));
  EXPECT_FALSE(black(100, 24));
  io_video_end_paint();
  io_gdi_end();
  io_tiles_done();
  io_video_close();
}

// 400 x 300 at 50 gives 48 pieces. The same checks run once with turning off and once with it on.
TEST_F(Model, ShuffleScattersThePiecesOverTheTable) {
  for (int rotate : {0, 1}) {
    SCOPED_TRACE(rotate ? "turned" : "upright");
    cut(describe(400, 300, 50, 20, 1, rotate));
    table_set_size(800, 600);
    rt_srand(1);
    pieces_shuffle();
    std::set<int> angles;
    std::vector<int> first;
    for (int i = 0; i < piece_count(); i++) {
      // Works on a copy because piece_geometry writes the corners and rectangle into the piece it
      // is given.
      piece p = pieces()[i];
      EXPECT_EQ(p.group, -1);
      EXPECT_EQ(p.lift, 0);
      EXPECT_EQ(p.dropped, 0);
      EXPECT_EQ(p.angle % 90, 0);
      EXPECT_EQ(p.drawn_x, p.x);
      EXPECT_EQ(p.drawn_angle, p.angle);
      // Wholly on the table, turned as it lies, and below the title strip.
      int32_t tl[2], br[2];
      piece_geometry(&p, 0, tl, br);
      EXPECT_GE(tl[0], 0) << i;
      EXPECT_LT(br[0], 800) << i;
      EXPECT_GE(tl[1], 20) << i;
      EXPECT_LT(br[1], 600) << i;
      angles.insert(p.angle);
      first.insert(first.end(), {p.x, p.y, p.angle});
    }
    // Turned deals use all four quarter turns; upright deals use only 0.
    EXPECT_EQ(angles.size(), rotate ? 4u : 1u);
    // The z-order holds every piece exactly once: sorted, it reads 0 to 47.
    std::vector<int> order = stack();
    ASSERT_EQ(order.size(), 48u);
    std::sort(order.begin(), order.end());
    for (int i = 0; i < 48; i++) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    // The runtime generator alone decides the deal.
    rt_srand(1);
    pieces_shuffle();
    for (int i = 0; i < piece_count(); i++) {
      const piece& p = pieces()[i];
      EXPECT_EQ((std::vector<int>{p.x, p.y, p.angle}),
                (std::vector<int>(first.begin() + 3 * i, first.begin() + 3 * i + 3)));
    }
  }
}

// The cases fit truncating the angle to a multiple of 90 towards zero, then wrapping it into 0 to
// 270. For example, -45 gives 0 and -90 gives 270. Settling also clears every motion flag and
// syncs the drawn angle.
TEST_F(Model, SettleBringsEveryPieceToRest) {
  cut(describe(120, 60, 60));
  table_set_size(800, 600);
  // With a table delta of (5, 7) pending, settling leaves drawn_x at 300 and the delta reads zero
  // afterwards.
  table_delta_add(5, 7);
  struct Case {
    int angle, rest;
  } cases[] = {{95, 90}, {-90, 270}, {450, 90}, {-45, 0}, {359, 270}, {720, 0}};
  for (const auto& c : cases) {
    piece& p = pieces()[0];
    p.x = 300;
    p.y = 200;
    p.angle = c.angle;
    p.selected = p.carried = p.turning = p.turn_queued = p.dirty = 1;
    pieces_settle();
    EXPECT_EQ(p.angle, c.rest) << c.angle;
    EXPECT_EQ(p.selected + p.carried + p.turning + p.turn_queued + p.dirty + p.dropped, 0);
    EXPECT_EQ(p.drawn_angle, c.rest);
    EXPECT_EQ(p.drawn_x, 300);
  }
  int dx, dy;
  table_delta_get(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

// 180 x 120 at 60 gives 6 pieces. A dropped piece or group is moved back only when no centre in it
// lies on the 800 x 600 table.
TEST_F(Model, DroppedPiecesArePushedBackUntilACentreIsOnTheTable) {
  cut(describe(180, 120, 60));
  table_set_size(800, 600);
  piece* t = pieces();
  const piece_shape& s0 = shape_table()[t[0].shape];
  // Places piece p so that its centre lies at (cx, y centre on the table).
  auto centre_at = [&](piece& p, int cx, int cy) {
    int w = shape_table()[p.shape].mask->width, h = shape_table()[p.shape].mask->height;
    // (2x + w - 1) / 2 truncates towards zero.
    p.x = cx < 0 && w % 2 == 0 ? cx - w / 2 : cx - (w - 1) / 2;
    p.y = cy - (h - 1) / 2;
  };
  // Starts every piece loose and centred, so only the pieces a case moves are off the table.
  for (int i = 0; i < piece_count(); i++) {
    t[i].group = -1;
    centre_at(t[i], 400, 300);
  }
  // Alone: 30 pixels left of the table moves 30 right; 25 below moves 25 up.
  centre_at(t[0], -30, 300);
  centre_at(t[1], 400, 625);
  int x0 = t[0].x, y1 = t[1].y;
  t[0].dropped = t[1].dropped = 1;
  keep_on_table();
  EXPECT_EQ(t[0].x, x0 + 30);
  EXPECT_EQ(t[1].y, y1 - 25);
  EXPECT_EQ(t[0].dropped + t[1].dropped, 0);
  // A group with one centre on the table stays.
  t[0].group = t[1].group = t[3].group = 0;
  centre_at(t[0], -100, 300);
  centre_at(t[1], 10, 300);
  centre_at(t[3], -300, 300);
  int before[3] = {t[0].x, t[1].x, t[3].x};
  t[0].dropped = 1;
  keep_on_table();
  EXPECT_EQ(t[0].x, before[0]);
  EXPECT_EQ(t[1].x, before[1]);
  EXPECT_EQ(t[3].x, before[2]);
  // All off: the group moves as far as its nearest member needs, all of it together.
  centre_at(t[1], -40, 300);
  before[1] = t[1].x;
  t[3].dropped = 1;
  keep_on_table();
  EXPECT_EQ(t[0].x, before[0] + 40);
  EXPECT_EQ(t[1].x, before[1] + 40);
  EXPECT_EQ(t[3].x, before[2] + 40);
  EXPECT_EQ(t[0].dropped + t[1].dropped + t[3].dropped, 0);
  (void)s0;
}

// 3 x 3 pieces have 12 shared edges, each counted from both sides: 24 entries. One joined pair
// gives 2 / 24, which shows as 8.
TEST_F(Model, GroupsAndTheConnectedPercentage) {
  cut(describe(150, 150, 50));  // 3 x 3: 24 neighbour entries
  piece* t = pieces();
  for (int i = 0; i < 9; i++) t[i].group = -1;
  connected_percent_update();
  EXPECT_EQ(connected_percent(), 0);
  EXPECT_EQ(group_size(&t[4]), 1);
  t[0].group = t[1].group = 1;
  connected_percent_update();
  EXPECT_EQ(connected_percent(), 8);  // 2 of 24, counted from both sides
  EXPECT_EQ(group_size(&t[0]), 2);
  EXPECT_EQ(group_size(&t[2]), 1);
  // Two separate groups that happen to lie side by side are not connected.
  t[2].group = 2;
  connected_percent_update();
  EXPECT_EQ(connected_percent(), 8);
  for (int i = 0; i < 9; i++) t[i].group = 4;
  connected_percent_update();
  EXPECT_EQ(connected_percent(), 100);
  EXPECT_EQ(group_size(&t[8]), 9);
  // One pair among 400 pieces is below 1 % but shows as 1.
  cut(describe(1000, 1000, 50));
  for (int i = 0; i < piece_count(); i++) pieces()[i].group = -1;
  pieces()[0].group = pieces()[1].group = 0;
  connected_percent_update();
  EXPECT_EQ(connected_percent(), 1);
}

// A freshly allocated table has an empty z-order. zorder_insert_above(a, b) moves b directly above
// a. Each step works on the order the step before left, so the table's order matters.
TEST_F(Model, ZOrderList) {
  piece_table_alloc(5);
  piece* t = pieces();
  EXPECT_EQ(zorder_bottom(), nullptr);
  for (int i = 0; i < 4; i++) zorder_to_top(&t[i]);
  EXPECT_EQ(stack(), (std::vector<int>{0, 1, 2, 3}));
  struct Step {
    const char* what;
    void (*op)(piece*);
    std::vector<int> after;
  } steps[] = {
      {"to top", [](piece* p) { zorder_to_top(&p[1]); }, {0, 2, 3, 1}},
      {"to top, already there", [](piece* p) { zorder_to_top(&p[1]); }, {0, 2, 3, 1}},
      {"above the bottom", [](piece* p) { zorder_insert_above(&p[0], &p[3]); }, {0, 3, 2, 1}},
      {"above the top", [](piece* p) { zorder_insert_above(&p[1], &p[2]); }, {0, 3, 1, 2}},
      {"above itself", [](piece* p) { zorder_insert_above(&p[3], &p[3]); }, {0, 3, 1, 2}},
      {"already directly above", [](piece* p) { zorder_insert_above(&p[0], &p[3]); }, {0, 3, 1, 2}},
      {"bottom taken out", [](piece* p) { zorder_unlink(&p[0]); }, {3, 1, 2}},
      {"top taken out", [](piece* p) { zorder_unlink(&p[2]); }, {3, 1}},
      {"one not in the list", [](piece* p) { zorder_unlink(&p[4]); }, {3, 1}},
      {"middle insert", [](piece* p) { zorder_insert_above(&p[3], &p[0]); }, {3, 0, 1}},
      {"last ones out",
       [](piece* p) {
         zorder_unlink(&p[3]);
         zorder_unlink(&p[0]);
         zorder_unlink(&p[1]);
       },
       {}},
      {"into an empty list", [](piece* p) { zorder_to_top(&p[2]); }, {2}},
  };
  for (const auto& s : steps) {
    s.op(t);
    EXPECT_EQ(stack(), s.after) << s.what;
  }
}

// With jitter 30, binding moves each piece's picture position by its shape's mask offset. It also
// sets the texture corners to span the whole mask and the whole shadow, from 0 to width - 1 and
// height - 1.
TEST_F(Model, BoundShapesMovePiecesOntoTheirMasks) {
  cut(describe(200, 150, 50, 30));
  std::vector<int> px, py;
  for (int i = 0; i < piece_count(); i++) {
    px.push_back(pieces()[i].pic_x);
    py.push_back(pieces()[i].pic_y);
  }
  pieces_bind_shapes();
  for (int i = 0; i < piece_count(); i++) {
    const piece& p = pieces()[i];
    const piece_shape& s = shape_table()[p.shape];
    EXPECT_EQ(p.pic_x, px[static_cast<size_t>(i)] + s.mask_dx);
    EXPECT_EQ(p.pic_y, py[static_cast<size_t>(i)] + s.mask_dy);
    EXPECT_EQ(p.tex[0].x, 0);
    EXPECT_EQ(p.tex[2].x, s.mask->width - 1);
    EXPECT_EQ(p.tex[2].y, s.mask->height - 1);
    EXPECT_EQ(p.tex[3].y, s.mask->height - 1);
    EXPECT_EQ(p.shadow_tex[1].x, s.shadow->width - 1);
    EXPECT_EQ(p.shadow_tex[3].y, s.shadow->height - 1);
  }
}

}  // namespace
