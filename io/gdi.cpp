// The game's own rasteriser for outlines. A line leaves out its last pixel,
// as a desktop drawing interface does, so polylines meet without painting a
// corner twice; the dash pattern runs on along every line of one outline.
// Pixels land only inside dirty tiles, like everything else drawn in a frame.
#include "io/gdi.h"

#include <cmath>
#include <cstddef>

#include "io/gdi_probe.h"
#include "io/log.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

// On and off lengths of the one-pixel pen styles.
constexpr int kDashOn = 18, kDashPeriod = 24;
constexpr int kDotOn = 3, kDotPeriod = 6;
// Most straight pieces one Bézier segment is flattened into.
constexpr int kMaxBezierSteps = 1024;

struct State {
  bool pen = true;  // the black stock pen; false: the null pen, nothing is drawn
  int style = PEN_SOLID;
  int32_t color = 0;
  int pens = 0;
  int64_t phase = 0;  // pattern position along the current outline
  uint8_t* pixels = nullptr;
  int pitch = 0;
};
State g;

bool pattern_on(int64_t phase) {
  switch (g.style) {
    case PEN_DASH:
      return phase % kDashPeriod < kDashOn;
    case PEN_DOT:
      return phase % kDotPeriod < kDotOn;
    default:
      return true;
  }
}

void plot(int64_t x, int64_t y, int64_t phase) {
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return;
  if (!pattern_on(phase)) return;
  int xi = static_cast<int>(x), yi = static_cast<int>(y);
  if (!io_is_dirty(xi, yi, 1, 1)) return;
  uint8_t* p = g.pixels + static_cast<ptrdiff_t>(yi) * g.pitch + xi * screen.bytes_per_pixel;
  for (int k = 0; k < screen.bytes_per_pixel && k < 4; k++) p[k] = static_cast<uint8_t>(g.color >> (8 * k));
}

// Range of steps i in [0, count) for which start + dir * i lies in [0, limit).
void visible_steps(int64_t start, int dir, int64_t limit, int64_t count, int64_t* lo, int64_t* hi) {
  int64_t a = dir > 0 ? -start : start - (limit - 1);
  int64_t b = dir > 0 ? limit - 1 - start : start;
  *lo = a > 0 ? a : 0;
  *hi = b + 1 < count ? b + 1 : count;
}

// Bresenham from (x0, y0) towards (x1, y1), the end pixel left out. Only the
// steps inside the screen along the major axis are walked, so a line running
// far off the screen costs no more than one across it.
void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t dx = x1 - x0, dy = y1 - y0;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  bool x_major = adx >= ady;
  int64_t major = x_major ? adx : ady, minor = x_major ? ady : adx;
  if (major == 0) return;
  int64_t lo, hi;
  if (x_major)
    visible_steps(x0, sx, screen.width, major, &lo, &hi);
  else
    visible_steps(y0, sy, screen.height, major, &lo, &hi);
  for (int64_t i = lo; i < hi; i++) {
    // Minor-axis steps taken before step i: i * minor / major rounded, halves up.
    auto m = static_cast<int64_t>((static_cast<__int128>(2) * i * minor + major) / (2 * major));
    if (x_major)
      plot(x0 + sx * i, y0 + sy * m, g.phase + i);
    else
      plot(x0 + sx * m, y0 + sy * i, g.phase + i);
  }
  g.phase += major;
}

// Ready to draw: a pen and a frame buffer. Every outline starts its pattern afresh.
bool begin_outline() {
  if (!g.pen) return false;
  g.pixels = io_video_pixels(&g.pitch);
  g.phase = 0;
  return g.pixels != nullptr;
}

io_point bezier_point(const io_point* p, double t) {
  double u = 1.0 - t;
  double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  double x = a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x;
  double y = a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y;
  return {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

// Pieces needed so that the chords stay within a quarter pixel of the curve.
int bezier_steps(const io_point* p) {
  double ddx1 = static_cast<double>(p[0].x) - 2.0 * p[1].x + p[2].x;
  double ddy1 = static_cast<double>(p[0].y) - 2.0 * p[1].y + p[2].y;
  double ddx2 = static_cast<double>(p[1].x) - 2.0 * p[2].x + p[3].x;
  double ddy2 = static_cast<double>(p[1].y) - 2.0 * p[2].y + p[3].y;
  double dd = std::sqrt(std::fmax(ddx1 * ddx1 + ddy1 * ddy1, ddx2 * ddx2 + ddy2 * ddy2));
  double n = std::ceil(std::sqrt(3.0 * dd));
  if (!(n >= 1.0)) return 1;
  return n > kMaxBezierSteps ? kMaxBezierSteps : static_cast<int>(n);
}

}  // namespace

void io_gdi_begin() { g = State{}; }

void io_gdi_end() {
  g = State{};
  g.pen = false;
}

void io_gdi_set_pen(int style, int32_t color) {
  if (color < 0) {
    g.pen = false;
  } else {
    if (style != PEN_SOLID && style != PEN_DASH && style != PEN_DOT)
      io_fatal("io_gdi_set_pen: invalid pen style\n");
    g.pen = true;
    g.style = style;
    g.color = color;
  }
  g.pens++;
}

void io_gdi_line(int x0, int y0, int x1, int y1) {
  if (!begin_outline()) return;
  line(x0, y0, x1, y1);
  line(x1, y1, x1, static_cast<int64_t>(y1) + 1);  // paints the end pixel
}

void io_gdi_rectangle(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0 || !begin_outline()) return;
  int64_t l = x, t = y, r = static_cast<int64_t>(x) + w - 1, b = static_cast<int64_t>(y) + h - 1;
  line(l, t, r, t);
  line(r, t, r, b);
  line(r, b, l, b);
  line(l, b, l, t);
  if (w == 1 && h == 1) plot(l, t, 0);  // a closed outline of no length is one pixel
}

void io_gdi_bezier(const io_point* points, int count) {
  if (points == nullptr || count < 4 || !begin_outline()) return;
  for (int s = 0; s + 3 < count; s += 3) {
    const io_point* p = points + s;
    int steps = bezier_steps(p);
    io_point from = p[0];
    for (int k = 1; k <= steps; k++) {
      io_point to = k == steps ? p[3] : bezier_point(p, static_cast<double>(k) / steps);
      line(from.x, from.y, to.x, to.y);
      from = to;
    }
  }
}

int io_gdi_pen_count() { return g.pens; }
