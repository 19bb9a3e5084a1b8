// Fonts and text: line breaking, measuring, alignment and shadows with the
// game's glyph sheets, and the same layout with platform fonts.
#include "gfx/text.h"
#include "gfx/text_probe.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/ftfont.h"
#include "gfx/ftfont_probe.h"
#include "io/mem_probe.h"
#include "tests/gfx/screen_fixture.h"
#include "tests/gfx/strike_font.h"

namespace {

// Advance widths of font_small, read from the glyph table the build made.
int small_width(const std::string& text) {
  static const std::string table = gfx_test::slurp(VINDRAL_BINARY_DIR "/assets/pack/img/font12.glyphs");
  int w = 0;
  for (unsigned char c : text)
    if (c >= 32) w += static_cast<unsigned char>(table[(c - 32) * 6 + 4]) | table[(c - 32) * 6 + 5] << 8;
  return w;
}

std::vector<uint32_t> snapshot() {
  std::vector<uint32_t> out;
  for (int y = 0; y < screen.height; y++)
    for (int x = 0; x < screen.width; x++) out.push_back(gfx_test::Screen::at(x, y));
  return out;
}

class Text : public gfx_test::Screen {
 protected:
  void SetUp() override {
    open(256, 128);
    fonts_init(0);
  }
  void TearDown() override {
    fonts_done();
    EXPECT_EQ(io_gdi_font_count(), 0);
    Screen::TearDown();
  }
  // The screen after drawing with a fresh white frame.
  template <typename Draw>
  std::vector<uint32_t> drawn(Draw draw) {
    if (screen.buf != nullptr) io_video_end_paint();
    frame(0xFFFFFF);
    draw();
    return snapshot();
  }
};

TEST_F(Text, BitmapFontsAreTheGlyphSheets) {
  struct Want {
    const font& f;
    int height, ascent, spacing, letter;
  } fonts[] = {{font_small, 14, 11, 14, 0}, {font_medium, 18, 15, 18, 1}, {font_title, 24, 19, 24, 1}};
  for (const Want& w : fonts) {
    EXPECT_EQ(w.f.kind, FONT_KIND_BITMAP);
    EXPECT_EQ(w.f.height, w.height);
    EXPECT_EQ(w.f.ascent, w.ascent);
    EXPECT_EQ(w.f.line_spacing, w.spacing);
    EXPECT_EQ(w.f.letter_spacing, w.letter);
    EXPECT_EQ(w.f.shadow_offset, 1);
    EXPECT_EQ(w.f.first_code, 32);
    EXPECT_EQ(w.f.last_code, 255);
  }
  EXPECT_EQ(font_text.kind, FONT_KIND_PLATFORM);
}

// Black text on white is the glyph sheet itself: each glyph's rectangle of the
// coverage sheet, darkened into the screen as 255 - coverage, laid side by
// side with the letter spacing between, and nothing else touched.
TEST_F(Text, DrawnTextIsTheGlyphSheet) {
  const std::string sheet = gfx_test::slurp(VINDRAL_BINARY_DIR "/assets/pack/img/font15.img");
  const std::string table = gfx_test::slurp(VINDRAL_BINARY_DIR "/assets/pack/img/font15.glyphs");
  auto u16 = [](const std::string& b, size_t at) {
    return static_cast<int>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
  };
  auto i32 = [&](size_t at) { return u16(sheet, at) | u16(sheet, at + 2) << 16; };
  ASSERT_EQ(i32(12), 1) << "a coverage sheet";
  const int data = i32(16), pitch = i32(20), height = 18, spacing = 1;
  const char* text = "Ag~";
  std::vector<uint32_t> want(static_cast<size_t>(screen.width) * screen.height, 0xFFFFFF);
  int pen = 6;
  const int top = 5;
  for (const char* c = text; *c != 0; c++) {
    size_t e = static_cast<size_t>(*c - 32) * 6;
    int sx = u16(table, e), sy = u16(table, e + 2), w = u16(table, e + 4);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < w; x++) {
        int m = static_cast<uint8_t>(sheet[static_cast<size_t>(data + (sy + y) * pitch + sx + x)]);
        want[static_cast<size_t>((top + y) * screen.width + pen + x)] =
            static_cast<uint32_t>(255 - m) * 0x010101u;
      }
    pen += w + spacing;
  }
  auto got = drawn([&] {
    text_set_font(&font_medium, 0x000000, COLOR_NONE);
    text_draw(text, 6, top);
  });
  EXPECT_EQ(got, want);
}

TEST_F(Text, LineBreaking) {
  struct Case {
    std::string text;
    int wrap;
    std::vector<std::string> lines;
  } cases[] = {
      {"AB", 0, {"AB"}},
      {"A\n\nB", 0, {"A", "", "B"}},
      {"A\n", 0, {"A"}},
      {"\n", 0, {""}},
      {"", 0, {}},
      {"one two three", 0, {"one two three"}},
      // Words keep their trailing space; a line ends before the word that would overflow.
      {"one two three", small_width("one two "), {"one two ", "three"}},
      {"one two three", small_width("one two"), {"one ", "two ", "three"}},
      {"one two three", 1, {"one ", "two ", "three"}},
      // A word wider than the line stands alone and overflows.
      {"Incomprehensibilities ok", 50, {"Incomprehensibilities ", "ok"}},
      {"ok Incomprehensibilities", 50, {"ok ", "Incomprehensibilities"}},
      // "\n" ends a word and a line, and is not part of either.
      {"ab\ncd ef", 1000, {"ab", "cd ef"}},
      {"ab \ncd", small_width("ab "), {"ab ", "cd"}},
      {"two  spaces", small_width("two "), {"two ", " ", "spaces"}},
      // Letters above 127 are glyphs like any other.
      {"\xC9\xC9\xC9 A", 1, {"\xC9\xC9\xC9 ", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + std::to_string(c.wrap));
    text_set_font(&font_small, 0, COLOR_NONE);
    text_set_layout(TEXT_LEFT, c.wrap);
    const char* cursor = c.text.c_str();
    std::vector<std::string> got;
    int count, width;
    while (const char* line = text_next_line(&cursor, &count, &width)) {
      got.emplace_back(line, static_cast<size_t>(count));
      EXPECT_EQ(width, small_width(got.back()));
    }
    EXPECT_EQ(got, c.lines);
  }
}

TEST_F(Text, MeasuringWithAndWithoutShadow) {
  int w, h;
  text_set_font(&font_small, 0, COLOR_NONE);
  text_measure("AB", &w, &h);
  EXPECT_EQ(w, small_width("AB"));
  EXPECT_EQ(h, 14);
  text_set_font(&font_small, 0, 0xFFFFFF);
  text_measure("AB", &w, &h);
  EXPECT_EQ(w, small_width("AB") + 1);
  EXPECT_EQ(h, 15);
  text_set_font(&font_small, 0, COLOR_NONE);
  text_measure("A\n\nB", &w, &h);
  EXPECT_EQ(h, 3 * 14);
  text_measure("wide line\nnarrow", &w, &h);
  EXPECT_EQ(w, small_width("wide line"));
  text_measure("", &w, &h);
  EXPECT_EQ(w + h, 0);
  text_measure(nullptr, &w, &h);
  EXPECT_EQ(w + h, 0);
  // The title font spaces its letters: one pixel after every glyph.
  text_set_font(&font_title, 0, COLOR_NONE);
  int one, two;
  text_measure("i", &one, &h);
  text_measure("ii", &two, &h);
  EXPECT_EQ(two, 2 * one);
  EXPECT_EQ(h, 24);
}

TEST_F(Text, DrawnHeightAndShadowPasses) {
  frame(0xFFFFFF);
  text_set_font(&font_small, 0x102030, COLOR_NONE);
  EXPECT_EQ(text_draw("A\n\nB", 4, 4), 42);
  EXPECT_EQ(text_draw("", 4, 4), 0);
  EXPECT_EQ(text_draw(nullptr, 4, 4), 0);
  text_set_font(&font_small, 0x102030, 0x808080);
  EXPECT_EQ(text_draw("AB", 4, 60), 15);
  io_video_end_paint();

  // Without a text colour only the shadow is drawn, one pixel right and down.
  auto shadow_only = drawn([] {
    text_set_font(&font_small, COLOR_NONE, 0x406080);
    EXPECT_EQ(text_draw("Shade", 10, 10), 1);
  });
  auto moved = drawn([] {
    text_set_font(&font_small, 0x406080, COLOR_NONE);
    text_draw("Shade", 11, 11);
  });
  EXPECT_EQ(shadow_only, moved);
  // The shadow lies under the text: text over shadow is both passes in order.
  auto both = drawn([] {
    text_set_font(&font_small, 0x000000, 0xC0C0C0);
    text_draw("Shade", 10, 10);
  });
  auto by_hand = drawn([] {
    text_set_font(&font_small, 0xC0C0C0, COLOR_NONE);
    text_draw("Shade", 11, 11);
    text_set_font(&font_small, 0x000000, COLOR_NONE);
    text_draw("Shade", 10, 10);
  });
  EXPECT_EQ(both, by_hand);
}

TEST_F(Text, AlignmentInsideTheWrapWidth) {
  // Each case: the aligned drawing is the left-aligned one moved to where it belongs.
  struct Case {
    int alignment, width;
    const char* text;
    int x;  // where the left-aligned line starts
  } cases[] = {
      {TEXT_CENTER, 100, "AB ", 20 + (100 - small_width("AB ")) / 2},  // the trailing space counts
      {TEXT_CENTER, 100, "AB", 20 + (100 - small_width("AB")) / 2},
      {TEXT_RIGHT, 100, "AB", 20 + 100 - small_width("AB")},
      {TEXT_CENTER, 0, "AB", 20},  // no width: left aligned
      {TEXT_RIGHT, 0, "AB", 20},
      {TEXT_CENTER, 10, "Overflowing", 20 + (10 - small_width("Overflowing")) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto aligned = drawn([&] {
      text_set_font(&font_small, 0x000000, COLOR_NONE);
      text_set_layout(c.alignment, c.width);
      text_draw(c.text, 20, 30);
    });
    auto left = drawn([&] {
      text_set_font(&font_small, 0x000000, COLOR_NONE);
      text_draw(c.text, c.x, 30);
    });
    EXPECT_EQ(aligned, left);
  }
  // text_set_font puts the layout back to left and unwrapped.
  text_set_layout(TEXT_RIGHT, 100);
  text_set_font(&font_small, 0, COLOR_NONE);
  int w, h;
  text_measure("one two three", &w, &h);
  EXPECT_EQ(h, 14);
}

// The sheets reach code 255: an accented name draws its accents and takes
// their room ("Caf\xE9" was once drawn as "Caf").
TEST_F(Text, WesternLettersDrawFromTheSheets) {
  for (const font* f : {&font_small, &font_medium, &font_title}) {
    auto accented = drawn([f] {
      text_set_font(f, 0x000000, COLOR_NONE);
      text_draw("Caf\xE9 Cr\xE8me \x80", 8, 8);
    });
    auto plain = drawn([f] {
      text_set_font(f, 0x000000, COLOR_NONE);
      text_draw("Caf Crme ", 8, 8);
    });
    EXPECT_NE(accented, plain);
    text_set_font(f, 0x000000, COLOR_NONE);
    int w1, w2, h;
    text_measure("Caf\xE9", &w1, &h);
    text_measure("Caf", &w2, &h);
    EXPECT_GT(w1, w2);
  }
}

TEST_F(Text, DrawingStaysInDirtyTiles) {
  int tw, th, cols, rows;
  io_tiles_geometry(&tw, &th, &cols, &rows);
  for (const font* f : {&font_small, &font_text}) {
    io_invalidate(0, 0, screen.width, screen.height);
    io_video_begin_paint();
    fill(0xFFFFFF);
    io_flush_tiles();
    io_video_end_paint();
    ASSERT_LT(tw, 200);
    io_invalidate(0, 0, tw, th);  // only the top-left tile
    io_video_begin_paint();
    text_set_font(f, 0x000000, 0x808080);
    text_draw("A long line of text across the tiles", 2, 2);
    int x0, y0, x1, y1;
    ASSERT_TRUE(changed_box(0xFFFFFF, &x0, &y0, &x1, &y1));
    EXPECT_LT(x1, tw);
    EXPECT_LT(y1, th);
    io_video_end_paint();
  }
}

// --- platform fonts ------------------------------------------------------------

TEST_F(Text, PlatformFontMetricsAndLayout) {
  const font& f = font_text;
  EXPECT_EQ(f.kind, FONT_KIND_PLATFORM);
  EXPECT_GE(f.height, 12);
  EXPECT_LE(f.height, 16);
  EXPECT_EQ(f.ascent, 11);  // the character height asked for
  EXPECT_GE(f.line_spacing, f.height);
  EXPECT_EQ(f.shadow_offset, 1);

  int space, word, w, h;
  text_set_font(&f, 0, COLOR_NONE);
  text_measure("aaa ", &word, &h);
  EXPECT_EQ(h, f.line_spacing);
  text_measure(" ", &space, &h);
  EXPECT_GT(space, 0);
  // The same rules as the bitmap fonts: the line ends before the overflowing word.
  text_set_layout(TEXT_LEFT, word);
  text_measure("aaa aaa aaa", &w, &h);
  EXPECT_EQ(h, 3 * f.line_spacing);
  EXPECT_EQ(w, word);
  text_set_layout(TEXT_LEFT, word - 1);
  text_measure("aaa\n\naaa", &w, &h);
  EXPECT_EQ(h, 3 * f.line_spacing);
  text_set_font(&f, 0, 0);
  text_measure("aaa", &w, &h);
  EXPECT_EQ(w, word - space + 1);
  EXPECT_EQ(h, f.line_spacing + 1);

  // Centred lines: the aligned drawing is the left one moved.
  auto centred = drawn([&] {
    text_set_font(&f, 0x000000, COLOR_NONE);
    text_set_layout(TEXT_CENTER, 120);
    EXPECT_EQ(text_draw("aaa ", 10, 10), f.line_spacing);
  });
  auto left = drawn([&] {
    text_set_font(&f, 0x000000, COLOR_NONE);
    text_draw("aaa ", 10 + (120 - word) / 2, 10);
  });
  EXPECT_EQ(centred, left);
}

TEST_F(Text, PlatformGlyphsAreBlendedAntiAliased) {
  frame(0xFFFFFF);
  text_set_font(&font_text, 0x000000, COLOR_NONE);
  text_draw("Soft edges on the wood", 4, 4);
  int grey = 0, black = 0;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < screen.width; x++) {
      uint32_t c = at(x, y);
      if (c == 0) black++;
      if (c != 0 && c != 0xFFFFFF) grey++;
      EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);  // black over white stays grey
    }
  EXPECT_GT(grey, 20);
  EXPECT_GT(black, 5);  // stems are solid
}

TEST(PlatformFont, FamiliesStylesAndCharacterSets) {
  pix_init();
  int blocks = io_mem_get_count() - io_mem_free_count();
  EXPECT_EXIT(io_gdi_create_font(-11, 0, 0, nullptr), ::testing::ExitedWithCode(1),
              "io_gdi_create_font: invalid font family");
  EXPECT_EXIT(io_gdi_create_font(-11, FF_SWISS | FF_ROMAN, 0, nullptr), ::testing::ExitedWithCode(1),
              "io_gdi_create_font: invalid font family");

  io_font* mono = io_gdi_create_font(-13, FF_MODERN, 0, nullptr);
  EXPECT_EQ(io_gdi_advance(mono, 'i'), io_gdi_advance(mono, 'W'));
  io_font* sans = io_gdi_create_font(-13, FF_SWISS, 0, nullptr);
  io_font* bold = io_gdi_create_font(-13, FF_SWISS | FONT_BOLD, 0, nullptr);
  EXPECT_LT(io_gdi_advance(sans, 'i'), io_gdi_advance(sans, 'W'));
  EXPECT_GT(io_gdi_advance(bold, 'W'), io_gdi_advance(sans, 'W'));
  // A positive height is the whole cell, a negative one the character height.
  io_font* cell = io_gdi_create_font(20, FF_ROMAN, 0, nullptr);
  io_font_metrics m;
  io_gdi_font_metrics(cell, &m);
  EXPECT_NEAR(m.height, 20, 1);
  io_gdi_font_metrics(sans, &m);
  EXPECT_EQ(m.height - m.internal_leading, 13);

  // The bytes of a text are read in the font's character set; 1 counts as 0.
  struct Case {
    int charset;
    const char* text;
    std::vector<uint32_t> codes;
  } cases[] = {
      {0, "a\xE8", {'a', 0xE8}},           // Windows-1252: e grave
      {1, "\xE8\x80", {0xE8, 0x20AC}},     // and its euro sign
      {238, "\xE8\x8A", {0x10D, 0x160}},   // Central European: c and S with caron
      {204, "\xC0\xFF", {0x410, 0x44F}},   // Cyrillic
      {0, "a\x81" "b", {'a', 'b'}},        // a byte the code page lacks is dropped
  };
  for (const Case& c : cases) {
    io_font* f = io_gdi_create_font(-11, FF_SWISS, c.charset, nullptr);
    uint32_t out[8];
    int n = io_gdi_decode(f, c.text, 8, out);
    EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.codes) << c.charset;
    io_gdi_delete_font(f);
  }
  for (io_font* f : {mono, sans, bold, cell}) io_gdi_delete_font(f);
  EXPECT_EQ(io_gdi_font_count(), 0);
  EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks);
}

// A face whose glyph comes as a one-bit embedded strike at the size asked
// for: the glyph is drawn as full coverage, where the strike's metrics put it.
TEST_F(Text, OneBitStrikesOfAPlatformFontAreDrawn) {
  char path[] = "/tmp/vindral-strike-XXXXXX.ttf";
  int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << strike_font::file();
  ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)));
  io_font* f = io_gdi_create_font(-strike_font::kPpem, FF_SWISS, 0, strike_font::kFamily);
  io_font_metrics m;
  io_gdi_font_metrics(f, &m);
  EXPECT_EQ(m.ascent, strike_font::kAscent) << "the strike's face was not the one found";
  EXPECT_EQ(io_gdi_advance(f, 'A'), strike_font::kAdvance);

  frame(0xFFFFFF);
  io_gdi_draw_glyph(f, 'A', 20, 30, 0x000000);
  const int left = 20 + strike_font::kBearingX, top = 30 + strike_font::kAscent - strike_font::kBearingY;
  int wrong = 0;
  for (int y = 0; y < screen.height; y++)
    for (int x = 0; x < screen.width; x++) {
      bool inside =
          x >= left && x < left + strike_font::kBlockW && y >= top && y < top + strike_font::kBlockH;
      wrong += at(x, y) != (inside ? 0x000000u : 0xFFFFFFu);
    }
  EXPECT_EQ(wrong, 0);
  io_gdi_delete_font(f);
  // Asked for bold, the strike is made bolder, and still drawn in full.
  f = io_gdi_create_font(-strike_font::kPpem, FF_SWISS | FONT_BOLD, 0, strike_font::kFamily);
  io_video_end_paint();
  frame(0xFFFFFF);
  io_gdi_draw_glyph(f, 'A', 20, 30, 0x000000);
  int black = 0;
  for (int y = 0; y < screen.height; y++)
    for (int x = 0; x < screen.width; x++) black += at(x, y) == 0;
  EXPECT_GT(black, strike_font::kBlockW * strike_font::kBlockH);
  io_gdi_delete_font(f);
  std::remove(path);
}

TEST_F(Text, UnderlinedFontsDrawALineUnderEachLine) {
  io_font* plain = io_gdi_create_font(-13, FF_SWISS, 0, nullptr);
  io_font* under = io_gdi_create_font(-13, FF_SWISS | FONT_UNDERLINE, 0, nullptr);
  int rows[2] = {0, 0};
  for (int k = 0; k < 2; k++) {
    frame(0xFFFFFF);
    io_font* f = k ? under : plain;
    io_gdi_draw_underline(f, 10, 10, 50, 0x000000);
    io_gdi_draw_glyph(f, 'o', 10, 10, 0x000000);
    int x0, y0, x1, y1;
    ASSERT_TRUE(changed_box(0xFFFFFF, &x0, &y0, &x1, &y1));
    rows[k] = y1;
    if (k) {
      EXPECT_EQ(x1, 59);
    }
    io_video_end_paint();
  }
  EXPECT_GT(rows[1], rows[0]);  // below the base line
  io_gdi_delete_font(plain);
  io_gdi_delete_font(under);
}

TEST_F(Text, OtherCharacterSetsUsePlatformFontsThroughout) {
  fonts_init(238);
  for (const font* f : {&font_small, &font_medium, &font_text, &font_title}) {
    EXPECT_EQ(f->kind, FONT_KIND_PLATFORM);
    EXPECT_NE(f->platform, nullptr);
  }
  EXPECT_EQ(font_small.ascent, 11);
  EXPECT_EQ(font_medium.ascent, 13);
  EXPECT_EQ(font_title.ascent, 19);
  EXPECT_EQ(io_gdi_font_count(), 4);
  frame(0xFFFFFF);
  text_set_font(&font_medium, 0x000000, COLOR_NONE);
  EXPECT_EQ(text_draw("Dob\xF8\x65 r\xE1no", 4, 4), font_medium.line_spacing);
  int x0, y0, x1, y1;
  EXPECT_TRUE(changed_box(0xFFFFFF, &x0, &y0, &x1, &y1));
}

}  // namespace
