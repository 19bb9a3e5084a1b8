// The glyph sheets the build rasterises: sheets and tables in the layout the
// game draws from, letters on their base line, and the English labels of
// fixed-width buttons narrow enough to fit them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads three font sheets from the build tree and checks them against the layout the game draws
// from. Each sheet is an image with a 36-byte header and one coverage byte per pixel, paired with
// a table of 224 six-byte cells for the characters 32 to 255. `load` checks the header and fills a
// `Font`, and `fonts()` builds all three on first use and keeps them for the whole run. The tests
// check that cells tile seven rows, that ink sits where the ascent says, and that fixed-width
// button labels fit in the medium font.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads `bytes` bytes from `at` as a little-endian value, so 0x10 then 0x02 with `bytes` 2 gives
// 0x0210 = 528; the caller must keep `at + bytes` within the string.
uint32_t le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

struct Font {
  const char* name = "";
  int height = 0, ascent = 0, spacing = 0;  // as the game draws them
  int width = 0;                // of the sheet
  // One byte per pixel, rows of `width` bytes, seven cell rows of `height` pixels each.
  std::string pixels;
  struct Glyph {
    // The cell's left edge, top edge and width in the sheet; every cell is the font's `height`
    // tall.
    int x, y, w;
  } glyph[224] = {};

  // Indexes `y * width + x` with no range check, so coordinates must lie inside the sheet.
  uint8_t at(int x, int y) const { return static_cast<uint8_t>(pixels[static_cast<size_t>(y) * width + x]); }
  // The rows of a character's cell that hold ink: first and last, -1 when none.
  std::pair<int, int> ink_rows(unsigned char c) const {
    // The table starts at character 32, so 'A' (65) is entry 33 and codes below 32 would index
    // before the table.
    const Glyph& g = glyph[c - 32];
    int first = -1, last = -1;
    // Scans the cell's full height, so `first` counts from the top of the cell, not from the ink
    // of any other glyph.
    for (int r = 0; r < height; r++)
      for (int x = g.x; x < g.x + g.w; x++)
        if (at(x, g.y + r) > 0) {
          if (first < 0) first = r;
          last = r;
        }
    return {first, last};
  }
  int text_width(const std::string& t) const {
    int w = 0;
    for (unsigned char c : t) w += glyph[c - 32].w + spacing;
    // Spacing is added after every glyph and the last one is taken back: widths 5 and 6 with
    // spacing 1 give 5+1+6+1-1 = 12.
    return t.empty() ? 0 : w - spacing;
  }
};

Font load(const char* name, int height, int ascent, int spacing) {
  Font f;
  f.name = name;
  f.height = height;
  f.ascent = ascent;
  f.spacing = spacing;
  std::string base = std::string(VINDRAL_BINARY_DIR) + "/assets/pack/img/" + name;
  std::string img = read(base + ".img"), table = read(base + ".glyphs");
  EXPECT_GE(img.size(), 36u) << name;
  EXPECT_EQ(table.size(), 224u * 6) << name;
  // On a short or wrong-sized file the font comes back with empty `pixels`, which each test's
  // `ASSERT_FALSE(pixels.empty())` then reports.
  if (img.size() < 36 || table.size() != 224u * 6) return f;
  EXPECT_EQ(le(img, 0, 4), 0x474D49u) << name;
  f.width = static_cast<int>(le(img, 4, 4));
  // 224 characters in rows of 32 make seven rows of cells.
  EXPECT_EQ(le(img, 8, 4), 7u * height) << name << ": seven rows of cells";
  EXPECT_EQ(le(img, 12, 4), 1u) << name << ": 8-bit coverage";
  EXPECT_EQ(le(img, 16, 4), 36u);
  EXPECT_EQ(le(img, 20, 4), static_cast<uint32_t>(f.width));
  EXPECT_EQ(le(img, 24, 4), 0u) << "no alpha plane";
  // The file must be exactly the header plus `width * 7 * height` pixel bytes, so there is no
  // padding at row ends.
  EXPECT_EQ(img.size(), 36u + static_cast<size_t>(f.width) * 7 * height) << name;
  f.pixels = img.substr(36);
  for (int i = 0; i < 224; i++)
    f.glyph[i] = {int(le(table, 6 * i, 2)), int(le(table, 6 * i + 2, 2)), int(le(table, 6 * i + 4, 2))};
  return f;
}

const std::vector<Font>& fonts() {
  static auto* all = new std::vector<Font>{load("font12", 14, 11, 0), load("font15", 18, 15, 1), load("font20", 24, 19, 1)};
  return *all;
}

TEST(Fonts, CellsLieInSevenRowsWithoutOverlap) {
  for (const Font& f : fonts()) {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.pixels.empty());
    for (int i = 0; i < 224; i++) {
      const auto& g = f.glyph[i];
      // Character i sits in row i / 32, so character 72 (i = 40) has its top at one `height` down.
      EXPECT_EQ(g.y, (i / 32) * f.height) << "character " << i + 32;
      EXPECT_GT(g.w, 0) << "character " << i + 32;
      EXPECT_LE(g.x + g.w, f.width) << "character " << i + 32;
      if (i % 32 > 0) {
        // Within a row, each cell starts at or after the end of the one before; the first cell of
        // a row has nothing to its left to compare.
        EXPECT_GE(g.x, f.glyph[i - 1].x + f.glyph[i - 1].w) << "character " << i + 32;
      }
    }
  }
}

TEST(Fonts, LettersSitOnTheBaseLine) {
  for (const Font& f : fonts()) {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.pixels.empty());
    EXPECT_EQ(f.ink_rows(' ').first, -1) << "a space is empty";
    for (int c = 33; c < 256; c++) {
      if (c == 0xA0 || c == 0xAD) continue;  // the no-break space, the soft hyphen
      EXPECT_GE(f.ink_rows(static_cast<unsigned char>(c)).first, 0) << c << " has ink";
    }
    EXPECT_EQ(f.ink_rows(0xA0).first, -1) << "a no-break space is empty";
    // Accented capitals keep their accents inside the cell, their letter on the base line.
    for (unsigned char c : std::string("\xC9\xC8\xC5\xD6")) {
      auto rows = f.ink_rows(c);
      EXPECT_LT(rows.first, f.ink_rows('E').first) << int(c) << ": the accent above the letter";
    }
    EXPECT_GT(f.text_width("\xE9"), 0);
    EXPECT_EQ(f.glyph[0x81 - 32].w, f.glyph[127 - 32].w) << "an undefined code is the small square";
    for (char c : std::string("HExnz019")) {
      auto rows = f.ink_rows(c);
      // The lowest inked row may be the ascent row or the one above it.
      EXPECT_TRUE(rows.second == f.ascent - 1 || rows.second == f.ascent) << "'" << c << "' ends at " << rows.second;
    }
    for (char c : std::string("gjpqy")) EXPECT_GT(f.ink_rows(c).second, f.ascent) << "'" << c << "' descends";
    auto h = f.ink_rows('H');
    EXPECT_GE(h.first, 1) << "room above capitals";
    EXPECT_GT(f.text_width("W"), f.text_width("i")) << "proportional";
  }
}

// Labels of buttons with a fixed width: lang_numbers.txt gives the width.
TEST(Fonts, FixedWidthLabelsFitTheirButtons) {
  // The second font loaded, `font15`, is the medium one.
  const Font& medium = fonts()[1];
  ASSERT_FALSE(medium.pixels.empty());
  std::map<int, std::string> texts;
  std::istringstream ini(read(std::string(VINDRAL_SOURCE_DIR) + "/assets/pack/english.ini"));
  std::string line, section;
  while (std::getline(ini, line)) {
    // Sections are compared as whole lines, including the brackets.
    if (!line.empty() && line[0] == '[') section = line;
    size_t eq = line.find('=');
    if (section == "[TEXTS]" && eq != std::string::npos && line[0] != ';')
      texts[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
  }
  std::istringstream list(read(std::string(VINDRAL_SOURCE_DIR) + "/tools/lang_numbers.txt"));
  // Takes the text number at the start of a list line and the width from "(N pixels wide)", so
  // "123 ... (90 pixels wide)" gives n 123 and room 76.
  std::regex wide(R"(^(\d+)\s.*\((\d+) pixels wide\))");
  int checked = 0;
  while (std::getline(list, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, wide)) continue;
    int n = std::stoi(m[1]), room = std::stoi(m[2]) - 14;  // the frame's edges on both sides
    EXPECT_LE(medium.text_width(texts[n]), room) << "text " << n << " \"" << texts[n] << "\"";
    checked++;
  }
  // Guards against the pattern silently matching nothing.
  EXPECT_GT(checked, 20);
}

}  // namespace
