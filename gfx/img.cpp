// Image blocks, views and the pixel routines that every picture of the game
// passes through. Blending goes through one 64 KB table instead of divisions;
// fully opaque (or fully clear) groups of four pixels skip the table.
#include "gfx/img.h"

#include <cstddef>
#include <cstring>

#include "io/log.h"
#include "io/mem.h"
#include "io/video.h"

namespace {

// The double the game has always used for 1/255.
constexpr double kInv255 = 0.00392156862745098;
// Images larger than this cannot describe their planes with 32-bit offsets.
constexpr int64_t kMaxBlock = 0x7FFFFFFF;

// Shared by every routine here: the error hook and the blend table, built once on first need.
struct State {
  // Called by pix_error; while null, messages are dropped.
  pix_error_fn error = nullptr;
  // Lets blend() build the table lazily when pix_init was never called.
  bool table_ready = false;
  // Row a (alpha) and column c (colour byte), so entry a * 256 + c is the scaled byte.
  uint8_t blend[65536];
};
State g;

// Entry a * 256 + c is (255 - a) * c / 255 rounded to nearest, e.g. a = 128, c = 200 gives 127 *
// 200 / 255 = 99.6, stored as 100. Row 0 is the identity and row 255 is all zeros, which
// darken_row's shortcuts rely on.
void build_blend_table() {
  for (int a = 0; a < 256; a++)
    for (int c = 0; c < 256; c++)
      g.blend[a * 256 + c] = static_cast<uint8_t>(static_cast<int>((255 - a) * c * kInv255 + 0.5));
  g.table_ready = true;
}

// Every user of the table goes through here, so it is built before its first read.
const uint8_t* blend() {
  if (!g.table_ready) build_blend_table();
  return g.blend;
}

// Bytes of one row of pixels, with the colour and alpha planes together.
int64_t block_size(int64_t width, int64_t height, int format) {
  // Multiplied in 64 bits, so 40000 x 40000 x 3 comes out as 4.8e9 and fails the kMaxBlock checks
  // instead of wrapping.
  return width * height * (img_color_bytes(format) + img_alpha_bytes(format));
}

// An alpha_offset of zero marks an image with no alpha plane, as img_new writes for formats
// without IMG_ALPHA.
bool has_alpha(const IMG* img) { return img->alpha_offset != 0; }

// Narrows a view to at most w x h.
void narrow(img_view* v, int w, int h) {
  // Only shrinks; the pixel pointers stay where they are.
  if (v->width > w) v->width = w;
  if (v->height > h) v->height = h;
}

// memcpy allows unaligned mask bytes; the word is only compared with all-zero or all-0xFF, so byte
// order does not matter.
uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// --- conversions ------------------------------------------------------------

// A 5-bit field of the 16-bit format: its shift and its largest value, found
// from the mask the way the format has always been described.
struct Field {
  // Position of the mask's lowest set bit, 32 for an empty mask.
  int shift;
  // The field's value with every mask bit set, e.g. 0x7C00 gives shift 10 and max 31.
  uint32_t max;
};

Field field_of(uint32_t mask) {
  int shift = 0;
  while (shift < 32 && !(mask & (1u << shift))) shift++;
  return {shift, shift < 32 ? mask >> shift : 0};
}

// Scales the field from 0 .. max to 0 .. 255 with truncating division, e.g. a green field of 16
// gives 16 * 255 / 31 = 131. An empty mask (max 0) yields 0.
uint8_t expand_field(uint32_t word, uint32_t mask, const Field& f) {
  if (f.max == 0) return 0;
  return static_cast<uint8_t>(((word & mask) >> f.shift) * 255 / f.max);
}

// Formats here are byte counts with alpha already stripped, so from * 16 + to names the pair, e.g.
// grey (1) to 24-bit (3) is 0x13. Colour bytes run blue, green, red.
void convert_row(uint8_t* d, const uint8_t* s, int width, int from, int to) {
  static const uint32_t kRed = 0x7C00, kGreen = 0x3E0, kBlue = 0x1F;
  switch (from * 16 + to) {
    case 0x13:  // grey to blue, green, red
      for (int x = 0; x < width; x++, d += 3) d[0] = d[1] = d[2] = s[x];
      break;
    // Little-endian 16-bit words with three 5-bit fields, expanded to blue, green, red bytes.
    case 0x23: {
      const Field r = field_of(kRed), gr = field_of(kGreen), b = field_of(kBlue);
      for (int x = 0; x < width; x++, s += 2, d += 3) {
        uint32_t word = s[0] | (s[1] << 8);
        d[0] = expand_field(word, kBlue, b);
        d[1] = expand_field(word, kGreen, gr);
        d[2] = expand_field(word, kRed, r);
      }
      break;
    }
    // Red is s[2] and blue s[0]; pure red (0, 0, 255) gives 0.299 * 255 + 0.5 = 76.7, stored as
    // 76.
    case 0x31:  // luminance, rounded
      for (int x = 0; x < width; x++, s += 3)
        d[x] = static_cast<uint8_t>(static_cast<int>(0.299 * s[2] + 0.587 * s[1] + 0.114 * s[0] + 0.5));
      break;
    case 0x12:
    case 0x21:
    case 0x32:  // nobody needs these: the pixels become 0
      // Clears width pixels of the destination's byte count.
      std::memset(d, 0, static_cast<size_t>(width) * (to & 0xF));
      break;
    default:
      // Unknown pairs leave the row untouched; pix_convert filters them out beforehand with
      // is_conversion.
      break;
  }
}

// Must accept exactly the keys convert_row has cases for.
bool is_conversion(int from, int to) {
  switch (from * 16 + to) {
    case 0x13:
    case 0x23:
    case 0x31:
    case 0x12:
    case 0x21:
    case 0x32:
      return true;
    default:
      return false;
  }
}

// --- compositing --------------------------------------------------------------

void blend_pixel(uint8_t* d, const uint8_t* s, const uint8_t* t) {
  // The source colour is premultiplied, so adding it to the destination scaled by (255 - a) / 255
  // through row t is the over operation.
  d[0] = static_cast<uint8_t>(s[0] + t[d[0]]);
  d[1] = static_cast<uint8_t>(s[1] + t[d[1]]);
  d[2] = static_cast<uint8_t>(s[2] + t[d[2]]);
}

// Works in groups of four pixels so one 32-bit read of their alpha can spot a fully opaque group
// and copy its 12 bytes outright; the last width % 4 pixels go one at a time, e.g. width 10 is two
// groups and two singles.
void composite_row(uint8_t* d, const uint8_t* s, const uint8_t* a, int width, const uint8_t* table) {
  int x = 0;
  for (; x + 4 <= width; x += 4, d += 12, s += 12) {
    uint32_t group = load32(a + x);
    if (group == 0xFFFFFFFFu) {
      std::memcpy(d, s, 12);
      continue;
    }
    // table + a * 256 picks the row for this pixel's alpha.
    blend_pixel(d, s, table + a[x] * 256);
    blend_pixel(d + 3, s + 3, table + a[x + 1] * 256);
    blend_pixel(d + 6, s + 6, table + a[x + 2] * 256);
    blend_pixel(d + 9, s + 9, table + a[x + 3] * 256);
  }
  for (; x < width; x++, d += 3, s += 3) blend_pixel(d, s, table + a[x] * 256);
}

// Scales each channel by (255 - m) / 255 through the mask's row.
void darken_pixel(uint8_t* d, const uint8_t* t) {
  d[0] = t[d[0]];
  d[1] = t[d[1]];
  d[2] = t[d[2]];
}

// Groups of four with a mask of all 0 stay as they are and all 255 turn black without touching the
// table; mixed groups take the table per pixel.
void darken_row(uint8_t* d, const uint8_t* m, int width, const uint8_t* table) {
  int x = 0;
  for (; x + 4 <= width; x += 4, d += 12) {
    uint32_t group = load32(m + x);
    if (group == 0) continue;  // T[0 * 256 + c] is c
    if (group == 0xFFFFFFFFu) {
      std::memset(d, 0, 12);  // T[255 * 256 + c] is 0
      continue;
    }
    darken_pixel(d, table + m[x] * 256);
    darken_pixel(d + 3, table + m[x + 1] * 256);
    darken_pixel(d + 6, table + m[x + 2] * 256);
    darken_pixel(d + 9, table + m[x + 3] * 256);
  }
  for (; x < width; x++, d += 3) darken_pixel(d, table + m[x] * 256);
}

// c + (k - c) * m / 256 with the shift rounding towards minus infinity.
uint8_t towards(int c, int k, int m) { return static_cast<uint8_t>(c + (((k - c) * m) >> 8)); }

// Mask and destination fit: an 8-bit mask over a 24-bit destination at least as large.
bool mask_fits(const img_view* dst, const img_view* mask) {
  // The mask decides the area; the destination must cover it. Any other pairing makes the callers
  // do nothing.
  return mask->format == IMG_8BIT && dst->format == IMG_24BIT && mask->width > 0 && mask->height > 0 &&
         dst->width >= mask->width && dst->height >= mask->height;
}

// Fills width pixels of three bytes with a pattern, a 12-byte word group at a time.
void fill_row3(uint8_t* d, int width, const uint8_t pattern[12]) {
  // The pattern holds four copies of the 3-byte pixel, so whole groups are one 12-byte copy.
  int x = 0;
  for (; x + 4 <= width; x += 4, d += 12) std::memcpy(d, pattern, 12);
  for (; x < width; x++, d += 3) std::memcpy(d, pattern, 3);
}

}  // namespace

// --- the library --------------------------------------------------------------

void pix_init() {
  // Builds the table eagerly rather than on the first blend.
  build_blend_table();
  img_blur_setup(0.0);
}

const uint8_t* pix_blend_table() { return blend(); }

void* pix_alloc(size_t size) { return io_mem_alloc(size); }

// Null blocks are skipped here, so pix_free(nullptr) does nothing.
void pix_release(void* block) {
  if (block != nullptr) io_mem_free(block);
}


void pix_set_error_hook(pix_error_fn fn) { g.error = fn; }

void pix_error(const char* message) {
  if (g.error != nullptr) g.error(message);
}

// One allocation holds the view header, then the colour plane, then the alpha plane, and pix_free
// releases all three. Returns null for a format without colour bytes, a negative size, a block
// past kMaxBlock or a refused allocation.
img_view* pix_new(int width, int height, int format) {
  int cb = img_color_bytes(format), ab = img_alpha_bytes(format);
  if (cb == 0 || width < 0 || height < 0) return nullptr;
  // Checked in 64 bits before the size_t sums below, which therefore cannot wrap.
  if (block_size(width, height, format) + static_cast<int64_t>(sizeof(img_view)) > kMaxBlock) return nullptr;
  size_t colour = static_cast<size_t>(width) * height * cb;
  size_t size = sizeof(img_view) + colour + static_cast<size_t>(width) * height * ab;
  auto* v = static_cast<img_view*>(io_mem_alloc(size));
  if (v == nullptr) return nullptr;  // the memory may refuse
  v->width = width;
  v->height = height;
  v->format = format;
  // The pixels start right after the header.
  v->pixels = reinterpret_cast<uint8_t*>(v + 1);
  v->pitch = width * cb;
  // The alpha plane follows the colour plane.
  v->alpha = ab != 0 ? v->pixels + colour : nullptr;
  v->alpha_pitch = width * ab;
  return v;
}

void pix_free(img_view* buffer) { pix_release(buffer); }

// --- images -------------------------------------------------------------------

IMG* img_new(int width, int height, int format) {
  // Before the frame buffer exists (tools, tests) the screen's format is the usual 24-bit one.
  if (format == IMG_SCREEN) format = screen.bytes_per_pixel > 0 ? screen.bytes_per_pixel : IMG_24BIT;
  // IMG_DEFAULT makes an 8-bit image.
  if (format == IMG_DEFAULT) format = IMG_8BIT;
  int64_t planes = block_size(width, height, format);
  // Unlike pix_new, a bad size or format here is fatal rather than null.
  if (width < 0 || height < 0 || img_color_bytes(format) == 0 || planes + IMG_HEADER_SIZE > kMaxBlock)
    io_fatal("img_new: cannot make an image of %i x %i, format 0x%x\n", width, height, format);
  auto* img = static_cast<IMG*>(io_mem_alloc(static_cast<size_t>(planes) + IMG_HEADER_SIZE));
  img->magic = IMG_MAGIC;
  img->width = width;
  img->height = height;
  img->format = format;
  img->data_offset = IMG_HEADER_SIZE;
  img->pitch = width * img_color_bytes(format);
  // The alpha plane follows the colour plane; zero here is what has_alpha reads as no plane.
  img->alpha_offset = (format & IMG_ALPHA) ? IMG_HEADER_SIZE + img->pitch * height : 0;
  img->alpha_pitch = width * img_alpha_bytes(format);
  img->reserved = 0;
  return img;
}

void img_free(IMG* img) { io_mem_free(img); }

void img_get_size(const IMG* img, int* width, int* height) {
  *width = img->width;
  *height = img->height;
}

uint8_t* img_pixels(const IMG* img) {
  // Offsets count from the header start; the pixels stay writable through a const IMG.
  return reinterpret_cast<uint8_t*>(const_cast<IMG*>(img)) + img->data_offset;
}

uint8_t* img_alpha(const IMG* img) {
  return has_alpha(img) ? reinterpret_cast<uint8_t*>(const_cast<IMG*>(img)) + img->alpha_offset : nullptr;
}

// The view runs from (x, y) to the image's far edges; callers clip x and y first, and a point
// outside gives a zero or negative size that the pix_ routines treat as empty.
void img_view_init(img_view* view, const IMG* img, int x, int y) {
  view->width = img->width - x;
  view->height = img->height - y;
  view->format = img->format;
  view->pixels = img_pixels(img) + static_cast<ptrdiff_t>(y) * img->pitch + x * img_color_bytes(img->format);
  view->pitch = img->pitch;
  if (has_alpha(img)) {
    view->alpha =
        img_alpha(img) + static_cast<ptrdiff_t>(y) * img->alpha_pitch + x * img_alpha_bytes(img->format);
    view->alpha_pitch = img->alpha_pitch;
  } else {
    view->alpha = nullptr;
    view->alpha_pitch = 0;
  }
}

// As img_view_init but over the frame buffer, with no alpha plane; its format is the screen's byte
// count.
void img_view_screen(img_view* view, int x, int y) {
  view->width = screen.width - x;
  view->height = screen.height - y;
  view->format = screen.bytes_per_pixel;
  view->pixels = screen.buf + static_cast<ptrdiff_t>(y) * screen.pitch + x * screen.bytes_per_pixel;
  view->pitch = screen.pitch;
  view->alpha = nullptr;
  view->alpha_pitch = 0;
}

void img_copy(IMG* dst, int x, int y, const IMG* src) {
  img_copy_rect(dst, x, y, src, 0, 0, src->width, src->height);
}

// Negative source origins shift both origins and shrink the rectangle, then negative destination
// origins do the same, e.g. sx = -3, x = 10, w = 20 becomes sx = 0, x = 13, w = 17. The far edges
// are left to the views.
void img_copy_rect(IMG* dst, int x, int y, const IMG* src, int sx, int sy, int w, int h) {
  // Clip against both images so that a careless rectangle never leaves them.
  if (sx < 0) {
    x -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    y -= sy;
    h += sy;
    sy = 0;
  }
  if (x < 0) {
    sx -= x;
    w += x;
    x = 0;
  }
  if (y < 0) {
    sy -= y;
    h += y;
    y = 0;
  }
  if (w <= 0 || h <= 0 || sx >= src->width || sy >= src->height || x >= dst->width || y >= dst->height)
    return;
  img_view d, s;
  img_view_init(&d, dst, x, y);
  img_view_init(&s, src, sx, sy);
  // Only the source is narrowed; pix_copy then takes the smaller of each size, which keeps both
  // images' far edges.
  narrow(&s, w, h);
  pix_copy(&d, &s);
}

void img_convert(IMG* dst, const IMG* src) {
  // Sizes must match exactly; otherwise nothing is converted.
  if (dst->width != src->width || dst->height != src->height) return;
  img_view d, s;
  img_view_init(&d, dst, 0, 0);
  img_view_init(&s, src, 0, 0);
  pix_convert(&d, &s);
}

void pix_convert(img_view* dst, const img_view* src) {
  int from = src->format & ~IMG_ALPHA, to = dst->format;
  int w = src->width, h = src->height;
  if (w <= 0 || h <= 0 || dst->width < w || dst->height < h) return;
  // Equal formats, alpha bit included, copy the colour rows only; the alpha plane is not touched.
  if (to == from) {
    size_t row = static_cast<size_t>(w) * img_color_bytes(from);
    for (int y = 0; y < h; y++)
      std::memcpy(dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch,
                  src->pixels + static_cast<ptrdiff_t>(y) * src->pitch, row);
    return;
  }
  // The source's alpha was already dropped, so only the destination's is stripped before the pair
  // is keyed.
  to &= ~IMG_ALPHA;
  // Converting into the same colour layout with an alpha plane is not a conversion.
  if (!is_conversion(from, to)) return;
  for (int y = 0; y < h; y++)
    convert_row(dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch,
                src->pixels + static_cast<ptrdiff_t>(y) * src->pitch, w, from, to);
}

void img_fill(IMG* img, uint32_t value) {
  img_view v;
  img_view_init(&v, img, 0, 0);
  pix_fill(&v, value);
}

void img_fill_rect(IMG* img, uint32_t value, int x, int y, int w, int h) {
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  // The left and top edges are clipped above; the right and bottom ones come from the view's width
  // and height, narrowed to w x h.
  if (w <= 0 || h <= 0 || x >= img->width || y >= img->height) return;
  img_view v;
  img_view_init(&v, img, x, y);
  narrow(&v, w, h);
  pix_fill(&v, value);
}

// Multiplies each byte of an 8-bit image by factor / 255, truncating, e.g. 200 with factor 128
// gives 100; the factor is clamped to 0 .. 255 and other formats are left alone.
void img_scale_mask(IMG* img, int factor) {
  if (img->format != IMG_8BIT) return;
  if (factor < 0) factor = 0;
  if (factor > 255) factor = 255;
  uint8_t* row = img_pixels(img);
  for (int y = 0; y < img->height; y++, row += img->pitch)
    for (int x = 0; x < img->width; x++) row[x] = static_cast<uint8_t>(row[x] * factor / 255);
}

// --- pixel routines -------------------------------------------------------------

void pix_copy(img_view* dst, const img_view* src) {
  // Copies the overlap of the two views.
  int w = src->width < dst->width ? src->width : dst->width;
  int h = src->height < dst->height ? src->height : dst->height;
  if (w <= 0 || h <= 0) return;
  // A plain row copy only when neither side has alpha; an alpha source falls through to
  // compositing.
  if (src->format == dst->format && !(dst->format & IMG_ALPHA)) {
    size_t row = static_cast<size_t>(w) * img_color_bytes(dst->format);
    for (int y = 0; y < h; y++)
      std::memcpy(dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch,
                  src->pixels + static_cast<ptrdiff_t>(y) * src->pitch, row);
    return;
  }
  // Compositing: a premultiplied 24-bit source with alpha over 24-bit colour.
  // Other pairs have no meaning here and are left alone.
  if (src->format != IMG_24BIT_ALPHA || src->alpha == nullptr || img_color_bytes(dst->format) != 3) return;
  const uint8_t* table = blend();
  for (int y = 0; y < h; y++)
    composite_row(dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch,
                  src->pixels + static_cast<ptrdiff_t>(y) * src->pitch,
                  src->alpha + static_cast<ptrdiff_t>(y) * src->alpha_pitch, w, table);
}

// The colour is 0xAARRGGBB. Views with alpha get the colour premultiplied by a and their alpha
// plane filled with a, e.g. 0x80FF0000 stores red 128; one-byte views take the low byte.
void pix_fill(img_view* view, uint32_t color) {
  int w = view->width, h = view->height;
  if (w <= 0 || h <= 0) return;
  int a = static_cast<int>(color >> 24);
  int r = (color >> 16) & 0xFF, gr = (color >> 8) & 0xFF, b = color & 0xFF;
  bool alpha = (view->format & IMG_ALPHA) != 0;
  if (alpha) {
    double x = a * kInv255;
    r = static_cast<int>(x * r + 0.5);
    gr = static_cast<int>(x * gr + 0.5);
    b = static_cast<int>(x * b + 0.5);
  }
  int cb = img_color_bytes(view->format);
  uint8_t pattern[12];
  for (int i = 0; i < 12; i += 3) {
    pattern[i] = static_cast<uint8_t>(b);
    pattern[i + 1] = static_cast<uint8_t>(gr);
    pattern[i + 2] = static_cast<uint8_t>(r);
  }
  for (int y = 0; y < h; y++) {
    uint8_t* row = view->pixels + static_cast<ptrdiff_t>(y) * view->pitch;
    if (cb == 1)
      std::memset(row, b, static_cast<size_t>(w));
    else if (cb == 3)
      fill_row3(row, w, pattern);
    if (alpha && view->alpha != nullptr)
      std::memset(view->alpha + static_cast<ptrdiff_t>(y) * view->alpha_pitch, a,
                  static_cast<size_t>(w) * img_alpha_bytes(view->format));
  }
}

// Each channel under the mask is scaled by (255 - m) / 255.
void pix_darken(img_view* dst, const img_view* mask) {
  if (!mask_fits(dst, mask)) return;
  const uint8_t* table = blend();
  for (int y = 0; y < mask->height; y++)
    darken_row(dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch,
               mask->pixels + static_cast<ptrdiff_t>(y) * mask->pitch, mask->width, table);
}

// A zero colour takes the darken path through the table; any other colour pulls each channel
// towards it by m / 256, skipping pixels where the mask is 0.
void pix_tint(img_view* dst, uint32_t color, const img_view* mask) {
  if (color == 0) {
    pix_darken(dst, mask);
    return;
  }
  if (!mask_fits(dst, mask)) return;
  int r = (color >> 16) & 0xFF, gr = (color >> 8) & 0xFF, b = color & 0xFF;
  for (int y = 0; y < mask->height; y++) {
    uint8_t* d = dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch;
    const uint8_t* m = mask->pixels + static_cast<ptrdiff_t>(y) * mask->pitch;
    for (int x = 0; x < mask->width; x++, d += 3) {
      int v = m[x];
      if (v == 0) continue;
      d[0] = towards(d[0], b, v);
      d[1] = towards(d[1], gr, v);
      d[2] = towards(d[2], r, v);
    }
  }
}

// Moves each destination pixel towards the other view's pixel by the mask's value over 256; other
// must be 3-byte and cover the mask.
void pix_crossfade(img_view* dst, const img_view* other, const img_view* mask) {
  if (!mask_fits(dst, mask) || img_color_bytes(other->format) != 3 || other->width < mask->width ||
      other->height < mask->height)
    return;
  for (int y = 0; y < mask->height; y++) {
    uint8_t* d = dst->pixels + static_cast<ptrdiff_t>(y) * dst->pitch;
    const uint8_t* o = other->pixels + static_cast<ptrdiff_t>(y) * other->pitch;
    const uint8_t* m = mask->pixels + static_cast<ptrdiff_t>(y) * mask->pitch;
    for (int x = 0; x < mask->width; x++, d += 3, o += 3) {
      d[0] = towards(d[0], o[0], m[x]);
      d[1] = towards(d[1], o[1], m[x]);
      d[2] = towards(d[2], o[2], m[x]);
    }
  }
}
