// Platform fonts in a web page: the canvas's own text drawing renders each
// character once into a coverage bitmap (through the page's loader), which is
// kept per font and blended into the frame buffer like any glyph. Texts are
// decoded from the game's character set with the game's own text converter.
#include "gfx/ftfont.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "gfx/coverage.h"
#include "gfx/ftfont_probe.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/text.h"
#include "io/tiles.h"
#include "io/video.h"
#include "io/web/web.h"

namespace {

constexpr int kGlyphSlots = 512;  // open-addressed, a power of two
constexpr int kGlyphsKept = 384;  // beyond this glyphs are rendered afresh each time
constexpr uint32_t kNoCode = 0xFFFFFFFFu;
constexpr int kDefaultHeight = 12;
constexpr int kPad = 4;  // room left of the pen for overhanging strokes

struct Glyph {
  uint32_t code = kNoCode;
  int advance = 0;
  int width = 0;
  uint8_t* bits = nullptr;  // width x cell height coverage, the pen at kPad
};

struct State {
  int fonts = 0;
};
State g;

}  // namespace

struct io_font {
  int px = 0;  // the character height the canvas draws at
  int flags = 0;
  io_font_metrics metrics{};
  int kept = 0;
  Glyph slots[kGlyphSlots];
  Glyph scratch;
};

namespace {

void render(io_font* f, uint32_t code, Glyph* gl) {
  io_mem_free(gl->bits);
  *gl = Glyph{};
  gl->code = code;
  gl->width = 2 * f->px + 2 * kPad;
  size_t size = static_cast<size_t>(gl->width) * f->metrics.height;
  gl->bits = static_cast<uint8_t*>(io_mem_alloc(size));
  std::memset(gl->bits, 0, size);
  gl->advance = web_glyph(code, f->px, f->flags, gl->bits, gl->width, f->metrics.height);
}

const Glyph& glyph(io_font* f, uint32_t code) {
  uint32_t h = (code * 2654435761u) & (kGlyphSlots - 1);
  for (int probe = 0; probe < kGlyphSlots; probe++) {
    Glyph& gl = f->slots[(h + static_cast<uint32_t>(probe)) & (kGlyphSlots - 1)];
    if (gl.code == code) return gl;
    if (gl.code != kNoCode) continue;
    if (f->kept >= kGlyphsKept) break;
    render(f, code, &gl);
    f->kept++;
    return gl;
  }
  if (f->scratch.code != code) render(f, code, &f->scratch);
  return f->scratch;
}

// One code point of UTF-8 at *p, which moves past it; a broken sequence gives its first byte.
uint32_t next_utf8(const unsigned char** p) {
  const unsigned char* s = *p;
  int n = s[0] >= 0xF0 ? 3 : s[0] >= 0xE0 ? 2 : s[0] >= 0xC0 ? 1 : 0;
  uint32_t c = n == 0 ? s[0] : s[0] & (0x3F >> n);
  for (int i = 1; i <= n; i++) {
    if ((s[i] & 0xC0) != 0x80) {
      *p = s + 1;
      return s[0];
    }
    c = c << 6 | (s[i] & 0x3F);
  }
  *p = s + n + 1;
  return c;
}

}  // namespace

io_font* io_gdi_create_font(int height, int flags, int charset, const char* face) {
  if ((flags & 0xF8) != FF_DECORATIVE && (flags & 0xF8) != FF_MODERN && (flags & 0xF8) != FF_ROMAN &&
      (flags & 0xF8) != FF_SCRIPT && (flags & 0xF8) != FF_SWISS)
    io_fatal("io_gdi_create_font: invalid font family\n");
  auto* f = new (io_mem_alloc(sizeof(io_font))) io_font;
  g.fonts++;
  f->flags = flags;
  int px = height == 0 ? kDefaultHeight : height > 0 ? height : -height;
  int ascent = 0, descent = 0;
  web_font_metrics(px, flags, &ascent, &descent);
  if (height > 0 && ascent + descent > px) {
    // A cell height: the character shrinks until its cell fits.
    int cell = ascent + descent;
    px = px * px / cell;
    web_font_metrics(px, flags, &ascent, &descent);
  }
  f->px = px;
  f->metrics.height = ascent + descent;
  f->metrics.ascent = ascent;
  f->metrics.internal_leading = ascent + descent > px ? ascent + descent - px : 0;
  log_message("io_gdi_create_font: %i %i %i -> canvas, cell %i\n", height, flags, charset, f->metrics.height);
  return f;
}

void io_gdi_delete_font(io_font* font) {
  if (font == nullptr) return;
  for (Glyph& gl : font->slots) io_mem_free(gl.bits);
  io_mem_free(font->scratch.bits);
  font->~io_font();
  io_mem_free(font);
  g.fonts--;
}

void io_gdi_font_metrics(const io_font* font, io_font_metrics* out) { *out = font->metrics; }

int io_gdi_decode(io_font* font, const char* text, int size, uint32_t* out) {
  if (text == nullptr || size <= 0) return 0;
  int length = static_cast<int>(strnlen(text, static_cast<size_t>(size)));
  int room = 4 * length + 1;
  auto* utf8 = static_cast<unsigned char*>(io_mem_alloc(static_cast<size_t>(room)));
  io_text_to_utf8(text, length, reinterpret_cast<char*>(utf8), room);
  int n = 0;
  for (const unsigned char* p = utf8; *p != 0 && n < size;) out[n++] = next_utf8(&p);
  io_mem_free(utf8);
  return n;
}

int io_gdi_advance(io_font* font, uint32_t code) { return glyph(font, code).advance; }

void io_gdi_draw_glyph(io_font* font, uint32_t code, int x, int y, uint32_t color) {
  const Glyph& gl = glyph(font, code);
  if (gl.bits == nullptr) return;
  coverage_blend(gl.bits, gl.width, color, x - kPad, y, gl.width, font->metrics.height);
}

void io_gdi_draw_underline(const io_font* font, int x, int y, int width, uint32_t color) {
  if (!(font->flags & FONT_UNDERLINE)) return;
  coverage_blend(nullptr, 0, color, x, y + font->metrics.ascent + 1, width, 1);
}

int io_gdi_font_count() { return g.fonts; }
