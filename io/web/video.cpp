// The frame buffer in a web page: the same bottom-up 24-bit bitmap as on the
// desktop (rows padded to four bytes, addressed top-down through a negative
// pitch), and one driver that hands the rectangles of a frame (the dirty
// tiles) to the page, which copies just those onto the canvas.
#include "io/video.h"

#include <cstdio>
#include <cstring>

#include "io/log.h"
#include "io/mem.h"
#include "io/video_probe.h"
#include "io/web/web.h"

namespace {

struct State {
  io_screen scr{};
  uint8_t* memory = nullptr;  // start of the bitmap (its bottom row)
  int stride = 0;
  int32_t rects[MAX_UPDATE_RECTS][4];
  int nrects = 0;
  int nshown = 0;
};
State g;

uint8_t* top_row() { return g.memory + static_cast<size_t>(g.scr.height - 1) * g.stride; }

}  // namespace

const io_screen& screen = g.scr;

void io_video_select(int driver) { log_message("video driver: canvas\n"); }
void io_video_set_window(SDL_Window* window) {}
void io_video_set_icon(const uint8_t* rgba, int width, int height) {}

// A browser shows every colour depth the game draws in.
int io_video_open(int bpp) { return 1; }

int io_video_create(int width, int height, int bpp) {
  g.scr = io_screen{};
  g.scr.width = width;
  g.scr.height = height;
  g.scr.bpp = bpp;
  g.scr.bytes_per_pixel = (bpp + 4) / 8;
  g.stride = ((g.scr.bpp * g.scr.width + 31) / 8) & ~3;
  size_t size = static_cast<size_t>(g.stride) * g.scr.height;
  g.memory = static_cast<uint8_t*>(io_mem_alloc(size));
  std::memset(g.memory, 0, size);
  return 1;
}

void io_video_close() {
  io_mem_free(g.memory);
  g.memory = nullptr;
  g.scr = io_screen{};
  g.nrects = 0;
  g.nshown = 0;
}

void io_video_begin_paint() {
  if (g.scr.buf != nullptr) io_fatal("io_video_begin_paint: screen.buf is not NULL\n");
  g.scr.buf = top_row();
  g.scr.pitch = -g.stride;
  g.nrects = 0;
}

void io_video_add_rect(int x, int y, int w, int h) {
  if (g.nrects >= MAX_UPDATE_RECTS) return;
  int32_t* r = g.rects[g.nrects++];
  r[0] = x;
  r[1] = y;
  r[2] = x + w;
  r[3] = y + h;
}

void io_video_end_paint() {
  if (g.scr.buf == nullptr) io_fatal("io_video_end_paint: screen.buf is NULL\n");
  if (g.nrects > 0) {
    web_present(top_row(), -g.stride, &g.rects[0][0], g.nrects);
    g.nshown = g.nrects;
  }
  g.scr.buf = nullptr;
}

int io_video_rect_count() { return g.nrects; }

uint8_t* io_video_pixels(int* pitch) {
  if (g.memory == nullptr) return nullptr;
  *pitch = -g.stride;
  return top_row();
}
