// Cutting: the constants of a piece size, the tracer's coverage, shapes shared
// by equal outlines, and the bytes of every shape. The cutter works in small
// boxes and with remembered normals for speed; a plain cutter written here
// straight from the rules (whole work images, the library's blur, every normal
// computed) must give the very same masks and shadows, and a checksum of a
// small puzzle pins them, because cut caches keep them on disk.
#include "puzzle/cut.h"
#include "puzzle/cut_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "io/mem.h"
#include "puzzle/curve.h"
#include "puzzle/model.h"
#include "tests/puzzle/fixture.h"

namespace {

using puzzle_test::describe;

uint16_t word(const IMG* m, int x, int y) {
  const uint8_t* p = img_pixels(m) + y * m->pitch + 2 * x;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// --- the plain cutter ---------------------------------------------------------

struct Plain {
  std::vector<uint16_t> mask;
  int mw = 0, mh = 0;
  std::vector<uint8_t> shadow;
  int sw = 0, sh = 0;
  int mask_dx = 0, mask_dy = 0, shadow_dx = 0, shadow_dy = 0;
};

uint8_t& at(IMG* img, int x, int y) { return img_pixels(img)[y * img->pitch + x]; }

// The outside of the outline: every 255 pixel 4-connected to (0, 0) becomes 0.
void flood(IMG* img) {
  int w = img->width, h = img->height;
  if (at(img, 0, 0) != 255) return;
  std::vector<std::pair<int, int>> todo{{0, 0}};
  at(img, 0, 0) = 0;
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; k++) {
      int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h || at(img, nx, ny) != 255) continue;
      at(img, nx, ny) = 0;
      todo.push_back({nx, ny});
    }
  }
}

Plain plain_cut(const shape_key& key) {
  const cut_constants* c = cut_get_constants();
  int size = c->work_size, off = c->offset;
  IMG* work = img_new(size, size, IMG_8BIT);
  img_fill(work, 255);
  for (int k = 0; k < 4; k++) {
    dpoint* p;
    int n;
    curve_get(key.types[k] & 0xFF, &p, &n);
    int e = (k + 1) % 4;
    curve_place(p, n, key.corners[2 * k] + off, key.corners[2 * k + 1] + off, key.corners[2 * e] + off,
                key.corners[2 * e + 1] + off);
    cut_trace(work, p, n);
  }
  flood(work);
  for (int k = 0; k < 4; k++) {
    if ((key.types[k] & 0x7F) != 0) continue;
    int e = (k + 1) % 4;
    int x = key.corners[2 * k] + off, y = key.corners[2 * k + 1] + off;
    if (key.corners[2 * k + 1] == key.corners[2 * e + 1]) {
      int from = k == 2 ? y : 0, to = k == 2 ? size : y;
      for (int r = std::max(from, 0); r < std::min(to, size); r++) std::memset(&at(work, 0, r), 0, size);
    } else if (key.corners[2 * k] == key.corners[2 * e]) {
      int from = k == 1 ? x : 0, to = k == 1 ? size : x;
      for (int r = 0; r < size; r++)
        for (int q = std::max(from, 0); q < std::min(to, size); q++) at(work, q, r) = 0;
    }
  }
  Plain out;
  int bx, by, bw, bh;
  mask_bbox(work, &bx, &by, &bw, &bh);
  out.mask_dx = bx - off;
  out.mask_dy = by - off;

  IMG* blur = img_new(size, size, IMG_8BIT);
  img_fill(blur, 0);
  img_blur_setup(c->shadow_sigma);
  img_blur_copy(blur, work);
  img_scale_mask(blur, 191);
  int sx, sy;
  mask_bbox(blur, &sx, &sy, &out.sw, &out.sh);
  for (int y = 0; y < out.sh; y++)
    for (int x = 0; x < out.sw; x++) out.shadow.push_back(at(blur, sx + x, sy + y));
  out.shadow_dx = sx - off - out.mask_dx;
  out.shadow_dy = sy - off - out.mask_dy;

  img_fill(blur, 0);
  img_blur_setup(c->bevel_sigma);
  img_blur_copy(blur, work);
  auto h = [&](int x, int y) { return x < 0 || y < 0 || x >= size || y >= size ? 0 : at(blur, x, y); };
  double k = c->bevel_depth / 127.0;
  out.mw = bw;
  out.mh = bh;
  for (int v = 0; v < bh; v++) {
    for (int u = 0; u < bw; u++) {
      int x = bx + u, y = by + v;
      int a = at(work, x, y);
      int n = (bx == 0 && by == 0)
                  ? 0
                  : cut_normal_code(k, h(x, y), h(x - 1, y), h(x, y - 1), h(x + 1, y), h(x, y + 1));
      out.mask.push_back(static_cast<uint16_t>(a == 0                 ? 0
                                               : (a == 255 && n == 0) ? MASK_FLAT
                                                                      : (a >> 3) | (n << 5)));
    }
  }
  img_blur_setup(0.0);
  img_free(blur);
  img_free(work);
  return out;
}

// The outline of piece (j, i) as the grid gives it.
shape_key key_of(int j, int i) {
  int cols, rows, mx, my;
  layout_get_metrics(&cols, &rows, &mx, &my);
  const grid_point* g = layout_grid();
  const grid_point& tl = g[i * (cols + 1) + j];
  const grid_point& tr = g[i * (cols + 1) + j + 1];
  const grid_point& br = g[(i + 1) * (cols + 1) + j + 1];
  const grid_point& bl = g[(i + 1) * (cols + 1) + j];
  return {{0, 0, tr.x - tl.x, tr.y - tl.y, br.x - tl.x, br.y - tl.y, bl.x - tl.x, bl.y - tl.y},
          {tl.h_type, tr.v_type, bl.h_type ^ 0x80, tl.v_type ^ 0x80}};
}

void expect_same(const Plain& want, const piece_shape& got, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_NE(got.mask, nullptr);
  ASSERT_NE(got.shadow, nullptr);
  EXPECT_EQ(got.mask_dx, want.mask_dx);
  EXPECT_EQ(got.mask_dy, want.mask_dy);
  EXPECT_EQ(got.shadow_dx, want.shadow_dx);
  EXPECT_EQ(got.shadow_dy, want.shadow_dy);
  ASSERT_EQ(got.mask->width, want.mw);
  ASSERT_EQ(got.mask->height, want.mh);
  ASSERT_EQ(got.shadow->width, want.sw);
  ASSERT_EQ(got.shadow->height, want.sh);
  int bad = 0;
  for (int y = 0; y < want.mh; y++)
    for (int x = 0; x < want.mw; x++)
      if (word(got.mask, x, y) != want.mask[static_cast<size_t>(y * want.mw + x)] && bad++ < 5)
        ADD_FAILURE() << "mask word at " << x << "," << y << ": " << word(got.mask, x, y) << " instead of "
                      << want.mask[static_cast<size_t>(y * want.mw + x)];
  for (int y = 0; y < want.sh; y++)
    for (int x = 0; x < want.sw; x++)
      if (img_pixels(got.shadow)[y * got.shadow->pitch + x] !=
              want.shadow[static_cast<size_t>(y * want.sw + x)] &&
          bad++ < 10)
        ADD_FAILURE() << "shadow at " << x << "," << y;
}

class Cut : public puzzle_test::WithCurves {};

// --- constants and arithmetic -----------------------------------------------------

TEST_F(Cut, ConstantsFollowThePieceSizeUpTo150) {
  struct Case {
    int size, work, offset;
    double shadow, bevel, depth;
    int lift;
  } cases[] = {
      {200, 800, 300, 7.5, 150.0 / 90, 10.0, 7},  // s' = 150
      {20, 80, 30, 1.0, 0.5, 20.0 / 30, 1},       // bevel σ raised from 0.222
      {43, 172, 64, 2.15, 0.5, 43.0 / 30, 2},
      {99, 396, 148, 4.95, 1.1, 3.3, 5},
      {100, 400, 150, 5.0, 100.0 / 90, 100.0 * 100 / 2250, 5},
      {10, 40, 15, 0.5, 0.5, 1.0 / 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("s = " + std::to_string(c.size));
    cut_setup(c.size);
    const cut_constants* k = cut_get_constants();
    EXPECT_EQ(k->work_size, c.work);
    EXPECT_EQ(k->offset, c.offset);
    EXPECT_DOUBLE_EQ(k->shadow_sigma, c.shadow);
    EXPECT_DOUBLE_EQ(k->bevel_sigma, c.bevel);
    EXPECT_DOUBLE_EQ(k->bevel_depth, c.depth);
    EXPECT_EQ(k->lift, c.lift);
    EXPECT_EQ(cut_lift(), c.lift);
    cut_done();
  }
  // The lift outlives the work images, and a loaded cut cache sets it.
  EXPECT_EQ(cut_lift(), 1);
  cut_set_lift(6);
  EXPECT_EQ(cut_lift(), 6);
}

TEST(CutCoverage, IsTheInsideAreaOfTheChordTruncated) {
  struct Case {
    double ax, ay, bx, by;
    int value;
  } cases[] = {
      {0.5, 0, 0.5, 1, 127},  // top to bottom through the middle: the left half
      {0.5, 1, 0.5, 0, 127},  // bottom to top: the right half
      {0, 0.5, 1, 0.5, 127},  // left to right: the lower half
      {0.2, 0, 0.8, 1, 127},  // (0.2 + 0.8) / 2
      {0.5, 0, 1, 0.5, 223},  // top to right cuts the top-right corner off: 1 - 1/8
      {1, 0.5, 0.5, 0, 31},   // right to top keeps only that corner: 1/8
      {0, 0, 1, 1, 127},      // the corners: top (tie) to bottom (tie)
      {0.3, 0, 0.7, 0, 0},    // in and out through the same side
      {0, 0.001, 1.0005, 0.999, 127},
      {1.0004, 0.2, 0.3, -0.0008, 17},  // a hair past the sides: right to top, 0.2 * 0.7 / 2
      {1.0008, 0.0001, 1.0, 0.5, 254},  // a little over 1: 255 would mean inside
      {1.0005, 1.0, 1.0005, 0.999, 0},  // a negative sliver is nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(cut_coverage(c.ax, c.ay, c.bx, c.by), c.value)
        << "(" << c.ax << ", " << c.ay << ") -> (" << c.bx << ", " << c.by << ")";
}

// A chain along a row boundary marks the pixels on its right-hand side with 254,
// one by one, so a flood from outside cannot slip through.
TEST_F(Cut, EdgeAlongAPixelBoundaryMarksTheInside) {
  IMG* img = img_new(16, 12, IMG_8BIT);
  struct Case {
    int x0, y0, x1, y1;
    int mark_dx, mark_dy;  // the marked pixel relative to the one the line passes
  } cases[] = {
      {2, 5, 12, 5, 0, 0},   // rightwards along y = 5: row 5 is inside
      {12, 5, 2, 5, 0, -1},  // leftwards: row 4
      {6, 1, 6, 10, -1, 0},  // downwards along x = 6: column 5
      {6, 10, 6, 1, 0, 0},   // upwards: column 6
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0) + " -> " + std::to_string(c.x1) + "," +
                 std::to_string(c.y1));
    img_fill(img, 255);
    dpoint* p;
    int n;
    curve_get(c.y0 == c.y1 ? 0 : 0x80, &p, &n);
    curve_place(p, n, c.x0, c.y0, c.x1, c.y1);
    cut_trace(img, p, n);
    int marked = 0, other = 0;
    for (int y = 0; y < 12; y++)
      for (int x = 0; x < 16; x++) {
        uint8_t v = img_pixels(img)[y * img->pitch + x];
        if (v == 255) continue;
        (v == 254 ? marked : other)++;
        if (c.y0 == c.y1)
          EXPECT_EQ(y, c.y0 + c.mark_dy) << x;
        else
          EXPECT_EQ(x, c.x0 + c.mark_dx) << y;
      }
    EXPECT_EQ(marked, c.y0 == c.y1 ? 10 : 9);
    EXPECT_EQ(other, 0);
  }
  img_free(img);
}

TEST_F(Cut, BoundingBoxOfNonZeroPixels) {
  IMG* img = img_new(9, 7, IMG_8BIT);
  img_fill(img, 0);
  img_pixels(img)[2 * 9 + 6] = 1;
  img_pixels(img)[4 * 9 + 3] = 200;
  img_pixels(img)[5 * 9 + 5] = 9;
  int x, y, w, h;
  mask_bbox(img, &x, &y, &w, &h);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  img_fill(img, 0);
  mask_bbox(img, &x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 7);
  for (int i = 0; i < 63; i++) ASSERT_EQ(img_pixels(img)[i], 255);
  img_free(img);
}

// The cutter's blur gives pix_blur's bytes, on masks and on noise, at every
// σ a cut uses, on lines shorter than the kernel too.
TEST_F(Cut, BlurGivesTheLibraryBlurBytes) {
  std::mt19937 rng(7);
  struct Case {
    int w, h;
    double sigma;
    bool noise;
  } cases[] = {{40, 30, 0.5, true}, {40, 30, 2.15, false}, {64, 64, 7.5, false}, {5, 3, 2.0, true},
               {1, 17, 1.1, true},  {90, 70, 7.5, true},   {33, 47, 0.95, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " sigma " + std::to_string(c.sigma));
    IMG* a = img_new(c.w, c.h, IMG_8BIT);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        // A disc with a soft rim, or noise.
        double d = std::hypot(x - c.w / 2.0, y - c.h / 2.0) - c.w / 4.0;
        int v = d < -1 ? 255 : d > 1 ? 0 : static_cast<int>(127 * (1 - d));
        img_pixels(a)[y * a->pitch + x] = static_cast<uint8_t>(c.noise ? rng() & 0xFF : v);
      }
    IMG* b = img_new(c.w, c.h, IMG_8BIT);
    img_copy(b, 0, 0, a);
    img_view va, vb;
    img_view_init(&va, a, 0, 0);
    img_view_init(&vb, b, 0, 0);
    pix_blur(&va, c.sigma);
    cut_blur(&vb, c.sigma);
    EXPECT_EQ(std::memcmp(img_pixels(a), img_pixels(b), static_cast<size_t>(c.w * c.h)), 0);
    img_free(a);
    img_free(b);
  }
}

TEST(CutNormal, CodesOfSlopes) {
  double k = 10.0 / 127;
  // No backward slope: flat, whatever lies ahead.
  EXPECT_EQ(cut_normal_code(k, 100, 100, 100, 0, 255), 0);
  // Opposite slopes that cancel face the viewer: azimuth 0, elevation 15.
  EXPECT_EQ(cut_normal_code(k, 100, 120, 100, 120, 100), 0);
  // Rising to the right (y up): the normal leans to -x, azimuth 180 degrees = 32 steps.
  int c = cut_normal_code(k, 100, 50, 100, 150, 100);
  EXPECT_EQ(c >> 4, 32);
  // Rising downwards on screen: the normal leans up, azimuth 90 degrees = 16 steps.
  EXPECT_EQ(cut_normal_code(k, 100, 100, 50, 100, 150) >> 4, 16);
  // The steeper, the lower the elevation, the higher its code E' = 15 - E.
  int gentle = cut_normal_code(k, 100, 110, 100, 90, 100) & 15;
  int steep = cut_normal_code(k, 100, 200, 100, 0, 100) & 15;
  EXPECT_GT(steep, gentle);
  EXPECT_LE(steep, 15);
}

// The cutter keeps one code per pair of differences across a pixel; for every
// pair, at the slopes of small, middle and large pieces, that code is the one
// the rules give however the differences split around the pixel.
TEST(CutNormal, KeptCodesAreTheRulesCodes) {
  int exact = 0;
  for (double depth : {0.5 / 3, 43.0 / 30, 3.3, 10.0}) {
    double k = depth / 127;
    for (int lr = -255; lr <= 255; lr++)
      for (int du = -255; du <= 255; du++) {
        int kept = cut_quick_normal_code(k, lr, du);
        if (kept < 0) {
          exact++;
          continue;
        }
        int l = std::max(lr, 0), r = std::max(-lr, 0), d = std::max(du, 0), u = std::max(-du, 0);
        for (int g : {0, 77, 128, 255}) {
          if (l - g == 0 && g - u == 0) continue;  // flat, never looked up
          int want = cut_normal_code(k, g, l, u, r, d);
          if (kept != want) {
            ADD_FAILURE() << "depth " << depth << " l-r " << lr << " d-u " << du << " g " << g << ": " << kept
                          << " instead of " << want;
            return;
          }
        }
      }
  }
  // Only a sliver of pairs needs the full computation.
  EXPECT_LT(exact, 4 * 511 * 511 / 100);
}

// --- shapes of whole puzzles -------------------------------------------------------

TEST_F(Cut, EqualOutlinesShareAShape) {
  struct Case {
    int cols, rows, shapes;
  } cases[] = {{1, 1, 1}, {2, 2, 4}, {3, 3, 9}, {4, 3, 12}, {5, 5, 14}, {12, 9, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    cut(describe(c.cols * 40 + 7, c.rows * 40 + 3, 40));
    EXPECT_EQ(shape_count(), c.shapes);
    // Every unjittered grid stays within corner, side and inner pieces of two parities.
    EXPECT_LE(shape_count(), 3 * 3 * 2);
    ASSERT_EQ(piece_count(), c.cols * c.rows);
    for (int i = 0; i < piece_count(); i++) {
      EXPECT_GE(pieces()[i].shape, 0);
      EXPECT_LT(pieces()[i].shape, shape_count());
    }
    // Shapes are numbered by first appearance in reading order.
    EXPECT_EQ(pieces()[0].shape, 0);
    if (c.cols > 1) {
      EXPECT_EQ(pieces()[1].shape, 1);
    }
  }
  // Jitter makes nearly every outline its own.
  cut(describe(400, 300, 40, 30));
  EXPECT_GT(shape_count(), 60);
}

TEST_F(Cut, PiecesKnowTheirPlaceAndNeighbours) {
  // 3 x 2 pieces of 50 in a 170 x 120 picture: margins (10, 10).
  cut(describe(170, 120, 50, 20));
  ASSERT_EQ(piece_count(), 6);
  const grid_point* g = layout_grid();
  struct Case {
    int index, ncount;
    std::vector<int> neighbours;
  } cases[] = {
      {0, 2, {3, 1}}, {1, 3, {0, 4, 2}}, {2, 2, {1, 5}}, {3, 2, {0, 4}}, {4, 3, {1, 3, 5}}, {5, 2, {2, 4}},
  };
  for (const auto& c : cases) {
    const piece& p = pieces()[c.index];
    int i = c.index / 3, j = c.index % 3;
    EXPECT_EQ(p.pic_x, g[i * 4 + j].x + 10) << c.index;
    EXPECT_EQ(p.pic_y, g[i * 4 + j].y + 10) << c.index;
    ASSERT_EQ(p.ncount, c.ncount) << c.index;
    for (int k = 0; k < c.ncount; k++)
      EXPECT_EQ(p.neighbours[k], c.neighbours[static_cast<size_t>(k)]) << c.index;
  }
}

TEST_F(Cut, ProgressStepsThroughEveryShape) {
  static std::vector<std::string> calls;
  calls.clear();
  cut_progress hooks{[](int total) { calls.push_back("begin " + std::to_string(total)); },
                     [](int text, int value) {
                       calls.push_back("step " + std::to_string(text) + " " + std::to_string(value));
                     },
                     [] { calls.push_back("end"); }};
  cut_set_progress(&hooks);
  cut(describe(80, 80, 40));
  std::vector<std::string> want{"begin 4",    "step 201 0", "step 201 1", "step 201 2",
                                "step 201 3", "step 201 4", "end"};
  EXPECT_EQ(calls, want);
}

TEST_F(Cut, BorderEdgesAreSharpAndTheInsideIsFlat) {
  cut(describe(300, 200, 60));
  const piece_shape& tl = shape_table()[pieces()[0].shape];
  EXPECT_EQ(tl.mask_dx, 0);
  EXPECT_EQ(tl.mask_dy, 0);
  // The first row and column are fully covered: no anti-aliasing on the border.
  auto full = [](uint16_t w) { return w == MASK_FLAT || (w & 0x1F) == 31; };
  for (int x = 0; x < 58; x++) EXPECT_TRUE(full(word(tl.mask, x, 0))) << x;
  for (int y = 0; y < 58; y++) EXPECT_TRUE(full(word(tl.mask, 0, y))) << y;
  // Far from every edge the height field is flat: the picture is copied unchanged.
  const piece& inner = pieces()[5 + 1];
  const piece_shape& s = shape_table()[inner.shape];
  EXPECT_EQ(word(s.mask, 30 - s.mask_dx, 30 - s.mask_dy), MASK_FLAT);
  // The shadow reaches beyond the mask on every side.
  EXPECT_LT(s.shadow_dx, 0);
  EXPECT_LT(s.shadow_dy, 0);
  EXPECT_GT(s.shadow_dx + s.shadow->width, s.mask->width);
  EXPECT_GT(s.shadow_dy + s.shadow->height, s.mask->height);
  // Rim pixels carry a normal; outside pixels are 0.
  int rim = 0;
  for (int y = 0; y < s.mask->height; y++)
    for (int x = 0; x < s.mask->width; x++)
      rim += (word(s.mask, x, y) & 0x7FE0) != 0 && word(s.mask, x, y) < 0x8000;
  EXPECT_GT(rim, 100);
}

// The cutter and the plain cutter agree byte for byte, at the smallest piece
// size, an ordinary one, and one past 150 where the constants stop growing;
// with curves on every edge and with straight inner edges.
TEST_F(Cut, ShapesAreThoseOfThePlainCutter) {
  struct Case {
    int w, h, s, jitter, edge, step;
  } cases[] = {
      {64, 43, 10, 40, 2, 1},   {260, 180, 43, 40, 1, 1},  {240, 160, 27, 0, 7, 1},
      {200, 130, 21, 35, 0, 1}, {480, 340, 160, 25, 5, 1}, {350, 220, 43, 40, 6, 1},
  };
  for (const auto& c : cases) {
    std::string name = "s " + std::to_string(c.s) + " jitter " + std::to_string(c.jitter) + " edge " +
                       std::to_string(c.edge);
    cut(describe(c.w, c.h, c.s, c.jitter, c.edge));
    int cols, rows, mx, my;
    layout_get_metrics(&cols, &rows, &mx, &my);
    std::vector<bool> seen(static_cast<size_t>(shape_count()), false);
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < cols; j += c.step) {
        int s = pieces()[i * cols + j].shape;
        if (seen[static_cast<size_t>(s)]) continue;
        seen[static_cast<size_t>(s)] = true;
        expect_same(plain_cut(key_of(j, i)), shape_table()[s],
                    name + " piece " + std::to_string(j) + "," + std::to_string(i));
      }
  }
}

// The outlines shared among several cutters, each on a thread of its own,
// come out as the very bytes one cutter makes, in the same places of the
// table, whichever cutter took which outline; with progress shown on the way,
// its last step the whole count, and every block given back (the fixture).
TEST_F(Cut, SharedCutIsTheOneCutterCut) {
  struct Shape {
    int32_t offsets[4];
    std::vector<uint16_t> mask;
    std::vector<uint8_t> shadow;
    int mw, sw;
    bool operator==(const Shape& o) const {
      return std::equal(offsets, offsets + 4, o.offsets) && mask == o.mask && shadow == o.shadow && mw == o.mw &&
             sw == o.sw;
    }
  };
  auto table = [] {
    std::vector<Shape> out;
    for (int i = 0; i < shape_count(); i++) {
      const piece_shape& s = shape_table()[i];
      Shape c{{s.mask_dx, s.mask_dy, s.shadow_dx, s.shadow_dy}, {}, {}, s.mask->width, s.shadow->width};
      for (int y = 0; y < s.mask->height; y++)
        for (int x = 0; x < s.mask->width; x++) c.mask.push_back(word(s.mask, x, y));
      for (int y = 0; y < s.shadow->height; y++)
        for (int x = 0; x < s.shadow->width; x++) c.shadow.push_back(img_pixels(s.shadow)[y * s.shadow->pitch + x]);
      out.push_back(std::move(c));
    }
    return out;
  };
  static int last_step;
  cut_progress hooks{nullptr, [](int, int value) { last_step = value; }, nullptr};
  cut_set_progress(&hooks);
  const puzzle_desc d = describe(520, 390, 21, 40, 3);
  cut_set_cutters(1);
  cut(d);
  const std::vector<Shape> alone = table();
  ASSERT_GT(alone.size(), 300u);
  for (int cutters : {2, 3, 8, 0}) {
    cut_set_cutters(cutters);
    last_step = -1;
    layout_free();
    cut(d);
    EXPECT_EQ(last_step, shape_count()) << cutters << " cutters";
    std::vector<Shape> shared = table();
    ASSERT_EQ(shared.size(), alone.size()) << cutters << " cutters";
    for (size_t i = 0; i < alone.size(); i++) EXPECT_TRUE(shared[i] == alone[i]) << cutters << " cutters, shape " << i;
  }
  cut_set_cutters(0);
}

// Every mask word and shadow byte of a small jittered puzzle. A cut cache
// written by an earlier build must stay good: change this only with the cache
// version.
TEST_F(Cut, GoldenPuzzle) {
  cut(describe(330, 250, 48, 35, 3));
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint32_t v) {
    for (int i = 0; i < 4; i++) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  ASSERT_EQ(shape_count(), 30);
  for (int i = 0; i < shape_count(); i++) {
    const piece_shape& s = shape_table()[i];
    for (int32_t v : {s.mask_dx, s.mask_dy, s.shadow_dx, s.shadow_dy, s.mask->width, s.mask->height,
                      s.shadow->width, s.shadow->height})
      mix(static_cast<uint32_t>(v));
    for (int y = 0; y < s.mask->height; y++)
      for (int x = 0; x < s.mask->width; x++) mix(word(s.mask, x, y));
    for (int y = 0; y < s.shadow->height; y++)
      for (int x = 0; x < s.shadow->width; x++) mix(img_pixels(s.shadow)[y * s.shadow->pitch + x]);
  }
  EXPECT_EQ(h, 0x1fe9dcf461a70d45ull) << std::hex << h;
}

// What only a damaged box could ask for still cuts, without ending the game.
TEST_F(Cut, DamagedDescriptionsStillCut) {
  cut(describe(200, 150, 50, 0, 0));
  int straight = shape_count();
  cut(describe(200, 150, 50, 0, 9));  // no such curve: straight edges
  EXPECT_EQ(puzzle_current()->edge_type, 0);
  EXPECT_EQ(shape_count(), straight);
  cut(describe(200, 150, 50, 100000, 3));  // corners move by a piece at most
  int cols, rows, mx, my;
  layout_get_metrics(&cols, &rows, &mx, &my);
  for (int i = 0; i <= rows; i++)
    for (int j = 0; j <= cols; j++) {
      EXPECT_LE(std::abs(layout_grid()[i * (cols + 1) + j].x - 50 * j), 50);
      EXPECT_LE(std::abs(layout_grid()[i * (cols + 1) + j].y - 50 * i), 50);
    }
  EXPECT_EQ(piece_count(), 12);
  for (int i = 0; i < shape_count(); i++) EXPECT_NE(shape_table()[i].mask, nullptr);
}

TEST_F(Cut, AFullShapeTableEndsTheGame) {
  shape_table_alloc(1);
  cut_setup(20);
  shape_key key{{0, 0, 20, 0, 20, 20, 0, 20}, {0, 0, 0, 0}};
  cut_shape(&key);
  EXPECT_EXIT(cut_shape(&key), ::testing::ExitedWithCode(1), "cut_shape: shape table is full");
}

}  // namespace
