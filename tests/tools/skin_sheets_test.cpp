// The skin sheets the build draws: premultiplied images in the layout the
// frame, caption and element drawing reads, solid where a panel must not let
// the table through, and every element visibly changed when it is active.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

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
const Rect kElements[49] = {
    {60, 0, 18, 18},    {60, 18, 18, 18},   {78, 0, 18, 18},    {78, 18, 18, 18},   {60, 58, 18, 18},
    {60, 76, 18, 18},   {78, 58, 18, 18},   {78, 76, 18, 18},   {96, 58, 18, 18},   {96, 76, 18, 18},
    {114, 58, 18, 18},  {114, 76, 18, 18},  {132, 58, 18, 18},  {132, 76, 18, 18},  {150, 58, 18, 18},
    {150, 76, 18, 18},  {168, 58, 18, 18},  {168, 76, 18, 18},  {96, 0, 18, 18},    {96, 18, 18, 18},
    {114, 0, 18, 18},   {114, 18, 18, 18},  {132, 0, 18, 18},   {132, 18, 18, 18},  {0, 112, 24, 24},
    {0, 136, 24, 24},   {84, 112, 24, 24},  {84, 136, 24, 24},  {114, 112, 18, 24}, {114, 136, 18, 24},
    {0, 76, 6, 18},     {24, 112, 12, 24},  {36, 112, 12, 24},  {48, 112, 12, 24},  {60, 112, 12, 24},
    {78, 94, 18, 18},   {60, 94, 18, 18},   {0, 160, 48, 48},   {48, 160, 48, 48},  {96, 160, 48, 48},
    {132, 112, 32, 32}, {0, 208, 32, 32},   {0, 240, 32, 32},   {32, 208, 32, 32},  {32, 240, 32, 32},
    {64, 208, 32, 32},  {64, 240, 32, 32},  {150, 0, 20, 20},   {150, 20, 20, 20},
};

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
    for (const Rect& r : kElements) EXPECT_TRUE(r.x + r.w <= s.w && r.y + r.h <= s.h);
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
  for (int n = 0; n < 49; n++) EXPECT_GT(ink(kElements[n]), kElements[n].w) << "element " << n;
  // pairs drawn as n when idle and n + 1 when active (buttons and the minimise spot)
  for (int n : {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 41, 43, 45, 47})
    EXPECT_GT(differ(kElements[n], kElements[n + 1]), 10) << "element " << n;
}

}  // namespace
