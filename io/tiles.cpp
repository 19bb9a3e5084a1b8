// Screen update tiles. A byte per tile, 1 when it must be redrawn and shown.
// Runs of dirty tiles in one row become one rectangle; rows never join, so
// far-apart dirty areas never grow into one big copy.
#include "io/tiles.h"

#include <algorithm>

#include "io/log.h"
#include "io/mem.h"
#include "io/video.h"

namespace {

// Preferred tile sizes, best first; the first that divides the screen wins.
constexpr int kClipList[] = {
    32, 28, 24, 20, 16, 36, 40, 30, 26, 22, 18, 34, 38, 31, 29, 27, 25, 23, 21, 19, 17, 33, 35, 37,
    39, 12, 8,  14, 10, 15, 13, 11, 9,  44, 48, 52, 56, 60, 64, 42, 46, 50, 54, 58, 62, 41, 43, 45,
    47, 49, 51, 53, 55, 57, 59, 61, 63, 7,  6,  5,  4,  68, 72, 76, 80, 66, 70, 74, 78, 65, 67, 69,
    71, 73, 75, 77, 79, 84, 88, 92, 96, 82, 86, 90, 94, 81, 83, 85, 87, 89, 91, 93, 95, 3,  2,  1,
    0};

// The grid is cols × rows bytes, row by row; tiles stays null until io_tiles_init builds it, and
// every query below then reports nothing. The tile size divides the screen exactly, so cols ×
// tile_w equals width. The clip fields are read only while clip is true.
struct State {
  uint8_t* tiles = nullptr;
  int tile_w = 1, tile_h = 1;
  int cols = 0, rows = 0;
  int width = 0, height = 0;
  bool clip = false;
  int clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
};
State g;

// The request cut to the clip rectangle, its source position moved along; false when nothing is left.
bool clip_request(draw_request* q) {
  // Example: a request at x 10, width 20, with the clip at x 15, width 100, gives x0 15 and x1 30,
  // so sx moves on by 5 and the width becomes 15.
  int x0 = std::max(q->x, g.clip_x), y0 = std::max(q->y, g.clip_y);
  int x1 = std::min(q->x + q->width, g.clip_x + g.clip_w);
  int y1 = std::min(q->y + q->height, g.clip_y + g.clip_h);
  if (x1 <= x0 || y1 <= y0) return false;
  q->sx += x0 - q->x;
  q->sy += y0 - q->y;
  q->x = x0;
  q->y = y0;
  q->width = x1 - x0;
  q->height = y1 - y0;
  return true;
}

// Touched tile range of a rectangle after clipping to the screen; false when none.
bool touched(int x, int y, int w, int h, int* c0, int* r0, int* c1, int* r1) {
  if (g.tiles == nullptr) return false;
  // A rectangle starting left of the screen loses the part outside it: x -5 with width 12 becomes
  // x 0 with width 7.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (w <= 0 || h <= 0 || x >= g.width || y >= g.height) return false;
  // The last pixel is inclusive and capped at the screen edge. With 32-pixel tiles, x 30 and width
  // 5 give x2 34, so columns 0 to 1.
  int x2 = std::min(x + w - 1, g.width - 1);
  int y2 = std::min(y + h - 1, g.height - 1);
  *c0 = x / g.tile_w;
  *r0 = y / g.tile_h;
  *c1 = x2 / g.tile_w;
  *r1 = y2 / g.tile_h;
  return true;
}

// Calls emit(column, row, run length) for every run of dirty tiles in the range.
template <typename Emit>
void run_walk(int c0, int r0, int c1, int r1, Emit emit) {
  // Within a row, a run closes at the first clean tile or at c1. Tiles 1,1,0,1,1 over columns 0 to
  // 4 emit (0, r, 2) and then (3, r, 2).
  for (int r = r0; r <= r1; r++) {
    const uint8_t* row = g.tiles + r * g.cols;
    int run = 0;
    for (int c = c0; c <= c1; c++) {
      if (row[c]) {
        run++;
      } else if (run > 0) {
        emit(c - run, r, run);
        run = 0;
      }
    }
    if (run > 0) emit(c1 + 1 - run, r, run);
  }
}

}  // namespace

// The list ends with 1 before its 0, so every n finds a size. For example, 640 gets 32, while 600
// skips 32 and 28 and gets 24.
int ideal_clip(int n) {
  for (int i = 0; kClipList[i] != 0; i++)
    if (n % kClipList[i] == 0) return kClipList[i];
  log_message("ideal_clip: not found idealclip for %i", n);
  return n;
}

void io_tiles_init() {
  // Rebuilding frees any earlier grid first.
  io_tiles_done();
  g.width = screen.width;
  g.height = screen.height;
  // A zero-sized screen leaves the grid null.
  if (g.width <= 0 || g.height <= 0) return;
  g.tile_w = ideal_clip(g.width);
  g.tile_h = ideal_clip(g.height);
  g.cols = g.width / g.tile_w;
  g.rows = g.height / g.tile_h;
  g.tiles = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(g.cols) * g.rows));
  std::fill(g.tiles, g.tiles + g.cols * g.rows, 1);  // the first frame paints everything
}

void io_tiles_done() {
  io_mem_free(g.tiles);
  g = State{};
}

void io_invalidate(int x, int y, int w, int h) {
  int c0, r0, c1, r1;
  if (!touched(x, y, w, h, &c0, &r0, &c1, &r1)) return;
  // Both column bounds are inclusive, hence the c1 + 1.
  for (int r = r0; r <= r1; r++) std::fill(g.tiles + r * g.cols + c0, g.tiles + r * g.cols + c1 + 1, 1);
}

int io_is_dirty(int x, int y, int w, int h) {
  int c0, r0, c1, r1;
  if (!touched(x, y, w, h, &c0, &r0, &c1, &r1)) return 0;
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++)
      if (g.tiles[r * g.cols + c]) return 1;
  return 0;
}

int io_dirty_bounds(int32_t top_left[2], int32_t bottom_right[2], const int32_t rect_top_left[2],
                    const int32_t rect_bottom_right[2]) {
  int c0, r0, c1, r1;
  int left = rect_top_left[0], top = rect_top_left[1];
  int right = rect_bottom_right[0], bottom = rect_bottom_right[1];
  // The rectangle is inclusive, so its width is right − left + 1.
  if (!touched(left, top, right - left + 1, bottom - top + 1, &c0, &r0, &c1, &r1)) return 0;
  // lo_c starts past the last column and hi_c below the first, so any dirty tile moves both; rows
  // are scanned in order, so the first hit is the top row.
  int lo_c = g.cols, hi_c = -1, lo_r = -1, hi_r = -1;
  for (int r = r0; r <= r1; r++) {
    for (int c = c0; c <= c1; c++) {
      if (!g.tiles[r * g.cols + c]) continue;
      lo_c = std::min(lo_c, c);
      hi_c = std::max(hi_c, c);
      if (lo_r < 0) lo_r = r;
      hi_r = r;
    }
  }
  if (hi_c < 0) return 0;
  // Tile edges are cut back to the rectangle: with 32-pixel tiles, dirty column 1 and left 40, the
  // box starts at 40, not 32.
  top_left[0] = std::max(lo_c * g.tile_w, left);
  top_left[1] = std::max(lo_r * g.tile_h, top);
  bottom_right[0] = std::min((hi_c + 1) * g.tile_w - 1, right);
  bottom_right[1] = std::min((hi_r + 1) * g.tile_h - 1, bottom);
  return 1;
}

void io_repaint_walk(draw_request* request) {
  draw_request clipped;
  draw_request* q = request;
  // The clip works on a copy, so the caller's request stays as it was, and the piece routine
  // receives the copy.
  if (g.clip) {
    clipped = *request;
    if (!clip_request(&clipped)) return;
    q = &clipped;
  }
  int c0, r0, c1, r1;
  if (!touched(q->x, q->y, q->width, q->height, &c0, &r0, &c1, &r1)) return;
  run_walk(c0, r0, c1, r1, [q](int col, int row, int run) {
    int run_x = col * g.tile_w, run_w = run * g.tile_w;
    int run_y = row * g.tile_h, run_h = g.tile_h;
    // Intersect the run with the request's own (unclipped) rectangle.
    if (run_x <= q->x) {
      q->piece_x = q->x;
      q->piece_sx = q->sx;
      q->piece_width = std::min(run_x + run_w - q->x, q->width);
    } else {
      q->piece_x = run_x;
      q->piece_sx = q->sx + (run_x - q->x);
      q->piece_width = std::min(run_w, q->width - (run_x - q->x));
    }
    if (run_y <= q->y) {
      q->piece_y = q->y;
      q->piece_sy = q->sy;
      q->piece_height = std::min(run_y + run_h - q->y, q->height);
    } else {
      q->piece_y = run_y;
      q->piece_sy = q->sy + (run_y - q->y);
      q->piece_height = std::min(run_h, q->height - (run_y - q->y));
    }
    q->piece(q);
  });
}

void io_flush_tiles() {
  if (g.tiles == nullptr) return;
  run_walk(0, 0, g.cols - 1, g.rows - 1, [](int col, int row, int run) {
    io_video_add_rect(col * g.tile_w, row * g.tile_h, run * g.tile_w, g.tile_h);
  });
  // Clearing comes after the runs are emitted, so the next frame starts with no dirty tiles.
  std::fill(g.tiles, g.tiles + g.cols * g.rows, 0);
}

void io_tiles_geometry(int* tile_w, int* tile_h, int* cols, int* rows) {
  *tile_w = g.tile_w;
  *tile_h = g.tile_h;
  *cols = g.cols;
  *rows = g.rows;
}

void io_set_clip(int x, int y, int w, int h) {
  g.clip = true;
  g.clip_x = x;
  g.clip_y = y;
  // A zero size leaves nothing after clip_request, so all drawing is held back until
  // io_clear_clip.
  g.clip_w = w > 0 ? w : 0;
  g.clip_h = h > 0 ? h : 0;
}

void io_clear_clip() { g.clip = false; }
