// Drop shadows: a shadow drawn from the template slices, or from an object's
// own image, darkens the screen exactly as blurring the object's outline
// would; the threshold between the two; extents; the stored form.
#include "gfx/shadow.h"
#include "gfx/shadow_probe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/imgfile.h"
#include "gfx/skin.h"
#include "io/mem_probe.h"
#include "tests/gfx/screen_fixture.h"

namespace {

// Fixture for every shadow test: a 400 x 220 screen with the build's pack, the shipped skin for
// frame outlines, then the shadow module; teardown runs in the reverse order.
class Shadow : public gfx_test::Screen {
 protected:
  void SetUp() override {
    open(400, 220);
    ge_init(VINDRAL_SOURCE_DIR "/assets/pack/skin.ini");
    shadow_init();
  }
  void TearDown() override {
    // shadow_done must run before Screen::TearDown, whose leak check compares live blocks against
    // the count taken when the fixture was built.
    shadow_done();
    Screen::TearDown();
  }
  // The shadow as it should look: the object's outline blurred as a whole,
  // laid down o pixels right and down of the object at (x, y).
  static void reference(int flags, int frame_style, int large, int x, int y, int w, int h) {
    double sigma = large ? SHADOW_LARGE_SIGMA : SHADOW_SMALL_SIGMA;
    int o = large ? SHADOW_LARGE_OFFSET : SHADOW_SMALL_OFFSET;
    // The scratch pictures get 2r of padding on every side, so the blur has room to spread past
    // the object's outline without being cut off.
    int r = img_blur_setup(sigma);
    IMG* scratch = img_new(w + 4 * r, h + 4 * r, IMG_8BIT);
    IMG* blurred = img_new(w + 4 * r, h + 4 * r, IMG_8BIT);
    img_fill(scratch, 0);
    if (flags & SHADOW_RECT) {
      img_fill_rect(scratch, SHADOW_OPACITY, 2 * r, 2 * r, w, h);
    } else {
      // Frame-shaped objects use the skin's frame mask instead of a filled rectangle; scaling the
      // mask by the opacity brings it to the same strength as the rectangle case.
      ge_frame_mask(scratch, frame_style, 2 * r, 2 * r, w, h);
      img_scale_mask(scratch, SHADOW_OPACITY);
    }
    img_blur_copy(blurred, scratch);
    // The padding is taken back off here, so the outline's corner lands o pixels right and down of
    // (x, y).
    img_draw_shadow(blurred, x + o - 2 * r, y + o - 2 * r);
    img_free(scratch);
    img_free(blurred);
  }
  // Screen pixels outside the object's rectangle.
  static std::vector<uint32_t> around(int x, int y, int w, int h) {
    std::vector<uint32_t> out;
    // Pixels are collected row by row in the same order on both screens, so drawn and wanted
    // values line up index by index; the object's own rectangle is left out of the comparison.
    for (int py = 0; py < screen.height; py++)
      for (int px = 0; px < screen.width; px++)
        if (px < x || px >= x + w || py < y || py >= y + h) out.push_back(at(px, py));
    return out;
  }
};

TEST_F(Shadow, DrawnShadowsAreTheBlurredOutline) {
  struct Case {
    int flags, w, h;
    // True when either side is below the template minimum for that size, e.g. 45 x 80 small
    // against 46, so the object gets an image of its own.
    bool own;  // smaller than the template in one direction
  } cases[] = {
      // Rectangular: template minimum 2 (16 + 7) = 46 small, 2 (16 + 17) = 66 large.
      {SHADOW_RECT | SHADOW_SMALL, 46, 46, false},
      {SHADOW_RECT | SHADOW_SMALL, 45, 80, true},
      {SHADOW_RECT | SHADOW_SMALL, 80, 45, true},
      {SHADOW_RECT | SHADOW_SMALL, 47, 133, false},
      {SHADOW_RECT | SHADOW_SMALL, 300, 150, false},
      {SHADOW_RECT | SHADOW_SMALL, 3, 3, true},
      {SHADOW_RECT | SHADOW_LARGE, 66, 66, false},
      {SHADOW_RECT | SHADOW_LARGE, 65, 100, true},
      {SHADOW_RECT | SHADOW_LARGE, 255, 101, false},
      // Frame-shaped: 2 (12 + 7) = 38 small, 2 (12 + 17) = 58 large.
      {SHADOW_SMALL, 38, 38, false},
      {SHADOW_SMALL, 37, 90, true},
      {SHADOW_SMALL, 211, 97, false},
      {SHADOW_LARGE, 58, 58, false},
      {SHADOW_LARGE, 140, 57, true},
      {SHADOW_LARGE, 203, 121, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.flags << ": " << c.w << " x " << c.h);
    int large = (c.flags & SHADOW_LARGE) ? 1 : 0;
    shadow* s = shadow_new(c.flags, c.w, c.h, 0);
    // At or above the minimum the pointer stays null and the shadow is drawn from the template
    // slices.
    EXPECT_EQ((large ? s->large : s->small) != nullptr, c.own);
    EXPECT_EQ(large ? s->small : s->large, nullptr);  // only the sizes asked for
    const int x = 40, y = 30;
    frame(0xFFFFFF);
    shadow_draw(s, large, x, y);
    auto drawn = around(x, y, c.w, c.h);
    // Each frame is closed before the next opens, so the reference is drawn on a freshly filled
    // white screen.
    io_video_end_paint();
    frame(0xFFFFFF);
    reference(c.flags, 0, large, x, y, c.w, c.h);
    auto want = around(x, y, c.w, c.h);
    io_video_end_paint();
    ASSERT_EQ(drawn.size(), want.size());
    int worst = 0, darkened = 0;
    for (size_t i = 0; i < drawn.size(); i++) {
      // Only the low byte of each 0xRRGGBB value (blue) is compared.
      int d = std::abs(static_cast<int>(drawn[i] & 0xFF) - static_cast<int>(want[i] & 0xFF));
      if (d > worst) worst = d;
      if (want[i] != 0xFFFFFF) darkened++;
    }
    EXPECT_EQ(worst, 0);
    // This guards against a pass where neither screen shows any shadow at all.
    EXPECT_GT(darkened, c.w + c.h);
    shadow_free(s);
  }
}

TEST_F(Shadow, TemplateThresholdAndResizing) {
  int w, h;
  // w * 1000 + h packs both results into one value, e.g. 46046 for 46 x 46.
  shadow_template_min(SHADOW_RECT, 0, &w, &h);
  EXPECT_EQ(w * 1000 + h, 46046);
  shadow_template_min(SHADOW_RECT, 1, &w, &h);
  EXPECT_EQ(w * 1000 + h, 66066);
  shadow_template_min(0, 0, &w, &h);
  EXPECT_EQ(w * 1000 + h, 38038);
  shadow_template_min(0, 1, &w, &h);
  EXPECT_EQ(w * 1000 + h, 58058);

  // A window with both sizes between the two minimums: its own large image only.
  shadow* s = shadow_new(SHADOW_SMALL | SHADOW_LARGE | 1, 50, 200, 0);
  EXPECT_EQ(s->small, nullptr);
  ASSERT_NE(s->large, nullptr);
  // An object's own image is the object plus 4r: 50 + 4 * 17 = 118 by 200 + 68 = 268.
  EXPECT_EQ(s->large->width * 1000 + s->large->height, (50 + 68) * 1000 + 200 + 68);
  IMG* kept = s->large;
  // The allocation count must not move when the size is unchanged.
  int before = io_mem_get_count();
  shadow_resize(s, 50, 200);
  EXPECT_EQ(s->large, kept);  // the same size keeps the image
  EXPECT_EQ(io_mem_get_count(), before);
  // 37 is below the small frame minimum of 38 and 50 < 58, so both sizes need their own image.
  shadow_resize(s, 37, 200);
  EXPECT_NE(s->small, nullptr);
  EXPECT_NE(s->large, nullptr);
  // 58 x 58 meets both minimums, so both images are dropped in favour of the templates.
  shadow_resize(s, 58, 58);
  EXPECT_EQ(s->small, nullptr);
  EXPECT_EQ(s->large, nullptr);
  // A zero width leaves no image, and the draws below must leave the white frame untouched.
  shadow_resize(s, 0, 20);  // nothing casts a shadow
  EXPECT_EQ(s->large, nullptr);
  frame(0xFFFFFF);
  shadow_draw(s, 0, 10, 10);
  shadow_draw(s, 1, 10, 10);
  int x0, y0, x1, y1;
  EXPECT_FALSE(changed_box(0xFFFFFF, &x0, &y0, &x1, &y1));
  shadow_free(s);
  // The test expects shadow_free to accept a null shadow.
  shadow_free(nullptr);
}

TEST_F(Shadow, Extents) {
  struct Case {
    int flags, w, h, large;
    int left, top, width, height;
  } cases[] = {
      // o - r = 2 - 7 = -5 small, 6 - 17 = -11 large; far side w + o + r.
      {SHADOW_RECT | SHADOW_SMALL, 100, 80, 0, -5, -5, 114, 94},
      {SHADOW_RECT | SHADOW_SMALL, 20, 10, 0, -5, -5, 34, 24},
      {SHADOW_SMALL | SHADOW_LARGE, 100, 80, 1, -11, -11, 134, 114},
      {SHADOW_SMALL | SHADOW_LARGE, 30, 30, 1, -11, -11, 64, 64},
  };
  for (const Case& c : cases) {
    shadow* s = shadow_new(c.flags, c.w, c.h, 0);
    int l, t, w, h;
    shadow_extent(s, c.large, &l, &t, &w, &h);
    EXPECT_EQ(std::vector<int>({l, t, w, h}), std::vector<int>({c.left, c.top, c.width, c.height}));
    // Everything drawn lies inside the extent.
    frame(0xFFFFFF);
    shadow_draw(s, c.large, 100, 80);
    int x0, y0, x1, y1;
    ASSERT_TRUE(changed_box(0xFFFFFF, &x0, &y0, &x1, &y1));
    // The changed box, in screen coordinates, must fall inside the extent moved to the draw
    // position (100, 80).
    EXPECT_GE(x0, 100 + l);
    EXPECT_GE(y0, 80 + t);
    EXPECT_LT(x1, 100 + l + w);
    EXPECT_LT(y1, 80 + t + h);
    io_video_end_paint();
    shadow_free(s);
  }
}

TEST_F(Shadow, SharedMinimisedWindowShadow) {
  // A shared shadow that the module keeps; the test never frees it.
  const shadow* s = shadow_minimized();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->flags, 13);
  EXPECT_EQ(s->width * 1000 + s->height, 138018);
  EXPECT_EQ(s->frame_style, 16);
  // 18 rows is below both template minimums, so both images are present.
  EXPECT_NE(s->small, nullptr);  // 18 rows: below both templates
  EXPECT_NE(s->large, nullptr);
}

TEST_F(Shadow, StoredAndReadBack) {
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  shadow* box = shadow_new(SHADOW_RECT | SHADOW_SMALL, 30, 20, 0);  // a small image only
  shadow* big = shadow_new(SHADOW_RECT | SHADOW_SMALL | SHADOW_LARGE, 200, 100, 0);  // none
  ASSERT_EQ(shadow_write(f, box), 1);
  ASSERT_EQ(shadow_write(f, big), 1);
  // Each record takes 40 bytes (ten 32-bit fields); box adds a 36-byte image header and 58 x 48
  // one-byte pixels (30 + 4 * 7 by 20 + 4 * 7), while big has no image.
  EXPECT_EQ(std::ftell(f), 40 + 36 + (30 + 28) * (20 + 28) + 40);
  std::rewind(f);
  uint8_t raw[40];
  ASSERT_EQ(std::fread(raw, 1, 40, f), 40u);
  const int32_t want[10] = {6, 30, 20, 0, 0, 6, 17, 1, 2, 7};
  // Only the two low bytes of each field are checked, read little-endian.
  for (int i = 0; i < 10; i++) EXPECT_EQ(raw[4 * i] | raw[4 * i + 1] << 8, want[i]) << i;
  std::rewind(f);
  shadow* a = shadow_read(f);
  shadow* b = shadow_read(f);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::vector<int>({a->flags, a->width, a->height, a->frame_style, a->small_offset, a->small_radius}),
            std::vector<int>({6, 30, 20, 0, 2, 7}));
  EXPECT_EQ(a->large, nullptr);
  ASSERT_NE(a->small, nullptr);
  // The stored image's pixels must come back byte for byte.
  EXPECT_EQ(std::memcmp(img_pixels(a->small), img_pixels(box->small), 58 * 48), 0);
  EXPECT_EQ(b->small, nullptr);
  EXPECT_EQ(b->width, 200);
  for (shadow* s : {a, b, box, big}) shadow_free(s);
  std::fclose(f);
}

TEST_F(Shadow, AbsurdRecordsAreRefusedBeforeAllocating) {
  // Fields are written in host byte order, one 32-bit value each.
  auto record = [](std::vector<int32_t> fields, std::vector<int32_t> image_header) {
    FILE* f = std::tmpfile();
    for (int32_t v : fields) std::fwrite(&v, 4, 1, f);
    for (int32_t v : image_header) std::fwrite(&v, 4, 1, f);
    std::rewind(f);
    return f;
  };
  const int32_t img8 = IMG_8BIT;
  struct Case {
    const char* what;
    std::vector<int32_t> fields, image;
  } cases[] = {
      {"huge", {6, 1 << 30, 20, 0, 0, 6, 17, 1, 2, 7}, {}},
      {"negative", {6, 30, -20, 0, 0, 6, 17, 0, 2, 7}, {}},
      {"wide blur", {6, 30, 20, 0, 0, 6, 1 << 20, 0, 2, 7}, {}},
      {"image of another size", {6, 30, 20, 0, 0, 6, 17, 1, 2, 7}, {0x474D49, 60000, 60000, img8, 36, 60000, 0, 0, 0}},
      {"image of another kind", {6, 30, 20, 0, 0, 6, 17, 1, 2, 7}, {0x474D49, 58, 48, 3, 36, 174, 0, 0, 0}},
      {"image cut short", {6, 30, 20, 0, 0, 6, 17, 1, 2, 7}, {0x474D49, 58, 48, img8, 36, 58, 0, 0, 0}},
      {"record cut short", {6, 30, 20}, {}},
  };
  for (const Case& c : cases) {
    FILE* f = record(c.fields, c.image);
    int before = io_mem_get_count();
    EXPECT_EQ(shadow_read(f), nullptr) << c.what;
    // An unchanged allocation count shows each record was rejected before anything was allocated,
    // not allocated and then freed.
    EXPECT_EQ(io_mem_get_count(), before) << c.what;
    std::fclose(f);
  }
}

}  // namespace
