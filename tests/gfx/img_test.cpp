/*
 * Tests the image library through its public calls. Each test makes images in a given format,
 * fills their bytes directly and runs them through the copy, fill, mask, conversion and blur
 * routines. The results are compared with bytes worked out by hand or by a plain reference. The
 * fixture calls pix_init first, keeps every image it makes, frees them all in TearDown and then
 * checks that the allocation count is back where it started. A format carries colour bytes per
 * pixel in its low nibble and alpha bytes in the next nibble, as the plane size in the format test
 * shows.
 */
#include "gfx/img.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/video.h"

namespace {

// The library as the game starts it, and every image freed at the end.
class Pixels : public ::testing::Test {
 protected:
  void SetUp() override {
    pix_init();
    // The live block count is taken after pix_init, so TearDown compares only the blocks made
    // during the test.
    allocs_ = io_mem_get_count() - io_mem_free_count();
  }
  void TearDown() override {
    // Tests never free what make returned; it is freed here, so any block still live after this
    // loop came from inside the library.
    for (IMG* i : images_) img_free(i);
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), allocs_) << "a block was not given back";
  }
  IMG* make(int w, int h, int format) {
    images_.push_back(img_new(w, h, format));
    return images_.back();
  }
  // A 24-bit image whose pixels are given as blue, green, red triples.
  IMG* rgb(int w, int h, const std::vector<int>& bgr) {
    // Bytes go in storage order from the first pixel, with no row padding, which matches these
    // images because their pitch is width times three.
    IMG* i = make(w, h, IMG_24BIT);
    for (size_t k = 0; k < bgr.size(); k++) img_pixels(i)[k] = static_cast<uint8_t>(bgr[k]);
    return i;
  }
  IMG* mask(int w, int h, const std::vector<int>& values) {
    IMG* i = make(w, h, IMG_8BIT);
    for (size_t k = 0; k < values.size(); k++) img_pixels(i)[k] = static_cast<uint8_t>(values[k]);
    return i;
  }
  // Only pitch times height bytes of the colour plane are returned; the alpha plane is never part
  // of the result.
  static std::vector<int> bytes(const IMG* i) {
    const uint8_t* p = img_pixels(i);
    return std::vector<int>(p, p + i->pitch * i->height);
  }
  std::vector<IMG*> images_;
  int allocs_ = 0;
};

// Entry [a * 256 + c] is c scaled by 255 - a and rounded to nearest through the + 127. So a 0
// keeps c, a 255 gives 0, and a 100 with c 200 gives 31127 / 255 = 122.
TEST_F(Pixels, BlendTableIsTheRoundedScaleByTransparency) {
  const uint8_t* t = pix_blend_table();
  for (int a = 0; a < 256; a++)
    for (int c = 0; c < 256; c++)
      ASSERT_EQ(t[a * 256 + c], ((255 - a) * c + 127) / 255) << "a " << a << " c " << c;
  EXPECT_EQ(t[0 * 256 + 200], 200);
  EXPECT_EQ(t[255 * 256 + 200], 0);
  EXPECT_EQ(t[100 * 256 + 200], 122);  // 155 * 200 / 255 = 121.57
  // Near the midpoint the + 127 decides the result: a 128 gives (127 + 127) / 255 = 0, while a 127
  // gives (128 + 127) / 255 = 1.
  EXPECT_EQ(t[128 * 256 + 1], 0);      // 127 / 255 = 0.498
  EXPECT_EQ(t[127 * 256 + 1], 1);      // 128 / 255 = 0.502
}

// With a 24-bit screen open, IMG_SCREEN resolves to 3 bytes per pixel and IMG_DEFAULT to the
// one-byte format. For 10 x 4 with alpha, the colour plane starts at 36 with pitch 30, so the
// alpha plane follows at 36 + 30 * 4 = 156 with pitch 10. A 0 x 0 image still gets a full header.
TEST_F(Pixels, NewImagesResolveTheirFormatAndLayOutThePlanes) {
  io_video_select(0);
  io_video_create(64, 48, 24);
  const struct {
    int w, h, format;
    int want_format, pitch, alpha_offset, alpha_pitch;
  } cases[] = {
      {7, 5, IMG_SCREEN, 3, 21, 0, 0},
      {7, 5, IMG_DEFAULT, 1, 7, 0, 0},
      {10, 4, IMG_24BIT_ALPHA, 0x13, 30, 156, 10},
      {3, 2, IMG_16BIT, 2, 6, 0, 0},
      {0, 0, IMG_8BIT, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    IMG* i = make(c.w, c.h, c.format);
    EXPECT_EQ(i->magic, 0x474D49);
    EXPECT_EQ(std::memcmp(i, "IMG", 4), 0);
    EXPECT_EQ(i->width, c.w);
    EXPECT_EQ(i->height, c.h);
    EXPECT_EQ(i->format, c.want_format);
    EXPECT_EQ(i->data_offset, 36);
    EXPECT_EQ(i->pitch, c.pitch);
    EXPECT_EQ(i->alpha_offset, c.alpha_offset);
    EXPECT_EQ(i->alpha_pitch, c.alpha_pitch);
    EXPECT_EQ(i->reserved, 0);
    size_t planes = static_cast<size_t>(c.w) * c.h * ((c.want_format & 0xF) + ((c.want_format >> 4) & 0xF));
    // The block may be larger than the header plus planes, so only a lower bound is checked; 10 x
    // 4 at 0x13 needs 36 + 40 * 4 = 196 bytes.
    EXPECT_GE(io_mem_size(i), 36 + planes);
  }
  io_video_close();
  EXPECT_EQ(make(2, 2, IMG_SCREEN)->format, 3);  // no screen yet: the usual 24-bit
}

// A view starts at (x, y) in each plane and covers the rest of the image. At (2, 1) in a 10 x 4
// image it is 8 x 3, its colour pointer sits 36 + 30 + 2 * 3 bytes into the block, and its alpha
// pointer sits 156 + 10 + 2 bytes in.
TEST_F(Pixels, ViewsAddressTheirOriginInBothPlanes) {
  IMG* a = make(10, 4, IMG_24BIT_ALPHA);
  img_view v;
  img_view_init(&v, a, 2, 1);
  EXPECT_EQ(v.width, 8);
  EXPECT_EQ(v.height, 3);
  EXPECT_EQ(v.format, 0x13);
  EXPECT_EQ(v.pixels, reinterpret_cast<uint8_t*>(a) + 36 + 30 + 6);
  EXPECT_EQ(v.alpha, reinterpret_cast<uint8_t*>(a) + 156 + 10 + 2);
  EXPECT_EQ(v.alpha_pitch, 10);
  IMG* b = make(10, 4, IMG_24BIT);
  img_view_init(&v, b, 3, 3);
  EXPECT_EQ(v.format, 3);
  // A format without an alpha nibble leaves the view's alpha pointer null.
  EXPECT_EQ(v.alpha, nullptr);

  // pix_new puts both planes in one block right after the view: colour pitch 5 * 3 = 15, and alpha
  // after 15 * 2 = 30 bytes with pitch 5. It is released with pix_free.
  img_view* p = pix_new(5, 2, 0x13);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pixels, reinterpret_cast<uint8_t*>(p + 1));
  EXPECT_EQ(p->pitch, 15);
  EXPECT_EQ(p->alpha, p->pixels + 30);
  EXPECT_EQ(p->alpha_pitch, 5);
  pix_free(p);
  // A format with no colour bytes, or a negative size, gives null instead of a view.
  EXPECT_EQ(pix_new(5, 2, 0x10), nullptr);
  EXPECT_EQ(pix_new(-1, 2, 3), nullptr);
}

// img_copy treats the source as premultiplied. Each destination byte becomes the source byte plus
// the destination scaled through the blend table by the source alpha. So alpha 0 over 0 leaves
// 200, and alpha 128 adds 100 to the source's 40.
TEST_F(Pixels, CompositingAddsThePremultipliedSourceToTheScaledDestination) {
  // Seven pixels: an opaque group of four (copied whole), then three blended.
  IMG* src = make(7, 1, IMG_24BIT_ALPHA);
  const uint8_t colour[21] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 40, 50, 60, 0, 0, 100};
  const uint8_t alpha[7] = {255, 255, 255, 255, 0, 128, 200};
  std::memcpy(img_pixels(src), colour, 21);
  std::memcpy(img_alpha(src), alpha, 7);
  IMG* dst = rgb(7, 1, std::vector<int>(21, 200));
  img_copy(dst, 0, 0, src);
  const uint8_t* t = pix_blend_table();
  std::vector<int> want = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 200, 200, 200};
  // All three bytes of a pixel use the same alpha entry, so one table value is added to each
  // channel.
  for (int c = 0; c < 3; c++) want.push_back(colour[15 + c] + t[128 * 256 + 200]);
  for (int c = 0; c < 3; c++) want.push_back(colour[18 + c] + t[200 * 256 + 200]);
  EXPECT_EQ(bytes(dst), want);
  EXPECT_EQ(want[15], 40 + 100);  // 200 * 127 / 255 = 99.6
  EXPECT_EQ(want[20], 100 + 43);  // 200 * 55 / 255 = 43.1

  // Opacity 255 everywhere, including the remainder, yields the source exactly.
  IMG* opaque = make(5, 2, IMG_24BIT_ALPHA);
  // k * 7 is at most 203, so every byte is distinct and fits. Ten pixels make two groups of four
  // plus a remainder of two.
  for (int k = 0; k < 30; k++) img_pixels(opaque)[k] = static_cast<uint8_t>(k * 7);
  std::memset(img_alpha(opaque), 255, 10);
  IMG* under = rgb(5, 2, std::vector<int>(30, 9));
  img_copy(under, 0, 0, opaque);
  for (int k = 0; k < 30; k++) EXPECT_EQ(img_pixels(under)[k], k * 7);
}

// Copying (1, 1) 3 x 2 of the 4 x 3 source to (1, 1) puts 6, 7, 8 and 10, 11, 12 into rows 1 and 2
// of the 5 x 4 destination.
TEST_F(Pixels, PlainCopiesAndRectanglesStayInsideBothImages) {
  IMG* src = mask(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  IMG* dst = mask(5, 4, std::vector<int>(20, 0));
  img_copy_rect(dst, 1, 1, src, 1, 1, 3, 2);
  EXPECT_EQ(bytes(dst), (std::vector<int>{0, 0, 0, 0, 0, 0, 6, 7, 8, 0, 0, 10, 11, 12, 0, 0, 0, 0, 0, 0}));
  // Too large, and above-left of the destination: only the overlap is copied.
  img_fill(dst, 0);
  // At (-1, -2), one column and two rows fall outside. Only source row 2 from column 1 survives,
  // which is 10, 11, 12 at the top left.
  img_copy_rect(dst, -1, -2, src, 0, 0, 10, 10);
  EXPECT_EQ(bytes(dst), (std::vector<int>{10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  img_fill(dst, 0);
  // The whole source is placed at (3, 2); only its 2 x 2 corner fits, giving 1, 2 and 5, 6.
  img_copy(dst, 3, 2, src);
  EXPECT_EQ(bytes(dst), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 5, 6}));
  img_copy_rect(dst, 5, 0, src, 0, 0, 4, 3);  // wholly outside: nothing, no fault
  img_copy_rect(dst, 0, 0, src, 0, 0, 0, 3);
  EXPECT_EQ(bytes(dst), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 5, 6}));
}

// Fill colours read as 0xAARRGGBB. In an alpha format each channel is premultiplied by alpha /
// 255, rounded, and stored blue, green, red, while the top byte fills the alpha plane.
TEST_F(Pixels, FillingPremultipliesIntoAlphaFormats) {
  IMG* a = make(3, 2, IMG_24BIT_ALPHA);
  img_fill(a, 0x80FF4020);
  // x = 128 / 255: red 128.0, green 32.1, blue 16.1 after adding one half.
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(img_pixels(a)[k * 3 + 0], 16);
    EXPECT_EQ(img_pixels(a)[k * 3 + 1], 32);
    EXPECT_EQ(img_pixels(a)[k * 3 + 2], 128);
    EXPECT_EQ(img_alpha(a)[k], 0x80);
  }
  IMG* c = rgb(3, 2, std::vector<int>(18, 1));
  // Without alpha the channels are stored unscaled, so 0x11, 0x22, 0x33 land as 0x33, 0x22, 0x11.
  img_fill_rect(c, 0xFF112233, 1, -1, 5, 2);  // clipped to (1, 0) 2 x 1
  EXPECT_EQ(bytes(c),
            (std::vector<int>{1, 1, 1, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  IMG* m = mask(3, 1, {0, 0, 0});
  // An 8-bit image takes only the lowest byte of the colour, here 0xAB.
  img_fill(m, 0x123456AB);
  EXPECT_EQ(bytes(m), (std::vector<int>{0xAB, 0xAB, 0xAB}));
  IMG* w = make(2, 1, IMG_16BIT);
  std::memset(img_pixels(w), 7, 4);
  img_fill(w, 0xFFFFFFFF);  // 16-bit pixels are not filled
  EXPECT_EQ(bytes(w), (std::vector<int>{7, 7, 7, 7}));
}

// pix_darken runs each colour byte through the blend table with its pixel's mask byte as the
// alpha, so mask 100 over 200 gives 122.
TEST_F(Pixels, DarkenTintAndCrossfadeThroughAMask) {
  const uint8_t* t = pix_blend_table();
  // Darkening: mask 0 leaves, 255 blacks out, anything else uses the table.
  std::vector<int> under = {200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50};
  IMG* d = rgb(5, 1, under);
  img_view dv, mv;
  img_view_init(&dv, d, 0, 0);
  IMG* m = mask(5, 1, {0, 255, 100, 1, 128});
  img_view_init(&mv, m, 0, 0);
  pix_darken(&dv, &mv);
  std::vector<int> want;
  // k / 3 picks the mask byte of the pixel that byte k belongs to, so all three channels share it.
  for (int k = 0; k < 15; k++) want.push_back(t[img_pixels(m)[k / 3] * 256 + under[k]]);
  EXPECT_EQ(bytes(d), want);
  EXPECT_EQ(want[0], 200);
  EXPECT_EQ(want[3], 0);
  EXPECT_EQ(want[6], 122);

  // Tint colour 0 is the darkening, not a tint towards black with >> 8.
  IMG* d2 = rgb(5, 1, under);
  img_view_init(&dv, d2, 0, 0);
  pix_tint(&dv, 0, &mv);
  EXPECT_EQ(bytes(d2), want);

  // Tint towards red: c + ((k - c) * m >> 8), the shift rounding down.
  IMG* d3 = rgb(3, 1, {10, 20, 30, 3, 3, 3, 9, 9, 9});
  IMG* m3 = mask(3, 1, {128, 1, 0});
  img_view_init(&dv, d3, 0, 0);
  img_view_init(&mv, m3, 0, 0);
  pix_tint(&dv, 0xFF0000, &mv);
  EXPECT_EQ(bytes(d3), (std::vector<int>{5, 10, 142, 2, 2, 3, 9, 9, 9}));

  // Cross-fade at half strength, as the desktop snapshot uses it.
  IMG* a = rgb(2, 1, {0, 100, 255, 10, 10, 10});
  IMG* b = rgb(2, 1, {255, 0, 100, 11, 10, 0});
  IMG* half = mask(2, 1, {128, 128});
  img_view av, bv;
  img_view_init(&av, a, 0, 0);
  img_view_init(&bv, b, 0, 0);
  img_view_init(&mv, half, 0, 0);
  pix_crossfade(&av, &bv, &mv);
  EXPECT_EQ(bytes(a), (std::vector<int>{127, 50, 177, 10, 10, 5}));
}

// Each call below has one format or size mismatch and must leave every image unchanged. The alpha
// image was filled at alpha 255, so its colour bytes stay 0x4D, which is 77.
TEST_F(Pixels, MaskRoutinesRefuseWrongFormatsAndSizes) {
  IMG* big = mask(4, 4, std::vector<int>(16, 255));
  IMG* small = rgb(2, 2, std::vector<int>(12, 77));
  IMG* alpha = make(4, 4, IMG_24BIT_ALPHA);
  img_fill(alpha, 0xFF4D4D4D);
  IMG* wide = mask(4, 1, std::vector<int>(4, 255));
  IMG* tall = rgb(2, 4, std::vector<int>(24, 77));
  img_view s, m, a, w, t;
  img_view_init(&s, small, 0, 0);
  img_view_init(&m, big, 0, 0);
  img_view_init(&a, alpha, 0, 0);
  img_view_init(&w, wide, 0, 0);
  img_view_init(&t, tall, 0, 0);
  pix_darken(&s, &m);  // mask larger than the destination
  pix_tint(&s, 0xFFFFFF, &m);
  pix_darken(&a, &m);         // destination with alpha
  pix_darken(&m, &m);         // 8-bit destination
  pix_crossfade(&t, &s, &w);  // other narrower than the mask
  pix_darken(&s, &s);         // 24-bit mask
  EXPECT_EQ(bytes(small), std::vector<int>(12, 77));
  EXPECT_EQ(bytes(tall), std::vector<int>(24, 77));
  EXPECT_EQ(bytes(alpha), std::vector<int>(48, 77));
  EXPECT_EQ(bytes(big), std::vector<int>(16, 255));
}

TEST_F(Pixels, ConversionTable) {
  // Builds 1 x 1 images and presets the destination to 99 so that an untouched destination is
  // visible, then returns the destination's colour bytes.
  auto convert = [&](int from, int to, const std::vector<int>& in) {
    IMG* s = make(1, 1, from);
    for (size_t k = 0; k < in.size(); k++) img_pixels(s)[k] = static_cast<uint8_t>(in[k]);
    IMG* d = make(1, 1, to);
    std::memset(img_pixels(d), 99, static_cast<size_t>(to & 0xF));
    img_convert(d, s);
    return bytes(d);
  };
  // A 16-bit pixel is two bytes, low byte first, with blue in bits 0 to 4, green in bits 5 to 9
  // and red in bits 10 to 14. Each field is scaled by 255 / 31 and truncated.
  EXPECT_EQ(convert(2, 3, {0xFF, 0x7F}), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(convert(2, 3, {0x00, 0x7C}), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(convert(2, 3, {0x21, 0x00}), (std::vector<int>{8, 8, 0}));  // 1 * 255 / 31 = 8.2
  // 24-bit to grey is the rounded sum of 0.299 red, 0.587 green and 0.114 blue. Bytes run blue,
  // green, red, so {0, 0, 255} is pure red.
  EXPECT_EQ(convert(3, 1, {0, 0, 255}), (std::vector<int>{76}));        // 76.245 + 0.5
  EXPECT_EQ(convert(3, 1, {255, 255, 255}), (std::vector<int>{255}));
  EXPECT_EQ(convert(3, 1, {0, 255, 0}), (std::vector<int>{150}));  // 149.685 + 0.5
  EXPECT_EQ(convert(1, 3, {77}), (std::vector<int>{77, 77, 77}));
  EXPECT_EQ(convert(0x13, 3, {1, 2, 3}), (std::vector<int>{1, 2, 3}));  // the colour plane as it is
  EXPECT_EQ(convert(1, 1, {5}), (std::vector<int>{5}));
  // Conversions into 16-bit, and from 16-bit to grey, write zeros rather than keeping the 99s.
  EXPECT_EQ(convert(3, 2, {1, 2, 3}), (std::vector<int>{0, 0}));
  EXPECT_EQ(convert(2, 1, {1, 2}), (std::vector<int>{0}));
  EXPECT_EQ(convert(1, 2, {1}), (std::vector<int>{0, 0}));
  EXPECT_EQ(convert(3, 0x13, {1, 2, 3}), (std::vector<int>{99, 99, 99}));  // not a conversion
  EXPECT_EQ(convert(1, 0x13, {50}), (std::vector<int>{50, 50, 50}));

  IMG* s = mask(2, 1, {1, 2});
  IMG* d = mask(1, 1, {9});
  img_convert(d, s);  // sizes differ
  EXPECT_EQ(bytes(d), (std::vector<int>{9}));
}

TEST_F(Pixels, ScaleMaskTruncates) {
  IMG* m = mask(4, 1, {200, 255, 1, 0});
  // Each byte becomes value * scale / 255, truncated: 200 gives 100.4, so 100, and 255 gives
  // exactly 128. A 24-bit image is left alone.
  img_scale_mask(m, 128);
  EXPECT_EQ(bytes(m), (std::vector<int>{100, 128, 0, 0}));
  IMG* c = rgb(1, 1, {200, 200, 200});
  img_scale_mask(c, 0);
  EXPECT_EQ(bytes(c), (std::vector<int>{200, 200, 200}));
}

// --- blur -------------------------------------------------------------------

// The blur exactly as the rule reads, one output at a time, for comparison.
std::vector<int> reference_blur_line(const std::vector<int>& v, const std::vector<int>& k) {
  // Only K[0] to K[2r - 1] are applied and summed into the divisor. Positions past either end
  // clamp to the edge sample, and the division truncates.
  int r = static_cast<int>(k.size()) / 2, n = static_cast<int>(v.size());
  long divisor = 0;
  for (int j = 0; j < 2 * r; j++) divisor += k[j];
  std::vector<int> out(v.size());
  for (int i = 0; i < n; i++) {
    long sum = 0;
    for (int t = -r; t < r; t++) {
      int p = i + t < 0 ? 0 : (i + t > n - 1 ? n - 1 : i + t);
      sum += static_cast<long>(k[t + r]) * v[p];
    }
    out[i] = static_cast<int>(sum / divisor);
  }
  return out;
}

// Given null, pix_blur_kernel returns the radius; given a buffer, it fills 2r + 1 symmetric
// weights that peak at 255. img_blur_setup returns the same radius for the same σ.
TEST(Blur, KernelsForTheTwoShadowSizes) {
  const struct {
    double sigma;
    std::vector<int> half;  // K[r], K[r + 1], ... K[2r]
  } cases[] = {
      {2.0, {255, 225, 154, 82, 34, 11, 2, 0}},
      {5.0, {255, 249, 235, 212, 185, 154, 124, 95, 70, 50, 34, 22, 14, 8, 5, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    int r = pix_blur_kernel(c.sigma, nullptr);
    ASSERT_EQ(r + 1, static_cast<int>(c.half.size())) << c.sigma;
    std::vector<int> k(2 * r + 1);
    pix_blur_kernel(c.sigma, k.data());
    for (int i = 0; i <= r; i++) {
      EXPECT_EQ(k[r + i], c.half[i]) << c.sigma << " " << i;
      EXPECT_EQ(k[r - i], c.half[i]) << c.sigma << " " << i;
    }
  }
  EXPECT_EQ(img_blur_setup(2.0), 7);
  EXPECT_EQ(img_blur_setup(5.0), 17);
  EXPECT_EQ(img_blur_setup(0.0), 0);
  EXPECT_EQ(pix_blur_kernel(0.1, nullptr), 1);
  EXPECT_EQ(pix_blur_kernel(std::nan(""), nullptr), 0);
}

// The reference blurs each byte column first, then each channel's row from those results. pix_blur
// must match it byte for byte, so its rounding and clamping must be the same. The 5 x 3 and 1 x 1
// cases are narrower than the σ 5 or σ 2 kernel, so taps clamp at both ends.
TEST_F(Pixels, BlurMatchesTheRuleOnRunsNoiseAndShortLines) {
  std::mt19937 rng(7);
  const struct {
    int w, h, format;
    double sigma;
  } cases[] = {{37, 23, 1, 2.0}, {40, 31, 1, 5.0}, {5, 3, 1, 5.0}, {9, 6, 3, 2.0}, {1, 1, 1, 2.0}};
  for (const auto& c : cases) {
    IMG* img = make(c.w, c.h, c.format);
    int cb = c.format & 0xF;
    uint8_t* p = img_pixels(img);
    // Blocks of equal values (long runs) with patches of noise.
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w * cb; x++)
        p[y * img->pitch + x] = static_cast<uint8_t>(
            (x / 7 + y / 5) % 3 == 0 ? rng() % 256 : ((x / 9) * 60 + (y / 4) * 30) % 256);
    std::vector<int> k(2 * pix_blur_kernel(c.sigma, nullptr) + 1);
    pix_blur_kernel(c.sigma, k.data());
    // Expected: columns, then rows, every channel by itself.
    std::vector<std::vector<int>> grid(c.h, std::vector<int>(c.w * cb));
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w * cb; x++) grid[y][x] = p[y * img->pitch + x];
    for (int x = 0; x < c.w * cb; x++) {
      std::vector<int> col(c.h);
      for (int y = 0; y < c.h; y++) col[y] = grid[y][x];
      col = reference_blur_line(col, k);
      for (int y = 0; y < c.h; y++) grid[y][x] = col[y];
    }
    for (int y = 0; y < c.h; y++)
      for (int ch = 0; ch < cb; ch++) {
        std::vector<int> row(c.w);
        for (int x = 0; x < c.w; x++) row[x] = grid[y][x * cb + ch];
        row = reference_blur_line(row, k);
        for (int x = 0; x < c.w; x++) grid[y][x * cb + ch] = row[x];
      }
    img_view v;
    img_view_init(&v, img, 0, 0);
    pix_blur(&v, c.sigma);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w * cb; x++)
        ASSERT_EQ(p[y * img->pitch + x], grid[y][x]) << c.w << "x" << c.h << " at " << x << "," << y;
  }
}

TEST_F(Pixels, BlurKeepsFlatAreasAndTheAlphaPlane) {
  IMG* flat = mask(30, 20, std::vector<int>(600, 173));
  img_view v;
  img_view_init(&v, flat, 0, 0);
  // The weights are divided by their own sum, so a constant area keeps its value exactly: 173
  // stays 173.
  pix_blur(&v, 5.0);
  EXPECT_EQ(bytes(flat), std::vector<int>(600, 173));

  // A single bright pixel spreads symmetrically; σ 0 leaves it alone.
  IMG* dot = mask(21, 1, std::vector<int>(21, 0));
  img_pixels(dot)[10] = 255;
  img_view_init(&v, dot, 0, 0);
  pix_blur(&v, 0.0);
  EXPECT_EQ(img_pixels(dot)[10], 255);

  // The left half is opaque white and the right half opaque black. img_blur_copy takes no σ of its
  // own, so img_blur_setup(2.0) is called before it. The colour plane is blurred into dst, and
  // every alpha byte stays 255.
  IMG* src = make(6, 4, IMG_24BIT_ALPHA);
  img_fill(src, 0xFF000000);
  img_fill_rect(src, 0xFFFFFFFF, 0, 0, 3, 4);
  IMG* dst = make(6, 4, IMG_24BIT_ALPHA);
  img_blur_setup(2.0);
  img_blur_copy(dst, src);
  EXPECT_EQ(std::vector<int>(img_alpha(dst), img_alpha(dst) + 24), std::vector<int>(24, 255));
  EXPECT_GT(img_pixels(dst)[3 * 3], 0);    // white has crept right
  EXPECT_LT(img_pixels(dst)[2 * 3], 255);  // and black left
  IMG* other = make(5, 4, IMG_24BIT_ALPHA);
  img_fill(other, 0xFF010101);
  img_blur_copy(other, src);  // sizes differ: untouched
  EXPECT_EQ(img_pixels(other)[0], 1);
}

}  // namespace
