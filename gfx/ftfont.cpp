// Platform fonts over fontconfig and FreeType. A font asks fontconfig for a
// face of its family, weight and slant, preferring DejaVu so the game looks
// the same on every desktop, but taking another face when DejaVu cannot write
// the language. FreeType allocates through the game's counted memory, and
// rendered glyphs are kept per font, so a paragraph costs only blending.
#include "gfx/ftfont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "gfx/coverage.h"
#include "gfx/ftfont_probe.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

constexpr int kGlyphSlots = 1024;  // open-addressed, a power of two
constexpr int kGlyphsKept = 768;   // beyond this glyphs are rendered afresh each time
constexpr uint32_t kNoCode = 0xFFFFFFFFu;
constexpr int kDefaultHeight = 12;  // character height of a font asked for with height 0

struct Glyph {
  uint32_t code = kNoCode;
  int advance = 0;
  int left = 0, top = 0;  // bitmap position from the pen on the base line
  int width = 0, height = 0;
  uint8_t* bits = nullptr;  // width x height coverage, from io_mem_alloc
};

// A Windows character set: the code page its bytes are in and a language
// fontconfig can check a face against.
struct Charset {
  int id;
  const char* codepage;
  const char* lang;
};
const Charset kCharsets[] = {
    {0, "CP1252", "en"},    {2, "CP1252", "en"},    {77, "MACINTOSH", "en"}, {128, "CP932", "ja"},
    {129, "CP949", "ko"},   {130, "JOHAB", "ko"},   {134, "GBK", "zh-cn"},   {136, "BIG5", "zh-tw"},
    {161, "CP1253", "el"},  {162, "CP1254", "tr"},  {163, "CP1258", "vi"},   {177, "CP1255", "he"},
    {178, "CP1256", "ar"},  {186, "CP1257", "lt"},  {204, "CP1251", "ru"},   {222, "CP874", "th"},
    {238, "CP1250", "cs"},  {255, "CP437", "en"},
};

const Charset& charset_of(int id) {
  for (const Charset& c : kCharsets)
    if (c.id == id) return c;
  return kCharsets[0];
}

struct Family {
  int bits;
  const char* generic;
  const char* dejavu;
};
const Family kFamilies[] = {
    {FF_DECORATIVE, "fantasy", "DejaVu Sans"},  {FF_MODERN, "monospace", "DejaVu Sans Mono"},
    {FF_ROMAN, "serif", "DejaVu Serif"},        {FF_SCRIPT, "cursive", "DejaVu Sans"},
    {FF_SWISS, "sans-serif", "DejaVu Sans"},
};

struct State {
  FT_Library library = nullptr;
  FT_MemoryRec_ memory{};
  int fonts = 0;
};
State g;

}  // namespace

struct io_font {
  FT_Face face = nullptr;
  int flags = 0;
  bool embolden = false;  // the face found is lighter than asked for
  bool oblique = false;   // the face found is upright where italic was asked for
  iconv_t decoder = reinterpret_cast<iconv_t>(-1);
  io_font_metrics metrics{};
  int underline_y = 0, underline_h = 0;  // from the top of the cell
  int kept = 0;
  Glyph slots[kGlyphSlots];
  Glyph scratch;  // a glyph not kept
};

namespace {

void* ft_alloc(FT_Memory, long size) { return io_mem_alloc(static_cast<size_t>(size)); }
void ft_free(FT_Memory, void* block) { io_mem_free(block); }
void* ft_realloc(FT_Memory, long, long size, void* block) {
  return io_mem_realloc(block, static_cast<size_t>(size));
}

void library_up() {
  if (g.library != nullptr) return;
  g.memory.user = nullptr;
  g.memory.alloc = ft_alloc;
  g.memory.free = ft_free;
  g.memory.realloc = ft_realloc;
  if (FT_New_Library(&g.memory, &g.library) != 0) io_fatal("io_gdi_create_font: FreeType cannot start\n");
  FT_Add_Default_Modules(g.library);
  FT_Set_Default_Properties(g.library);
}

void library_down() {
  if (g.library == nullptr || g.fonts > 0) return;
  FT_Done_Library(g.library);
  g.library = nullptr;
}

// The file of the best face for the request; false when fontconfig knows none.
bool find_face(const char* face, const Family& family, bool dejavu, int flags, const char* lang, char* file,
               int size, int* index, bool* embolden, bool* oblique) {
  FcPattern* p = FcPatternCreate();
  if (face != nullptr && face[0] != 0) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  if (dejavu) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.dejavu));
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.generic));
  FcPatternAddInteger(p, FC_WEIGHT, (flags & FONT_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, (flags & FONT_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  FcPatternDestroy(p);
  if (m == nullptr) return false;
  FcChar8* path = nullptr;
  bool ok = FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
  if (ok) {
    // A face that cannot write the language is no match when another can.
    FcLangSet* langs = nullptr;
    if (dejavu && FcPatternGetLangSet(m, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangDifferentLang)
      ok = false;
  }
  if (ok) {
    std::snprintf(file, static_cast<size_t>(size), "%s", reinterpret_cast<const char*>(path));
    int i = 0, weight = 0, slant = 0;
    FcBool bold = FcFalse;
    *index = FcPatternGetInteger(m, FC_INDEX, 0, &i) == FcResultMatch ? i : 0;
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(m, FC_SLANT, 0, &slant);
    FcPatternGetBool(m, FC_EMBOLDEN, 0, &bold);
    *embolden = (flags & FONT_BOLD) && (bold || weight < FC_WEIGHT_DEMIBOLD);
    *oblique = (flags & FONT_ITALIC) && slant == FC_SLANT_ROMAN;
  }
  FcPatternDestroy(m);
  return ok;
}

int ceil26(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
int round26(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

void set_metrics(io_font* f) {
  const FT_Size_Metrics& s = f->face->size->metrics;
  int ascent = ceil26(s.ascender), descent = ceil26(-s.descender);
  if (ascent + descent <= 0) ascent = static_cast<int>(s.y_ppem), descent = 0;
  f->metrics.height = ascent + descent;
  f->metrics.ascent = ascent;
  int internal = ascent + descent - static_cast<int>(s.y_ppem);
  f->metrics.internal_leading = internal > 0 ? internal : 0;
  int external = round26(s.height) - (ascent + descent);
  f->metrics.external_leading = external > 0 ? external : 0;
  // The underline: the face's own position and thickness, at least one pixel.
  FT_Pos pos = FT_MulFix(f->face->underline_position, s.y_scale);
  FT_Pos thick = FT_MulFix(f->face->underline_thickness, s.y_scale);
  f->underline_h = round26(thick) > 0 ? round26(thick) : 1;
  f->underline_y = ascent + (pos != 0 ? round26(-pos) : 1);
  if (f->underline_y >= f->metrics.height) f->underline_y = f->metrics.height - 1;
}

void forget_glyphs(io_font* f) {
  for (Glyph& gl : f->slots) io_mem_free(gl.bits);
  io_mem_free(f->scratch.bits);
}

// Renders code into gl (its old bitmap is freed).
void render(io_font* f, uint32_t code, Glyph* gl) {
  io_mem_free(gl->bits);
  *gl = Glyph{};
  gl->code = code;
  FT_UInt index = FT_Get_Char_Index(f->face, code);
  if (FT_Load_Glyph(f->face, index, FT_LOAD_TARGET_LIGHT) != 0) return;
  FT_GlyphSlot slot = f->face->glyph;
  if (f->oblique) FT_GlyphSlot_Oblique(slot);
  if (f->embolden) FT_GlyphSlot_Embolden(slot);
  gl->advance = round26(slot->advance.x);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) != 0) return;
  // Faces with embedded strikes (many East Asian ones at small sizes) hand
  // over one or two bits a pixel: those become coverage like the rest.
  const FT_Bitmap* b = &slot->bitmap;
  FT_Bitmap grey;
  FT_Bitmap_Init(&grey);
  // Grey bitmaps say how many levels they use (an emboldened two-bit strike
  // arrives as grey with four).
  int levels = b->num_grays >= 2 ? b->num_grays : 256;
  if (b->pixel_mode != FT_PIXEL_MODE_GRAY) {
    if (b->pixel_mode != FT_PIXEL_MODE_MONO && b->pixel_mode != FT_PIXEL_MODE_GRAY2 &&
        b->pixel_mode != FT_PIXEL_MODE_GRAY4)
      return;
    if (FT_Bitmap_Convert(g.library, b, &grey, 1) != 0) {
      FT_Bitmap_Done(g.library, &grey);
      return;
    }
    b = &grey;
    levels = grey.num_grays;  // the converted values run 0 .. levels - 1
  }
  if (b->width > 0 && b->rows > 0 && levels >= 2) {
    gl->left = slot->bitmap_left;
    gl->top = slot->bitmap_top;
    gl->width = static_cast<int>(b->width);
    gl->height = static_cast<int>(b->rows);
    gl->bits = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(gl->width) * gl->height));
    for (int y = 0; y < gl->height; y++) {
      uint8_t* out = gl->bits + static_cast<ptrdiff_t>(y) * gl->width;
      const uint8_t* in = b->buffer + static_cast<ptrdiff_t>(y) * b->pitch;
      if (levels == 256)
        std::memcpy(out, in, static_cast<size_t>(gl->width));
      else
        for (int x = 0; x < gl->width; x++) out[x] = static_cast<uint8_t>(in[x] * 255 / (levels - 1));
    }
  }
  FT_Bitmap_Done(g.library, &grey);
}

// The glyph of code, rendered on first use and kept while there is room.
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


}  // namespace

io_font* io_gdi_create_font(int height, int flags, int charset, const char* face) {
  const Family* family = nullptr;
  for (const Family& f : kFamilies)
    if ((flags & 0xF8) == f.bits) family = &f;
  if (family == nullptr) io_fatal("io_gdi_create_font: invalid font family\n");
  if (charset == 1) charset = 0;
  const Charset& cs = charset_of(charset);

  char file[1024];
  int index = 0;
  bool embolden = false, oblique = false;
  if (!find_face(face, *family, true, flags, cs.lang, file, sizeof file, &index, &embolden, &oblique) &&
      !find_face(nullptr, *family, false, flags, cs.lang, file, sizeof file, &index, &embolden, &oblique))
    io_fatal("io_gdi_create_font: no font for family %s\n", family->generic);

  library_up();
  auto* f = new (io_mem_alloc(sizeof(io_font))) io_font;
  g.fonts++;
  f->flags = flags;
  f->embolden = embolden;
  f->oblique = oblique;
  if (FT_New_Face(g.library, file, index, &f->face) != 0) {
    io_gdi_delete_font(f);
    io_fatal("io_gdi_create_font: cannot open %s\n", file);
  }
  FT_Size_RequestRec req{};
  req.type = height > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
  req.height = static_cast<FT_Long>(height == 0 ? kDefaultHeight : height > 0 ? height : -height) << 6;
  if (FT_Request_Size(f->face, &req) != 0) {
    io_gdi_delete_font(f);
    io_fatal("io_gdi_create_font: %s has no size %i\n", file, height);
  }
  set_metrics(f);
  f->decoder = iconv_open("UTF-32LE", cs.codepage);
  if (f->decoder == reinterpret_cast<iconv_t>(-1))
    log_message("io_gdi_create_font: no decoder for %s, reading bytes as Latin-1\n", cs.codepage);
  log_message("io_gdi_create_font: %i %i %i -> %s, cell %i\n", height, flags, charset, file, f->metrics.height);
  return f;
}

void io_gdi_delete_font(io_font* font) {
  if (font == nullptr) return;
  forget_glyphs(font);
  if (font->face != nullptr) FT_Done_Face(font->face);
  if (font->decoder != reinterpret_cast<iconv_t>(-1)) iconv_close(font->decoder);
  font->~io_font();
  io_mem_free(font);
  g.fonts--;
  library_down();
}

void io_gdi_font_metrics(const io_font* font, io_font_metrics* out) { *out = font->metrics; }

int io_gdi_decode(io_font* font, const char* text, int size, uint32_t* out) {
  int n = 0;
  size_t left = text != nullptr ? strnlen(text, static_cast<size_t>(size > 0 ? size : 0)) : 0;
  if (font->decoder == reinterpret_cast<iconv_t>(-1)) {
    for (size_t i = 0; i < left; i++) out[n++] = static_cast<unsigned char>(text[i]);
    return n;
  }
  iconv(font->decoder, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  while (left > 0) {
    char* to = reinterpret_cast<char*>(out + n);
    size_t room = static_cast<size_t>(size - n) * 4;
    size_t before = room;
    size_t r = iconv(font->decoder, &in, &left, &to, &room);
    n += static_cast<int>((before - room) / 4);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == EILSEQ && left > 0) {
      in++;  // a byte the code page has no character for
      left--;
      iconv(font->decoder, nullptr, nullptr, nullptr, nullptr);
    } else {
      break;  // a character cut off at the end, or no room
    }
  }
  // UTF-32LE on any host.
  for (int i = 0; i < n; i++) {
    const auto* b = reinterpret_cast<const uint8_t*>(out + i);
    out[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
             static_cast<uint32_t>(b[3]) << 24;
  }
  return n;
}

int io_gdi_advance(io_font* font, uint32_t code) { return glyph(font, code).advance; }

void io_gdi_draw_glyph(io_font* font, uint32_t code, int x, int y, uint32_t color) {
  const Glyph& gl = glyph(font, code);
  if (gl.bits == nullptr) return;
  coverage_blend(gl.bits, gl.width, color, x + gl.left, y + font->metrics.ascent - gl.top, gl.width, gl.height);
}

void io_gdi_draw_underline(const io_font* font, int x, int y, int width, uint32_t color) {
  if (!(font->flags & FONT_UNDERLINE)) return;
  coverage_blend(nullptr, 0, color, x, y + font->underline_y, width, font->underline_h);
}

int io_gdi_font_count() { return g.fonts; }
