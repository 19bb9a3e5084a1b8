// The play table: the hit test on what is drawn, snapping within 5 degrees
// and half a piece size squared, groups merging onto the resting neighbour,
// dropped pieces kept on the table, the finish noticed once, selecting by
// Ctrl-click, band and loose pieces, quarter turns over ten ticks, and the
// click-and-carry rule through the game's real event road.
#include "puzzle/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "io/app.h"
#include "io/event.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/render.h"
#include "tests/harness/harness.h"
#include "tests/puzzle/table_fixture.h"
#include "ui/window.h"
#include "ui/window_probe.h"

namespace {

using puzzle_test::Table;

struct Calls {
  int sparkles = 0, stops = 0, finished = 0, count = 0;
};
Calls& calls() {
  static Calls c;
  return c;
}
const table_hooks kHooks = {
    [](int, int) { calls().sparkles++; },
    [] { calls().stops++; },
    [](int n) {
      calls().finished++;
      calls().count = n;
    },
};

class Play : public Table {
 protected:
  void SetUp() override {
    Table::SetUp();
    calls() = Calls{};
    table_set_hooks(&kHooks);
  }
  // Lifts piece i as a pick-up does and puts it at (x, y).
  static void carry(int i, int x, int y, int angle = 0) {
    piece& p = at(i);
    p.x = x;
    p.y = y;
    p.angle = angle;
    p.carried = 1;
    p.lift = cut_lift();
    piece_touch(&p);
  }
  // Pieces from bottom to top.
  static std::vector<int> stack() {
    std::vector<int> out;
    for (piece* p = zorder_bottom(); p != nullptr; p = p->above)
      out.push_back(static_cast<int>(p - pieces()));
    return out;
  }
};

TEST_F(Play, HitTestFollowsTheDrawnMask) {
  make_puzzle(256, 192, 64, 1);
  // Piece 5 (an inner piece with tabs) turned a quarter, piece 6 on top of it.
  piece& p = at(5);
  p.x = 400;
  p.y = 300;
  p.angle = 90;
  zorder_to_top(&p);
  refresh();
  const IMG* mask = shape_table()[p.shape].mask;
  // The mask's pixel (u, v) lies on the screen at the piece's place plus (u, v) turned.
  int hits = 0, holes = 0;
  for (int v = 0; v < mask->height; v += 3)
    for (int u = 0; u < mask->width; u += 3) {
      io_point s = rotate_point_int({u, v}, 90);
      const uint8_t* w = img_pixels(mask) + v * mask->pitch + 2 * u;
      bool solid = w[0] != 0 || w[1] != 0;
      piece* hit = pick_piece_at(400 + s.x, 300 + s.y);
      EXPECT_EQ(hit == &p, solid) << u << "," << v;
      hits += solid;
      holes += !solid;
    }
  EXPECT_GT(hits, 100);
  EXPECT_GT(holes, 10);  // the corners beside the tabs are holes, though inside the rectangle
  // The topmost piece wins, and it is what is drawn that counts, not where a piece is going.
  piece& q = at(6);
  q.x = 390;
  q.y = 230;
  refresh();
  zorder_to_top(&q);
  EXPECT_EQ(pick_piece_at(q.x + 32, q.y + 32), &q);
  q.x = 100;
  EXPECT_EQ(pick_piece_at(390 + 32, 230 + 32), &q);
  EXPECT_EQ(pick_piece_at(5, 5), nullptr);
}

TEST_F(Play, SnapsWithinFiveDegreesAndHalfAPieceSquared) {
  make_puzzle(256, 192, 64, 1);  // 4 x 3 pieces of 64: snapping reaches 32 squared
  struct Case {
    int dx, dy, p_angle, q_angle;
    bool snaps;
  } cases[] = {
      {5, 0, 0, 0, true},      {6, 0, 0, 0, false}, {0, -5, 0, 0, true},  {-6, 0, 0, 0, false},
      {4, 4, 0, 0, true},      {4, 5, 0, 0, false}, {5, 0, 90, 90, true}, {0, 6, 90, 90, false},
      {3, -2, 180, 180, true}, {0, 0, 3, 0, true},  {0, 0, 6, 0, false},  {0, 0, 0, 90, false},
      {0, 0, 270, 0, false},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < piece_count(); i++) {
      at(i).group = -1;
      at(i).x = 2000;  // out of reach of every other piece
    }
    // Piece 5 rests; piece 6, its right-hand neighbour, comes down next to it.
    piece& q = at(5);
    q.x = 300;
    q.y = 200;
    q.angle = c.q_angle;
    io_point off = rotate_point_int({at(6).pic_x - q.pic_x, at(6).pic_y - q.pic_y}, c.q_angle);
    carry(6, q.x + off.x + c.dx, q.y + off.y + c.dy, c.p_angle);
    drop_all();
    piece& p = at(6);
    EXPECT_EQ(p.carried, 0);
    EXPECT_EQ(p.lift, 0);
    EXPECT_EQ(p.group != -1, c.snaps) << c.dx << "," << c.dy << " at " << c.p_angle << "/" << c.q_angle;
    if (c.snaps) {
      // Snapped exactly into place, at the neighbour's angle; the neighbour never moves.
      EXPECT_EQ(p.x, 300 + off.x);
      EXPECT_EQ(p.y, 200 + off.y);
      EXPECT_EQ(p.angle, c.q_angle);
      EXPECT_EQ(q.x, 300);
      EXPECT_EQ(p.group, q.group);
      EXPECT_EQ(p.group, 5);  // a new group takes the resting piece's index
    } else {
      EXPECT_EQ(p.x, q.x + off.x + c.dx);
    }
  }
  EXPECT_GT(calls().sparkles, 0);
}

// Easy snapping joins within a fifth of a piece (12 pixels at 64, 6 at 32);
// without it the table's own squared half-piece holds (5 pixels at 64, 4 at 32).
TEST_F(Play, EasySnappingReachesAFifthOfAPiece) {
  const struct {
    int size, dx, dy;
    bool easy, snaps;
  } cases[] = {
      {64, 5, 0, false, true}, {64, 6, 0, false, false}, {64, 12, 0, true, true}, {64, 13, 0, true, false},
      {64, 8, 8, true, true},  {64, 7, 10, true, false}, {64, 0, -12, true, true}, {32, 4, 0, false, true},
      {32, 5, 0, false, false}, {32, 6, 0, true, true},  {32, 4, 5, true, false},  {32, -6, 0, true, true},
  };
  int cut_size = 0;
  for (const auto& c : cases) {
    if (c.size != cut_size) {
      render_set_picture(nullptr);
      img_free(picture_);
      make_puzzle(c.size * 4, c.size * 3, c.size, 1);
      cut_size = c.size;
    }
    table_set_easy_snapping(c.easy ? 1 : 0);
    for (int i = 0; i < piece_count(); i++) at(i).group = -1;
    for (int i = 0; i < piece_count(); i++) at(i).x = 4000;  // out of reach of every other piece
    piece& q = at(5);
    q.x = 300;
    q.y = 200;
    carry(6, q.x + at(6).pic_x - q.pic_x + c.dx, q.y + at(6).pic_y - q.pic_y + c.dy);
    drop_all();
    EXPECT_EQ(at(6).group != -1, c.snaps) << c.size << ": " << c.dx << "," << c.dy << (c.easy ? " easy" : "");
  }
  table_set_easy_snapping(0);
}

TEST_F(Play, APieceJoiningTwoGroupsBringsThemTogetherOnTheLastOne) {
  make_puzzle(192, 192, 64, 1);  // 3 x 3; piece 4's neighbours are 1, 3, 7, 5
  for (int i = 0; i < 9; i++) at(i).x = 2000;
  // Group A (0, 1) at its places from (100, 50); group B (2, 5) three pixels to the right of that.
  for (int i : {0, 1}) {
    solved(i, 100, 50);
    at(i).group = 1;
  }
  for (int i : {2, 5}) {
    solved(i, 103, 50);
    at(i).group = 2;
  }
  carry(4, 101 + at(4).pic_x, 50 + at(4).pic_y);
  zorder_to_top(&at(4));
  drop_all();
  // 4 joined A first (A's id), then B, which decided where everything lies.
  for (int i : {0, 1, 2, 4, 5}) {
    EXPECT_EQ(at(i).group, 1) << i;
    EXPECT_EQ(at(i).x, 103 + at(i).pic_x) << i;
    EXPECT_EQ(at(i).y, 50 + at(i).pic_y) << i;
  }
  EXPECT_EQ(group_size(&at(4)), 5);
  EXPECT_EQ(calls().sparkles, 2);
  EXPECT_EQ(connected_percent(), 10 * 100 / 24);  // 5 of 12 joins, counted from both sides
  // The joined pieces sit directly above the piece they joined last.
  std::vector<int> z = stack();
  auto pos = [&](int i) { return std::find(z.begin(), z.end(), i) - z.begin(); };
  for (int i : {0, 1, 2, 4}) EXPECT_GT(pos(i), pos(5)) << i;
}

TEST_F(Play, DroppedPiecesStayOnTheTable) {
  make_puzzle(256, 192, 64, 1);
  piece& p = at(5);
  auto centre = [&p] {
    piece copy = p;
    int32_t tl[2], br[2];
    piece_geometry(&copy, 0, tl, br);
    return io_point{(tl[0] + br[0]) / 2, (tl[1] + br[1]) / 2};
  };
  // Its centre 30 pixels left of the table: it comes 30 pixels right.
  int x = -200;
  for (; x < 0; x++) {
    carry(5, x, 100);
    if (centre().x == -30) break;
  }
  ASSERT_EQ(centre().x, -30);
  drop_all();
  EXPECT_EQ(p.x, x + 30);
  EXPECT_EQ(p.dropped, 0);
  // Below the table: pushed up until its centre lies on the bottom edge.
  carry(5, 300, kH + 50);
  drop_all();
  EXPECT_EQ(centre().y, kH);
  EXPECT_EQ(p.x, 300);
  // A carried group with one centre still on the table stays where it was dropped.
  at(6).group = at(5).group = 5;
  carry(5, -200, 100);
  carry(6, 10, 100);
  drop_all();
  EXPECT_EQ(at(5).x, -200);
  EXPECT_EQ(at(6).x, 10);
}

TEST_F(Play, TheFinishIsNoticedOnce) {
  make_puzzle(128, 64, 64, 1);  // two pieces
  at(0).x = 100;
  carry(1, 100 + at(1).pic_x - at(0).pic_x + 3, at(0).y + 2);
  drop_all();
  EXPECT_EQ(group_size(&at(0)), 2);
  EXPECT_EQ(connected_percent(), 100);
  EXPECT_EQ(calls().finished, 1);
  EXPECT_EQ(calls().count, 2);
  EXPECT_EQ(calls().stops, 1);
  // Carried about and dropped again, the finished puzzle says nothing more.
  for (int i : {0, 1}) carry(i, at(i).x + 40, at(i).y);
  drop_all();
  EXPECT_EQ(calls().finished, 1);
  EXPECT_EQ(connected_percent(), 100);
}

// Pieces put down one by one at their places, each joining whatever groups lie
// next to it: every group's ring and size match the group ids, the connected
// count matches a full recount, and the frames between repaint only what moved.
TEST_F(Play, JoinsOneByOneKeepGroupsAsTheIdsSay) {
  make_puzzle(256, 192, 64, 1);  // 4 x 3
  for (int i = 0; i < 12; i++) at(i).x = 3000;
  solved(0, 100, 50);
  refresh();
  frame();
  for (int i : {1, 6, 4, 11, 2, 9, 3, 8, 10, 5, 7}) {
    carry(i, 100 + at(i).pic_x, 50 + at(i).pic_y);
    frame();
    drop_all();
    frame();
    for (int k = 0; k < 12; k++) {
      std::vector<int> same;
      for (int m = 0; m < 12; m++)
        if (m == k || (at(k).group != -1 && at(m).group == at(k).group)) same.push_back(m);
      const int32_t* list;
      int n = group_members(&at(k), &list);
      EXPECT_EQ(std::vector<int>(list, list + n), same) << "after " << i << ", piece " << k;
      EXPECT_EQ(group_size(&at(k)), static_cast<int>(same.size())) << "after " << i << ", piece " << k;
    }
    int counted = connected_percent();
    connected_percent_update();
    EXPECT_EQ(counted, connected_percent()) << "after " << i;
    // Nothing moves now: a frame repaints nothing.
    clean_tiles();
    pieces_prepare_frame();
    EXPECT_FALSE(io_is_dirty(0, 0, kW, kH)) << "after " << i;
  }
  EXPECT_EQ(group_size(&at(7)), 12);
  EXPECT_EQ(calls().finished, 1);
  for (int i = 0; i < 12; i++) EXPECT_EQ(at(i).x, 100 + at(i).pic_x) << i;
}

TEST_F(Play, CtrlClickBandAndLooseSelection) {
  make_puzzle(256, 192, 64, 1);  // 12 pieces, spread out apart
  for (int i = 0; i < 12; i++) {
    at(i).x = 20 + (i % 6) * 105;
    at(i).y = 20 + (i / 6) * 150;
  }
  at(2).group = at(9).group = 2;
  refresh();
  auto selected = [] {
    std::vector<int> out;
    for (int i = 0; i < 12; i++)
      if (at(i).selected) out.push_back(i);
    return out;
  };
  auto centre = [](int i) {
    return io_point{(at(i).rect[0] + at(i).rect[2]) / 2, (at(i).rect[1] + at(i).rect[3]) / 2};
  };
  // Ctrl-click on a grouped piece selects the whole group; again deselects it.
  io_point c = centre(2);
  EXPECT_EQ(input_play(EV_MOUSE_DOWN, c.x, c.y, MB_LEFT | MB_CTRL), 1);
  EXPECT_EQ(selected(), (std::vector<int>{2, 9}));
  EXPECT_EQ(at(9).dirty, 1);
  input_play(EV_MOUSE_DOWN, c.x, c.y, MB_LEFT | MB_CTRL);
  EXPECT_TRUE(selected().empty());
  // A click on the bare table deselects; a right click there too.
  input_play(EV_MOUSE_DOWN, centre(4).x, centre(4).y, MB_LEFT | MB_CTRL);
  EXPECT_EQ(input_play(EV_MOUSE_DOWN, 630, 395, MB_RIGHT), 0);
  EXPECT_TRUE(selected().empty());
  // A band over the top row's first three centres, short of them by less than a
  // fifth of a piece, toggles them; piece 2 brings its group.
  io_point a = centre(0), b = centre(2);
  int32_t band[4] = {a.x + 12, a.y - 20, b.x - a.x - 24, 40};
  EXPECT_EQ(input_play(WE_BAND_END, 0, 0, reinterpret_cast<intptr_t>(band)), 1);
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 9}));
  band[0] = a.x + 13;  // 13 is beyond the margin of 12
  input_play(WE_BAND_END, 0, 0, reinterpret_cast<intptr_t>(band));
  EXPECT_EQ(selected(), (std::vector<int>{0}));
  // Loose pieces: groups go to the bottom by size, lone pieces on top, selected.
  at(5).group = at(6).group = at(7).group = 5;
  select_loose();
  std::vector<int> z = stack();
  ASSERT_EQ(z.size(), 12u);
  EXPECT_EQ(std::vector<int>(z.begin(), z.begin() + 3), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(std::vector<int>(z.begin() + 3, z.begin() + 5), (std::vector<int>{2, 9}));
  EXPECT_EQ(selected(), (std::vector<int>{0, 1, 3, 4, 8, 10, 11}));
  for (int i = 0; i < 12; i++) EXPECT_EQ(at(i).dirty, 1);
}

TEST_F(Play, QuarterTurnsTakeTenTicksAboutTheMouse) {
  make_puzzle(256, 192, 64, 1);
  // A table large enough that nothing is pushed back, the other pieces far off.
  table_set_size(4000, 4000);
  for (int i = 0; i < piece_count(); i++) at(i).x = 3000;
  piece& p = at(5);
  int mx = io_mouse_x(), my = io_mouse_y();
  carry(5, mx + 20, my);
  p.grab_x = p.x;
  p.grab_y = p.y;
  // Right click while carrying: clockwise on screen, that is the negative way.
  EXPECT_EQ(input_play(EV_MOUSE_DOWN, 0, 0, MB_RIGHT | MB_CAPTURE), 1);
  EXPECT_EQ(p.turn_queued, -1);
  tick_pieces();  // the turn starts about the mouse
  EXPECT_EQ(p.turning, -1);
  EXPECT_EQ(p.angle, 0);
  EXPECT_EQ(p.turn_cx, mx);
  // A second click, with Ctrl the other way, waits for the running turn.
  input_play(EV_MOUSE_DOWN, 0, 0, MB_RIGHT | MB_CAPTURE | MB_CTRL);
  EXPECT_EQ(p.turn_queued, 1);
  for (int t = 1; t <= 10; t++) {
    table_delta_add(1, 0);  // the mouse moves on as the turn runs, and the pivot with it
    tick_pieces();
    EXPECT_EQ(p.angle, (360 - 9 * t) % 360) << t;
    io_point expect = rotate_about({mx + 20 + t - 1, my}, {mx + t - 1, my}, -9 * t);
    EXPECT_EQ(p.x, expect.x + 1) << t;
    EXPECT_EQ(p.y, expect.y) << t;
  }
  // A quarter turn round after ten ticks; the queued turn begins at once.
  EXPECT_EQ(p.turning, 1);
  EXPECT_EQ(p.turn_from, 270);
  EXPECT_EQ(p.turn_queued, 0);
  tick_pieces();
  EXPECT_EQ(p.angle, 279);
  // Finishing the turns at once puts each piece where its turn would have
  // ended, dropped and deselected.
  p.selected = 1;
  io_point end = rotate_about({p.turn_x, p.turn_y}, {p.turn_cx, p.turn_cy}, 90);
  finish_turns();
  EXPECT_EQ(p.angle, 0);
  EXPECT_EQ(p.turning, 0);
  EXPECT_EQ(p.x, end.x);
  EXPECT_EQ(p.y, end.y);
  EXPECT_EQ(p.carried, 0);
  EXPECT_EQ(p.lift, 0);
  EXPECT_EQ(p.selected, 0);
}

// --- through the game's event road ------------------------------------------------

// The whole game headless with a table window as the background root, routed
// the way the play room routes it.
class Road : public ::testing::Test {
 protected:
  static int proc(int index, io_event* e) {
    switch (e->type) {
      case EV_FRAME:
        pieces_prepare_frame();
        pieces_draw_resting();
        return 0;
      case EV_TICK:
        tick_pieces();
        return 0;
      case WE_DRAG_PAINT:
        pieces_draw_lifted();
        return 0;
      default:
        return input_play(e->type, e->a, e->b, e->c);
    }
  }
  void SetUp() override {
    ASSERT_TRUE(harness::start());
    window_ = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, proc, nullptr);
    window_unfocus();
    window_focus(window_);
    render_tables_init();
    table_set_window(window_);
    table_set_size(screen.width, screen.height);
    picture_ = puzzle_test::make_picture(256, 192);
    render_set_picture(picture_);
    puzzle_desc d = puzzle_test::describe(256, 192, 64);
    layout_build(&d);
    cut_pieces();
    layout_free();
    pieces_bind_shapes();
    for (int i = 0; i < piece_count(); i++) {
      piece& p = pieces()[i];
      p.group = -1;
      p.x = 100 + p.pic_x * 2;
      p.y = 100 + p.pic_y * 2;
      zorder_to_top(&p);
    }
    pieces_settle();
  }
  void TearDown() override {
    table_reset();
    render_set_picture(nullptr);
    piece_table_free();
    shape_table_free();
    img_free(picture_);
    harness::stop();
    EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind";
  }
  static void step_ms(int ms) { harness::advance(static_cast<uint32_t>(ms)); }
  static void down(int x, int y, int button = 1) {
    harness::mouse_down(x, y, button);
    harness::step();
  }
  static void up(int x, int y, int button = 1) {
    harness::mouse_up(x, y, button);
    harness::step();
  }
  static void move(int x, int y, bool held) {
    harness::mouse_move(x, y, held);
    harness::step();
  }
  // The middle of piece i's body on the screen.
  static io_point middle(int i) {
    const piece& p = pieces()[i];
    const piece_shape& s = shape_table()[p.shape];
    return {p.x - s.mask_dx + 32, p.y - s.mask_dy + 32};
  }
  static void tick() { io_dispatch_event(EV_TICK, 0, 0, 0); }

  int window_ = -1;
  IMG* picture_ = nullptr;
};

TEST_F(Road, AQuickClickCarriesUntilTheNextClick) {
  piece& p = pieces()[5];
  io_point m = middle(5);
  int x0 = p.x, y0 = p.y;
  move(m.x, m.y, false);
  down(m.x, m.y);
  EXPECT_EQ(p.carried, 1);
  EXPECT_EQ(p.lift, cut_lift());
  EXPECT_EQ(window_capture_mode(), CAPTURE_DRAG);
  step_ms(100);
  up(m.x, m.y);  // within 250 ms: still on the mouse
  EXPECT_EQ(p.carried, 1);
  move(m.x + 40, m.y + 30, false);
  step_ms(40);  // a tick applies the move
  EXPECT_EQ(p.x, x0 + 40);
  EXPECT_EQ(p.y, y0 + 30);
  // The lifted piece is drawn with its shadow over the table: against the
  // same place once it is put down, the piece's middle is the same, and
  // outside its rectangle the shadow, moved down and to the right by the
  // lift, darkens what lies there.
  harness::step();
  const int32_t r[4] = {p.shadow_rect[0], p.shadow_rect[1], p.shadow_rect[2], p.shadow_rect[3]};
  const int32_t body[4] = {p.rect[0], p.rect[1], p.rect[2], p.rect[3]};
  const uint32_t lifted_middle = harness::pixel(m.x + 40, m.y + 30);
  std::vector<uint32_t> lifted;
  for (int y = r[1]; y <= r[3]; y++)
    for (int x = r[0]; x <= r[2]; x++) lifted.push_back(harness::pixel(x, y));
  down(m.x + 40, m.y + 30);
  EXPECT_EQ(p.carried, 0);
  EXPECT_EQ(p.lift, 0);
  EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);
  EXPECT_EQ(harness::pixel(m.x + 40, m.y + 30), lifted_middle);
  int darker = 0;
  auto sum = [](uint32_t c) { return static_cast<int>((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)); };
  for (int y = r[1], k = 0; y <= r[3]; y++)
    for (int x = r[0]; x <= r[2]; x++, k++) {
      if (x >= body[0] && x <= body[2] && y >= body[1] && y <= body[3]) continue;
      darker += sum(lifted[static_cast<size_t>(k)]) < sum(harness::pixel(x, y)) - 30;
    }
  EXPECT_GT(darker, 20) << "the shadow falls down and to the right of the lifted piece";
  up(m.x + 40, m.y + 30);
  EXPECT_EQ(p.x, x0 + 40);

  // Held longer than 250 ms, the release drops it.
  m = middle(5);
  down(m.x, m.y);
  EXPECT_EQ(p.carried, 1);
  move(m.x - 20, m.y, true);
  step_ms(300);
  up(m.x - 20, m.y);
  EXPECT_EQ(p.carried, 0);
  EXPECT_EQ(p.x, x0 + 20);
}

TEST_F(Road, RightClicksTurnWhatIsCarried) {
  piece& p = pieces()[6];
  io_point m = middle(6);
  move(m.x, m.y, false);
  down(m.x, m.y);
  up(m.x, m.y);
  down(m.x, m.y, 2);
  up(m.x, m.y, 2);
  EXPECT_EQ(p.turn_queued, -1);
  tick();
  EXPECT_EQ(p.turning, -1);
  down(m.x, m.y, 2);  // waits behind the first
  up(m.x, m.y, 2);
  for (int t = 0; t < 10; t++) tick();
  EXPECT_EQ(p.angle, 270);
  EXPECT_EQ(p.turning, -1);
  for (int t = 0; t < 10; t++) tick();
  EXPECT_EQ(p.angle, 180);
  EXPECT_EQ(p.turning, 0);
  // Turned about the clicked point, the piece is still under the mouse.
  harness::step();
  EXPECT_EQ(pick_piece_at(m.x, m.y), &p);
  EXPECT_EQ(p.carried, 1);
  down(m.x, m.y);
  EXPECT_EQ(p.carried, 0);
  EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);
}

// Dropped while it turns with one more turn asked for: the running turn ends
// where it was going and the queued one never starts about wherever the mouse
// has gone; the piece comes to rest with its centre on the table.
TEST_F(Road, ADropEndsTheQueuedTurn) {
  piece& p = pieces()[5];
  io_point m = middle(5);
  move(m.x, m.y, false);
  down(m.x, m.y);
  up(m.x, m.y);
  for (int k = 0; k < 2; k++) {
    down(m.x, m.y, 2);
    up(m.x, m.y, 2);
    if (k == 0) tick();
  }
  ASSERT_EQ(p.turning, -1);
  ASSERT_EQ(p.turn_queued, -1);
  tick();
  // Carried off to the corner and put down there mid-turn.
  move(0, 0, false);
  tick();
  down(0, 0);
  up(0, 0);
  EXPECT_EQ(p.carried, 0);
  EXPECT_EQ(p.turn_queued, 0);
  for (int t = 0; t < 30; t++) tick();
  EXPECT_EQ(p.angle, 270) << "one quarter turn, not two";
  EXPECT_EQ(p.turning, 0);
  piece copy = p;
  int32_t tl[2], br[2];
  piece_geometry(&copy, 0, tl, br);
  int cx = (tl[0] + br[0]) / 2, cy = (tl[1] + br[1]) / 2;
  EXPECT_TRUE(cx >= 0 && cx <= screen.width && cy >= 0 && cy <= screen.height) << cx << ", " << cy;
}

// A turn that runs on after the drop and ends with the piece where it belongs
// beside a resting neighbour joins the two, as a drop there would.
TEST_F(Road, ATurnEndingBesideANeighbourJoinsIt) {
  piece& p = pieces()[5];
  const piece& q = pieces()[6];
  // Where 5 belongs beside 6, and the middle of its body there: the pivot.
  io_point end = {q.x + p.pic_x - q.pic_x, q.y + p.pic_y - q.pic_y};
  const piece_shape& s = shape_table()[p.shape];
  io_point m = {end.x - s.mask_dx + 32, end.y - s.mask_dy + 32};
  // A quarter turn back (clockwise) about m brings it there.
  io_point start = rotate_about(end, m, 90);
  p.x = start.x;
  p.y = start.y;
  p.angle = 90;
  zorder_to_top(&p);
  pieces_settle();
  move(m.x, m.y, false);
  ASSERT_EQ(pick_piece_at(m.x, m.y), &p);
  down(m.x, m.y);
  up(m.x, m.y);
  down(m.x, m.y, 2);
  up(m.x, m.y, 2);
  for (int t = 0; t < 4; t++) tick();
  down(m.x, m.y);  // put down while it turns: not yet at rest
  up(m.x, m.y);
  EXPECT_EQ(p.carried, 0);
  EXPECT_NE(p.turning, 0);
  EXPECT_EQ(p.group, -1);
  for (int t = 0; t < 10; t++) tick();
  EXPECT_EQ(p.angle, 0);
  EXPECT_EQ(p.x, end.x);
  EXPECT_EQ(p.y, end.y);
  EXPECT_NE(p.group, -1) << "the turn ended beside its neighbour";
  EXPECT_EQ(p.group, q.group);
}

}  // namespace
