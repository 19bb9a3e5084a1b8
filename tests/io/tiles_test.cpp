/*
 * Tests the tile grid that tracks which parts of the screen need repainting, and the frame buffer
 * under it. The fixture opens a screen with no window, starts the grid, and flushes one frame so
 * every test begins with no dirty tiles. flush() paints a frame and turns its update rectangles
 * into x, y, width and height. The tests mark areas with io_invalidate, then check the flushed
 * runs, the dirty queries, and how the repaint walk cuts a draw request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "io/video_probe.h"

namespace {

// A position and size; operator== lets whole vectors of these be compared in EXPECT_EQ.
struct Rect {
  int x, y, w, h;
  bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// A screen of the given size without a window, its grid clean.
class Tiles : public ::testing::Test {
 protected:
  // The order matters: select, create, start the tiles, then flush inside a paint bracket, which
  // takes up the first frame's full-screen dirty state.
  void open(int w, int h) {
    io_video_select(0);
    io_video_create(w, h, 24);
    io_tiles_init();
    io_video_begin_paint();
    io_flush_tiles();  // the first frame paints everything; start clean
    io_video_end_paint();
  }
  // Undoes open() in reverse: the tiles go before the screen they cover.
  void TearDown() override {
    io_tiles_done();
    io_video_close();
  }
  std::vector<Rect> flush() {
    io_video_begin_paint();
    io_flush_tiles();
    int32_t r[MAX_UPDATE_RECTS][4];
    int n = io_video_rect_count();
    io_video_end_paint();
    // If the shown list's count differs from what the frame collected, nothing is returned, so a
    // mismatch fails the comparison.
    n = io_video_last_shown(r, MAX_UPDATE_RECTS) == n ? n : 0;
    std::vector<Rect> out;
    // Each entry is a corner pair, so {0, 0, 800, 24} becomes x 0, y 0, width 800, height 24.
    for (int i = 0; i < n; i++) out.push_back({r[i][0], r[i][1], r[i][2] - r[i][0], r[i][3] - r[i][1]});
    return out;
  }
};

// 600 is not a multiple of 32 (18.75) but is of 24 (25), so it gets 24. 997 is prime and gets 1.
// 1366 is 2 × 683 and gets 2.
TEST(IdealClip, PicksTheFirstDivisorOfThePreferenceList) {
  const struct {
    int n, clip;
  } cases[] = {{640, 32}, {800, 32}, {1024, 32}, {1280, 32}, {600, 24}, {480, 32},
               {768, 32}, {1200, 24}, {1080, 24}, {1920, 32}, {997, 1}, {1366, 2}};
  for (const auto& c : cases) EXPECT_EQ(ideal_clip(c.n), c.clip) << c.n;
}

// 800 / 32 gives 25 columns and 600 / 24 gives 25 rows.
TEST_F(Tiles, GridOf800By600) {
  open(800, 600);
  int tw, th, cols, rows;
  io_tiles_geometry(&tw, &th, &cols, &rows);
  EXPECT_EQ(tw, 32);
  EXPECT_EQ(th, 24);
  EXPECT_EQ(cols, 25);
  EXPECT_EQ(rows, 25);
}

// Skips open(), so the first frame's whole-screen dirty state is still pending: each of the 25
// rows comes out as one full-width run.
TEST_F(Tiles, FirstFrameShowsTheWholeScreenRowByRow) {
  io_video_select(0);
  io_video_create(800, 600, 24);
  io_tiles_init();
  auto rects = flush();
  ASSERT_EQ(rects.size(), 25u);
  EXPECT_EQ(rects[0], (Rect{0, 0, 800, 24}));
  EXPECT_EQ(rects[24], (Rect{0, 576, 800, 24}));
  EXPECT_TRUE(flush().empty());
}

TEST_F(Tiles, InvalidateClipsToTheScreen) {
  open(800, 600);
  // The area 0..9 is what is left on screen, and it lies inside tile (0, 0).
  io_invalidate(-10, -10, 20, 20);
  EXPECT_EQ(flush(), (std::vector<Rect>{{0, 0, 32, 24}}));
  io_invalidate(800, 0, 5, 5);
  io_invalidate(0, 600, 5, 5);
  io_invalidate(100, 100, 0, 10);
  // It spans -50..-11, wholly left of the screen, like the three cases above it, which lie past an
  // edge or have no width.
  io_invalidate(-50, 10, 40, 10);
  EXPECT_TRUE(flush().empty());
  // Clipped to 790..799 and 590..599, this is the last tile, at 768, 576.
  io_invalidate(790, 590, 100, 100);
  EXPECT_EQ(flush(), (std::vector<Rect>{{768, 576, 32, 24}}));
}

TEST_F(Tiles, RunsSplitAtCleanTilesAndNeverJoinRows) {
  open(800, 600);
  io_invalidate(0, 0, 1, 1);
  io_invalidate(64, 0, 1, 1);  // tile 2; tile 1 stays clean
  io_invalidate(0, 24, 800, 48);
  // The clean tile 1 splits row 0 into two runs. Rows 1 and 2 are each a full-width run of their
  // own, though they touch.
  EXPECT_EQ(flush(), (std::vector<Rect>{{0, 0, 32, 24}, {64, 0, 32, 24}, {0, 24, 800, 24}, {0, 48, 800, 24}}));
}

TEST_F(Tiles, IsDirtyAndDirtyBounds) {
  open(800, 600);
  EXPECT_EQ(io_is_dirty(0, 0, 800, 600), 0);
  io_invalidate(100, 50, 1, 1);  // tile (3, 2): x 96..127, y 48..71
  io_invalidate(300, 300, 1, 1);  // tile (9, 12): x 288..319, y 288..311
  EXPECT_EQ(io_is_dirty(0, 0, 96, 48), 0);
  EXPECT_EQ(io_is_dirty(120, 70, 1, 1), 1);
  int32_t tl[2], br[2];
  const int32_t a[2] = {0, 0}, b[2] = {799, 599};
  // The bounds are inclusive corners of the union of the dirty tiles: 96..319 by 48..311.
  ASSERT_EQ(io_dirty_bounds(tl, br, a, b), 1);
  EXPECT_EQ(tl[0], 96);
  EXPECT_EQ(tl[1], 48);
  EXPECT_EQ(br[0], 319);
  EXPECT_EQ(br[1], 311);
  const int32_t c[2] = {100, 60}, d[2] = {200, 65};
  ASSERT_EQ(io_dirty_bounds(tl, br, c, d), 1);  // clipped to the rectangle asked about
  EXPECT_EQ(tl[0], 100);
  EXPECT_EQ(tl[1], 60);
  EXPECT_EQ(br[0], 127);
  EXPECT_EQ(br[1], 65);
  const int32_t e[2] = {400, 400}, f[2] = {500, 500};
  EXPECT_EQ(io_dirty_bounds(tl, br, e, f), 0);
}

struct Piece {
  int x, y, sx, sy, w, h;
};
std::vector<Piece> g_pieces;
// The piece callback for the repaint walk; each piece it is given is kept in g_pieces.
void record(draw_request* q) {
  g_pieces.push_back({q->piece_x, q->piece_y, q->piece_sx, q->piece_sy, q->piece_width, q->piece_height});
}

TEST_F(Tiles, RepaintWalkCutsTheRequestToDirtyRuns) {
  open(800, 600);
  io_invalidate(64, 24, 64, 24);  // tiles 2 and 3 of row 1: x 64..127, y 24..47
  g_pieces.clear();
  draw_request q{};
  q.x = 59;  // 5 pixels left of the dirty run
  q.y = 30;
  q.sx = 10;
  q.sy = 20;
  q.width = 200;
  q.height = 100;
  q.piece = record;
  // The request covers 59..258 by 30..129, and the run covers 64..127 by 24..47. The piece starts
  // at 64 with sx 10 + 5 = 15, and y 30..47 gives a height of 18.
  io_repaint_walk(&q);
  ASSERT_EQ(g_pieces.size(), 1u);
  EXPECT_EQ(g_pieces[0].x, 64);
  EXPECT_EQ(g_pieces[0].sx, 15);
  EXPECT_EQ(g_pieces[0].w, 64);
  EXPECT_EQ(g_pieces[0].y, 30);
  EXPECT_EQ(g_pieces[0].sy, 20);
  EXPECT_EQ(g_pieces[0].h, 18);

  g_pieces.clear();
  q.x = 70;  // starts inside the run and ends before it does
  q.width = 20;
  io_repaint_walk(&q);
  ASSERT_EQ(g_pieces.size(), 1u);
  EXPECT_EQ(g_pieces[0].x, 70);
  EXPECT_EQ(g_pieces[0].sx, 10);
  EXPECT_EQ(g_pieces[0].w, 20);

  g_pieces.clear();
  q.x = 300;  // nothing dirty there: nothing drawn
  io_repaint_walk(&q);
  EXPECT_TRUE(g_pieces.empty());
}

TEST_F(Tiles, TheClipHoldsTheWalkInsideItsRectangle) {
  open(800, 600);
  io_invalidate(64, 24, 64, 24);  // x 64..127, y 24..47
  draw_request q{};
  q.x = 59;
  q.y = 30;
  q.sx = 10;
  q.sy = 20;
  q.width = 200;
  q.height = 100;
  q.piece = record;
  // The clip, dirty run and request meet at 80..109 by 35..47. sx = 10 + (80 − 59) = 31 and sy =
  // 20 + 5 = 25.
  io_set_clip(80, 35, 30, 100);
  g_pieces.clear();
  io_repaint_walk(&q);
  ASSERT_EQ(g_pieces.size(), 1u);
  EXPECT_EQ(g_pieces[0].x, 80);
  EXPECT_EQ(g_pieces[0].sx, 31);  // the source moves along with the cut
  EXPECT_EQ(g_pieces[0].w, 30);
  EXPECT_EQ(g_pieces[0].y, 35);
  EXPECT_EQ(g_pieces[0].sy, 25);
  EXPECT_EQ(g_pieces[0].h, 13);

  g_pieces.clear();
  io_set_clip(300, 300, 10, 10);  // clip and dirty tiles do not meet
  io_repaint_walk(&q);
  EXPECT_TRUE(g_pieces.empty());

  g_pieces.clear();
  io_clear_clip();
  io_repaint_walk(&q);
  ASSERT_EQ(g_pieces.size(), 1u);
  EXPECT_EQ(g_pieces[0].x, 64);
}

TEST_F(Tiles, UpdateListHoldsAtMost2048Rectangles) {
  open(800, 600);
  io_video_begin_paint();
  // Rectangles past MAX_UPDATE_RECTS are dropped, so the count stops at the limit.
  for (int i = 0; i < MAX_UPDATE_RECTS + 10; i++) io_video_add_rect(0, 0, 1, 1);
  EXPECT_EQ(io_video_rect_count(), MAX_UPDATE_RECTS);
  io_video_end_paint();
}

TEST(VideoDeath, FrameOpenedTwiceOrClosedUnopenedIsFatal) {
  // The threadsafe style runs the death statements in a freshly started copy of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  io_video_select(0);
  io_video_create(64, 48, 24);
  EXPECT_EXIT(io_video_end_paint(), ::testing::ExitedWithCode(1), "io_video_end_paint: screen.buf is NULL");
  io_video_begin_paint();
  EXPECT_EXIT(io_video_begin_paint(), ::testing::ExitedWithCode(1),
              "io_video_begin_paint: screen.buf is not NULL");
  io_video_end_paint();
  io_video_close();
}

TEST(Video, FrameBufferIsBottomUpWithPaddedRows) {
  io_video_select(0);
  io_video_create(5, 3, 24);  // 15 bytes a row, padded to 16
  EXPECT_EQ(screen.bytes_per_pixel, 3);
  // buf stays null outside a paint bracket. The death test above checks this.
  EXPECT_EQ(screen.buf, nullptr);
  int pitch = 0;
  uint8_t* top = io_video_pixels(&pitch);
  io_video_begin_paint();
  // A negative pitch steps from the top row, at the highest address, down the screen to lower
  // addresses.
  EXPECT_EQ(screen.pitch, -16);
  EXPECT_EQ(screen.buf, top);
  EXPECT_EQ(screen.buf[0], 0);  // cleared to black
  io_video_end_paint();
  io_video_close();
}

}  // namespace
