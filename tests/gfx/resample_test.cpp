#include "gfx/resample.h"
#include "gfx/resample_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/img.h"
#include "io/mem.h"

namespace {

struct Taps {
  std::vector<int> source, weight;
};

Taps taps(int dst, int src, int mode, int i) {
  Taps t;
  int n = img_resample_taps(dst, src, mode, i, nullptr, nullptr, 0);
  t.source.resize(n);
  t.weight.resize(n);
  EXPECT_EQ(img_resample_taps(dst, src, mode, i, t.source.data(), t.weight.data(), n), n);
  return t;
}

// The taps as the rule is written, worked out here without the scaler: the
// kernel stretched by the reduction, its support widened by the same factor,
// weights truncated to 16.16 with the rounding left to the strongest tap, and
// taps outside the picture mirrored at its edges.
Taps rule_taps(int dst, int src, int mode, int i) {
  const double pi = 3.14159265358979323846;
  auto sinc = [pi](double u) { return u == 0 ? 1.0 : std::sin(pi * u) / (pi * u); };
  auto kernel = [&](double x) {
    double t = std::fabs(x);
    if (mode == RESAMPLE_HERMITE) return t < 1 ? (2 * t - 3) * t * t + 1 : 0.0;
    return t < 3 ? sinc(t) * sinc(t / 3) : 0.0;
  };
  const double support = mode == RESAMPLE_HERMITE ? 1 : 3, s = static_cast<double>(dst) / src;
  const double centre = i / s, half = s >= 1 ? support : support / s;
  Taps t;
  int sum = 0, strongest = 0;
  for (int j = static_cast<int>(std::ceil(centre - half)); j <= static_cast<int>(std::floor(centre + half));
       j++) {
    double w = s >= 1 ? kernel(centre - j) : kernel((centre - j) * s) * s;
    int fixed = static_cast<int>(w * 65536);
    int at = j < 0 ? -j : j >= src ? 2 * src - j - 1 : j;
    if (at < 0 || at >= src) at = static_cast<int>(centre);
    t.source.push_back(at);
    t.weight.push_back(fixed);
    sum += fixed;
    if (fixed > t.weight[static_cast<size_t>(strongest)]) strongest = static_cast<int>(t.weight.size()) - 1;
  }
  t.weight[static_cast<size_t>(strongest)] += 65536 - sum;
  return t;
}

TEST(Resample, EveryTapListSumsToExactly65536) {
  const int sizes[][2] = {{10, 100}, {100, 10}, {7, 3},   {3, 7}, {1900, 3000},
                          {1, 50},   {50, 1},   {13, 13}, {2, 1}};
  for (int mode : {RESAMPLE_HERMITE, RESAMPLE_LANCZOS})
    for (const auto& s : sizes)
      for (int i = 0; i < s[0]; i++) {
        Taps t = taps(s[0], s[1], mode, i);
        ASSERT_FALSE(t.weight.empty());
        long sum = 0;
        for (size_t k = 0; k < t.weight.size(); k++) {
          sum += t.weight[k];
          ASSERT_GE(t.source[k], 0);
          ASSERT_LT(t.source[k], s[1]);
        }
        ASSERT_EQ(sum, 65536) << "mode " << mode << " " << s[1] << " -> " << s[0] << " at " << i;
        Taps r = rule_taps(s[0], s[1], mode, i);
        ASSERT_EQ(t.source, r.source) << "mode " << mode << " " << s[1] << " -> " << s[0] << " at " << i;
        ASSERT_EQ(t.weight, r.weight) << "mode " << mode << " " << s[1] << " -> " << s[0] << " at " << i;
      }
}

TEST(Resample, TapListsByHand) {
  // Reducing 100 to 10 with Hermite stretches the support to 10: 21 taps.
  EXPECT_EQ(taps(10, 100, RESAMPLE_HERMITE, 5).weight.size(), 21u);
  // Doubling 2 pixels: the last destination pixel sits half-way past the
  // right edge, whose mirror is the last source pixel again.
  Taps t = taps(4, 2, RESAMPLE_HERMITE, 3);
  EXPECT_EQ(t.source, (std::vector<int>{1, 1}));
  EXPECT_EQ(t.weight, (std::vector<int>{32768, 32768}));
  // Lanczos on a source pixel: the whole weight on it; taps left of the edge are mirrored.
  t = taps(8, 8, RESAMPLE_LANCZOS, 0);
  EXPECT_EQ(t.source, (std::vector<int>{3, 2, 1, 0, 1, 2, 3}));
  EXPECT_EQ(t.weight, (std::vector<int>{0, 0, 0, 65536, 0, 0, 0}));
  // A one-pixel source mirrors outside itself: those taps take the centre.
  t = taps(3, 1, RESAMPLE_LANCZOS, 2);
  for (int s : t.source) EXPECT_EQ(s, 0);
  // Halving 4 pixels with Hermite: the kernel is stretched to twice its width
  // and scaled by a half, so the neighbours take 2t^3 - 3t^2 + 1 at t = 1/2,
  // times 1/2: a quarter each, the centre a half.
  t = taps(2, 4, RESAMPLE_HERMITE, 1);
  EXPECT_EQ(t.source, (std::vector<int>{0, 1, 2, 3, 3}));
  EXPECT_EQ(t.weight, (std::vector<int>{0, 16384, 32768, 16384, 0}));
  EXPECT_EQ(img_resample_taps(4, 2, 5, 0, nullptr, nullptr, 0), 0);
}

class Resampling : public ::testing::Test {
 protected:
  void SetUp() override { pix_init(); }
  void TearDown() override {
    for (IMG* i : images_) img_free(i);
  }
  IMG* make(int w, int h, int format, int fill = -1) {
    IMG* i = img_new(w, h, format);
    images_.push_back(i);
    for (int k = 0; k < i->pitch * h; k++)
      img_pixels(i)[k] = static_cast<uint8_t>(fill >= 0 ? fill : static_cast<int>(rng_() % 256));
    return i;
  }
  static std::vector<int> bytes(const IMG* i) {
    return std::vector<int>(img_pixels(i), img_pixels(i) + i->pitch * i->height);
  }
  std::mt19937 rng_{11};
  std::vector<IMG*> images_;
};

// The filter as the rule reads: rows first into a temporary picture, then
// every column of it, with a negative sum taken as 0 and overshoot clamped.
std::vector<int> reference(const IMG* src, int w, int h, int mode) {
  int cb = src->format & 0xF, sw = src->width, sh = src->height;
  auto round = [](long sum) {
    if (sum < 0) sum = 0;
    long v = (sum + 0x8000) >> 16;
    return static_cast<int>(v > 255 ? 255 : v);
  };
  std::vector<int> tmp(static_cast<size_t>(w) * sh * cb), out(static_cast<size_t>(w) * h * cb);
  for (int y = 0; y < sh; y++)
    for (int x = 0; x < w; x++) {
      Taps t = rule_taps(w, sw, mode, x);
      for (int c = 0; c < cb; c++) {
        long sum = 0;
        for (size_t k = 0; k < t.weight.size(); k++)
          sum += static_cast<long>(img_pixels(src)[y * src->pitch + t.source[k] * cb + c]) * t.weight[k];
        tmp[(y * w + x) * cb + c] = round(sum);
      }
    }
  for (int x = 0; x < w * cb; x++)
    for (int y = 0; y < h; y++) {
      Taps t = rule_taps(h, sh, mode, y);
      long sum = 0;
      for (size_t k = 0; k < t.weight.size(); k++)
        sum += static_cast<long>(tmp[t.source[k] * w * cb + x]) * t.weight[k];
      out[y * w * cb + x] = round(sum);
    }
  return out;
}

TEST_F(Resampling, FilteredModesFollowTheRule) {
  const struct {
    int sw, sh, w, h, format, mode;
  } cases[] = {{17, 9, 40, 23, 3, RESAMPLE_HERMITE}, {40, 30, 11, 7, 3, RESAMPLE_HERMITE},
               {17, 9, 40, 5, 1, RESAMPLE_LANCZOS},  {40, 30, 11, 37, 3, RESAMPLE_LANCZOS},
               {5, 5, 5, 5, 1, RESAMPLE_LANCZOS},    {3, 2, 1, 1, 3, RESAMPLE_HERMITE}};
  for (const auto& c : cases) {
    IMG* src = make(c.sw, c.sh, c.format);
    IMG* dst = make(c.w, c.h, c.format, 0);
    img_view d, s;
    img_view_init(&d, dst, 0, 0);
    img_view_init(&s, src, 0, 0);
    img_resample(&d, &s, c.mode);
    EXPECT_EQ(bytes(dst), reference(src, c.w, c.h, c.mode))
        << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h;
  }
}

// Small pictures worked out by hand from the kernels.
TEST_F(Resampling, PicturesWorkedOutByHand) {
  IMG* row = make(4, 1, IMG_8BIT, 0);
  const uint8_t v[4] = {0, 100, 200, 40};
  std::memcpy(img_pixels(row), v, 4);
  // Halved with Hermite (weights a quarter, a half, a quarter; pixel 0's left
  // neighbour is the mirror of pixel 1): 0.25 * 100 + 0.5 * 0 + 0.25 * 100 = 50
  // and 0.25 * 100 + 0.5 * 200 + 0.25 * 40 = 135.
  IMG* half = make(2, 1, IMG_8BIT, 9);
  img_resample(half, row, 1);
  EXPECT_EQ(bytes(half), (std::vector<int>{50, 135}));
  // Doubled with Hermite: the in-between pixels are the means, the last one
  // sits half-way past the edge and meets its own mirror.
  IMG* pair = make(2, 1, IMG_8BIT, 0);
  img_pixels(pair)[0] = 10;
  img_pixels(pair)[1] = 91;
  IMG* four = make(4, 1, IMG_8BIT, 9);
  img_resample(four, pair, 1);
  EXPECT_EQ(bytes(four), (std::vector<int>{10, 51, 91, 91}));  // 50.5 rounds up
}

TEST_F(Resampling, FlatPicturesStayExactlyFlat) {
  for (int mode : {RESAMPLE_HERMITE, RESAMPLE_LANCZOS})
    for (int format : {1, 3})
      for (auto [w, h] : {std::pair{37, 11}, std::pair{5, 40}}) {
        IMG* src = make(19, 23, format, 173);
        IMG* dst = make(w, h, format, 0);
        img_view d, s;
        img_view_init(&d, dst, 0, 0);
        img_view_init(&s, src, 0, 0);
        img_resample(&d, &s, mode);
        EXPECT_EQ(bytes(dst), std::vector<int>(dst->pitch * h, 173)) << mode << " " << format << " " << w;
      }
}

TEST_F(Resampling, LanczosOvershootIsClamped) {
  IMG* src = make(8, 1, IMG_8BIT, 0);
  for (int x = 4; x < 8; x++) img_pixels(src)[x] = 255;
  IMG* dst = make(32, 1, IMG_8BIT, 7);
  img_view d, s;
  img_view_init(&d, dst, 0, 0);
  img_view_init(&s, src, 0, 0);
  img_resample(&d, &s, RESAMPLE_LANCZOS);
  std::vector<int> got = bytes(dst);
  EXPECT_EQ(got, reference(src, 32, 1, RESAMPLE_LANCZOS));
  // Ringing below 0 and above 255 ends at the limits instead of wrapping round.
  auto raw = [&](int x) {
    Taps t = rule_taps(32, 8, RESAMPLE_LANCZOS, x);
    long sum = 0;
    for (size_t k = 0; k < t.weight.size(); k++) sum += img_pixels(src)[t.source[k]] * t.weight[k];
    return sum;
  };
  EXPECT_LT(raw(10), 0);
  EXPECT_GT(raw(18), 255L << 16);
  EXPECT_EQ(got[10], 0);
  EXPECT_EQ(got[18], 255);
  for (int x = 0; x < 13; x++) EXPECT_LT(got[x], 10) << x;
  for (int x = 16; x < 32; x++) EXPECT_GT(got[x], 245) << x;
}

TEST_F(Resampling, NearestNeighbour) {
  IMG* src = make(6, 5, IMG_24BIT);
  IMG* same = make(6, 5, IMG_24BIT, 0);
  img_resample(same, src, 0);
  EXPECT_EQ(bytes(same), bytes(src));

  // 4 columns to 7: steps of a half, first and last land on first and last.
  IMG* row = make(4, 1, IMG_8BIT);
  IMG* wide = make(7, 1, IMG_8BIT, 0);
  img_resample(wide, row, 0);
  const uint8_t* p = img_pixels(row);
  EXPECT_EQ(bytes(wide), (std::vector<int>{p[0], p[1], p[1], p[2], p[2], p[3], p[3]}));
  IMG* one = make(1, 1, IMG_8BIT, 0);
  img_resample(one, row, 0);
  EXPECT_EQ(img_pixels(one)[0], p[0]);

  // The image form with smooth set is the Hermite filter.
  IMG* a = make(9, 4, IMG_24BIT, 0);
  img_resample(a, src, 1);
  EXPECT_EQ(bytes(a), reference(src, 9, 4, RESAMPLE_HERMITE));
}

TEST_F(Resampling, OtherFormatsAndModesAreLeftAlone) {
  IMG* s16 = make(4, 4, IMG_16BIT);
  IMG* d16 = make(2, 2, IMG_16BIT, 9);
  img_resample(d16, s16, 1);
  EXPECT_EQ(bytes(d16), std::vector<int>(8, 9));
  IMG* sa = make(4, 4, IMG_24BIT_ALPHA);
  IMG* da = make(2, 2, IMG_24BIT_ALPHA, 9);
  img_resample(da, sa, 0);
  EXPECT_EQ(bytes(da), std::vector<int>(12, 9));
  IMG* grey = make(4, 4, IMG_8BIT);
  IMG* colour = make(2, 2, IMG_24BIT, 9);
  img_resample(colour, grey, 1);
  EXPECT_EQ(bytes(colour), std::vector<int>(12, 9));
  IMG* out = make(2, 2, IMG_8BIT, 9);
  img_view d, s;
  img_view_init(&d, out, 0, 0);
  img_view_init(&s, grey, 0, 0);
  img_resample(&d, &s, 5);
  EXPECT_EQ(bytes(out), std::vector<int>(4, 9));
}

}  // namespace
