// mkfonts: rasterises the game's three bitmap fonts from scalable fonts.
//
//   mkfonts FONTS.txt FONTDIR OUTDIR
//
// FONTS.txt has one line per font: "sheet face size height ascent spacing",
// for example "img/font12 DejaVuSans-Bold.ttf 11 14 11 0". For each the tool
// writes OUTDIR/<sheet>.img, an 8-bit coverage sheet, and OUTDIR/<sheet>.glyphs,
// its glyph table.
//
// The sheet holds the characters 32..255 of Windows-1252 in seven rows of 32
// (32..63 at y = 0, 64..95 at y = height, ... 224..255 at y = 6 * height),
// left to right with two empty columns between them. Each glyph is a cell of its width and the font's
// height with the base line `ascent` rows below its top; the cell is as wide as
// the character's advance, or wider where its ink reaches out beyond it, so no
// pixel is ever cut off.
//
// The glyph table is 224 entries of three 16-bit little-endian values: the
// cell's x and y in the sheet and its width, for the codes 32..255 in order.
//
// Character 127 and the five codes Windows-1252 leaves undefined have no
// letter of their own; they are drawn as a small square.
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "gfx/imgfile.h"

namespace {

constexpr int kFirst = 32;
constexpr int kCount = 224;
constexpr int kPerRow = 32;
constexpr int kGap = 2;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "mkfonts: %s\n", text.c_str());
  std::exit(1);
}

struct Spec {
  std::string sheet, face;
  int size, height, ascent, spacing;
};

struct Glyph {
  int width = 0;                 // cell width
  std::vector<uint8_t> pixels;   // width x height coverage
};

std::vector<Spec> read_specs(const char* path) {
  std::ifstream in(path);
  if (!in) fail(std::string("cannot read ") + path);
  std::vector<Spec> out;
  std::string line;
  while (std::getline(in, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream s(line);
    Spec f;
    if (!(s >> f.sheet)) continue;
    if (!(s >> f.face >> f.size >> f.height >> f.ascent >> f.spacing)) fail("bad line: " + line);
    out.push_back(f);
  }
  return out;
}

constexpr FT_ULong kSquare = 0x25AA;

// The Unicode character of a Windows-1252 code; the small square for DEL and
// the codes the set leaves undefined.
FT_ULong unicode_of(int code) {
  if (code == 127) return kSquare;
  iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) fail("no Windows-1252 conversion");
  char in[1] = {static_cast<char>(code)};
  unsigned char out[4] = {};
  char *ip = in, *op = reinterpret_cast<char*>(out);
  size_t il = 1, ol = sizeof out;
  bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0;
  iconv_close(cd);
  if (!ok) return kSquare;
  return static_cast<FT_ULong>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<FT_ULong>(out[3]) << 24);
}

// One character rendered into a cell of the font's height.
Glyph render(FT_Face face, const Spec& spec, int code) {
  FT_ULong ch = unicode_of(code);
  FT_UInt index = FT_Get_Char_Index(face, ch);
  if (index == 0) fail(spec.face + " has no glyph for character " + std::to_string(code));
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0)
    fail("cannot render character " + std::to_string(code) + " of " + spec.face);
  const FT_GlyphSlot g = face->glyph;
  const FT_Bitmap& bm = g->bitmap;
  int advance = static_cast<int>((g->advance.x + 32) >> 6);
  int left = std::min(0, g->bitmap_left);
  int right = std::max(advance, g->bitmap_left + static_cast<int>(bm.width));
  Glyph out;
  out.width = right - left;
  out.pixels.assign(static_cast<size_t>(out.width) * spec.height, 0);
  int ox = g->bitmap_left - left, oy = spec.ascent - g->bitmap_top;
  // A mark that reaches past the cell (the underscore below the last row) is
  // moved inside it rather than cut.
  int rows = static_cast<int>(bm.rows);
  if (oy + rows > spec.height) oy = spec.height - rows;
  if (oy < 0) oy = 0;
  if (oy + rows > spec.height)
    fail("character " + std::to_string(code) + " of " + spec.sheet + " is taller than its cell");
  for (unsigned r = 0; r < bm.rows; r++) {
    int y = oy + static_cast<int>(r);
    for (unsigned c = 0; c < bm.width; c++) {
      uint8_t v = bm.buffer[r * bm.pitch + c];
      if (v != 0) out.pixels[static_cast<size_t>(y) * out.width + ox + c] = v;
    }
  }
  return out;
}

void write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush()) fail("cannot write " + path);
}

void make_font(FT_Library lib, const Spec& spec, const std::string& font_dir, const std::string& out_dir) {
  FT_Face face;
  std::string path = font_dir + "/" + spec.face;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) fail("cannot open " + path);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.size)) != 0) fail("cannot size " + path);

  std::vector<Glyph> glyphs;
  for (int c = kFirst; c < kFirst + kCount; c++) glyphs.push_back(render(face, spec, c));
  FT_Done_Face(face);

  int sheet_width = 0;
  for (int row = 0; row < kCount / kPerRow; row++) {
    int w = 0;
    for (int i = 0; i < kPerRow; i++) w += glyphs[row * kPerRow + i].width + kGap;
    sheet_width = std::max(sheet_width, w);
  }
  IMG* sheet = img_new(sheet_width, spec.height * (kCount / kPerRow), IMG_8BIT);
  uint8_t* pixels = img_pixels(sheet);
  std::memset(pixels, 0, static_cast<size_t>(sheet->pitch) * sheet->height);

  std::string table;
  auto put16 = [&](int v) {
    table.push_back(static_cast<char>(v & 0xFF));
    table.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  for (int row = 0; row < kCount / kPerRow; row++) {
    int x = 0, y = row * spec.height;
    for (int i = 0; i < kPerRow; i++) {
      const Glyph& g = glyphs[row * kPerRow + i];
      for (int r = 0; r < spec.height; r++)
        std::memcpy(pixels + static_cast<size_t>(y + r) * sheet->pitch + x, &g.pixels[static_cast<size_t>(r) * g.width],
                    g.width);
      put16(x);
      put16(y);
      put16(g.width);
      x += g.width + kGap;
    }
  }

  std::string img_path = out_dir + "/" + spec.sheet + ".img";
  FILE* f = std::fopen(img_path.c_str(), "wb");
  if (f == nullptr || !img_write(f, sheet) || std::fclose(f) != 0) fail("cannot write " + img_path);
  img_free(sheet);
  write_file(out_dir + "/" + spec.sheet + ".glyphs", table);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage: mkfonts FONTS.txt FONTDIR OUTDIR");
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) fail("cannot start FreeType");
  for (const Spec& spec : read_specs(argv[1])) make_font(lib, spec, argv[2], argv[3]);
  FT_Done_FreeType(lib);
  return 0;
}
