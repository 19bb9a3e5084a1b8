// The frame buffer and its two drivers. The buffer is a bottom-up bitmap with
// rows padded to four bytes, exactly the layout of a 24-bit BMP, addressed
// top-down through a negative pitch while a frame is open.
#include "io/video.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "io/log.h"
#include "io/mem.h"
#include "io/video_probe.h"

namespace {

struct State {
  io_screen scr{};
  const io_video_driver* driver = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint8_t* memory = nullptr;  // start of the bitmap (its bottom row)
  int stride = 0;
  int32_t rects[MAX_UPDATE_RECTS][4];
  int nrects = 0;
  int32_t shown[MAX_UPDATE_RECTS][4];
  int nshown = 0;
};
State g;

uint8_t* top_row() { return g.memory + static_cast<size_t>(g.scr.height - 1) * g.stride; }

// A deep display passes; a shallow one asks the player with three answers.
int depth_check(int bpp) {
  SDL_DisplayMode mode;
  int index = g.window != nullptr ? SDL_GetWindowDisplayIndex(g.window) : 0;
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) return 1;
  if (SDL_BITSPERPIXEL(mode.format) > 14) return 1;
  const SDL_MessageBoxButtonData buttons[] = {
      {0, 3, "Change..."},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Continue"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"},
  };
  SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING, g.window, "Warning",
                            "The game runs best when your monitor color depth is upper then 256 "
                            "colors.\r\n\r\nWe recommend you change settings in the display "
                            "properties control panel and run game again.",
                            3, buttons, nullptr};
  int answer = 0;
  if (SDL_ShowMessageBox(&box, &answer) != 0) return 0;
  if (answer == 3) {
    // There is no one display settings page on Linux desktops: the player is
    // told where to look, and the game ends so that it restarts at the new depth.
    log_message("video: display depth %i bits, player chose to change it\n",
                static_cast<int>(SDL_BITSPERPIXEL(mode.format)));
    return 0;
  }
  (void)bpp;
  return answer == 1;
}

int common_create_buffer() {
  g.stride = ((g.scr.bpp * g.scr.width + 31) / 8) & ~3;
  size_t size = static_cast<size_t>(g.stride) * g.scr.height;
  g.memory = static_cast<uint8_t*>(io_mem_alloc(size));
  std::memset(g.memory, 0, size);
  return 1;
}

void common_begin_paint() {
  g.scr.buf = top_row();
  g.scr.pitch = -g.stride;
}

void free_buffer() {
  io_mem_free(g.memory);
  g.memory = nullptr;
}

// Pixel address of (x, y) in top-down terms.
const uint8_t* pixel_at(int x, int y) {
  return top_row() - static_cast<ptrdiff_t>(y) * g.stride + x * 3;
}

// --- driver 1: an SDL renderer with one streaming texture ---------------

int renderer_init() { return 1; }

void renderer_done() {
  if (g.texture != nullptr) SDL_DestroyTexture(g.texture);
  if (g.renderer != nullptr) SDL_DestroyRenderer(g.renderer);
  g.texture = nullptr;
  g.renderer = nullptr;
  free_buffer();
}

int renderer_open(int bpp) { return depth_check(bpp); }

int renderer_create_buffer() {
  common_create_buffer();
  if (g.window == nullptr) return 1;  // a buffer without a window (tests)
  g.renderer = SDL_CreateRenderer(g.window, -1, 0);
  if (g.renderer == nullptr) io_fatal("io_video_create: no renderer: %s\n", SDL_GetError());
  g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                g.scr.width, g.scr.height);
  if (g.texture == nullptr) io_fatal("io_video_create: no texture: %s\n", SDL_GetError());
  return 1;
}

void renderer_end_paint(const int32_t (*rects)[4], int count) {
  if (g.texture == nullptr) return;
  for (int i = 0; i < count; i++) {
    SDL_Rect r = {rects[i][0], rects[i][1], rects[i][2] - rects[i][0], rects[i][3] - rects[i][1]};
    void* dst = nullptr;
    int dst_pitch = 0;
    if (SDL_LockTexture(g.texture, &r, &dst, &dst_pitch) != 0) continue;
    for (int y = 0; y < r.h; y++)
      std::memcpy(static_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(y) * dst_pitch,
                  pixel_at(r.x, r.y + y), static_cast<size_t>(r.w) * 3);
    SDL_UnlockTexture(g.texture);
  }
  SDL_RenderCopy(g.renderer, g.texture, nullptr, nullptr);
  SDL_RenderPresent(g.renderer);
}

void no_flush() {}

const io_video_driver kRendererDriver = {renderer_init,          renderer_done,
                                         renderer_open,          renderer_create_buffer,
                                         common_begin_paint,     renderer_end_paint,
                                         no_flush};

// --- every other number: the window surface -----------------------------

int surface_init() { return 1; }
void surface_done() { free_buffer(); }
int surface_open(int bpp) { return depth_check(bpp); }

void surface_end_paint(const int32_t (*rects)[4], int count) {
  if (g.window == nullptr) return;
  SDL_Surface* s = SDL_GetWindowSurface(g.window);
  if (s == nullptr) return;
  static SDL_Rect list[MAX_UPDATE_RECTS];
  int n = 0;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int i = 0; i < count; i++) {
    SDL_Rect r = {rects[i][0], rects[i][1], rects[i][2] - rects[i][0], rects[i][3] - rects[i][1]};
    if (r.x + r.w > s->w) r.w = s->w - r.x;
    if (r.y + r.h > s->h) r.h = s->h - r.y;
    if (r.w <= 0 || r.h <= 0) continue;
    for (int y = 0; y < r.h; y++) {
      uint8_t* dst = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(r.y + y) * s->pitch +
                     r.x * s->format->BytesPerPixel;
      SDL_ConvertPixels(r.w, 1, SDL_PIXELFORMAT_BGR24, pixel_at(r.x, r.y + y), r.w * 3,
                        s->format->format, dst, s->pitch);
    }
    list[n++] = r;
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (n > 0) SDL_UpdateWindowSurfaceRects(g.window, list, n);
}

const io_video_driver kSurfaceDriver = {surface_init,       surface_done,      surface_open,
                                        common_create_buffer, common_begin_paint, surface_end_paint,
                                        no_flush};

}  // namespace

const io_screen& screen = g.scr;

void io_video_select(int driver) {
  if (driver == 1) {
    g.driver = &kRendererDriver;
    log_message("video driver: DrawDib\n");
  } else {
    g.driver = &kSurfaceDriver;
    log_message("video driver: Windows\n");
  }
  g.driver->init();
}

void io_video_set_window(SDL_Window* window) { g.window = window; }

void io_video_set_icon(const uint8_t* rgba, int width, int height) {
  if (g.window == nullptr || width <= 0 || height <= 0) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(g.window, icon);
  SDL_FreeSurface(icon);
}

int io_video_open(int bpp) { return g.driver->open(bpp); }

int io_video_create(int width, int height, int bpp) {
  g.scr = io_screen{};
  g.scr.width = width;
  g.scr.height = height;
  g.scr.bpp = bpp;
  g.scr.bytes_per_pixel = (bpp + 4) / 8;
  g.driver->create_buffer();
  return 1;
}

void io_video_close() {
  if (g.driver != nullptr) g.driver->done();
  g.driver = nullptr;
  g.scr = io_screen{};
  g.nrects = 0;
  g.nshown = 0;
}

void io_video_begin_paint() {
  if (g.scr.buf != nullptr) io_fatal("io_video_begin_paint: screen.buf is not NULL\n");
  g.driver->begin_paint();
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
    g.driver->end_paint(g.rects, g.nrects);
    std::memcpy(g.shown, g.rects, sizeof(g.rects[0]) * g.nrects);
    g.nshown = g.nrects;
  }
  g.scr.buf = nullptr;
}

int io_video_rect_count() { return g.nrects; }

int io_video_last_shown(int32_t (*out)[4], int max) {
  int n = g.nshown < max ? g.nshown : max;
  std::memcpy(out, g.shown, sizeof(g.shown[0]) * n);
  return n;
}

uint8_t* io_video_pixels(int* pitch) {
  if (g.memory == nullptr) return nullptr;
  *pitch = -g.stride;
  return top_row();
}

int io_video_save_bmp(const char* path) {
  if (g.memory == nullptr) return 0;
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 0;
  uint32_t image = static_cast<uint32_t>(g.stride) * g.scr.height;
  uint8_t h[54] = {'B', 'M'};
  auto put32 = [&h](int at, uint32_t v) {
    for (int i = 0; i < 4; i++) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(2, 54 + image);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(g.scr.width));
  put32(22, static_cast<uint32_t>(g.scr.height));
  h[26] = 1;
  h[28] = 24;
  put32(34, image);
  bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h && std::fwrite(g.memory, 1, image, f) == image;
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}
