// The skin sheets the build draws: premultiplied images in the layout the
// frame, caption and element drawing reads, solid where a panel must not let
// the table through, and every element visibly changed when it is active.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "gfx/skin.h"

namespace {

uint32_t le(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

struct Sheet {
  std::string d;
  int w = 0, h = 0, pitch = 0, alpha_off = 0, alpha_pitch = 0;
  uint8_t alpha(int x, int y) const { return static_cast<uint8_t>(d[alpha_off + y * alpha_pitch + x]); }
  uint8_t colour(int x, int y, int c) const { return static_cast<uint8_t>(d[36 + y * pitch + 3 * x + c]); }
};

Sheet load(const char* name) {
  Sheet s;
  std::ifstream in(std::string(VINDRAL_BINARY_DIR) + "/assets/pack/img/" + name, std::ios::binary);
  s.d.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (s.d.size() < 36) return s;
  EXPECT_EQ(le(s.d, 0), 0x474D49u);
  EXPECT_EQ(le(s.d, 12), 0x13u) << name << ": colour with an alpha plane";
  s.w = static_cast<int>(le(s.d, 4));
  s.h = static_cast<int>(le(s.d, 8));
  s.pitch = static_cast<int>(le(s.d, 20));
  s.alpha_off = static_cast<int>(le(s.d, 24));
  s.alpha_pitch = static_cast<int>(le(s.d, 28));
  EXPECT_EQ(s.d.size(), 36u + static_cast<size_t>(s.w) * s.h * 4) << name;
  return s;
}

struct Rect {
  int x, y, w, h;
};
// The game's own element table: the sheets must fill it.
Rect element(int n) {
  const ge_element* e = ge_element_rect(n);
  return {e->x, e->y, e->w, e->h};
}

// Frame piece n of the 5 x 5 grid.
Rect piece(int n) {
  const int x[5] = {0, 12, 24, 36, 48}, y[5] = {18, 30, 36, 40, 46}, h[5] = {12, 6, 4, 6, 12};
  return {x[n % 5], y[n / 5], 12, h[n / 5]};
}

bool opaque(const Sheet& s, Rect r) {
  for (int y = r.y; y < r.y + r.h; y++)
    for (int x = r.x; x < r.x + r.w; x++)
      if (s.alpha(x, y) != 255) return false;
  return true;
}

TEST(SkinSheets, PremultipliedAndLargeEnoughForEveryPiece) {
  for (const char* name : {"active.img", "inactive.img"}) {
    SCOPED_TRACE(name);
    Sheet s = load(name);
    ASSERT_GT(s.w, 0);
    for (int n = 0; n < GE_ELEMENTS; n++) {
      const Rect r = element(n);
      EXPECT_TRUE(r.x + r.w <= s.w && r.y + r.h <= s.h) << "element " << n;
    }
    int bad = 0;
    for (int y = 0; y < s.h; y++)
      for (int x = 0; x < s.w; x++)
        for (int c = 0; c < 3; c++) bad += s.colour(x, y, c) > s.alpha(x, y);
    EXPECT_EQ(bad, 0) << "colour never exceeds its opacity";
  }
}

TEST(SkinSheets, PanelsAndCaptionsAreSolidWithRoundedOuterCorners) {
  for (const char* name : {"active.img", "inactive.img"}) {
    SCOPED_TRACE(name);
    Sheet s = load(name);
    ASSERT_GT(s.w, 0);
    // fill, edges and the pieces of joined sides cover all they span
    for (int n : {1, 6, 10, 11, 12, 13, 14, 16, 21}) EXPECT_TRUE(opaque(s, piece(n))) << "piece " << n;
    // an outer corner is rounded off, a joined corner is square
    EXPECT_EQ(s.alpha(0, 18), 0) << "top-left corner";
    EXPECT_EQ(s.alpha(59, 57), 0) << "bottom-right corner";
    EXPECT_EQ(s.alpha(5 * 12 - 1 - 12, 30), 255) << "top-right corner of a top-joined piece";
    // the caption bar: solid across its middle row, rounded at its outer ends
    for (Rect r : {Rect{0, 0, 60, 18}, Rect{0, 58, 6, 18}, Rect{12, 58, 48, 18}})
      for (int x = r.x + 2; x < r.x + r.w; x++) EXPECT_EQ(s.alpha(x, r.y + 9), 255) << x;
    EXPECT_EQ(s.alpha(0, 0), 0);
    EXPECT_EQ(s.alpha(59, 0), 0);
  }
}

TEST(SkinSheets, ElementsAreDrawnAndChangeWhenActive) {
  Sheet s = load("active.img");
  ASSERT_GT(s.w, 0);
  auto ink = [&](const Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++) n += s.alpha(x, y) > 0;
    return n;
  };
  auto differ = [&](const Rect& a, const Rect& b) {
    int n = 0;
    for (int y = 0; y < a.h; y++)
      for (int x = 0; x < a.w; x++)
        for (int c = 0; c < 3; c++) n += s.colour(a.x + x, a.y + y, c) != s.colour(b.x + x, b.y + y, c);
    return n;
  };
  for (int n = 0; n < 49; n++) EXPECT_GT(ink(element(n)), element(n).w) << "element " << n;
  // pairs drawn as n when idle and n + 1 when active (buttons and the minimise spot)
  for (int n : {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 41, 43, 45, 47})
    EXPECT_GT(differ(element(n), element(n + 1)), 10) << "element " << n;
}

}  // namespace
