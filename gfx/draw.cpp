// Drawing into the frame buffer. Every image drawing becomes a draw request
// that the repaint walker cuts into the parts lying in dirty tiles, so a
// full-screen background costs nothing in a frame where little changed.
#include "gfx/draw.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "data/cache.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "io/gdi.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

// The pen as last asked for; "unset" until the first ge_set_pen.
struct Pen {
  bool set = false;
  int style = PEN_SOLID;
  int32_t color = 0;
};

struct State {
  uint32_t tint = 0;  // colour of the mask being drawn by img_draw_mask
  int32_t fill = COLOR_NONE;
  Pen pen;
};
State g;

// Clips the source rectangle to the image, moving the screen position along.
bool clip_source(const IMG* img, int* x, int* y, int* sx, int* sy, int* w, int* h) {
  if (*sx < 0) {
    *x -= *sx;
    *w += *sx;
    *sx = 0;
  }
  if (*sy < 0) {
    *y -= *sy;
    *h += *sy;
    *sy = 0;
  }
  if (*w > img->width - *sx) *w = img->width - *sx;
  if (*h > img->height - *sy) *h = img->height - *sy;
  return *w > 0 && *h > 0;
}

// The image part and the screen position of the current piece.
void piece_views(const draw_request* q, img_view* src, img_view* dst) {
  img_view_init(src, q->image, q->piece_sx, q->piece_sy);
  src->width = q->piece_width;
  src->height = q->piece_height;
  img_view_screen(dst, q->piece_x, q->piece_y);
}

void copy_piece(draw_request* q) {
  img_view src, dst;
  piece_views(q, &src, &dst);
  pix_copy(&dst, &src);
}

void tint_piece(draw_request* q) {
  img_view mask, dst;
  piece_views(q, &mask, &dst);
  pix_tint(&dst, g.tint, &mask);
}

void shadow_piece(draw_request* q) {
  img_view mask, dst;
  piece_views(q, &mask, &dst);
  pix_darken(&dst, &mask);
}

void fill_piece(draw_request* q) {
  // Three bytes a pixel whatever else the screen says: the frame buffer is 24-bit.
  img_view v = {q->piece_width,
                q->piece_height,
                IMG_24BIT,
                screen.buf + static_cast<ptrdiff_t>(q->piece_y) * screen.pitch + q->piece_x * 3,
                screen.pitch,
                nullptr,
                0};
  pix_fill(&v, static_cast<uint32_t>(g.fill));
}

void walk(const IMG* img, int x, int y, int sx, int sy, int w, int h, void (*piece)(draw_request*)) {
  if (screen.buf == nullptr) return;  // outside a frame nothing reaches the screen
  if (img != nullptr && !clip_source(img, &x, &y, &sx, &sy, &w, &h)) return;
  if (w <= 0 || h <= 0) return;
  draw_request q{};
  q.image = img;
  q.x = x;
  q.y = y;
  q.sx = sx;
  q.sy = sy;
  q.width = w;
  q.height = h;
  q.piece = piece;
  io_repaint_walk(&q);
}

// Rounds half away from zero, kept inside the range of an int.
int round_away(float v) {
  if (v > 1e9f) v = 1e9f;
  if (v < -1e9f) v = -1e9f;
  return static_cast<int>(v >= 0 ? v + 0.5f : v - 0.5f);
}

int outcode(int x, int y, int w, int h) {
  int code = 0;
  if (y < 0)
    code |= 1;
  else if (y > h - 1)
    code |= 2;
  if (x < 0)
    code |= 8;
  else if (x > w - 1)
    code |= 4;
  return code;
}

// The image of a cache entry, locked; a block that is not a whole image (a
// damaged data pack) ends the game rather than letting drawing read past it.
// The member's own length counts, not the allocator's block, whose slack
// would pass a member cut a little short.
const IMG* lock_image(int index) {
  auto* img = static_cast<const IMG*>(cache_lock(index));
  if (img == nullptr || !img_check(img, cache_data_size(index)))
    io_fatal("img_file: cached file %i is not an image\n", index);
  return img;
}

}  // namespace

void img_file_get_size(int index, int* width, int* height) {
  *width = *height = 0;
  if (index < 0) return;
  img_get_size(lock_image(index), width, height);
  cache_unlock(index);
}

void img_file_draw(int index, int x, int y) {
  if (index < 0) return;
  img_draw(lock_image(index), x, y);
  cache_unlock(index);
}

void img_file_draw_rect(int index, int x, int y, int sx, int sy, int w, int h) {
  if (index < 0) return;
  img_draw_rect(lock_image(index), x, y, sx, sy, w, h);
  cache_unlock(index);
}

void ge_draw_reset() { g = State{}; }

void img_draw(const IMG* img, int x, int y) {
  if (img == nullptr) return;
  img_draw_rect(img, x, y, 0, 0, img->width, img->height);
}

void img_draw_rect(const IMG* img, int x, int y, int sx, int sy, int w, int h) {
  if (img == nullptr) return;
  if (img_color_bytes(img->format) != screen.bytes_per_pixel) io_fatal("img_draw: jine rozliseni nez screen");
  walk(img, x, y, sx, sy, w, h, copy_piece);
}

void img_draw_mask(int x, int y, uint32_t color, const IMG* mask, int sx, int sy, int w, int h) {
  if (mask == nullptr) return;
  if (img_color_bytes(mask->format) != 1) io_fatal("img_draw: jine rozliseni nez screen");
  g.tint = color;
  walk(mask, x, y, sx, sy, w, h, tint_piece);
}

void img_draw_shadow(const IMG* mask, int x, int y) {
  if (mask == nullptr) return;
  img_draw_shadow_rect(mask, x, y, 0, 0, mask->width, mask->height);
}

void img_draw_shadow_rect(const IMG* mask, int x, int y, int sx, int sy, int w, int h) {
  if (mask == nullptr) return;
  if (mask->format != IMG_8BIT) io_fatal("img_draw_shadow: stin by mel byt IMG_8BIT");
  walk(mask, x, y, sx, sy, w, h, shadow_piece);
}

void ge_set_fill(int32_t color) { g.fill = color; }

void ge_fill_rect(int x, int y, int w, int h) {
  if (g.fill == COLOR_NONE) return;
  walk(nullptr, x, y, 0, 0, w, h, fill_piece);
}

void ge_outline_rect(int x, int y, int w, int h, int32_t color) {
  ge_set_fill(color);
  ge_fill_rect(x, y, w, 1);
  ge_fill_rect(x, y + h - 1, w, 1);
  ge_fill_rect(x, y, 1, h);
  ge_fill_rect(x + w - 1, y, 1, h);
}

void ge_put_pixel(int x, int y, int32_t color) {
  if (color == COLOR_NONE || screen.buf == nullptr) return;
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return;
  uint8_t* p = screen.buf + static_cast<ptrdiff_t>(y) * screen.pitch + x * screen.bytes_per_pixel;
  for (int k = 0; k < screen.bytes_per_pixel && k < 4; k++)
    p[k] = static_cast<uint8_t>(static_cast<uint32_t>(color) >> (8 * k));
}

void ge_set_pen(int style, int32_t color) {
  if (g.pen.set && g.pen.style == style && g.pen.color == color) return;
  g.pen = {true, style, color};
  io_gdi_set_pen(style, color);
}

void ge_line(int x0, int y0, int x1, int y1) {
  if (g.pen.set && g.pen.color == COLOR_NONE) return;
  io_gdi_line(x0, y0, x1, y1);
}

void ge_rectangle(int x, int y, int w, int h) {
  if (g.pen.set && g.pen.color == COLOR_NONE) return;
  io_gdi_rectangle(x, y, w, h);
}

void ge_bezier(const io_point* points, int count) {
  if (g.pen.set && g.pen.color == COLOR_NONE) return;
  io_gdi_bezier(points, count);
}

void pix_line(img_view* view, int x0, int y0, int x1, int y1, uint32_t color) {
  int w = view->width, h = view->height, bytes = img_color_bytes(view->format);
  if (w <= 0 || h <= 0 || bytes == 0) return;
  int c0 = outcode(x0, y0, w, h), c1 = outcode(x1, y1, w, h);
  if (c0 & c1) return;
  // Each pass moves one end onto a border; a few passes always settle a line
  // that crosses the view, the limit only stops rounding from going round in circles.
  for (int pass = 0; (c0 | c1) != 0; pass++) {
    if (pass == 8) return;
    float s =
        static_cast<float>(static_cast<int64_t>(y1) - y0) / static_cast<float>(static_cast<int64_t>(x1) - x0);
    int code = c0 != 0 ? c0 : c1;
    int nx, ny;
    if (code & 3) {
      ny = (code & 1) ? 0 : h - 1;
      nx = round_away(static_cast<float>(static_cast<int64_t>(ny) - y0) / s + static_cast<float>(x0));
    } else {
      nx = (code & 8) ? 0 : w - 1;
      ny = round_away(s * static_cast<float>(static_cast<int64_t>(nx) - x0) + static_cast<float>(y0));
    }
    if (code == c0) {
      x0 = nx;
      y0 = ny;
      c0 = outcode(x0, y0, w, h);
    } else {
      x1 = nx;
      y1 = ny;
      c1 = outcode(x1, y1, w, h);
    }
    if (c0 & c1) return;
  }
  // Bresenham, both ends included.
  int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
  int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  bool x_major = dx >= dy;
  int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int err = 2 * minor - ((2 * major) >> 1);
  int x = x0, y = y0;
  uint8_t value[4];
  for (int k = 0; k < 4; k++) value[k] = static_cast<uint8_t>(color >> (8 * k));
  int n = bytes < 4 ? bytes : 4;
  for (int i = 0; i <= major; i++) {
    std::memcpy(view->pixels + static_cast<ptrdiff_t>(y) * view->pitch + x * bytes, value, n);
    if (err >= 0) {
      if (x_major)
        y += sy;
      else
        x += sx;
      err -= 2 * major;
    }
    if (x_major)
      x += sx;
    else
      y += sy;
    err += 2 * minor;
  }
}
