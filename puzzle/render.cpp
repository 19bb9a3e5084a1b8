// Piece rendering. A piece is its shape's mask image turned about its top-left
// pixel: the four corners are scan-converted row by row, and each row is a
// span that steps through the mask in 16.16 fixed point (in whole pixels when
// the piece lies at a right angle). Mask words say what to do per pixel: copy
// the picture, leave the table alone, or blend a lit picture pixel by coverage.
// Lighting is one table look-up of the bevel's normal code, offset by the
// piece's turn so that the light stays where it is while the piece turns.
// A piece resting at a right angle is drawn from its sprite instead, from the
// second time it is drawn so: the same pixels worked out once, so that a
// repaint copies most of them.
#include "puzzle/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "gfx/img.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/model.h"
#include "puzzle/render_probe.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Direction towards the light, from the upper left (y up), and its two weights.
constexpr double kLight = 0.57735026918963;
constexpr double kAmbient = 0.2, kDiffuse = 0.0655, kSpecular = 0.4585;
// Rows of the frame buffer fetched ahead of a sprite's row.
constexpr int kAhead = 2;
// Tiles of one piece's clip the dirty map holds; a larger clip asks the tile grid.
constexpr int kMaxClipTiles = 16384;

// What a span routine reads: set up per row by the quadrilateral fill.
struct Span {
  uint8_t* dst;        // first destination pixel
  int count;           // pixels to draw
  const uint8_t* src;  // the mask or shadow image's pixel (0, 0)
  int src_pitch;       // bytes
  int src_w, src_h;    // size of the image
  const uint8_t* pic;  // picture pixel under the image's (0, 0)
  int pic_pitch;       // bytes
  int32_t u, v;        // 16.16 texture position of the first pixel, at the pixel centre
  int32_t du, dv;      // 16.16 step per pixel
  int rotation;        // azimuth offset of the piece's turn, in normal-code units
};

typedef void (*span_fn)(const Span& s);

// Where one draw may put pixels: the clip rectangle and, for pieces, only the
// dirty tiles in it, copied from the tile grid once per draw.
struct Clip {
  int x0, y0, x1, y1;  // inclusive
  bool tiles;          // false: the whole rectangle
  int tw, th;
  int c0, r0, cols, rows;
  bool mapped;  // the tiles below hold the dirty flags
  std::array<uint8_t, kMaxClipTiles> dirty;
};

// A resting piece as it looks on the screen at its right angle: the screen
// rows of its rectangle as runs of empty, opaque and edge pixels, the colours
// of every opaque pixel and the lit picture (the part that does not depend on
// the table) of every edge pixel, with each edge pixel's coverage. Opaque
// runs are then one copy and edge pixels one blend with the table. Kept per
// piece until its angle, selection, shape or place in the picture changes.
// A piece is drawn from its mask the first time it rests in a pose, and its
// sprite made when it is drawn so again: the first frame of a new puzzle
// draws every piece once, and making all the sprites then would cost it more
// than drawing the pieces does.
struct Sprite {
  const IMG* mask;  // what it was made from, or the pose it was last drawn in without one
  int angle, selected, pic_x, pic_y;
  int dx, dy;  // its top-left pixel relative to the mask's top-left corner on the screen
  int width, height;
  uint8_t* block;           // one allocation holding all of the below
  const uint32_t* rows;     // per row: first run, first colour byte, first edge; height + 1 rows
  const uint16_t* runs;     // kind in the top two bits, length below
  const uint8_t* colours;   // three bytes per opaque or edge pixel
  const uint8_t* coverage;  // one byte per edge pixel
};
enum : uint16_t { RUN_EMPTY = 0, RUN_OPAQUE = 1 << 14, RUN_EDGE = 2 << 14 };
constexpr int kRunLength = (1 << 14) - 1;

struct State {
  std::array<uint8_t, 65536> cover{};
  std::array<uint8_t, 262144> shade{};
  std::array<uint16_t, 65536> light{};
  // The same tables as the spans read them: cover by coverage first, so that
  // one pixel's look-ups share a row, and the shade row of each normal code.
  std::array<uint8_t, 32 * 256> cover_rows{};
  std::array<uint32_t, 1024> shade_rows{};
  bool tables_ready = false;
  const IMG* picture = nullptr;
  span_fn span = nullptr;
  span_fn span_fallback = nullptr;           // the general routine behind a right-angle one
  int64_t spans = 0, whole_pixel_spans = 0;  // drawn so far, and those by the short cut
  Span source{};
  // The first lifted piece met by the resting pass (an index), -1 for none.
  int lifted_from = -1;
  Clip clip{};  // of the piece being drawn
  // Sprites of the pieces drawn so far, by piece index, and the table they belong to.
  Sprite* sprites = nullptr;
  int sprite_count = 0;
  const piece* sprites_of = nullptr;
  // The stacking order as an array, bottom first, as it was at order_version:
  // the resting pass reads it instead of following the list piece by piece.
  piece** order = nullptr;
  int order_count = 0, order_room = 0;
  uint32_t order_version = 0;
  const piece* order_of = nullptr;
};
State g;

// The whole rectangle, clipped to the screen.
void clip_set(Clip& c, int x0, int y0, int x1, int y1) {
  c.x0 = std::max(x0, 0);
  c.y0 = std::max(y0, 0);
  c.x1 = std::min(x1, screen.width - 1);
  c.y1 = std::min(y1, screen.height - 1);
  c.tiles = c.mapped = false;
  c.tw = c.th = 1;
  c.c0 = c.r0 = c.cols = c.rows = 0;
}

// Narrows the clip to the dirty tiles in it.
void clip_to_dirty(Clip& c) {
  int cols, rows;
  io_tiles_geometry(&c.tw, &c.th, &cols, &rows);
  c.tiles = true;
  c.c0 = c.x0 / c.tw;
  c.r0 = c.y0 / c.th;
  c.cols = c.x1 / c.tw - c.c0 + 1;
  c.rows = c.y1 / c.th - c.r0 + 1;
  c.mapped = c.x0 <= c.x1 && c.y0 <= c.y1 && static_cast<int64_t>(c.cols) * c.rows <= kMaxClipTiles;
  if (!c.mapped) return;
  bool all = true;
  for (int r = 0; r < c.rows; r++)
    for (int k = 0; k < c.cols; k++) {
      bool dirty = io_is_dirty((c.c0 + k) * c.tw, (c.r0 + r) * c.th, 1, 1) != 0;
      c.dirty[r * c.cols + k] = dirty;
      all = all && dirty;
    }
  // Every tile dirty, as under anything that moved: the rectangle alone decides.
  if (all) c.tiles = false;
}

inline bool tile_dirty(const Clip& c, int row, int col) {
  if (c.mapped) return c.dirty[(row - c.r0) * c.cols + (col - c.c0)] != 0;
  return io_is_dirty(col * c.tw, row * c.th, 1, 1) != 0;
}

// Calls f(a, b) for each stretch [a, b] of columns a0 ... a1 of row y that may be drawn.
template <class F>
void runs_along_row(const Clip& c, int y, int a0, int a1, F f) {
  a0 = std::max(a0, c.x0);
  a1 = std::min(a1, c.x1);
  if (y < c.y0 || y > c.y1 || a0 > a1) return;
  if (!c.tiles) {
    f(a0, a1);
    return;
  }
  int row = y / c.th, start = -1;
  for (int col = a0 / c.tw; col <= a1 / c.tw; col++) {
    if (tile_dirty(c, row, col)) {
      if (start < 0) start = col;
    } else if (start >= 0) {
      f(std::max(start * c.tw, a0), col * c.tw - 1);
      start = -1;
    }
  }
  if (start >= 0) f(std::max(start * c.tw, a0), a1);
}

// The same down column x, for rows a0 ... a1.
template <class F>
void runs_along_column(const Clip& c, int x, int a0, int a1, F f) {
  a0 = std::max(a0, c.y0);
  a1 = std::min(a1, c.y1);
  if (x < c.x0 || x > c.x1 || a0 > a1) return;
  if (!c.tiles) {
    f(a0, a1);
    return;
  }
  int col = x / c.tw, start = -1;
  for (int row = a0 / c.th; row <= a1 / c.th; row++) {
    if (tile_dirty(c, row, col)) {
      if (start < 0) start = row;
    } else if (start >= 0) {
      f(std::max(start * c.th, a0), row * c.th - 1);
      start = -1;
    }
  }
  if (start >= 0) f(std::max(start * c.th, a0), a1);
}

inline uint16_t load16(const uint8_t* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}

// Rounds half away from zero, as std::round does, without a library call.
inline int32_t round_away(double v) {
  int64_t i = static_cast<int64_t>(v);
  double f = v - static_cast<double>(i);
  if (f >= 0.5)
    i++;
  else if (f <= -0.5)
    i--;
  return static_cast<int32_t>(i);
}

// --- span routines -----------------------------------------------------------

// The table rows one span needs, held in locals so that stores to the frame
// buffer never make the compiler fetch them again.
struct Lit {
  const uint8_t* cover;
  const uint8_t* shade;
  const uint32_t* rows;
  unsigned rotation;
};

inline Lit lit_for(const Span& s) {
  return {g.cover_rows.data(), g.shade.data(), g.shade_rows.data(), static_cast<unsigned>(s.rotation)};
}

// A mask word without bit 15: the table under the edge by what is not
// covered, plus the lit picture by what is. The rotation added to the normal
// code wraps round the azimuth, as the light table's repeated half does.
template <bool kSelected>
inline void blend_pixel(uint8_t* d, const uint8_t* p, unsigned m, Lit t) {
  unsigned a = (m & 31) << 8;
  const uint8_t* shade = t.shade + t.rows[((m >> 5) + t.rotation) & 1023] + a;
  if ((m & 31) == 31) {
    // Fully covered: the table's share (its cover entry) is 0.
    d[0] = shade[p[0]];
    d[1] = shade[p[1]];
    d[2] = shade[kSelected ? 255 : p[2]];
    return;
  }
  const uint8_t* cover = t.cover + a;
  d[0] = static_cast<uint8_t>(cover[d[0]] + shade[p[0]]);
  d[1] = static_cast<uint8_t>(cover[d[1]] + shade[p[1]]);
  d[2] = static_cast<uint8_t>(cover[d[2]] + shade[kSelected ? 255 : p[2]]);
}

template <bool kSelected>
inline void flat_pixel(uint8_t* d, const uint8_t* p) {
  d[0] = p[0];
  d[1] = p[1];
  d[2] = kSelected ? 255 : p[2];
}

template <bool kSelected>
inline void piece_pixel(uint8_t* d, const uint8_t* p, unsigned m, Lit t) {
  if (m == 0) return;
  if (m & 0x8000)
    flat_pixel<kSelected>(d, p);
  else
    blend_pixel<kSelected>(d, p, m, t);
}

template <bool kSelected>
void span_piece(const Span& s) {
  const Lit t = lit_for(s);
  const uint8_t* src = s.src;
  const uint8_t* pic = s.pic;
  const ptrdiff_t src_pitch = s.src_pitch, pic_pitch = s.pic_pitch;
  const int32_t du = s.du, dv = s.dv;
  uint8_t* d = s.dst;
  int32_t u = s.u, v = s.v;
  for (int i = s.count; i > 0; i--, d += 3, u += du, v += dv) {
    int su = u >> 16, sv = v >> 16;
    unsigned m = load16(src + sv * src_pitch + su * 2);
    if (m == 0) continue;
    piece_pixel<kSelected>(d, pic + sv * pic_pitch + su * 3, m, t);
  }
}

// Whole-pixel steps. Unturned pieces walk both images forwards, so runs of
// flat pixels are copied whole; the other quarter turns step by a fixed stride.
template <bool kSelected>
void span_piece_right(const Span& s) {
  const Lit t = lit_for(s);
  int su = s.u >> 16, sv = s.v >> 16;
  int iu = s.du / 65536, iv = s.dv / 65536;
  const uint8_t* m = s.src + static_cast<ptrdiff_t>(sv) * s.src_pitch + su * 2;
  const uint8_t* p = s.pic + static_cast<ptrdiff_t>(sv) * s.pic_pitch + su * 3;
  uint8_t* d = s.dst;
  const int n = s.count;
  if (iu == 1 && iv == 0) {
    // The rows ahead of the picture, the mask and the frame buffer are fetched
    // now: a piece is drawn row below row, and the first frame finds none of
    // them in the cache.
    const uint8_t* ahead[3] = {p + kAhead * static_cast<ptrdiff_t>(s.pic_pitch),
                               m + kAhead * static_cast<ptrdiff_t>(s.src_pitch),
                               d + kAhead * static_cast<ptrdiff_t>(screen.pitch)};
    const int bytes[3] = {3 * n, 2 * n, 3 * n};
    for (int k = 0; k < 3; k++) {
      for (int x = 0; x < bytes[k]; x += 64) __builtin_prefetch(ahead[k] + x);
      __builtin_prefetch(ahead[k] + bytes[k] - 1);
    }
    int i = 0;
    while (i < n) {
      unsigned w = load16(m + i * 2);
      if (w == 0) {
        i++;
        continue;
      }
      if (w & 0x8000) {
        int j = i + 1;
        while (j < n && (load16(m + j * 2) & 0x8000) != 0) j++;
        if (kSelected) {
          for (int k = i; k < j; k++) flat_pixel<true>(d + k * 3, p + k * 3);
        } else {
          std::memcpy(d + i * 3, p + i * 3, static_cast<size_t>(j - i) * 3);
        }
        i = j;
        continue;
      }
      blend_pixel<kSelected>(d + i * 3, p + i * 3, w, t);
      i++;
    }
    return;
  }
  const ptrdiff_t mstep = iu * 2 + static_cast<ptrdiff_t>(iv) * s.src_pitch;
  const ptrdiff_t pstep = iu * 3 + static_cast<ptrdiff_t>(iv) * s.pic_pitch;
  for (int i = n; i > 0; i--, d += 3, m += mstep, p += pstep) {
    unsigned w = load16(m);
    if (w == 0) continue;
    piece_pixel<kSelected>(d, p, w, t);
  }
}

inline void shadow_pixel(uint8_t* d, unsigned a, const uint8_t* darken) {
  if (a == 0) return;
  const uint8_t* t = darken + (a << 8);
  d[0] = t[d[0]];
  d[1] = t[d[1]];
  d[2] = t[d[2]];
}

void span_shadow(const Span& s) {
  const uint8_t* darken = pix_blend_table();
  const uint8_t* src = s.src;
  const ptrdiff_t pitch = s.src_pitch;
  const int32_t du = s.du, dv = s.dv;
  uint8_t* d = s.dst;
  int32_t u = s.u, v = s.v;
  for (int i = s.count; i > 0; i--, d += 3, u += du, v += dv)
    shadow_pixel(d, src[(v >> 16) * pitch + (u >> 16)], darken);
}

void span_shadow_right(const Span& s) {
  const uint8_t* darken = pix_blend_table();
  int iu = s.du / 65536, iv = s.dv / 65536;
  const uint8_t* a = s.src + static_cast<ptrdiff_t>(s.v >> 16) * s.src_pitch + (s.u >> 16);
  const ptrdiff_t step = iu + static_cast<ptrdiff_t>(iv) * s.src_pitch;
  uint8_t* d = s.dst;
  for (int i = s.count; i > 0; i--, d += 3, a += step) shadow_pixel(d, *a, darken);
}

// --- the quadrilateral -------------------------------------------------------

// One side of the quadrilateral: the edge it is on and its values at the row.
struct Chain {
  int dir;  // -1 the left side, +1 the right side
  int cur, next;
  int steps;
  double x, u, v;
  double dx, du, dv;
};

// Places the chain on its edge at row y.
void chain_at(Chain& c, const dpoint* s, const dpoint* t, int y) {
  const dpoint &a = s[c.cur], &b = s[c.next];
  const dpoint &ta = t[c.cur], &tb = t[c.next];
  if (b.y == a.y) {
    // An edge without height gives its end.
    c.x = b.x;
    c.u = tb.x;
    c.v = tb.y;
    c.dx = c.du = c.dv = 0;
    return;
  }
  double h = b.y - a.y;
  c.dx = (b.x - a.x) / h;
  c.du = (tb.x - ta.x) / h;
  c.dv = (tb.y - ta.y) / h;
  double k = y - a.y;
  c.x = a.x + k * c.dx;
  c.u = ta.x + k * c.du;
  c.v = ta.y + k * c.dv;
}

// Moves the chain past the corners above row y; true when it changed edge.
bool chain_advance(Chain& c, const dpoint* s, int y) {
  bool changed = false;
  while (c.steps < 3 && s[c.next].y < y) {
    c.cur = c.next;
    c.next = (c.next + c.dir) & 3;
    c.steps++;
    changed = true;
  }
  return changed;
}

// Texture position in 16.16, held inside the image so that no sample leaves it.
int32_t fixed_tex(double t, int size) {
  t = std::clamp(t, 0.0, static_cast<double>(size - 1));
  return static_cast<int32_t>(t * 65536.0);
}

// One row of the quadrilateral: span [a, b] with texture positions at both
// ends, drawn in every stretch of the row the clip allows.
void span_row(const Clip& clip, int y, int a, int b, double ua, double va, double ub, double vb) {
  const Span& src = g.source;
  int n = b - a;
  int32_t u = fixed_tex(ua, src.src_w), v = fixed_tex(va, src.src_h);
  int32_t du = 0, dv = 0;
  if (n != 0) {
    du = (fixed_tex(ub, src.src_w) - u) / n;
    dv = (fixed_tex(vb, src.src_h) - v) / n;
  }
  uint8_t* row = screen.buf + static_cast<ptrdiff_t>(y) * screen.pitch;
  runs_along_row(clip, y, a, b, [&](int c0, int c1) {
    // Setting up at the span's own start and stepping to the stretch keeps
    // every sample where a single span would put it.
    int x = a, count = n;
    int64_t su = u, sv = v;
    if (x < c0) {
      su += static_cast<int64_t>(c0 - x) * du;
      sv += static_cast<int64_t>(c0 - x) * dv;
      x = c0;
      count = b - c0;
    }
    if (c1 < b) count -= b - c1;
    if (count < 0) return;
    Span s = src;
    s.dst = row + x * 3;
    s.count = count + 1;
    s.u = static_cast<int32_t>(su) + 0x8000;
    s.v = static_cast<int32_t>(sv) + 0x8000;
    s.du = du;
    s.dv = dv;
    span_fn fn = g.span;
    if (g.span_fallback != nullptr) {
      // Whole-pixel steps only where they land where the fixed-point ones would.
      int iu = du / 65536, iv = dv / 65536;
      bool exact = du == iu * 65536 && dv == iv * 65536;
      int eu = (s.u >> 16) + iu * count, ev = (s.v >> 16) + iv * count;
      if (!exact || eu < 0 || ev < 0 || eu >= s.src_w || ev >= s.src_h) fn = g.span_fallback;
    }
    g.spans++;
    if (fn != g.span_fallback && g.span_fallback != nullptr) g.whole_pixel_spans++;
    fn(s);
  });
}

// The scan conversion of a convex quadrilateral, row by row inside the clip.
void fill(const dpoint* sc, const dpoint* tc, const Clip& clip) {
  if (g.span == nullptr || screen.buf == nullptr || g.source.src == nullptr) return;
  double lo_y = sc[0].y, hi_y = sc[0].y;
  int top = 0;
  for (int k = 1; k < 4; k++) {
    if (sc[k].y < sc[top].y) top = k;
    lo_y = std::min(lo_y, sc[k].y);
    hi_y = std::max(hi_y, sc[k].y);
  }
  int y0 = std::max(clip.y0, static_cast<int>(std::ceil(lo_y)));
  int y1 = std::min(clip.y1, static_cast<int>(std::floor(hi_y)));
  Chain left{-1, top, (top + 3) & 3, 0, 0, 0, 0, 0, 0, 0};
  Chain right{1, top, (top + 1) & 3, 0, 0, 0, 0, 0, 0, 0};
  for (int y = y0; y <= y1; y++) {
    bool first = y == y0;
    if (chain_advance(left, sc, y) || first)
      chain_at(left, sc, tc, y);
    else
      left.x += left.dx, left.u += left.du, left.v += left.dv;
    if (chain_advance(right, sc, y) || first)
      chain_at(right, sc, tc, y);
    else
      right.x += right.dx, right.u += right.du, right.v += right.dv;
    span_row(clip, y, round_away(left.x), round_away(right.x), left.u, left.v, right.u, right.v);
  }
}

// --- pieces at right angles ---------------------------------------------------

// The same for a shadow row: each byte darkens the table beneath.
void shadow_run(const uint8_t* a, uint8_t* d, ptrdiff_t step, int n) {
  const uint8_t* darken = pix_blend_table();
  for (int i = 0; i < n; i++, d += step) shadow_pixel(d, a[i], darken);
}

// An image at a right angle, mask row by mask row: row v of the image lands
// on one screen row (0 and 180 degrees) or one screen column (90 and 270),
// starting at the image's top-left corner on the screen. Image pixel (u, v)
// is screen pixel corner + (u, v) turned, exactly the pixel the scan
// conversion gives it, so this is the quadrilateral fill done the other way round.
template <class Run>
void blit_right(const IMG* image, int angle, const dpoint& corner, const Clip& clip, Run run) {
  // Where the image's x and y axes point on the screen.
  io_point ax = rotate_point_int({1, 0}, angle), ay = rotate_point_int({0, 1}, angle);
  int w = image->width, h = image->height;
  int ox = static_cast<int>(corner.x), oy = static_cast<int>(corner.y);
  const ptrdiff_t pitch = screen.pitch;
  for (int v = 0; v < h; v++) {
    int sx = ox + v * ay.x, sy = oy + v * ay.y;
    if (ax.x != 0) {
      int a0 = ax.x > 0 ? sx : sx - (w - 1), a1 = ax.x > 0 ? sx + w - 1 : sx;
      runs_along_row(clip, sy, a0, a1, [&](int c0, int c1) {
        int u0 = ax.x > 0 ? c0 - sx : sx - c1;
        uint8_t* d = screen.buf + sy * pitch + static_cast<ptrdiff_t>(sx + u0 * ax.x) * 3;
        run(v, u0, d, static_cast<ptrdiff_t>(ax.x) * 3, c1 - c0 + 1);
      });
    } else {
      int a0 = ax.y > 0 ? sy : sy - (w - 1), a1 = ax.y > 0 ? sy + w - 1 : sy;
      runs_along_column(clip, sx, a0, a1, [&](int r0, int r1) {
        int u0 = ax.y > 0 ? r0 - sy : sy - r1;
        uint8_t* d =
            screen.buf + static_cast<ptrdiff_t>(sy + u0 * ax.y) * pitch + static_cast<ptrdiff_t>(sx) * 3;
        run(v, u0, d, ax.y * pitch, r1 - r0 + 1);
      });
    }
  }
}

void forget_sprites() {
  for (int i = 0; i < g.sprite_count; i++) io_mem_free(g.sprites[i].block);
  io_mem_free(g.sprites);
  g.sprites = nullptr;
  g.sprite_count = 0;
  g.sprites_of = nullptr;
}

// Lets the stacking array go (never while the resting pass reads it).
void forget_order() {
  io_mem_free(g.order);
  g.order = nullptr;
  g.order_count = g.order_room = 0;
  g.order_of = nullptr;
}

// The stacking order as an array, made again when the order has changed.
void refresh_order() {
  if (g.order_of == pieces() && g.order_room == piece_count() && g.order_version == zorder_version()) return;
  if (g.order_of != pieces() || g.order_room != piece_count()) {
    io_mem_free(g.order);
    g.order_room = piece_count();
    g.order = g.order_room > 0
                  ? static_cast<piece**>(io_mem_alloc(sizeof(piece*) * static_cast<size_t>(g.order_room)))
                  : nullptr;
    g.order_of = pieces();
  }
  g.order_count = 0;
  for (piece* p = zorder_bottom(); p != nullptr && g.order_count < g.order_room; p = p->above)
    g.order[g.order_count++] = p;
  g.order_version = zorder_version();
}

// Where a mask pixel (u, v) of a piece at a right angle lands, and back.
struct Turn {
  int angle;
  int w, h;    // of the mask
  int dx, dy;  // the turned rectangle's top-left relative to the mask's (0, 0) on the screen
  int sw, sh;  // the turned rectangle's size
};

Turn turn_of(int angle, int w, int h) {
  Turn t{angle, w, h, 0, 0, w, h};
  switch (angle) {
    case 90:
      t.dy = -(w - 1);
      t.sw = h;
      t.sh = w;
      break;
    case 180:
      t.dx = -(w - 1);
      t.dy = -(h - 1);
      break;
    case 270:
      t.dx = -(h - 1);
      t.sw = h;
      t.sh = w;
      break;
    default:
      break;
  }
  return t;
}

// The mask pixel under sprite pixel (0, 0), and the mask steps of one sprite
// pixel to the right and one down: the screen offsets turned back.
struct Walk {
  io_point at, right, down;
};

Walk walk_of(const Turn& t) {
  int back = (360 - t.angle) % 360;
  return {rotate_point_int({t.dx, t.dy}, back), rotate_point_int({1, 0}, back),
          rotate_point_int({0, 1}, back)};
}

inline io_point mask_at(const Walk& w, int x, int y) {
  return {w.at.x + x * w.right.x + y * w.down.x, w.at.y + x * w.right.y + y * w.down.y};
}

inline int pixel_kind(unsigned w) {
  if (w == 0) return RUN_EMPTY;
  if ((w & 0x8000) != 0 || (w & 31) == 31) return RUN_OPAQUE;
  return RUN_EDGE;
}

// Makes the sprite of a piece at a right angle; false when it cannot have one.
template <bool kSelected>
bool make_sprite(Sprite& sp, const piece& p, const IMG* mask) {
  const Turn turn = turn_of(p.angle, mask->width, mask->height);
  if (turn.sw > kRunLength) return false;
  const Walk walk = walk_of(turn);
  const uint8_t* mbase = img_pixels(mask);
  const IMG* pic = g.picture;
  const uint8_t* pbase = img_pixels(pic) + static_cast<ptrdiff_t>(p.pic_y) * pic->pitch + p.pic_x * 3;
  const ptrdiff_t mpitch = mask->pitch, ppitch = pic->pitch;
  // Mask and picture bytes of sprite pixel (0, y), and the steps to the next pixel right.
  auto mask_row = [&](int y) {
    io_point uv = mask_at(walk, 0, y);
    return mbase + uv.y * mpitch + uv.x * 2;
  };
  auto pic_row = [&](int y) {
    io_point uv = mask_at(walk, 0, y);
    return pbase + uv.y * ppitch + uv.x * 3;
  };
  const ptrdiff_t mstep = walk.right.y * mpitch + walk.right.x * 2;
  const ptrdiff_t pstep = walk.right.y * ppitch + walk.right.x * 3;
  // Counted first, to make one block.
  size_t runs = 0, filled = 0, edges = 0;
  for (int y = 0; y < turn.sh; y++) {
    int last = -1;
    const uint8_t* m = mask_row(y);
    for (int x = 0; x < turn.sw; x++, m += mstep) {
      int kind = pixel_kind(load16(m));
      runs += kind != last;
      last = kind;
      filled += kind != RUN_EMPTY;
      edges += kind == RUN_EDGE;
    }
  }
  io_mem_free(sp.block);
  size_t head = sizeof(uint32_t) * 3 * (static_cast<size_t>(turn.sh) + 1);
  size_t run_bytes = sizeof(uint16_t) * runs;
  sp.block = static_cast<uint8_t*>(io_mem_alloc(head + run_bytes + 3 * filled + edges));
  uint32_t* rows = reinterpret_cast<uint32_t*>(sp.block);
  uint16_t* run = reinterpret_cast<uint16_t*>(sp.block + head);
  uint8_t* colour = sp.block + head + run_bytes;
  uint8_t* coverage = colour + 3 * filled;
  Span span{};
  span.rotation = rotation_code(p.angle);
  const Lit t = lit_for(span);
  uint32_t at_run = 0, at_colour = 0, at_edge = 0;
  for (int y = 0; y < turn.sh; y++) {
    rows[3 * y] = at_run;
    rows[3 * y + 1] = at_colour;
    rows[3 * y + 2] = at_edge;
    int x = 0;
    const uint8_t* m = mask_row(y);
    const uint8_t* src = pic_row(y);
    while (x < turn.sw) {
      int kind = -1, start = x;
      for (; x < turn.sw; x++, m += mstep, src += pstep) {
        unsigned w = load16(m);
        int k = pixel_kind(w);
        if (kind >= 0 && k != kind) break;
        kind = k;
        if (k == RUN_EMPTY) continue;
        uint8_t* c = colour + at_colour;
        if (w & 0x8000) {
          flat_pixel<kSelected>(c, src);
        } else {
          // The lit picture by the coverage; an edge adds the table by the rest when drawn.
          const uint8_t* shade = t.shade + t.rows[((w >> 5) + t.rotation) & 1023] + ((w & 31) << 8);
          c[0] = shade[src[0]];
          c[1] = shade[src[1]];
          c[2] = shade[kSelected ? 255 : src[2]];
          if (k == RUN_EDGE) coverage[at_edge++] = static_cast<uint8_t>(w & 31);
        }
        at_colour += 3;
      }
      run[at_run++] = static_cast<uint16_t>(kind | (x - start));
    }
  }
  rows[3 * turn.sh] = at_run;
  rows[3 * turn.sh + 1] = at_colour;
  rows[3 * turn.sh + 2] = at_edge;
  sp.mask = mask;
  sp.angle = p.angle;
  sp.selected = kSelected;
  sp.pic_x = p.pic_x;
  sp.pic_y = p.pic_y;
  sp.dx = turn.dx;
  sp.dy = turn.dy;
  sp.width = turn.sw;
  sp.height = turn.sh;
  sp.rows = rows;
  sp.runs = run;
  sp.colours = colour;
  sp.coverage = coverage;
  return true;
}

// The sprite of piece p as it is now, made when missing or out of date; null when it cannot have one.
const Sprite* sprite_of(const piece& p, const IMG* mask) {
  // Only pieces of the table have a place for a sprite.
  uintptr_t at = reinterpret_cast<uintptr_t>(&p), first = reinterpret_cast<uintptr_t>(pieces());
  if (piece_count() <= 0 || at < first || at >= first + sizeof(piece) * static_cast<size_t>(piece_count()))
    return nullptr;
  if (g.sprites_of != pieces() || g.sprite_count != piece_count()) {
    forget_sprites();
    g.sprite_count = piece_count();
    g.sprites_of = pieces();
    g.sprites = static_cast<Sprite*>(io_mem_alloc(sizeof(Sprite) * static_cast<size_t>(g.sprite_count)));
    std::memset(static_cast<void*>(g.sprites), 0, sizeof(Sprite) * static_cast<size_t>(g.sprite_count));
  }
  Sprite& sp = g.sprites[(at - first) / sizeof(piece)];
  int selected = p.selected != 0;
  bool same = sp.mask == mask && sp.angle == p.angle && sp.selected == selected && sp.pic_x == p.pic_x &&
              sp.pic_y == p.pic_y;
  if (same && sp.block != nullptr) return &sp;
  if (!same) {
    // A new pose: drawn from the mask this once, remembered for the next time.
    io_mem_free(sp.block);
    sp.block = nullptr;
    sp.mask = mask;
    sp.angle = p.angle;
    sp.selected = selected;
    sp.pic_x = p.pic_x;
    sp.pic_y = p.pic_y;
    return nullptr;
  }
  bool made = selected ? make_sprite<true>(sp, p, mask) : make_sprite<false>(sp, p, mask);
  return made ? &sp : nullptr;
}

// Pixels x0 ... x0 + n - 1 of sprite row y onto the screen from d: opaque
// runs copied, edge pixels blended with the table by their coverage.
void sprite_row(const Sprite& sp, int y, int x0, int n, uint8_t* d) {
  const uint32_t* row = sp.rows + 3 * y;
  const uint16_t* r = sp.runs + row[0];
  const uint8_t* c = sp.colours + row[1];
  const uint8_t* a = sp.coverage + row[2];
  const uint8_t* cover = g.cover_rows.data();
  int x = 0, len = *r & kRunLength;
  // Passing over the runs left of x0, and the colours and coverage they hold.
  while (x + len <= x0) {
    int kind = *r & ~kRunLength;
    if (kind != RUN_EMPTY) c += 3 * len;
    if (kind == RUN_EDGE) a += len;
    x += len;
    len = *++r & kRunLength;
  }
  int skip = x0 - x;
  int kind = *r & ~kRunLength;
  if (kind != RUN_EMPTY) c += 3 * skip;
  if (kind == RUN_EDGE) a += skip;
  int k = std::min(len - skip, n);
  for (;;) {
    if (kind == RUN_OPAQUE) {
      std::memcpy(d, c, static_cast<size_t>(k) * 3);
      c += 3 * k;
    } else if (kind == RUN_EDGE) {
      uint8_t* o = d;
      for (int j = 0; j < k; j++, o += 3, c += 3) {
        const uint8_t* t = cover + (*a++ << 8);
        o[0] = static_cast<uint8_t>(t[o[0]] + c[0]);
        o[1] = static_cast<uint8_t>(t[o[1]] + c[1]);
        o[2] = static_cast<uint8_t>(t[o[2]] + c[2]);
      }
    }
    n -= k;
    if (n == 0) return;
    d += 3 * k;
    kind = *++r & ~kRunLength;
    k = std::min(*r & kRunLength, n);
  }
}

void draw_sprite(const Sprite& sp, const dpoint& corner, const Clip& clip) {
  int x0 = static_cast<int>(corner.x) + sp.dx, y0 = static_cast<int>(corner.y) + sp.dy;
  int top = std::max(clip.y0, y0), bottom = std::min(clip.y1, y0 + sp.height - 1);
  int left = std::max(clip.x0, x0), right = std::min(clip.x1, x0 + sp.width - 1);
  for (int y = top; y <= bottom; y++) {
    uint8_t* row = screen.buf + static_cast<ptrdiff_t>(y) * screen.pitch;
    // Edge pixels blend with the table beneath: fetch the rows ahead so that
    // they do not wait for the frame buffer.
    if (y + kAhead <= bottom) {
      const uint8_t* ahead = row + kAhead * static_cast<ptrdiff_t>(screen.pitch);
      for (int x = left * 3; x <= right * 3 + 2; x += 64) __builtin_prefetch(ahead + x, 1);
      __builtin_prefetch(ahead + right * 3 + 2, 1);
    }
    runs_along_row(clip, y, x0, x0 + sp.width - 1,
                   [&](int c0, int c1) { sprite_row(sp, y - y0, c0 - x0, c1 - c0 + 1, row + c0 * 3); });
  }
}

void blit_shadow(const piece& p, const IMG* shadow, const Clip& clip) {
  const uint8_t* base = img_pixels(shadow);
  const ptrdiff_t pitch = shadow->pitch;
  blit_right(shadow, p.angle, p.shadow_corners[0], clip,
             [&](int v, int u0, uint8_t* d, ptrdiff_t step, int n) {
               shadow_run(base + v * pitch + u0, d, step, n);
             });
}

// Makes the light and shade tables' brightness of one normal code.
int light_of(int code) {
  double nx = 0, ny = 0, nz = 1;
  if (code != 0) {
    int el = (15 - (code & 15)) * 6;
    int az = ((code >> 4) & 63) * 360 / 64;
    double e = el * kPi / 180.0, a = az * kPi / 180.0;
    nx = std::cos(e) * std::cos(a);
    ny = std::cos(e) * std::sin(a);
    nz = std::sin(e);
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len;
    ny /= len;
    nz /= len;
  }
  double d = -kLight * nx + kLight * ny + kLight * nz;
  double diffuse = d > 0 ? kDiffuse * d : 0.0;
  // The reflected light seen by a viewer straight above: z of 2 d N - L.
  double r = 2.0 * d * nz - kLight;
  double specular = r > 0 ? kSpecular * r : 0.0;
  return static_cast<int>(std::floor(255.0 * (kAmbient + diffuse + specular) + 0.5));
}

// A picture channel c lit at level b: darker up to level 16's 128, towards white above.
int shade_of(int b, int c) {
  int bright = static_cast<int>(std::floor(b * 255.0 / 31.0 + 0.5));
  if (bright <= 128) return (c * bright) >> 7;
  int k = bright - 128;
  return ((127 - k) * c + k * 255) / 127;
}

bool shape_of(const piece* p, const piece_shape** shape) {
  if (shape_table() == nullptr || p->shape < 0 || p->shape >= shape_count()) return false;
  *shape = &shape_table()[p->shape];
  return true;
}

void set_source(const IMG* image, const IMG* picture, int pic_x, int pic_y, int rotation) {
  Span& s = g.source;
  s = Span{};
  if (image == nullptr) return;
  s.src = img_pixels(image);
  s.src_pitch = image->pitch;
  s.src_w = image->width;
  s.src_h = image->height;
  if (picture != nullptr)
    s.pic = img_pixels(picture) + static_cast<ptrdiff_t>(pic_y) * picture->pitch +
            static_cast<ptrdiff_t>(pic_x) * 3;
  s.pic_pitch = picture != nullptr ? picture->pitch : 0;
  s.rotation = rotation;
}

}  // namespace

void render_tables_init() {
  if (g.tables_ready) return;
  for (int d = 0; d < 256; d++)
    for (int a = 0; a < 256; a++)
      g.cover[(d << 8) | a] = static_cast<uint8_t>(std::floor((31 - (a & 31)) * d / 31.0 + 0.5));
  for (int b = 0; b < 32; b++)
    for (int c = 0; c < 256; c++) {
      int s = shade_of(b, c);
      for (int a = 0; a < 32; a++)
        g.shade[(b << 13) | (a << 8) | c] = static_cast<uint8_t>(std::floor(a * s / 31.0 + 0.5));
    }
  std::array<int, 1024> level{};
  for (int code = 0; code < 1024; code++) {
    level[code] = light_of(code) >> 3;
    g.shade_rows[code] = static_cast<uint32_t>(level[code] << 13);
  }
  for (int j = 0; j < 32768; j++) {
    uint16_t e = static_cast<uint16_t>(level[j >> 5] << 11 | (j & 31) << 6);
    g.light[j] = g.light[j + 32768] = e;
  }
  for (int a = 0; a < 32; a++)
    for (int d = 0; d < 256; d++) g.cover_rows[a << 8 | d] = g.cover[d << 8 | a];
  g.tables_ready = true;
}

const uint8_t* render_cover_table() { return g.cover.data(); }

const uint8_t* render_shade_table() { return g.shade.data(); }

const uint16_t* render_light_table() { return g.light.data(); }

int render_light_of(int code) { return light_of(code); }

void render_set_picture(const IMG* picture) {
  g.picture = picture;
  forget_sprites();
  forget_order();
}

int rotation_code(int angle) {
  angle %= 360;
  if (angle < 0) angle += 360;
  return (angle * 64 / 360) << 4;
}

void span_select(int kind) {
  g.span = nullptr;
  g.span_fallback = nullptr;
  switch (kind) {
    case 0:
    case SPAN_PIECE:
      g.span = span_piece<false>;
      break;
    case 1:
    case SPAN_PIECE | SPAN_RIGHT_ANGLE:
      g.span = span_piece_right<false>;
      g.span_fallback = span_piece<false>;
      break;
    case SPAN_PIECE | SPAN_SELECTED:
      g.span = span_piece<true>;
      break;
    case SPAN_PIECE | SPAN_SELECTED | SPAN_RIGHT_ANGLE:
      g.span = span_piece_right<true>;
      g.span_fallback = span_piece<true>;
      break;
    case SPAN_SHADOW:
      g.span = span_shadow;
      break;
    case SPAN_SHADOW | SPAN_RIGHT_ANGLE:
      g.span = span_shadow_right;
      g.span_fallback = span_shadow;
      break;
    default:
      break;
  }
}

void render_span_counts(int64_t* whole_pixel, int64_t* all) {
  *whole_pixel = g.whole_pixel_spans;
  *all = g.spans;
}

void span_set_source(const IMG* image, const IMG* picture, int pic_x, int pic_y, int rotation) {
  set_source(image, picture, pic_x, pic_y, rotation);
}

void quad_fill(const dpoint screen_corners[4], const dpoint tex_corners[4], const int32_t clip_top_left[2],
               const int32_t clip_bottom_right[2]) {
  if (screen.buf == nullptr) return;
  clip_set(g.clip, clip_top_left[0], clip_top_left[1], clip_bottom_right[0], clip_bottom_right[1]);
  fill(screen_corners, tex_corners, g.clip);
}

void piece_draw(piece* p, int which) {
  const int32_t* rect = which == 0 ? p->rect : p->shadow_rect;
  const piece_shape* shape = nullptr;
  if (rect[2] == -1 || screen.buf == nullptr || !shape_of(p, &shape)) return;
  int32_t tl[2] = {rect[0], rect[1]}, br[2] = {rect[2], rect[3]};
  int32_t clip_tl[2], clip_br[2];
  if (!io_dirty_bounds(clip_tl, clip_br, tl, br)) return;
  // Nothing reaches a tile that is not repainted this frame.
  Clip& clip = g.clip;
  clip_set(clip, clip_tl[0], clip_tl[1], clip_br[0], clip_br[1]);
  clip_to_dirty(clip);
  bool right = p->angle % 90 == 0;
  if (which == 0) {
    const IMG* mask = shape->mask;
    const IMG* pic = g.picture;
    if (mask == nullptr || pic == nullptr || pic->format != IMG_24BIT) return;
    // Only a damaged cut could place a mask beyond the picture; it is not read outside it.
    if (p->pic_x < 0 || p->pic_y < 0 || p->pic_x + mask->width > pic->width ||
        p->pic_y + mask->height > pic->height)
      return;
    if (right) {
      const Sprite* sp = sprite_of(*p, mask);
      if (sp != nullptr) {
        draw_sprite(*sp, p->corners[0], clip);
        return;
      }
    }
    span_select(SPAN_PIECE | (right ? SPAN_RIGHT_ANGLE : 0) | (p->selected ? SPAN_SELECTED : 0));
    set_source(mask, pic, p->pic_x, p->pic_y, rotation_code(p->angle));
    fill(p->corners, p->tex, clip);
  } else {
    if (shape->shadow == nullptr) return;
    if (right) {
      blit_shadow(*p, shape->shadow, clip);
      return;
    }
    span_select(SPAN_SHADOW);
    set_source(shape->shadow, nullptr, 0, 0, 0);
    fill(p->shadow_corners, p->shadow_tex, clip);
  }
}

void pieces_prepare_frame() {
  // Only the pieces on the active list can have changed since the last frame.
  piece* t = pieces();
  const int32_t* list;
  int n = pieces_active(&list);
  for (int k = 0; k < n; k++) {
    piece& p = t[list[k]];
    bool done = false;
    if (p.dirty) {
      piece_invalidate(&p);
      done = true;
    }
    if (p.x != p.drawn_x || p.y != p.drawn_y || p.lift != p.drawn_lift || p.angle != p.drawn_angle) {
      // The old place and the new one are both repainted.
      if (!done) piece_invalidate(&p);
      piece_update_rects(&p);
      piece_invalidate(&p);
      p.drawn_x = p.x;
      p.drawn_y = p.y;
      p.drawn_lift = p.lift;
      p.drawn_angle = p.angle;
    }
    p.dirty = 0;
  }
  pieces_active_keep_moving();
}

void pieces_draw_resting() {
  g.lifted_from = -1;
  // A piece wholly outside the box round every dirty tile is passed over at
  // once; with nothing dirty, the lifted pieces are all there is to find.
  int32_t whole_tl[2] = {0, 0}, whole_br[2] = {screen.width - 1, screen.height - 1}, tl[2], br[2];
  if (screen.width <= 0 || !io_dirty_bounds(tl, br, whole_tl, whole_br)) {
    // Lifted pieces lie on top of the stack, where they were picked up to.
    for (piece* p = zorder_top(); p != nullptr && p->lift > 0; p = p->below)
      g.lifted_from = static_cast<int>(p - pieces());
    return;
  }
  refresh_order();
  for (int k = 0; k < g.order_count; k++) {
    piece* p = g.order[k];
    if (p->lift > 0) {
      if (g.lifted_from < 0) g.lifted_from = static_cast<int>(p - pieces());
    } else if (p->rect[2] != -1 && p->rect[0] <= br[0] && p->rect[2] >= tl[0] && p->rect[1] <= br[1] &&
               p->rect[3] >= tl[1]) {
      piece_draw(p, 0);
    }
  }
}

void pieces_draw_lifted() {
  int from = g.lifted_from;
  g.lifted_from = -1;
  if (from < 0 || from >= piece_count()) return;
  piece* first = &pieces()[from];
  if (shape_count() > 0 && shape_table()[0].shadow != nullptr)
    for (piece* p = first; p != nullptr; p = p->above)
      if (p->lift > 0) piece_draw(p, 1);
  for (piece* p = first; p != nullptr; p = p->above)
    if (p->lift > 0) piece_draw(p, 0);
}
