// Curves are loaded once and only read afterwards. curve_get and curve_draw
// hand out copies in two static buffers, so drawing and cutting never allocate.
#include "puzzle/curve.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "data/pack.h"
#include "gfx/draw.h"
#include "io/gdi.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

// How far (in edge lengths) a point of a normalised curve may lie from the start.
constexpr double kMaxReach = 4.0;

struct Curve {
  dpoint* points = nullptr;
  int n = 0;
};

struct State {
  std::array<Curve, CURVE_COUNT> curves;
  std::array<dpoint, MAX_CONTROLPOINTS> scratch;   // what curve_get hands out
  std::array<io_point, MAX_CONTROLPOINTS> pixels;  // what curve_draw draws
};
State g;

int32_t read_le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void curve_load(Curve* curve, const char* name) {
  int index = dp_get_index(name, 1);
  // No header: the file is nothing but points, and a stray tail is ignored.
  uint32_t n = dp_get_size(index) / 8;
  if (n > MAX_CONTROLPOINTS) io_fatal("curve->n>MAX_CONTROLPOINTS");
  if (n < 2) io_fatal("curve_load: %s holds no curve", name);
  uint8_t raw[MAX_CONTROLPOINTS * 8];
  if (dp_fopen(index) == nullptr) io_fatal("curve_load: cannot open %s", name);
  dp_fread(raw, n * 8);
  dp_fclose();
  auto* points = static_cast<dpoint*>(io_mem_alloc(sizeof(dpoint) * n));
  for (uint32_t i = 0; i < n; i++)
    points[i] = {static_cast<double>(read_le32(raw + 8 * i)),
                 static_cast<double>(read_le32(raw + 8 * i + 4))};
  // Only the ratios matter: the chain is moved to start at (0, 0) and scaled
  // alike in x and y so that it ends at x = 1 and the tab keeps its proportions.
  double d = points[n - 1].x - points[0].x;
  if (d == 0.0) {
    io_mem_free(points);
    io_fatal("curve_load: %s starts and ends at the same x", name);
  }
  for (uint32_t i = 1; i < n; i++)
    points[i] = {(points[i].x - points[0].x) / d, (points[i].y - points[0].y) / d};
  points[0] = {0.0, 0.0};
  // A tab reaches a fraction of its edge's length away from it; a point many
  // lengths away is no edge of a piece, and placed on a long edge it would
  // leave the range of screen coordinates.
  for (uint32_t i = 1; i < n; i++) {
    if (std::fabs(points[i].x) > kMaxReach || std::fabs(points[i].y) > kMaxReach) {
      io_mem_free(points);
      io_fatal("curve_load: %s strays too far from its edge", name);
    }
  }
  curve->points = points;
  curve->n = static_cast<int>(n);
}

}  // namespace

void curve_load_all() {
  curve_free_all();
  for (int i = 0; i < CURVE_COUNT; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "curves/c_%i.crv", i);
    curve_load(&g.curves[static_cast<size_t>(i)], name);
  }
}

void curve_free_all() {
  for (Curve& c : g.curves) {
    io_mem_free(c.points);
    c = Curve{};
  }
}

void curve_copy(int32_t type, dpoint* out, int* count) {
  int32_t index = type & ~CURVE_MIRROR;
  if (index < 0 || index >= CURVE_COUNT) io_fatal("curve_get: type out of range(%i)", index);
  const Curve& c = g.curves[static_cast<size_t>(index)];
  if (c.points == nullptr) io_fatal("curve_get: curve %i is not loaded", index);
  bool mirror = (type & CURVE_MIRROR) != 0;
  for (int i = 0; i < c.n; i++) out[i] = {c.points[i].x, mirror ? -c.points[i].y : c.points[i].y};
  *count = c.n;
}

void curve_get(int32_t type, dpoint** points, int* count) {
  curve_copy(type, g.scratch.data(), count);
  *points = g.scratch.data();
}

void curve_place(dpoint* points, int count, int x0, int y0, int x1, int y1) {
  // The angle is measured with y pointing up, so on screen (y down) a positive
  // v of the normalised frame lies below an edge drawn left to right.
  double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y0) - y1;
  double d = std::sqrt(dx * dx + dy * dy);
  double theta = std::atan2(dy, dx);
  double c = std::cos(theta), s = std::sin(theta);
  for (int i = 0; i < count; i++) {
    double u = points[i].x, v = points[i].y;
    points[i] = {x0 + d * (c * u + s * v), y0 + d * (-s * u + c * v)};
  }
}

void curve_draw(int32_t type, int x0, int y0, int x1, int y1) {
  dpoint* points;
  int count;
  curve_get(type, &points, &count);
  curve_place(points, count, x0, y0, x1, y1);
  for (int i = 0; i < count; i++)
    g.pixels[static_cast<size_t>(i)] = {static_cast<int32_t>(points[i].x), static_cast<int32_t>(points[i].y)};
  ge_bezier(g.pixels.data(), count);
}
