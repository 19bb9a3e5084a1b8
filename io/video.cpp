// The frame buffer and its two drivers. The buffer is a bottom-up bitmap with
// rows padded to four bytes, exactly the layout of a 24-bit BMP, addressed
// top-down through a negative pitch while a frame is open.
#include "io/video.h"

#include <SDL.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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
  int scale = 1;                   // each frame pixel is shown as scale x scale window pixels
  uint8_t* row = nullptr;          // one converted row, for surfaces of an unusual format
  SDL_Surface* surface = nullptr;  // the window surface last shown into
  int surface_w = 0, surface_h = 0;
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
  g.row = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(g.scr.width) * 4));
  return 1;
}

void common_begin_paint() {
  g.scr.buf = top_row();
  g.scr.pitch = -g.stride;
}

void free_buffer() {
  io_mem_free(g.memory);
  io_mem_free(g.row);
  g.memory = nullptr;
  g.row = nullptr;
  g.surface = nullptr;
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
  // An enlarged frame keeps its pixels sharp.
  SDL_SetTextureScaleMode(g.texture, SDL_ScaleModeNearest);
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
  // The frame fills the window but for the few pixels a whole-number
  // enlargement leaves over at the right and bottom, which stay black.
  const SDL_Rect whole = {0, 0, g.scr.width * g.scale, g.scr.height * g.scale};
  int ww = 0, wh = 0;
  SDL_GetWindowSize(g.window, &ww, &wh);
  if (ww != whole.w || wh != whole.h) SDL_RenderClear(g.renderer);
  SDL_RenderCopy(g.renderer, g.texture, nullptr, &whole);
  SDL_RenderPresent(g.renderer);
}

void no_flush() {}

const io_video_driver kRendererDriver = {renderer_init,          renderer_done,
                                         renderer_open,          renderer_create_buffer,
                                         common_begin_paint,     renderer_end_paint,
                                         no_flush};

// --- every other number: the window surface -----------------------------

// SDL would otherwise show a window surface through an OpenGL texture of its
// own, which on a desktop without a graphics card loads the whole software
// OpenGL stack: the surface is asked to be the window system's own memory.
int surface_init() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return 1;
}
void surface_done() { free_buffer(); }
int surface_open(int bpp) { return depth_check(bpp); }

// The usual window surface: 32-bit pixels, blue in the lowest byte.
bool blue_first_32(const SDL_Surface* s) {
  return s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels at a time with one byte shuffle, where the processor has it:
// the whole frame's conversion then costs about a copy of it. Returns how
// many pixels were done; the rest are left to the plain loop. Sixteen bytes
// are read for every twelve used, so the last two pixels are always left.
__attribute__((target("ssse3"))) int row_to_32_wide(uint32_t* dst, const uint8_t* src, int n, int scale) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 6 <= n; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
    v = _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque);
    if (scale == 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_unpacklo_epi32(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 4), _mm_unpackhi_epi32(v, v));
    }
  }
  return i;
}
bool have_wide() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#else
int row_to_32_wide(uint32_t*, const uint8_t*, int, int) { return 0; }
bool have_wide() { return false; }
#endif

// n frame pixels (blue, green, red) as 32-bit pixels, each written scale
// times. Four bytes are read at once where a fourth byte follows in the row.
void row_to_32(uint32_t* dst, const uint8_t* src, int n, int scale) {
  int i = scale <= 2 && have_wide() ? row_to_32_wide(dst, src, n, scale) : 0;
  src += 3 * i;
  dst += static_cast<ptrdiff_t>(i) * scale;
  for (; i + 1 < n; i++, src += 3) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    v |= 0xFF000000u;
    for (int k = 0; k < scale; k++) *dst++ = v;
  }
  if (i < n) {
    const uint32_t v = 0xFF000000u | src[0] | src[1] << 8 | src[2] << 16;
    for (int k = 0; k < scale; k++) *dst++ = v;
  }
}

// Copies a frame rectangle (frame pixels) into the surface, enlarged by the
// scale, and returns the window rectangle it covers (empty when none).
SDL_Rect surface_put(SDL_Surface* s, const int32_t* rect) {
  const int n = g.scale;
  int x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > g.scr.width) x1 = g.scr.width;
  if (y1 > g.scr.height) y1 = g.scr.height;
  if (x1 > s->w / n) x1 = s->w / n;
  if (y1 > s->h / n) y1 = s->h / n;
  if (x1 <= x0 || y1 <= y0) return SDL_Rect{0, 0, 0, 0};
  const int w = x1 - x0, bpp = s->format->BytesPerPixel;
  const size_t out_bytes = static_cast<size_t>(w) * n * bpp;
  auto* base = static_cast<uint8_t*>(s->pixels);
  for (int y = y0; y < y1; y++) {
    uint8_t* dst = base + static_cast<ptrdiff_t>(y) * n * s->pitch + static_cast<ptrdiff_t>(x0) * n * bpp;
    if (blue_first_32(s)) {
      row_to_32(reinterpret_cast<uint32_t*>(dst), pixel_at(x0, y), w, n);
    } else if (n == 1) {
      SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_BGR24, pixel_at(x0, y), w * 3, s->format->format, dst,
                        s->pitch);
    } else {
      SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_BGR24, pixel_at(x0, y), w * 3, s->format->format, g.row,
                        w * bpp);
      for (int x = 0; x < w; x++)
        for (int k = 0; k < n; k++) std::memcpy(dst + (x * n + k) * bpp, g.row + x * bpp, bpp);
    }
    // The further window rows of this frame row are copies of the first.
    for (int k = 1; k < n; k++) std::memcpy(dst + static_cast<ptrdiff_t>(k) * s->pitch, dst, out_bytes);
  }
  return SDL_Rect{x0 * n, y0 * n, w * n, (y1 - y0) * n};
}

// A new surface (the first, or one made after the window changed size) has
// the strips a whole-number enlargement leaves over cleared to black; they
// are shown with the frame's own rectangles.
int surface_fresh(SDL_Surface* s, SDL_Rect* list) {
  g.surface = s;
  g.surface_w = s->w;
  g.surface_h = s->h;
  const int cw = g.scr.width * g.scale, ch = g.scr.height * g.scale;
  int count = 0;
  if (s->w > cw) list[count++] = SDL_Rect{cw, 0, s->w - cw, s->h};
  if (s->h > ch) list[count++] = SDL_Rect{0, ch, cw < s->w ? cw : s->w, s->h - ch};
  for (int i = 0; i < count; i++) SDL_FillRect(s, &list[i], 0);
  return count;
}

void surface_end_paint(const int32_t (*rects)[4], int count) {
  if (g.window == nullptr) return;
  SDL_Surface* s = SDL_GetWindowSurface(g.window);
  if (s == nullptr) return;
  static SDL_Rect list[MAX_UPDATE_RECTS + 2];
  int n = 0;
  if (s != g.surface || s->w != g.surface_w || s->h != g.surface_h) n = surface_fresh(s, list);
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  for (int i = 0; i < count; i++) {
    SDL_Rect r = surface_put(s, rects[i]);
    if (r.w > 0) list[n++] = r;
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

void io_video_set_scale(int scale) { g.scale = scale < 1 ? 1 : scale; }

int io_video_scale() { return g.scale; }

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
  g.scale = 1;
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
