// Fonts and text layout. Lines are broken the same way for both kinds of font:
// a word carries its trailing space, a line ends before the word that would
// overflow it, a word too wide for any line stands alone, and "\n" always ends
// a line. Bitmap fonts break over bytes; platform fonts over the characters
// the bytes decode to.
#include "gfx/text.h"

#include <cassert>
#include <cstring>

#include "data/cache.h"
#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/ftfont.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "gfx/text_probe.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

// The sheets cover codes 32 to 255 of Windows-1252; a pack made before they
// grew stops at 127, and its texts' letters above that simply draw nothing.
constexpr int kFirstCode = 32, kLastCode = 255, kOldLastCode = 127;
constexpr int kGlyphEntry = 6;  // bytes of one glyph table entry
constexpr int table_size(int last) { return (last - kFirstCode + 1) * kGlyphEntry; }
constexpr int kStackCodes = 512;  // texts up to this long decode without an allocation

// One font as the game asks for it in either form.
struct FontSpec {
  const char* sheet;   // glyph sheet in the pack
  const char* glyphs;  // its glyph table
  int height, ascent, line_spacing, letter_spacing;
  int platform_height, platform_flags;
};
const FontSpec kSmall = {"img/font12.img", "img/font12.glyphs", 14, 11, 14, 0, -11, FF_SWISS | FONT_BOLD};
const FontSpec kMedium = {"img/font15.img", "img/font15.glyphs", 18, 15, 18, 1, -13, FF_SWISS | FONT_BOLD};
const FontSpec kTitle = {"img/font20.img", "img/font20.glyphs", 24, 19, 24, 1, -19, FF_ROMAN};
constexpr int kTextHeight = -11, kTextFlags = FF_SWISS;

struct State {
  font small{}, medium{}, text{}, title{};
  const font* current = nullptr;
  int32_t color = COLOR_NONE;
  int32_t shadow = COLOR_NONE;
  int alignment = TEXT_LEFT;
  int wrap = 0;
};
State g;

void bitmap_font(font* f, const FontSpec& spec) {
  *f = font{};
  f->kind = FONT_KIND_BITMAP;
  f->height = spec.height;
  f->ascent = spec.ascent;
  f->line_spacing = spec.line_spacing;
  f->shadow_offset = 1;
  f->letter_spacing = spec.letter_spacing;
  f->first_code = kFirstCode;
  f->sheet = cache_register_image(spec.sheet);
  int index = dp_get_index(spec.glyphs, 1);
  int size = dp_get_size(index);
  if (size == table_size(kLastCode))
    f->last_code = kLastCode;
  else if (size == table_size(kOldLastCode))
    f->last_code = kOldLastCode;
  else
    io_fatal("fonts_init: glyph table %s is damaged\n", spec.glyphs);
  f->glyphs = static_cast<const uint8_t*>(dp_load(index));
}


int u16(const uint8_t* p) { return p[0] | p[1] << 8; }

// Advance of a byte in a bitmap font: its glyph's width and the letter spacing,
// nothing for a code without a glyph.
int bitmap_width(const font* f, unsigned code) {
  if (static_cast<int>(code) < f->first_code || static_cast<int>(code) > f->last_code) return 0;
  return u16(f->glyphs + (code - static_cast<unsigned>(f->first_code)) * kGlyphEntry + 4) + f->letter_spacing;
}

// One line from position *at of the n characters s (see the top of the file):
// its first character, count and width; *at moves to the next line.
template <typename T, typename Width>
bool break_line(const T* s, int n, int* at, int wrap, Width width_of, int* first, int* count, int* width) {
  int i = *at, end, line = 0;
  if (i >= n) return false;
  *first = i;
  if (wrap <= 0) {
    while (i < n && s[i] != '\n') line += width_of(s[i++]);
    end = i;
    if (i < n) i++;
  } else {
    for (;;) {
      if (i >= n) {
        end = i;
        break;
      }
      if (s[i] == '\n') {
        end = i++;
        break;
      }
      int j = i, word = 0;
      while (j < n && s[j] != '\n') {
        word += width_of(s[j]);
        if (s[j++] == ' ') break;
      }
      if (line != 0 && line + word > wrap) {
        end = i;  // the word starts the next line
        break;
      }
      line += word;
      i = j;
    }
  }
  *count = end - *first;
  *width = line;
  *at = i;
  return true;
}

// Start of a line of the given width inside the layout.
int line_x(int x, int width) {
  if (g.wrap <= 0) return x;
  if (g.alignment == TEXT_CENTER) return x + (g.wrap - width) / 2;
  if (g.alignment == TEXT_RIGHT) return x + g.wrap - width;
  return x;
}

// The glyph sheet of a bitmap font, locked; a block that is no coverage sheet
// (a damaged data pack) ends the game rather than letting drawing read past it.
const IMG* lock_sheet(const font* f) {
  auto* img = static_cast<const IMG*>(cache_lock(f->sheet));
  if (img == nullptr || !img_check(img, cache_data_size(f->sheet)) || img->format != IMG_8BIT)
    io_fatal("text_draw: glyph sheet %i is damaged\n", f->sheet);
  return img;
}

// Text decoded for a platform font, on the stack when short.
struct Codes {
  uint32_t local[kStackCodes];
  uint32_t* codes = local;
  int n = 0;
  Codes(io_font* f, const char* text) {
    int len = static_cast<int>(std::strlen(text));
    if (len > kStackCodes) codes = static_cast<uint32_t*>(io_mem_alloc(sizeof(uint32_t) * len));
    n = io_gdi_decode(f, text, len, codes);
  }
  ~Codes() {
    if (codes != local) io_mem_free(codes);
  }
  Codes(const Codes&) = delete;
  Codes& operator=(const Codes&) = delete;
};

// One colour pass of the current font, or only a measurement when draw is
// false. Returns the height of the lines; the widest line goes to *widest.
int layout(const char* text, int x, int y, uint32_t color, bool draw, int* widest) {
  const font* f = g.current;
  int lines = 0, first, count, width;
  *widest = 0;
  if (f->kind == FONT_KIND_BITMAP) {
    const IMG* sheet = draw ? lock_sheet(f) : nullptr;
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    int n = static_cast<int>(std::strlen(text)), at = 0;
    auto advance = [f](uint8_t c) { return bitmap_width(f, c); };
    for (; break_line(s, n, &at, g.wrap, advance, &first, &count, &width); lines++) {
      if (width > *widest) *widest = width;
      if (!draw) continue;
      int pen = line_x(x, width), top = y + lines * f->line_spacing;
      for (int k = first; k < first + count; k++) {
        int c = s[k];
        if (c < f->first_code || c > f->last_code) continue;  // no glyph, no advance
        const uint8_t* e = f->glyphs + (c - f->first_code) * kGlyphEntry;
        int w = u16(e + 4);
        img_draw_mask(pen, top, color, sheet, u16(e), u16(e + 2), w, f->height);
        pen += w + f->letter_spacing;
      }
    }
    if (draw) cache_unlock(f->sheet);
  } else {
    Codes d(f->platform, text);
    int at = 0;
    auto advance = [f](uint32_t c) { return io_gdi_advance(f->platform, c); };
    for (; break_line(d.codes, d.n, &at, g.wrap, advance, &first, &count, &width); lines++) {
      if (width > *widest) *widest = width;
      if (!draw) continue;
      int start = line_x(x, width), pen = start, top = y + lines * f->line_spacing;
      for (int k = first; k < first + count; k++) {
        io_gdi_draw_glyph(f->platform, d.codes[k], pen, top, color);
        pen += advance(d.codes[k]);
      }
      io_gdi_draw_underline(f->platform, start, top, width, color);
    }
  }
  return lines * f->line_spacing;
}

}  // namespace

const font& font_small = g.small;
const font& font_medium = g.medium;
const font& font_text = g.text;
const font& font_title = g.title;

void fonts_init(int charset) {
  fonts_done();
  if (charset <= 0) {
    bitmap_font(&g.small, kSmall);
    bitmap_font(&g.medium, kMedium);
  } else {
    font_make_platform(&g.small, kSmall.platform_height, kSmall.platform_flags, charset);
    font_make_platform(&g.medium, kMedium.platform_height, kMedium.platform_flags, charset);
  }
  // Message texts are always drawn with a platform font; it reads the
  // language's own character set, which is the player's system set here.
  font_make_platform(&g.text, kTextHeight, kTextFlags, charset > 0 ? charset : 1);
  if (charset <= 0)
    bitmap_font(&g.title, kTitle);
  else
    font_make_platform(&g.title, kTitle.platform_height, kTitle.platform_flags, charset);
}

void fonts_done() {
  font_free(&g.small);
  font_free(&g.medium);
  font_free(&g.text);
  font_free(&g.title);
  g = State{};
}

void text_set_font(const font* f, int32_t color, int32_t shadow_color) {
  g.current = f;
  g.color = color;
  g.shadow = shadow_color;
  g.alignment = TEXT_LEFT;
  g.wrap = 0;
}

void text_set_layout(int alignment, int width) {
  g.wrap = width > 0 ? width : 0;
  g.alignment = g.wrap > 0 ? alignment : TEXT_LEFT;
}

int text_draw(const char* text, int x, int y) {
  if (text == nullptr || text[0] == 0) return 0;
  assert(g.current != nullptr && "text_set_font first");
  if (g.current == nullptr) return 0;
  int widest, height = 0, offset = 0;
  if (g.shadow != COLOR_NONE) {
    offset = g.current->shadow_offset;
    layout(text, x + offset, y + offset, static_cast<uint32_t>(g.shadow), true, &widest);
  }
  if (g.color != COLOR_NONE) height = layout(text, x, y, static_cast<uint32_t>(g.color), true, &widest);
  return height + offset;
}

void text_measure(const char* text, int* width, int* height) {
  *width = *height = 0;
  if (text == nullptr || text[0] == 0) return;
  assert(g.current != nullptr && "text_set_font first");
  if (g.current == nullptr) return;
  *height = layout(text, 0, 0, 0, false, width);
  if (g.shadow != COLOR_NONE) {
    *width += g.current->shadow_offset;
    *height += g.current->shadow_offset;
  }
}

const char* text_next_line(const char** cursor, int* count, int* width) {
  const font* f = g.current;
  if (cursor == nullptr || *cursor == nullptr || f == nullptr) return nullptr;
  const auto* s = reinterpret_cast<const uint8_t*>(*cursor);
  int n = static_cast<int>(std::strlen(*cursor)), at = 0, first;
  auto advance = [f](uint8_t c) {
    if (f->kind == FONT_KIND_BITMAP) return bitmap_width(f, c);
    char one[2] = {static_cast<char>(c), 0};
    uint32_t code;
    return io_gdi_decode(f->platform, one, 1, &code) == 1 ? io_gdi_advance(f->platform, code) : 0;
  };
  if (!break_line(s, n, &at, g.wrap, advance, &first, count, width)) return nullptr;
  const char* line = *cursor;
  *cursor += at;
  return line;
}

void font_make_platform(font* f, int height, int flags, int charset) {
  *f = font{};
  f->kind = FONT_KIND_PLATFORM;
  f->platform = io_gdi_create_font(height, flags, charset, nullptr);
  io_font_metrics m;
  io_gdi_font_metrics(f->platform, &m);
  f->height = m.height;
  f->ascent = m.height - m.internal_leading;
  f->line_spacing = m.height + m.external_leading;
  f->shadow_offset = 1;
}

void font_free(font* f) {
  io_gdi_delete_font(f->platform);
  io_mem_free(const_cast<uint8_t*>(f->glyphs));
  *f = font{};
}
