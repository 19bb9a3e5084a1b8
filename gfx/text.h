// The game's four fonts and the one text state that draws and measures with
// them. A language in the game's own character range uses the glyph sheets of
// the data pack; any other language uses platform fonts. Callers draw and
// measure the same way whichever kind is active.
#pragma once
#include <cstdint>

struct io_font;

// Kinds of font.
enum : int32_t { FONT_KIND_BITMAP = 0, FONT_KIND_PLATFORM = 1 };

// Alignments of text_set_layout.
enum : int { TEXT_LEFT = 0, TEXT_CENTER = 1, TEXT_RIGHT = 2 };

// A font: a glyph sheet with its glyph table, or a platform font.
struct font {
  int32_t kind;
  int32_t height;          // glyph cell height (bitmap) or the platform cell height
  int32_t ascent;          // top of the cell to the base line (platform: character height)
  int32_t line_spacing;    // from one line to the next
  int32_t shadow_offset;   // the shadow lies this many pixels right and down
  int32_t sheet;           // file-cache index of the glyph sheet
  int32_t letter_spacing;  // extra pixels after every glyph
  int32_t first_code;      // codes first_code .. last_code have glyphs
  int32_t last_code;
  const uint8_t* glyphs;   // 6 bytes per code: source x, source y, advance (16-bit little-endian)
  io_font* platform;
};

// The fonts, filled by fonts_init; read-only for everyone else.
extern const font& font_small;   // window captions, slider labels, message and progress panels
extern const font& font_medium;  // button captions and larger panel texts
extern const font& font_text;    // message and help texts: always a platform font
extern const font& font_title;   // the room title bar

// Creates the four fonts for the language's character set (0 or less: glyph
// sheets, registered with the file cache and loaded on first use).
void fonts_init(int charset);
// Deletes the platform fonts and the glyph tables.
void fonts_done();
// Makes a platform font of this height and io_gdi_create_font flags, metrics filled in.
void font_make_platform(font* f, int height, int flags, int charset);
// Frees a font made by font_make_platform (or a glyph-sheet font) and clears it.
void font_free(font* f);

// Selects the font and the text and shadow colours (0x00RRGGBB or -1 for none);
// the layout goes back to left-aligned and unwrapped.
void text_set_font(const font* f, int32_t color, int32_t shadow_color);
// Alignment (TEXT_LEFT, TEXT_CENTER, TEXT_RIGHT) inside a wrap width; width 0
// means no wrapping and always left alignment.
void text_set_layout(int alignment, int width);
// Draws text with its top-left corner at screen (x, y): the shadow first, then
// the text. Returns the height drawn in the text colour plus the shadow offset
// when a shadow was drawn; 0 for a null or empty text.
int text_draw(const char* text, int x, int y);
// The size text_draw would cover, the shadow offset included; 0 x 0 for none.
void text_measure(const char* text, int* width, int* height);
