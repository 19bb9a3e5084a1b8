// Platform fonts: scalable fonts located with fontconfig and rasterised with
// FreeType, drawn anti-aliased into the frame buffer. Texts arrive as bytes in
// a Windows character set (the language file's "CharSet") and are decoded to
// Unicode before their glyphs are looked up.
#pragma once
#include <cstdint>

// A created platform font; owned by whoever created it.
struct io_font;

// Style and family bits of io_gdi_create_font's flags.
enum : int {
  FONT_ITALIC = 1,
  FONT_BOLD = 2,
  FONT_UNDERLINE = 4,
  FF_DECORATIVE = 8,
  FF_MODERN = 16,
  FF_ROMAN = 32,
  FF_SCRIPT = 64,
  FF_SWISS = 128,
};

// What the frame of a platform font measures, in pixels.
struct io_font_metrics {
  int32_t height;            // cell height: ascent plus descent
  int32_t ascent;            // from the top of the cell to the base line
  int32_t internal_leading;  // cell height less the character height
  int32_t external_leading;  // extra room the font asks for between lines
};

// Creates a font: a negative height is the character height, a positive one
// the cell height; flags as above (one family of bits 3-7, any other family is
// fatal); charset 1 counts as 0; face names a family to prefer, or is null.
io_font* io_gdi_create_font(int height, int flags, int charset, const char* face);
// Deletes a font; null is ignored. The last one gone lets go of FreeType.
void io_gdi_delete_font(io_font* font);
// The font's cell metrics.
void io_gdi_font_metrics(const io_font* font, io_font_metrics* out);
// Decodes up to size bytes of text (stopping at a zero byte) in the font's
// character set into out, which has room for size code points. A byte that
// starts no character is dropped. Returns the number of code points.
int io_gdi_decode(io_font* font, const char* text, int size, uint32_t* out);
// Pen advance of a code point, in whole pixels.
int io_gdi_advance(io_font* font, uint32_t code);
// Draws a code point with its cell's top-left corner at screen (x, y) in
// colour 0x00RRGGBB, blending the glyph's coverage; only inside dirty tiles.
void io_gdi_draw_glyph(io_font* font, uint32_t code, int x, int y, uint32_t color);
// For an underlined font, the underline below a cell-high line of the given
// pixel width starting at screen (x, y); nothing for other fonts.
void io_gdi_draw_underline(const io_font* font, int x, int y, int width, uint32_t color);
