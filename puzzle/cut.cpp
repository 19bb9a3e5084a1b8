// The cutter. A shape is made in two square work images of 4 s pixels, its TL
// corner placed 3 s / 2 in: the outline image (traced edges, the outside
// flooded away) and the blur image (drop shadow, then bevel height field).
//
// Everything a shape touches lies in a small box around its outline, and the
// work images are kept zero outside the box last used. So a shape clears,
// fills, floods and blurs only its own box, never the whole work image, and the
// bytes come out as if the whole image had been processed:
//  - the traced pixels lie within a pixel of the edges' control points; a box
//    three pixels wider has a ring of untouched pixels that joins the outside;
//  - the blur of a box r + 1 pixels wider than the non-zero pixels equals the
//    blur of the whole image there, and the whole image is zero beyond it.
// The normal code of a pixel depends, but for rounding, only on the two
// differences across it; codes are remembered per difference pair, and a pair
// whose angles lie close to a step of the code is always computed in full.
#include "puzzle/cut.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <thread>

#include "gfx/img.h"
#include "io/log.h"
#include "io/mem.h"
#include "puzzle/cut_probe.h"
#include "puzzle/model.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Darkness of the drop shadow: 75 % of full coverage.
constexpr int kShadowScale = 75 * 255 / 100;
// Height-field differences run from -255 to 255.
constexpr int kDiffSpan = 511;
// Normal table entries: not yet known, and the flag of a pair computed in full.
constexpr uint16_t kNormalUnknown = 0xFFFF;
constexpr uint16_t kNormalExact = 0x8000;
// Untouched pixels between a shape's control points and the edge of its box.
constexpr int kBoxMargin = 3;
// Bisection steps before a crossing is taken as found; real curves need some 20.
constexpr int kMaxBisections = 100;

// A half-open rectangle of a work image.
struct Rect {
  int x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// What one cutter needs of its own: the work images and the tables and
// buffers that grow while it cuts. The play room cuts with one per core, each
// cutting whole shapes; nothing of one shape is left in them for the next but
// zeros and the remembered normal codes, which depend on the piece size only.
struct Work {
  IMG* outline = nullptr;
  IMG* blur = nullptr;
  Rect outline_area{0, 0, 0, 0};  // beyond these the work images are zero
  Rect blur_area{0, 0, 0, 0};
  uint16_t* normals = nullptr;  // kDiffSpan rows of kDiffSpan codes
  bool* normal_rows = nullptr;  // rows of the table filled with kNormalUnknown so far
  int32_t* stack = nullptr;     // flood fill seeds, x and y
  int stack_size = 0;           // in seeds
  float* scratch = nullptr;     // blur lines
  size_t scratch_size = 0;      // in floats
};

// Cutters at most: one per core the machine offers, up to this.
constexpr int kMaxCutters = 8;
// Distinct outlines below this are cut by one cutter alone: starting another costs more.
constexpr int kShapesPerCutter = 16;

struct State {
  Work work[kMaxCutters];  // the first is cut_setup's and cut_shape's
  cut_constants constants{};
  int lift = 1;
  double slope = 0.0;  // bevel depth / 127
  piece_shape* shapes = nullptr;
  int shape_count = 0;
  int shapes_cut = 0;
  cut_progress progress{};
  int cutters = 0;  // 0: one per core
  uint8_t shadow_scale[256];  // v * 191 / 255
};
State g;

uint8_t* row(IMG* img, int y) { return img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch; }

void fill_rect(IMG* img, Rect r, uint8_t value) {
  if (r.empty()) return;
  for (int y = r.y0; y < r.y1; y++) std::memset(row(img, y) + r.x0, value, static_cast<size_t>(r.x1 - r.x0));
}

Rect whole(const IMG* img) { return {0, 0, img->width, img->height}; }

Rect grow(Rect r, int by, const IMG* img) {
  return {std::max(r.x0 - by, 0), std::max(r.y0 - by, 0), std::min(r.x1 + by, img->width),
          std::min(r.y1 + by, img->height)};
}

// Bounding box of the non-zero pixels inside r; false when there are none.
bool bbox_in(IMG* img, Rect r, Rect* out) {
  int top = -1, bottom = -1, left = r.x1, right = r.x0 - 1;
  for (int y = r.y0; y < r.y1; y++) {
    const uint8_t* p = row(img, y);
    int x = r.x0;
    while (x < r.x1 && p[x] == 0) x++;
    if (x == r.x1) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, x);
    int e = r.x1 - 1;
    while (p[e] == 0) e--;
    right = std::max(right, e);
  }
  if (top < 0) return false;
  *out = {left, top, right + 1, bottom + 1};
  return true;
}

float* scratch(Work& w, size_t floats) {
  if (floats > w.scratch_size) {
    io_mem_free(w.scratch);
    w.scratch = static_cast<float*>(io_mem_alloc(floats * sizeof(float)));
    w.scratch_size = floats;
  }
  return w.scratch;
}

// --- four floats at a time ------------------------------------------------------

typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

v4f load4(const float* p) {
  v4f v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store4(float* p, v4f v) { std::memcpy(p, &v, sizeof v); }

v4f splat(float f) { return v4f{f, f, f, f}; }

// Truncated to whole numbers (the sums are never negative).
v4f whole(v4f v) { return __builtin_convertvector(__builtin_convertvector(v, v4i), v4f); }

// --- tracing -------------------------------------------------------------------

struct Tracer {
  IMG* img;
  Rect clip;
  int cx, cy;     // current pixel
  double ex, ey;  // where the curve entered it
};

// Control points the tracer takes: any real cut stays far inside this, and
// within it every coordinate converts to an int exactly.
constexpr double kTraceReach = 1e8;

// The largest whole number not above v, without a library call.
inline int floor_int(double v) {
  int i = static_cast<int>(v);
  return i - (static_cast<double>(i) > v ? 1 : 0);
}

// A coordinate within 0.0001 of a whole number is that number, so an edge
// along a grid line stays exactly on it.
inline double snap(double v) {
  double n = floor_int(v + 0.5);
  return std::fabs(v - n) < 0.0001 ? n : v;
}

// snap(v), and the pixel it lies in (floor_int of it), by a shorter road for
// the tracer's every step. n is the whole number nearest v: adding 1.5 * 2^52
// and taking it away again rounds to one (any |v| < 2^51). Within 0.0001 of n,
// n is the whole number snap finds too; a tie between two (which snap breaks
// upwards) lies far from both and snaps to neither. Unsnapped, v lies in pixel
// n when it is at or past n, else in the one before, as n is one of the two
// whole numbers around v.
inline double snap_pixel(double v, int* pixel) {
  constexpr double kRound = 6755399441055744.0;
  double n = (v + kRound) - kRound;
  int whole_n = static_cast<int>(n);
  bool snapped = std::fabs(v - n) < 0.0001;
  *pixel = whole_n - (!snapped && v < n ? 1 : 0);
  return snapped ? n : v;
}

// A point of the curve and the pixel it lies in.
struct Sample {
  double x, y;
  int px, py;
};

// Inlined into the tracer: it runs a few thousand times for every shape.
inline __attribute__((always_inline)) Sample bezier(const dpoint* p, double t) {
  double u = 1.0 - t;
  double b0 = u * u * u, b1 = 3.0 * u * u * t, b2 = 3.0 * u * t * t, b3 = t * t * t;
  Sample s;
  s.x = snap_pixel(b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x, &s.px);
  s.y = snap_pixel(b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y, &s.py);
  return s;
}

void put(Tracer& tr, int x, int y, int value) {
  if (x < tr.clip.x0 || x >= tr.clip.x1 || y < tr.clip.y0 || y >= tr.clip.y1) return;
  row(tr.img, y)[x] = static_cast<uint8_t>(value);
}

// The pixel (px, py) entered at e and left at b. A chord along one of its sides
// marks whichever of the two pixels lies on the inside, to the right of travel.
void write_pixel(Tracer& tr, int px, int py, double ex, double ey, double bx, double by) {
  double ax = ex - px, ay = ey - py;
  bx -= px;
  by -= py;
  if (ax == 0.0 && bx == 0.0) return put(tr, ay < by ? px - 1 : px, py, 254);
  if (ax == 1.0 && bx == 1.0) return put(tr, ay >= by ? px + 1 : px, py, 254);
  if (ay == 0.0 && by == 0.0) return put(tr, px, ax >= bx ? py - 1 : py, 254);
  if (ay == 1.0 && by == 1.0) return put(tr, px, ax < bx ? py + 1 : py, 254);
  put(tr, px, py, cut_coverage(ax, ay, bx, by));
}

// One cubic segment, pixel crossing by pixel crossing: steps of half a pixel
// per unit of chord find the next pixel, bisection finds the crossing.
void trace_segment(Tracer& tr, const dpoint* p) {
  double chord = std::sqrt((p[3].x - p[0].x) * (p[3].x - p[0].x) + (p[3].y - p[0].y) * (p[3].y - p[0].y));
  double dt = 1.0 / (2.0 * chord);
  double t = 0.0;
  // The current pixel in locals: compared field by field, not through memory.
  int cx = tr.cx, cy = tr.cy;
  auto inside = [&](const Sample& s) { return ((s.px ^ cx) | (s.py ^ cy)) == 0; };
  while (t < 1.0) {
    double lo = t, hi;
    Sample q;
    do {
      lo = t;
      t = std::min(t + dt, 1.0);
      q = bezier(p, t);
    } while (inside(q) && t < 1.0);
    if (inside(q)) return;  // the segment ends in the current pixel
    hi = t;
    for (int i = 0; i < kMaxBisections; i++) {
      double mid = (lo + hi) / 2.0;
      Sample m = bezier(p, mid);
      if (!inside(m)) {
        q = m;
        hi = mid;
      } else {
        lo = mid;
        if (std::fabs(m.x - q.x) <= 0.001 && std::fabs(m.y - q.y) <= 0.001) break;
      }
    }
    t = hi;
    // A crossing right where the curve came in only touched the pixel's
    // border: nothing of it is written.
    if (std::fabs(q.x - tr.ex) > 0.002 || std::fabs(q.y - tr.ey) > 0.002)
      write_pixel(tr, tr.cx, tr.cy, tr.ex, tr.ey, q.x, q.y);
    tr.cx = cx = q.px;
    tr.cy = cy = q.py;
    tr.ex = q.x;
    tr.ey = q.y;
  }
}

void trace(IMG* img, Rect clip, const dpoint* points, int count) {
  int segments = (count - 1) / 3;
  if (segments <= 0) return;
  for (int i = 0; i <= 3 * segments; i++)
    if (!(std::fabs(points[i].x) < kTraceReach && std::fabs(points[i].y) < kTraceReach)) return;
  Tracer tr{img, clip, floor_int(points[0].x), floor_int(points[0].y), points[0].x, points[0].y};
  for (int s = 0; s < segments; s++) trace_segment(tr, points + 3 * s);
  // The end point as the curve reaches it at t = 1, snapped like every point traced.
  dpoint end{snap(points[3 * segments].x), snap(points[3 * segments].y)};
  if (std::fabs(end.x - tr.ex) > 0.1 || std::fabs(end.y - tr.ey) > 0.1)
    write_pixel(tr, tr.cx, tr.cy, tr.ex, tr.ey, end.x, end.y);
}

// --- the outside flooded away ---------------------------------------------------

void push_seed(Work& w, int& top, int x, int y) {
  if (top == w.stack_size) {
    int size = w.stack_size < 256 ? 256 : w.stack_size * 2;
    w.stack = static_cast<int32_t*>(io_mem_realloc(w.stack, sizeof(int32_t) * 2 * static_cast<size_t>(size)));
    w.stack_size = size;
  }
  w.stack[2 * top] = x;
  w.stack[2 * top + 1] = y;
  top++;
}

// Clears the 4-connected pixels of value 255 around (x, y) inside area, run by
// run: a run is cleared, then the rows above and below are searched within its
// span, each run of 255 found there becoming one seed.
void flood_clear(Work& w, IMG* img, Rect area, int x, int y) {
  int top = 0;
  push_seed(w, top, x, y);
  while (top > 0) {
    top--;
    int sx = w.stack[2 * top], sy = w.stack[2 * top + 1];
    uint8_t* p = row(img, sy);
    if (p[sx] != 255) continue;
    int left = sx, right = sx;
    while (left > area.x0 && p[left - 1] == 255) left--;
    while (right + 1 < area.x1 && p[right + 1] == 255) right++;
    std::memset(p + left, 0, static_cast<size_t>(right - left + 1));
    for (int ny = sy - 1; ny <= sy + 1; ny += 2) {
      if (ny < area.y0 || ny >= area.y1) continue;
      const uint8_t* q = row(img, ny);
      for (int nx = left; nx <= right; nx++) {
        if (q[nx] != 255) continue;
        push_seed(w, top, nx, ny);
        while (nx <= right && q[nx] == 255) nx++;
      }
    }
  }
}

// --- normals of the bevel -------------------------------------------------------

// The normal code of N = (nx, ny, 1), as the rules compute it.
int code_of_normal(double nx, double ny) {
  double azimuth = std::atan2(ny, nx) * 180.0 / kPi;
  if (azimuth < 0.0) azimuth += 360.0;
  double elevation = std::atan2(1.0, std::sqrt(nx * nx + ny * ny)) * 180.0 / kPi;
  // Slopes are pushed towards flat, so that only the rim of a piece shows steep.
  double raised = 90.0 * std::pow(elevation / 90.0, 0.4);
  if (!(azimuth >= 0.0 && azimuth <= 360.0)) azimuth = 0.0;
  if (!(raised >= 0.0 && raised <= 90.0)) raised = 0.0;
  int a = static_cast<int>(std::floor(azimuth * 64.0 / 360.0 + 0.5));
  if (a == 64) a = 0;
  int e = static_cast<int>(std::floor(raised / 6.0 + 0.5));
  return (a << 4) | (e ^ 15);
}

// Where the elevation step e (1 ... 15) begins, as the squared length of
// (nx, ny): the raised elevation reaches 6 e - 3 degrees there. The steeper the
// normal, the longer (nx, ny), so step e holds while the length stays below.
// Made once, by whichever cutter comes first.
const double* elevation_steps() {
  struct Steps {
    double at[16];
    Steps() : at{} {
      for (int e = 1; e <= 15; e++) {
        double elevation = 90.0 * std::pow((6.0 * e - 3.0) / 90.0, 2.5) * kPi / 180.0;
        double cot = std::cos(elevation) / std::sin(elevation);
        at[e] = cot * cot;
      }
    }
  };
  static const Steps steps;
  return steps.at;
}

// The same code by a quicker road: the elevation step from the squared length
// of (nx, ny) against the steps, the azimuth by atan2. near_step tells that an
// angle lies so close to a step of the code that the rules' own rounding could
// put it on the other side; such a normal must be computed by the rules.
int quick_code_of_normal(double nx, double ny, bool* near_step) {
  constexpr double kNear = 1e-6;
  double azimuth = std::atan2(ny, nx) * 180.0 / kPi;
  if (azimuth < 0.0) azimuth += 360.0;
  double fa = azimuth * 64.0 / 360.0 + 0.5;
  bool near = std::fabs(fa - std::floor(fa + 0.5)) < kNear || azimuth < kNear || azimuth > 360.0 - kNear;
  double length = nx * nx + ny * ny;
  const double* steps = elevation_steps();
  int e = 0;
  for (int k = 1; k <= 15; k++) {
    if (length <= steps[k]) e = k;
    if (std::fabs(length - steps[k]) <= 1e-9 * steps[k]) near = true;
  }
  // Facing the viewer (length 0) is the top step itself.
  if (length < 1e-12) near = true;
  *near_step = near;
  int a = static_cast<int>(std::floor(fa));
  if (a == 64) a = 0;
  return (a << 4) | (e ^ 15);
}

int normal_code(Work& w, int gv, int l, int u, int r, int d) {
  if (l - gv == 0 && gv - u == 0) return 0;
  // A row of the table is made unknown the first time it is needed: a cut
  // meets few of the differences, and clearing all of them costs more.
  int at = l - r + 255;
  uint16_t* row_of = w.normals + at * kDiffSpan;
  if (!w.normal_rows[at]) {
    std::fill(row_of, row_of + kDiffSpan, kNormalUnknown);
    w.normal_rows[at] = true;
  }
  uint16_t& entry = row_of[d - u + 255];
  if (entry == kNormalUnknown) {
    int code = cut_quick_normal_code(g.slope, l - r, d - u);
    entry = static_cast<uint16_t>(code < 0 ? kNormalExact : code);
  }
  if (entry == kNormalExact) return cut_normal_code(g.slope, gv, l, u, r, d);
  return entry;
}

// Mask words of the box: coverage from the outline image, normal codes from the
// bevel height field in the blur image.
void mask_words(Work& wk, IMG* m, Rect box) {
  const IMG* h = wk.blur;
  int w = h->width, hh = h->height;
  // A box in the corner of the work image has no neighbours there: it stays flat.
  bool flat = box.x0 == 0 && box.y0 == 0;
  for (int y = box.y0; y < box.y1; y++) {
    const uint8_t* cover = row(wk.outline, y);
    const uint8_t* hr = row(wk.blur, y);
    const uint8_t* up = y > 0 ? row(wk.blur, y - 1) : nullptr;
    const uint8_t* down = y + 1 < hh ? row(wk.blur, y + 1) : nullptr;
    uint8_t* out = img_pixels(m) + static_cast<ptrdiff_t>(y - box.y0) * m->pitch;
    for (int x = box.x0; x < box.x1; x++) {
      int a = cover[x];
      int word = 0;
      if (a != 0) {
        int n = 0;
        if (!flat) {
          int gv = hr[x];
          int l = x > 0 ? hr[x - 1] : 0;
          int u = up != nullptr ? up[x] : 0;
          int r = x + 1 < w ? hr[x + 1] : 0;
          int d = down != nullptr ? down[x] : 0;
          n = normal_code(wk, gv, l, u, r, d);
        }
        word = (a == 255 && n == 0) ? MASK_FLAT : ((a >> 3) | (n << 5));
      }
      int at = 2 * (x - box.x0);
      out[at] = static_cast<uint8_t>(word & 0xFF);
      out[at + 1] = static_cast<uint8_t>(word >> 8);
    }
  }
}

// --- helpers of a shape ---------------------------------------------------------

IMG* copy_out(IMG* src, Rect r) {
  IMG* out = img_new(r.x1 - r.x0, r.y1 - r.y0, IMG_8BIT);
  for (int y = r.y0; y < r.y1; y++)
    std::memcpy(img_pixels(out) + static_cast<ptrdiff_t>(y - r.y0) * out->pitch, row(src, y) + r.x0,
                static_cast<size_t>(r.x1 - r.x0));
  return out;
}

// Blurs the outline into the blur image over box grown by the kernel's reach.
void blur_with(Work& w, img_view* view, double sigma);

void blur_outline(Work& w, Rect box, double sigma) {
  fill_rect(w.blur, w.blur_area, 0);
  Rect area = grow(box, pix_blur_kernel(sigma, nullptr) + 1, w.blur);
  for (int y = area.y0; y < area.y1; y++)
    std::memcpy(row(w.blur, y) + area.x0, row(w.outline, y) + area.x0,
                static_cast<size_t>(area.x1 - area.x0));
  w.blur_area = area;
  img_view v;
  img_view_init(&v, w.blur, area.x0, area.y0);
  v.width = area.x1 - area.x0;
  v.height = area.y1 - area.y0;
  blur_with(w, &v, sigma);
}

// The work box of a shape: its control points with a margin, or the whole
// work image when that does not fit inside.
Rect shape_box(const Work& w, const dpoint* const* edges, const int* counts) {
  double minx = edges[0][0].x, maxx = minx, miny = edges[0][0].y, maxy = miny;
  for (int k = 0; k < 4; k++)
    for (int i = 0; i < counts[k]; i++) {
      minx = std::min(minx, edges[k][i].x);
      maxx = std::max(maxx, edges[k][i].x);
      miny = std::min(miny, edges[k][i].y);
      maxy = std::max(maxy, edges[k][i].y);
    }
  int size = w.outline->width;
  // Far outside the image (or not a number) is as good as the whole image.
  if (!(minx > -size && maxx < 2.0 * size && miny > -size && maxy < 2.0 * size)) return whole(w.outline);
  Rect r{floor_int(minx) - kBoxMargin, floor_int(miny) - kBoxMargin, floor_int(maxx) + kBoxMargin + 1,
         floor_int(maxy) + kBoxMargin + 1};
  if (r.x0 < 0 || r.y0 < 0 || r.x1 > size || r.y1 > size) return whole(w.outline);
  return r;
}

}  // namespace

// --- public -----------------------------------------------------------------------

void cut_set_progress(const cut_progress* progress) {
  g.progress = progress != nullptr ? *progress : cut_progress{};
}

void cut_set_cutters(int count) { g.cutters = std::clamp(count, 0, kMaxCutters); }

const cut_constants* cut_get_constants() { return &g.constants; }

int cut_lift() { return g.lift; }

void cut_set_lift(int lift) { g.lift = lift; }

piece_shape* shape_table() { return g.shapes; }

int shape_count() { return g.shape_count; }

void shape_table_alloc(int count) {
  shape_table_free();
  assert(count >= 0);
  if (count <= 0) return;
  g.shapes = static_cast<piece_shape*>(io_mem_alloc(sizeof(piece_shape) * static_cast<size_t>(count)));
  std::memset(static_cast<void*>(g.shapes), 0, sizeof(piece_shape) * static_cast<size_t>(count));
  g.shape_count = count;
}

void shape_table_free() {
  for (int i = 0; i < g.shape_count; i++) {
    img_free(g.shapes[i].mask);
    img_free(g.shapes[i].shadow);
  }
  io_mem_free(g.shapes);
  g.shapes = nullptr;
  g.shape_count = 0;
  g.shapes_cut = 0;
}

void mask_bbox(IMG* img, int* x, int* y, int* width, int* height) {
  Rect r;
  if (!bbox_in(img, whole(img), &r)) {
    r = whole(img);
    img_fill(img, 255);
  }
  *x = r.x0;
  *y = r.y0;
  *width = r.x1 - r.x0;
  *height = r.y1 - r.y0;
}

int cut_coverage(double ax, double ay, double bx, double by) {
  // Nearest side of each point: top 0, right 1, bottom 2, left 3, ties to the lower.
  auto side = [](double x, double y) {
    double d[4] = {std::fabs(y), std::fabs(x - 1.0), std::fabs(y - 1.0), std::fabs(x)};
    int s = 0;
    for (int i = 1; i < 4; i++)
      if (d[i] < d[s]) s = i;
    return s;
  };
  // The area of the pixel to the right of the chord: the inside of the clockwise outline.
  double c = 0.0;
  switch (side(ax, ay) * 4 + side(bx, by)) {
    case 0 * 4 + 1:
      c = 1.0 - (1.0 - ax) * by / 2.0;
      break;
    case 0 * 4 + 2:
      c = (ax + bx) / 2.0;
      break;
    case 0 * 4 + 3:
      c = ax * by / 2.0;
      break;
    case 1 * 4 + 0:
      c = ay * (1.0 - bx) / 2.0;
      break;
    case 1 * 4 + 2:
      c = 1.0 - (1.0 - bx) * (1.0 - ay) / 2.0;
      break;
    case 1 * 4 + 3:
      c = (ay + by) / 2.0;
      break;
    case 2 * 4 + 0:
      c = 1.0 - (ax + bx) / 2.0;
      break;
    case 2 * 4 + 1:
      c = (1.0 - ax) * (1.0 - by) / 2.0;
      break;
    case 2 * 4 + 3:
      c = 1.0 - ax * (1.0 - by) / 2.0;
      break;
    case 3 * 4 + 0:
      c = 1.0 - ay * bx / 2.0;
      break;
    case 3 * 4 + 1:
      c = 1.0 - (ay + by) / 2.0;
      break;
    case 3 * 4 + 2:
      c = bx * (1.0 - ay) / 2.0;
      break;
    default:
      c = 0.0;
      break;  // in and out through the same side
  }
  // Truncated; 255 is kept for the inside, and a crossing found a hair past
  // the pixel's side never makes a value outside the byte.
  double v = 255.0 * c;
  if (!(v > 0.0)) return 0;
  return v >= 254.0 ? 254 : static_cast<int>(v);
}

void cut_trace(IMG* img, const dpoint* points, int count) { trace(img, whole(img), points, count); }

int cut_normal_code(double k, int gv, int l, int u, int r, int d) {
  if (l - gv == 0 && gv - u == 0) return 0;
  // The mean of the normals of the backward and the forward tangents.
  double n1x = k * (l - gv), n1y = k * (gv - u);
  double n2x = k * (gv - r), n2y = k * (d - gv);
  return code_of_normal((n1x + n2x) / 2.0, (n1y + n2y) / 2.0);
}

int cut_quick_normal_code(double k, int l_minus_r, int d_minus_u) {
  bool near_step = false;
  int code = quick_code_of_normal(k * l_minus_r / 2.0, k * d_minus_u / 2.0, &near_step);
  return near_step ? -1 : code;
}

namespace {

void blur_with(Work& wk, img_view* view, double sigma) {
  int w = view->width, h = view->height;
  if (w <= 0 || h <= 0) return;
  int r = pix_blur_kernel(sigma, nullptr);
  if (r == 0) return;
  int taps = 2 * r + 1;
  int kernel_stack[256];
  int* kernel =
      taps <= 256 ? kernel_stack : static_cast<int*>(io_mem_alloc(sizeof(int) * static_cast<size_t>(taps)));
  pix_blur_kernel(sigma, kernel);
  int64_t divisor = 0;
  for (int j = 0; j < 2 * r; j++) divisor += kernel[j];
  // Whole numbers below 2^24 are exact in a float, sums and products alike (in
  // any order, so the sums may be grouped as is quickest), and
  // a quotient below 256 is then never rounded across a whole number; beyond
  // that (or for more than one byte a pixel) pix_blur does it.
  if (img_color_bytes(view->format) != 1 || divisor * 255 >= (1 << 24) || taps > 256) {
    if (kernel != kernel_stack) io_mem_free(kernel);
    pix_blur(view, sigma);
    return;
  }
  float weight[256];
  for (int j = 0; j < 2 * r; j++) weight[j] = static_cast<float>(kernel[j]);
  const v4f n = splat(static_cast<float>(divisor));

  // Rows of floats padded to whole groups of four, the padding zero, and per
  // row the groups that may hold non-zero samples, [first, last).
  int groups = (w + 3) / 4, w4 = 4 * groups;
  size_t plane = static_cast<size_t>(w4) * h;
  size_t line = static_cast<size_t>(w4) + 2 * static_cast<size_t>(r) + 4;
  float* in = scratch(wk, 2 * plane + w4 + line + 4 * static_cast<size_t>(h));
  float* mid = in + plane;
  float* acc = mid + plane;
  float* ext = acc + w4;
  auto* first = reinterpret_cast<int32_t*>(ext + line);
  int32_t* last = first + h;
  int32_t* mid_first = last + h;
  int32_t* mid_last = mid_first + h;
  uint8_t* px = view->pixels;
  ptrdiff_t pitch = view->pitch;
  for (int y = 0; y < h; y++) {
    const uint8_t* src = px + y * pitch;
    float* dst = in + static_cast<size_t>(y) * w4;
    int lo = 0, hi = w;
    while (lo < w && src[lo] == 0) lo++;
    while (hi > lo && src[hi - 1] == 0) hi--;
    std::fill(dst, dst + w4, 0.0f);
    for (int x = lo; x < hi; x++) dst[x] = src[x];
    first[y] = lo < hi ? lo / 4 : 0;
    last[y] = lo < hi ? (hi + 3) / 4 : 0;
  }

  // Columns first: a row of the result is the weighted sum of 2r rows of the
  // source, the rows before the top and past the bottom repeating the edge rows.
  for (int y = 0; y < h; y++) {
    int lo = groups, hi = 0;
    for (int t = 0; t < 2 * r; t++) {
      int sy = std::clamp(y - r + t, 0, h - 1);
      if (first[sy] < last[sy]) {
        lo = std::min(lo, static_cast<int>(first[sy]));
        hi = std::max(hi, static_cast<int>(last[sy]));
      }
    }
    float* out = mid + static_cast<size_t>(y) * w4;
    mid_first[y] = lo;
    mid_last[y] = hi;
    if (lo >= hi) continue;
    const float* rows[256];
    for (int t = 0; t < 2 * r; t++) rows[t] = in + static_cast<size_t>(std::clamp(y - r + t, 0, h - 1)) * w4;
    for (int q = lo; q < hi; q++) {
      // The kernel is symmetric about its centre t = r: samples at equal
      // distances on both sides are added first and weighted once.
      v4f sum = splat(weight[0]) * load4(rows[0] + 4 * q) + splat(weight[r]) * load4(rows[r] + 4 * q);
      for (int i = 1; i < r; i++)
        sum += splat(weight[r + i]) * (load4(rows[r - i] + 4 * q) + load4(rows[r + i] + 4 * q));
      store4(out + 4 * q, whole(sum / n));
    }
  }

  // Then rows, over a copy of each row that repeats its first and last samples.
  for (int y = 0; y < h; y++) {
    uint8_t* out = px + y * pitch;
    if (mid_first[y] >= mid_last[y]) {
      std::memset(out, 0, static_cast<size_t>(w));
      continue;
    }
    float* src = mid + static_cast<size_t>(y) * w4;
    // Outside the groups worked on, the row is zero.
    std::fill(src, src + 4 * mid_first[y], 0.0f);
    std::fill(src + 4 * mid_last[y], src + w4, 0.0f);
    int lo = 4 * mid_first[y], hi = std::min(4 * mid_last[y], w);
    for (int i = 0; i < r; i++) ext[i] = src[0];
    std::memcpy(ext + r, src, sizeof(float) * static_cast<size_t>(w));
    for (int i = 0; i < r + 4 + w4 - w; i++) ext[r + w + i] = src[w - 1];
    // Only outputs whose window reaches the non-zero samples can be non-zero.
    int from = std::max(lo - r + 1, 0) / 4, to = std::min(hi - 1 + r, w - 1) / 4 + 1;
    for (int q = from; q < to; q++) {
      const float* e = ext + 4 * q;
      v4f sum = splat(weight[0]) * load4(e) + splat(weight[r]) * load4(e + r);
      for (int i = 1; i < r; i++) sum += splat(weight[r + i]) * (load4(e + r - i) + load4(e + r + i));
      store4(acc + 4 * q, whole(sum / n));
    }
    int a = 4 * from, b = std::min(4 * to, w);
    std::memset(out, 0, static_cast<size_t>(a));
    for (int x = a; x < b; x++) out[x] = static_cast<uint8_t>(acc[x]);
    std::memset(out + b, 0, static_cast<size_t>(w - b));
  }
  if (kernel != kernel_stack) io_mem_free(kernel);
}

}  // namespace

void cut_blur(img_view* view, double sigma) { blur_with(g.work[0], view, sigma); }

namespace {

// Gives a cutter its work images (zero) and its table of normal codes.
void work_setup(Work& w) {
  int size = g.constants.work_size;
  w.outline = img_new(size, size, IMG_8BIT);
  w.blur = img_new(size, size, IMG_8BIT);
  img_fill(w.outline, 0);
  img_fill(w.blur, 0);
  w.outline_area = w.blur_area = Rect{0, 0, 0, 0};
  w.normals = static_cast<uint16_t*>(io_mem_alloc(sizeof(uint16_t) * kDiffSpan * kDiffSpan));
  w.normal_rows = static_cast<bool*>(io_mem_alloc(sizeof(bool) * kDiffSpan));
  std::fill(w.normal_rows, w.normal_rows + kDiffSpan, false);
}

void work_done(Work& w) {
  img_free(w.outline);
  img_free(w.blur);
  io_mem_free(w.normals);
  io_mem_free(w.normal_rows);
  io_mem_free(w.stack);
  io_mem_free(w.scratch);
  w = Work{};
}

// Rasterises one outline into shape with the cutter w. The bytes depend on
// the key and the piece size alone, whichever cutter makes them.
void cut_into(Work& w, const shape_key* key, piece_shape& shape) {
  const int off = g.constants.offset;
  IMG* outline = w.outline;

  // The four edges placed clockwise from corner to corner.
  dpoint placed[4][MAX_CONTROLPOINTS];
  const dpoint* edges[4];
  int counts[4];
  for (int k = 0; k < 4; k++) {
    // Copied straight into this cutter's own points: other cutters read the curves meanwhile.
    curve_copy(key->types[k] & 0xFF, placed[k], &counts[k]);
    int n = (k + 1) % 4;
    curve_place(placed[k], counts[k], key->corners[2 * k] + off, key->corners[2 * k + 1] + off,
                key->corners[2 * n] + off, key->corners[2 * n + 1] + off);
    edges[k] = placed[k];
  }

  // Outline: untouched pixels 255, traced pixels their coverage, then the
  // outside cleared from the box's corner, which joins the work image's outside.
  fill_rect(outline, w.outline_area, 0);
  Rect box = shape_box(w, edges, counts);
  fill_rect(outline, box, 255);
  w.outline_area = box;
  for (int k = 0; k < 4; k++) trace(outline, box, edges[k], counts[k]);
  if (row(outline, box.y0)[box.x0] == 255) flood_clear(w, outline, box, box.x0, box.y0);

  // Straight axis-aligned edges end exactly on the grid line, without anti-aliasing.
  for (int k = 0; k < 4; k++) {
    if ((key->types[k] & 0xFF & ~CURVE_MIRROR) != 0) continue;
    int n = (k + 1) % 4;
    int x = key->corners[2 * k] + off, y = key->corners[2 * k + 1] + off;
    Rect clear = box;
    if (key->corners[2 * k + 1] == key->corners[2 * n + 1]) {
      if (k == 2)
        clear.y0 = std::max(clear.y0, y);
      else
        clear.y1 = std::min(clear.y1, y);
    } else if (key->corners[2 * k] == key->corners[2 * n]) {
      if (k == 1)
        clear.x0 = std::max(clear.x0, x);
      else
        clear.x1 = std::min(clear.x1, x);
    } else {
      continue;
    }
    fill_rect(outline, clear, 0);
  }

  Rect cover;
  if (!bbox_in(outline, box, &cover)) {
    cover = whole(outline);
    img_fill(outline, 255);
    w.outline_area = cover;
  }
  shape.mask_dx = cover.x0 - off;
  shape.mask_dy = cover.y0 - off;

  // Drop shadow: the outline blurred and darkened to 75 %.
  blur_outline(w, cover, g.constants.shadow_sigma);
  for (int y = w.blur_area.y0; y < w.blur_area.y1; y++) {
    uint8_t* p = row(w.blur, y);
    for (int x = w.blur_area.x0; x < w.blur_area.x1; x++) p[x] = g.shadow_scale[p[x]];
  }
  Rect shadow;
  if (!bbox_in(w.blur, w.blur_area, &shadow)) {
    shadow = whole(w.blur);
    img_fill(w.blur, 255);
    w.blur_area = shadow;
  }
  shape.shadow = copy_out(w.blur, shadow);
  shape.shadow_dx = shadow.x0 - off - shape.mask_dx;
  shape.shadow_dy = shadow.y0 - off - shape.mask_dy;

  // Bevel: the outline blurred a little is a height field; its slopes give normals.
  blur_outline(w, cover, g.constants.bevel_sigma);
  shape.mask = img_new(cover.x1 - cover.x0, cover.y1 - cover.y0, IMG_16BIT);
  mask_words(w, shape.mask, cover);
}

// The cutters at work on one table of outlines: each takes the next outline
// not yet taken until none is left. Which cutter cuts which outline changes
// nothing of the result, as every outline has its own place in the table.
struct Crew {
  const shape_key* keys;
  int count;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::atomic<int> helping{0};  // helpers not yet finished
};

// A helper's thread. Memory refused to it is found by the game's thread,
// which alone may let cached files go (and write the log).
void crew_work(Crew& crew, Work& w) {
  io_mem_lend_thread();
  for (;;) {
    int k = crew.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= crew.count) break;
    cut_into(w, &crew.keys[k], g.shapes[g.shapes_cut + k]);
    crew.done.fetch_add(1, std::memory_order_release);
  }
  crew.helping.fetch_sub(1, std::memory_order_release);
}

// How many cutters share count outlines: one per core, while each has some to cut.
int cutters_for(int count) {
  int cores = g.cutters > 0 ? g.cutters : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(std::min(cores, count / kShapesPerCutter), 1, kMaxCutters);
}

// Cuts count outlines into the next free shapes, the helpers' threads beside
// this one; this thread steps the progress panel between its own outlines.
void cut_all(const shape_key* keys, int count) {
  Crew crew;
  crew.keys = keys;
  crew.count = count;
  int cutters = cutters_for(count);
  for (int c = 1; c < cutters; c++) work_setup(g.work[c]);
  std::thread helpers[kMaxCutters];
  crew.helping.store(cutters - 1);
  for (int c = 1; c < cutters; c++) helpers[c] = std::thread(crew_work, std::ref(crew), std::ref(g.work[c]));
  for (;;) {
    io_mem_serve_lent();
    int k = crew.next.fetch_add(1, std::memory_order_relaxed);
    if (k >= count) break;
    if (g.progress.step != nullptr) g.progress.step(CUT_PROGRESS_TEXT, crew.done.load(std::memory_order_acquire));
    cut_into(g.work[0], &keys[k], g.shapes[g.shapes_cut + k]);
    crew.done.fetch_add(1, std::memory_order_release);
  }
  // The helpers' last outlines; one of them may still be refused memory.
  while (crew.helping.load(std::memory_order_acquire) > 0)
    if (!io_mem_serve_lent()) std::this_thread::yield();
  for (int c = 1; c < cutters; c++) helpers[c].join();
  for (int c = 1; c < cutters; c++) work_done(g.work[c]);
  g.shapes_cut += count;
}

}  // namespace

void cut_setup(int size) {
  assert(size >= 1);
  cut_done();
  int s = std::min(size, 150);
  cut_constants& c = g.constants;
  c.work_size = 4 * size;
  c.offset = 3 * size / 2;
  c.shadow_sigma = 0.05 * s;
  c.bevel_sigma = std::max(s / 90.0, 0.5);
  c.bevel_depth = s < 100 ? s / 30.0 : static_cast<double>(s) * s / 2250.0;
  c.lift = std::max(static_cast<int>(std::floor(s / 21.0 + 0.5)), 1);
  g.lift = c.lift;
  g.slope = c.bevel_depth / 127.0;
  for (int v = 0; v < 256; v++) g.shadow_scale[v] = static_cast<uint8_t>(v * kShadowScale / 255);
  work_setup(g.work[0]);
}

void cut_done() {
  for (Work& w : g.work) work_done(w);
}

void cut_shape(const shape_key* key) {
  if (g.work[0].outline == nullptr) io_fatal("cut_shape: no cut_setup");
  if (g.shapes_cut >= g.shape_count) io_fatal("cut_shape: shape table is full");
  cut_into(g.work[0], key, g.shapes[g.shapes_cut]);
  g.shapes_cut++;
}

void cut_pieces() {
  const puzzle_desc* desc = puzzle_current();
  const grid_point* grid = layout_grid();
  int cols, rows, mx, my;
  layout_get_metrics(&cols, &rows, &mx, &my);
  assert(grid != nullptr || cols * rows == 0);
  int count = cols * rows;

  // 1-2. The outline of every piece, equal outlines sharing the index of the
  // first; a hash of the twelve values finds the first equal one at once.
  auto* keys =
      static_cast<shape_key*>(io_mem_alloc(sizeof(shape_key) * static_cast<size_t>(std::max(count, 1))));
  auto* piece_key = static_cast<int*>(io_mem_alloc(sizeof(int) * static_cast<size_t>(std::max(count, 1))));
  size_t buckets = 16;
  while (buckets < 2 * static_cast<size_t>(count)) buckets *= 2;
  auto* hash = static_cast<int*>(io_mem_alloc(sizeof(int) * buckets));
  std::fill(hash, hash + buckets, -1);
  int key_count = 0;
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < cols; j++) {
      const grid_point& tl = grid[i * (cols + 1) + j];
      const grid_point& tr = grid[i * (cols + 1) + j + 1];
      const grid_point& br = grid[(i + 1) * (cols + 1) + j + 1];
      const grid_point& bl = grid[(i + 1) * (cols + 1) + j];
      shape_key k;
      k.corners[0] = 0;
      k.corners[1] = 0;
      k.corners[2] = tr.x - tl.x;
      k.corners[3] = tr.y - tl.y;
      k.corners[4] = br.x - tl.x;
      k.corners[5] = br.y - tl.y;
      k.corners[6] = bl.x - tl.x;
      k.corners[7] = bl.y - tl.y;
      // Bottom and left run against their stored direction, which turns their mirror bit.
      k.types[0] = tl.h_type;
      k.types[1] = tr.v_type;
      k.types[2] = bl.h_type ^ CURVE_MIRROR;
      k.types[3] = tl.v_type ^ CURVE_MIRROR;
      uint32_t h = 2166136261u;
      for (int32_t v : k.corners) h = (h ^ static_cast<uint32_t>(v)) * 16777619u;
      for (int32_t v : k.types) h = (h ^ static_cast<uint32_t>(v)) * 16777619u;
      size_t b = h & (buckets - 1);
      while (hash[b] >= 0 && std::memcmp(&keys[hash[b]], &k, sizeof k) != 0) b = (b + 1) & (buckets - 1);
      if (hash[b] < 0) {
        keys[key_count] = k;
        hash[b] = key_count++;
      }
      piece_key[i * cols + j] = hash[b];
    }
  }
  io_mem_free(hash);

  // 3. One cut per distinct outline, with the progress panel stepping along.
  shape_table_alloc(key_count);
  if (key_count > 0) cut_setup(desc->piece_size);
  if (g.progress.begin != nullptr) g.progress.begin(key_count);
  if (key_count > 0) cut_all(keys, key_count);
  if (g.progress.step != nullptr) g.progress.step(CUT_PROGRESS_TEXT, key_count);
  if (g.progress.end != nullptr) g.progress.end();
  cut_done();
  io_mem_free(keys);

  // 4-6. The pieces: picture position of their TL corner, shape, and the
  // neighbours above, left, below and right, those that exist.
  piece_table_alloc(count);
  piece* table = pieces();
  for (int i = 0; i < rows; i++) {
    for (int j = 0; j < cols; j++) {
      piece& p = table[i * cols + j];
      const grid_point& tl = grid[i * (cols + 1) + j];
      p.pic_x = tl.x + mx;
      p.pic_y = tl.y + my;
      p.shape = piece_key[i * cols + j];
      p.ncount = 0;
      if (i > 0) p.neighbours[p.ncount++] = (i - 1) * cols + j;
      if (j > 0) p.neighbours[p.ncount++] = i * cols + j - 1;
      if (i < rows - 1) p.neighbours[p.ncount++] = (i + 1) * cols + j;
      if (j < cols - 1) p.neighbours[p.ncount++] = i * cols + j + 1;
    }
  }
  io_mem_free(piece_key);
}
