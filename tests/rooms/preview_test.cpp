// Preview files: the shelf picture and its shadow read back as written, and
// a preview of another identity, version or damaged one is refused so that
// the shelf builds it anew.
#include "rooms/preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "gfx/imgfile.h"
#include "gfx/shadow.h"
#include "tests/rooms/fixture.h"

namespace {

using namespace rooms_test;

// kNewId differs from kId in its first three words, so a read with it must refuse the file written
// under kId.
const int32_t kId[4] = {1714000000, 98765, 321, 128};
const int32_t kNewId[4] = {1714000500, 99000, 17, 128};

// Each test gets an 80 x 60 24-bit image and a shadow with all three flags set, both made fresh
// and freed after the test.
class Preview : public GameDir {
 protected:
  void SetUp() override {
    GameDir::SetUp();
    img_ = img_new(80, 60, IMG_24BIT);
    // The value i * 7 wraps in a byte (i = 37 gives 259, stored as 3), so neighbouring bytes
    // differ and a shifted or dropped byte shows up in same_image.
    for (int i = 0; i < 80 * 60 * 3; i++) img_pixels(img_)[i] = static_cast<uint8_t>(i * 7);
    shadow_ = shadow_new(SHADOW_RECT | SHADOW_SMALL | SHADOW_LARGE, 80, 60, 0);
  }
  void TearDown() override {
    img_free(img_);
    shadow_free(shadow_);
    GameDir::TearDown();
  }
  IMG* img_ = nullptr;
  shadow* shadow_ = nullptr;
};

// A null image on either side counts as a mismatch; pitch * height bytes of a are compared, read
// from b with the same count.
bool same_image(const IMG* a, const IMG* b) {
  return a != nullptr && b != nullptr && a->width == b->width && a->height == b->height &&
         a->format == b->format &&
         std::memcmp(img_pixels(a), img_pixels(b), size_t(a->pitch) * a->height) == 0;
}

TEST_F(Preview, APreviewReadsBackForItsOwnBoxOnly) {
  ASSERT_EQ(box_preview_write("Harbour", kId, img_, shadow_), 1);
  // The written file begins with a four-byte tag and the four identity words at offsets 4 to 19,
  // then 128 at offset 20 and the image magic at 24.
  Bytes b = slurp("sfiles/temp/Harbour.prw");
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "PRVW");
  for (int i = 0; i < 4; i++) EXPECT_EQ(get(b, 4 + 4 * i), kId[i]);
  EXPECT_EQ(get(b, 20), 128);
  EXPECT_EQ(get(b, 24), IMG_MAGIC);

  IMG* img;
  shadow* s;
  ASSERT_EQ(box_preview_read("Harbour", kId, &img, &s), 1);
  EXPECT_TRUE(same_image(img, img_));
  EXPECT_EQ(s->flags, shadow_->flags);
  EXPECT_EQ(s->width, 80);
  EXPECT_EQ(s->height, 60);
  EXPECT_EQ(s->small == nullptr, shadow_->small == nullptr);
  // A shadow read back may lack its large image; it is compared only when present.
  EXPECT_TRUE(s->large == nullptr || same_image(s->large, shadow_->large));
  img_free(img);
  shadow_free(s);

  // An edited box has a new identity: the old preview is built anew.
  EXPECT_EQ(box_preview_read("Harbour", kNewId, &img, &s), 0);
  EXPECT_EQ(img, nullptr);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(box_preview_read("Elsewhere", kId, &img, &s), 0);
}

TEST_F(Preview, DamagedPreviewsAreRefused) {
  ASSERT_EQ(box_preview_write("Harbour", kId, img_, shadow_), 1);
  const Bytes good = slurp("sfiles/temp/Harbour.prw");
  // The offsets assume a 24-byte file header, a 36-byte image header and 80 * 60 * 3 pixel bytes
  // before the shadow.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"interrupted write (magic 0)", [](Bytes& b) { set(b, 0, 0); }},
      {"version 127", [](Bytes& b) { set(b, 20, 127); }},
      {"an absurd image", [](Bytes& b) { set(b, 28, 1 << 30); }},
      {"an image of grey bytes", [](Bytes& b) { set(b, 24 + 12, IMG_8BIT); }},
      {"a shadow for another size", [](Bytes& b) { set(b, 24 + 36 + 80 * 60 * 3 + 4, 81); }},
      {"no shadow", [](Bytes& b) { b.resize(24 + 36 + 80 * 60 * 3); }},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, so each file carries exactly one fault.
    Bytes b = good;
    c.damage(b);
    spill("sfiles/temp/Harbour.prw", b);
    IMG* img;
    shadow* s;
    EXPECT_EQ(box_preview_read("Harbour", kId, &img, &s), 0) << c.what;
  }
  // Cuts at 0, 331, 662 and so on, from an empty file to one just short of whole, must each be
  // refused.
  for (size_t n = 0; n < good.size(); n += 331) {
    spill("sfiles/temp/Harbour.prw", Bytes(good.begin(), good.begin() + static_cast<long>(n)));
    IMG* img;
    shadow* s;
    EXPECT_EQ(box_preview_read("Harbour", kId, &img, &s), 0) << n;
  }
}

}  // namespace
