// Edge curves: files read as headerless point lists and normalised, mirrored
// copies, placement between two points, and the fatal ends of damaged files.
#include "puzzle/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "io/gdi.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"
#include "tests/puzzle/fixture.h"

namespace {

using puzzle_test::Scratch;

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void spill(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A curve file of the given raw points, with extra trailing bytes.
std::string curve_bytes(const std::vector<std::pair<int, int>>& points, int tail = 0) {
  std::string out;
  for (auto [x, y] : points) {
    put32(out, static_cast<uint32_t>(x));
    put32(out, static_cast<uint32_t>(y));
  }
  out.append(static_cast<size_t>(tail), '\x7f');
  return out;
}

// A chain of n points from (100, 50) rising to the right, ending at x = 100 + 40 (n - 1).
std::vector<std::pair<int, int>> chain(int n) {
  std::vector<std::pair<int, int>> p;
  for (int i = 0; i < n; i++) p.push_back({100 + 40 * i, 50 - 10 * (i % 3)});
  return p;
}

// A directory pack with eight curve files; curve 1 is given, the others are chains of 4.
class CurveFiles : public ::testing::Test {
 protected:
  void SetUp() override { pix_init(); }
  void TearDown() override {
    curve_free_all();
    dp_done();
  }
  void pack_with(const std::string& curve1) {
    for (int i = 0; i < CURVE_COUNT; i++)
      spill("src/curves/c_" + std::to_string(i) + ".crv", i == 1 ? curve1 : curve_bytes(chain(4)));
    dp_open("src@");
  }
  Scratch scratch;
};

TEST_F(CurveFiles, PointCountIsTheSizeOverEightAndTheChainIsNormalised) {
  struct Case {
    int points, tail;
  } cases[] = {{7, 0}, {7, 2}, {MAX_CONTROLPOINTS, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points, " + std::to_string(c.tail) + " extra bytes");
    auto raw = chain(c.points);
    pack_with(curve_bytes(raw, c.tail));
    curve_load_all();
    dpoint* p;
    int n;
    curve_get(1, &p, &n);
    ASSERT_EQ(n, c.points);
    EXPECT_EQ(p[0].x, 0.0);
    EXPECT_EQ(p[0].y, 0.0);
    EXPECT_EQ(p[n - 1].x, 1.0);
    // x and y scaled alike by the chain's width.
    double d = 40.0 * (n - 1);
    for (int i = 1; i < n; i++) {
      EXPECT_DOUBLE_EQ(p[i].x, 40.0 * i / d);
      EXPECT_DOUBLE_EQ(p[i].y, (raw[static_cast<size_t>(i)].second - 50) / d);
    }
    curve_free_all();
    dp_done();
  }
}

TEST_F(CurveFiles, DamagedFilesEndTheGame) {
  struct Case {
    std::string bytes, message;
  } cases[] = {
      {curve_bytes(chain(MAX_CONTROLPOINTS + 1)), "curve->n>MAX_CONTROLPOINTS"},
      {curve_bytes(chain(1), 7), "curve_load: curves/c_1.crv holds no curve"},
      {curve_bytes({{5, 0}, {9, 9}, {1, 9}, {5, 0}}),
       "curve_load: curves/c_1.crv starts and ends at the same x"},
      // A point a hundred million edge lengths out (found by fuzzing: drawn, it overflowed).
      {curve_bytes({{0, 0}, {0, 100000000}, {1, 0}}), "curve_load: curves/c_1.crv strays too far from its edge"},
      {curve_bytes({{0, 0}, {-5, 0}, {1, 0}}), "curve_load: curves/c_1.crv strays too far from its edge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    pack_with(c.bytes);
    EXPECT_EXIT(curve_load_all(), ::testing::ExitedWithCode(1), c.message);
    dp_done();
  }
}

TEST_F(CurveFiles, GetMirrorsAndRefusesTypesOutOfRange) {
  pack_with(curve_bytes(chain(4)));
  curve_load_all();
  dpoint* plain;
  dpoint* mirrored;
  int n, m;
  curve_get(3, &plain, &n);
  std::vector<dpoint> copy(plain, plain + n);
  curve_get(0x83, &mirrored, &m);
  // One scratch buffer: the second call overwrote the first result.
  EXPECT_EQ(plain, mirrored);
  ASSERT_EQ(m, n);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(mirrored[i].x, copy[static_cast<size_t>(i)].x);
    EXPECT_EQ(mirrored[i].y, -copy[static_cast<size_t>(i)].y);
  }
  EXPECT_NE(copy[1].y, 0.0);
  EXPECT_EXIT(curve_get(8, &plain, &n), ::testing::ExitedWithCode(1), "curve_get: type out of range\\(8\\)");
  EXPECT_EXIT(curve_get(0x88, &plain, &n), ::testing::ExitedWithCode(1),
              "curve_get: type out of range\\(8\\)");
  curve_free_all();
  EXPECT_EXIT(curve_get(3, &plain, &n), ::testing::ExitedWithCode(1), "curve_get: curve 3 is not loaded");
}

TEST(CurvePlace, MapsTheUnitEdgeOntoTheTwoPoints) {
  struct Case {
    int x0, y0, x1, y1;
    dpoint in, out;
  } cases[] = {
      {10, 20, 50, 20, {0.5, 0.25}, {30, 30}},  // left to right: +v lies below
      {50, 20, 10, 20, {0.5, 0.25}, {30, 10}},  // right to left: +v lies above
      {10, 20, 50, 20, {0.0, 0.0}, {10, 20}},  {10, 20, 50, 20, {1.0, 0.0}, {50, 20}},
      {0, 0, 0, 40, {0.5, 0.25}, {-10, 20}},  // downwards: +v lies left
  };
  for (const auto& c : cases) {
    dpoint p = c.in;
    curve_place(&p, 1, c.x0, c.y0, c.x1, c.y1);
    EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

class ShippedCurves : public puzzle_test::WithCurves {};

TEST_F(ShippedCurves, EveryCurveRunsFromOriginToUnitX) {
  for (int i = 0; i < CURVE_COUNT; i++) {
    dpoint* p;
    int n;
    curve_get(i, &p, &n);
    EXPECT_EQ((n - 1) % 3, 0) << "curve " << i;
    EXPECT_EQ(p[0].x, 0.0);
    EXPECT_EQ(p[n - 1].x, 1.0);
    EXPECT_NEAR(p[n - 1].y, 0.0, 1e-12);
  }
}

// Drawn into a real frame buffer, a curve lies between its end points and the
// switched-off pen draws nothing.
TEST_F(ShippedCurves, DrawFollowsThePen) {
  io_video_select(0);
  io_video_create(128, 96, 24);
  io_tiles_init();
  io_gdi_begin();
  ge_draw_reset();
  io_video_begin_paint();
  int pitch;
  uint8_t* fb = io_video_pixels(&pitch);
  auto dark = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; y++)
      for (int x = x0; x <= x1; x++) n += fb[y * pitch + 3 * x] == 0 ? 1 : 0;
    return n;
  };
  for (int y = 0; y < 96; y++)
    for (int x = 0; x < 128 * 3; x++) fb[y * pitch + x] = 255;
  ge_set_pen(PEN_SOLID, COLOR_NONE);
  curve_draw(1, 10, 50, 110, 50);
  EXPECT_EQ(dark(0, 0, 127, 95), 0);
  ge_set_pen(PEN_SOLID, 0);
  curve_draw(1, 10, 50, 110, 50);
  EXPECT_GT(dark(10, 50, 10, 50), 0);
  EXPECT_GT(dark(109, 50, 110, 50), 0);
  // The tab of an edge drawn left to right sticks out above the line; below
  // it there are only the shallow shoulders.
  EXPECT_GT(dark(40, 20, 80, 45), 10);
  EXPECT_EQ(dark(0, 57, 127, 95), 0);
  io_video_end_paint();
  io_gdi_end();
  io_tiles_done();
  io_video_close();
}

}  // namespace
