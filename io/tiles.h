// The grid of screen update tiles: drawing reaches the frame buffer only inside
// dirty tiles, and only dirty tiles are shown at the end of a frame.
#pragma once
#include <cstdint>

struct IMG;

// One drawing operation cut by the repaint walker into pieces that lie in
// dirty tiles; the walker fills the piece fields before each call.
struct draw_request {
  const IMG* image;  // none for a solid fill
  int x, y;          // screen position of the rectangle
  int sx, sy;        // source position inside the image of the pixel at (x, y)
  int width, height;
  void (*piece)(draw_request* request);
  int piece_x, piece_y;
  int piece_sx, piece_sy;
  int piece_width, piece_height;
  void* user;  // for the routine's own use
};

// Tile size for a screen dimension: the first divisor of n in a fixed list.
int ideal_clip(int n);
// Builds the grid for the current screen, every tile dirty.
void io_tiles_init();
// Frees the grid.
void io_tiles_done();
// Marks every tile the rectangle touches.
void io_invalidate(int x, int y, int w, int h);
// 1 when a tile touched by the rectangle is dirty.
int io_is_dirty(int x, int y, int w, int h);
// Bounding box of the dirty tiles inside the inclusive rectangle, clipped to it; 0 when none.
int io_dirty_bounds(int32_t top_left[2], int32_t bottom_right[2], const int32_t rect_top_left[2],
                    const int32_t rect_bottom_right[2]);
// Calls request->piece for each dirty part of the request's rectangle (and of
// the clip rectangle, while one is set).
void io_repaint_walk(draw_request* request);
// Holds every drawing to a screen rectangle as well as to the dirty tiles, so a
// window that scrolls its content keeps it inside itself; io_clear_clip ends it.
void io_set_clip(int x, int y, int w, int h);
void io_clear_clip();
// Turns the dirty tiles into update rectangles of the frame and clears them.
void io_flush_tiles();
// Tile size and grid size (for tests and benchmarks).
void io_tiles_geometry(int* tile_w, int* tile_h, int* cols, int* rows);
