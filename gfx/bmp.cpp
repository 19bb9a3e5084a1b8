// BMP files come from every paint program there is, and from anywhere, so the
// header is checked whole before a byte of pixels is allocated: the size, the
// palette, and that an uncompressed picture's rows are really in the file.
// Every pixel written lands inside the buffer; a run, a delta or a palette
// index that would leave the picture or the palette fails the read.
#include "gfx/bmp.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "io/files.h"
#include "io/mem.h"

namespace {

constexpr int kFileHeader = 14;
constexpr int kMaxInfoHeader = 124;
constexpr uint32_t kRgb = 0, kRle8 = 1, kBitFields = 3;

struct Header {
  int width = 0;
  int height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kRgb;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  int colours = 0;                // palette entries
  uint8_t palette[256][3] = {};   // blue, green, red
  long start = 0;                 // stream position of the "BM"
  int64_t data_offset = 0;        // pixels, from the "BM"
  int64_t stride = 0;             // stored bytes per row
  int format = IMG_24BIT;
};

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

bool read_all(FILE* f, void* to, size_t n) { return std::fread(to, 1, n, f) == n; }

bool fail(const char* message) {
  pix_error(message);
  return false;
}

// Reads and checks the headers (and the palette) at the stream's position,
// leaving the stream somewhere behind them.
bool parse(FILE* f, Header* h) {
  h->start = std::ftell(f);
  if (h->start < 0) return fail("BMP: cannot read file");
  uint8_t fh[kFileHeader], ih[kMaxInfoHeader] = {};
  if (!read_all(f, fh, sizeof fh) || fh[0] != 'B' || fh[1] != 'M') return fail("BMP: not a bitmap");
  h->data_offset = get32(fh + 10);
  if (!read_all(f, ih, 4)) return fail("BMP: truncated file");
  uint32_t size = get32(ih);
  if (size != 12 && size != 40 && size != 64 && size != 108 && size != 124)
    return fail("BMP: unsupported info header");
  if (!read_all(f, ih + 4, size - 4)) return fail("BMP: truncated file");

  int64_t width, height;
  int planes;
  uint32_t used = 0;
  if (size == 12) {
    width = get16(ih + 4);
    height = get16(ih + 6);
    planes = get16(ih + 8);
    h->bits = get16(ih + 10);
    if (h->bits != 8 && h->bits != 24) return fail("BMP: unsupported bit count");
    // A core palette has no count: it fills the room up to the pixels, 256 entries at most.
    int64_t room = (h->data_offset - kFileHeader - 12) / 3;
    used = room >= 256 || room <= 0 ? 256 : static_cast<uint32_t>(room);
  } else {
    width = static_cast<int32_t>(get32(ih + 4));
    height = static_cast<int32_t>(get32(ih + 8));
    planes = get16(ih + 12);
    h->bits = get16(ih + 14);
    h->compression = get32(ih + 16);
    used = get32(ih + 32);
    if (h->bits != 8 && h->bits != 16 && h->bits != 24 && h->bits != 32)
      return fail("BMP: unsupported bit count");
    if (h->compression != kRgb && h->compression != kRle8 && h->compression != kBitFields)
      return fail("BMP: unsupported compression");
    if ((h->compression == kRle8 && h->bits != 8) || (h->compression == kBitFields && h->bits == 8))
      return fail("BMP: unsupported compression");
    if (used > 256) return fail("BMP: too many colours");
    if (used == 0) used = 256;
    if (h->compression == kBitFields) {
      // The newer headers hold the masks themselves; the older ones are followed by them.
      uint8_t m[12];
      if (size >= 108)
        std::memcpy(m, ih + 40, sizeof m);
      else if (!read_all(f, m, sizeof m))
        return fail("BMP: truncated file");
      for (int k = 0; k < 3; k++) h->masks[k] = get32(m + 4 * k);
    }
  }
  if (planes != 1) return fail("BMP: planes must be 1");
  if (height < 0) {
    h->top_down = true;
    height = -height;
  }
  if (width <= 0 || height <= 0 || !pic_size_ok(width, height)) return fail("BMP: wrong picture size");
  h->width = static_cast<int>(width);
  h->height = static_cast<int>(height);
  h->format = h->bits == 16 ? IMG_16BIT : IMG_24BIT;
  h->stride = (width * (h->bits / 8) + 3) / 4 * 4;
  if (h->compression != kBitFields) {
    if (h->bits == 16) {
      h->masks[0] = 0x7C00, h->masks[1] = 0x3E0, h->masks[2] = 0x1F;
    } else {
      h->masks[0] = 0xFF0000, h->masks[1] = 0xFF00, h->masks[2] = 0xFF;
    }
  }

  if (h->bits == 8) {
    int entry = size == 12 ? 3 : 4;
    uint8_t raw[256 * 4];
    if (!read_all(f, raw, used * entry)) return fail("BMP: truncated file");
    for (uint32_t i = 0; i < used; i++) std::memcpy(h->palette[i], raw + i * entry, 3);
    h->colours = static_cast<int>(used);
  }

  // The rows of an uncompressed picture must be in the file before they are
  // allocated for (the last row may lack its padding). Runs can pack a large
  // picture into a few bytes, so for them only the picture limit holds.
  long total = io_file_size(f);
  if (total >= 0 && h->compression != kRle8) {
    int64_t need = h->data_offset + h->stride * (height - 1) + width * (h->bits / 8);
    if (h->start + need > total) return fail("BMP: truncated file");
  }
  return true;
}

// A colour field of a mask: its lowest bit and its largest value.
struct Field {
  uint32_t mask;
  int shift;
  uint32_t max;
};

Field field_of(uint32_t mask) {
  Field f{mask, 0, 0};
  if (mask == 0) return f;
  while (!(mask & (1u << f.shift))) f.shift++;
  f.max = mask >> f.shift;
  return f;
}

// A field scaled to 8 bits; an 8-bit field is taken as it is.
uint8_t to8(uint32_t value, const Field& f) {
  uint32_t v = (value & f.mask) >> f.shift;
  if (f.max == 255) return static_cast<uint8_t>(v);
  if (f.max == 0) return 0;
  return static_cast<uint8_t>((uint64_t{v} * 255 + f.max / 2) / f.max);
}

// A field scaled to 5 bits, rounded: ((f << 16) * 31 / m + 0x8000) >> 16.
uint32_t to5(uint32_t value, const Field& f) {
  uint64_t v = (value & f.mask) >> f.shift;
  if (f.max == 0) return 0;
  return static_cast<uint32_t>(((v << 16) * 31 / f.max + 0x8000) >> 16);
}

uint8_t* row_of(img_view* b, const Header& h, int y) {
  int row = h.top_down ? y : h.height - 1 - y;
  return b->pixels + static_cast<ptrdiff_t>(row) * b->pitch;
}

bool read_rows(FILE* f, const Header& h, img_view* b) {
  auto* raw = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(h.stride)));
  const Field r = field_of(h.masks[0]), g = field_of(h.masks[1]), bl = field_of(h.masks[2]);
  const bool plain32 = h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF;
  const size_t row_bytes = static_cast<size_t>(h.width) * (h.bits / 8);
  bool ok = true;
  for (int y = 0; y < h.height && ok; y++) {
    // The last row's padding may be missing from the file.
    size_t want = y == h.height - 1 ? row_bytes : static_cast<size_t>(h.stride);
    if (!read_all(f, raw, want)) {
      ok = fail("BMP: truncated file");
      break;
    }
    uint8_t* d = row_of(b, h, y);
    const uint8_t* s = raw;
    switch (h.bits) {
      case 8:
        for (int x = 0; x < h.width; x++, d += 3) {
          if (s[x] >= h.colours) {
            ok = fail("BMP: colour index beyond the palette");
            break;
          }
          std::memcpy(d, h.palette[s[x]], 3);
        }
        break;
      case 16:
        for (int x = 0; x < h.width; x++, s += 2, d += 2) {
          uint32_t v = get16(s);
          put16(d, to5(v, r) << 10 | to5(v, g) << 5 | to5(v, bl));
        }
        break;
      case 24:
        std::memcpy(d, s, row_bytes);
        break;
      case 32:
        if (plain32) {
          for (int x = 0; x < h.width; x++, s += 4, d += 3) std::memcpy(d, s, 3);
        } else {
          for (int x = 0; x < h.width; x++, s += 4, d += 3) {
            uint32_t v = get32(s);
            d[0] = to8(v, bl);
            d[1] = to8(v, g);
            d[2] = to8(v, r);
          }
        }
        break;
    }
  }
  io_mem_free(raw);
  return ok;
}

// Bytes of the stream one at a time, read in pieces; -1 at the end.
struct Bytes {
  FILE* f;
  uint8_t buf[8192];
  size_t n = 0, at = 0;
  int next() {
    if (at == n) {
      n = std::fread(buf, 1, sizeof buf, f);
      at = 0;
      if (n == 0) return -1;
    }
    return buf[at++];
  }
};

// RLE8: runs of one colour, escapes for end of line, end of picture, a jump
// ahead, and literal runs padded to a whole word. Writers may run on into the
// row's padding (ImageMagick does): those pixels are dropped, but nothing may
// run past the stored row or below the last one. The end of the file counts
// as the end of the picture; pixels never painted stay black.
bool read_rle8(FILE* f, const Header& h, img_view* b) {
  for (int y = 0; y < h.height; y++) std::memset(row_of(b, h, y), 0, static_cast<size_t>(h.width) * 3);
  Bytes in{f};
  const int64_t row_end = h.stride;  // the width rounded up to whole words
  int64_t x = 0;
  int y = 0;
  // Paints one palette colour at the next pixel of the line.
  auto paint = [&](int index) {
    if (index >= h.colours) return fail("BMP: colour index beyond the palette");
    if (x < h.width) std::memcpy(row_of(b, h, y) + x * 3, h.palette[index], 3);
    x++;
    return true;
  };
  for (;;) {
    int count = in.next(), value = in.next();
    if (count < 0 || value < 0) return true;
    if (count > 0) {
      if (y >= h.height || x + count > row_end) return fail("BMP: run leaves the picture");
      for (int k = 0; k < count; k++)
        if (!paint(value)) return false;
    } else if (value == 0) {  // end of line
      if (y >= h.height) return fail("BMP: run leaves the picture");
      x = 0;
      y++;
    } else if (value == 1) {  // end of picture
      return true;
    } else if (value == 2) {  // delta: right dx, down dy rows
      int dx = in.next(), dy = in.next();
      if (dx < 0 || dy < 0) return true;
      if (x + dx > row_end || y + dy > h.height) return fail("BMP: delta leaves the picture");
      x += dx;
      y += dy;
    } else {  // a literal run of value indices, padded to an even count
      if (y >= h.height || x + value > row_end) return fail("BMP: run leaves the picture");
      for (int k = 0; k < value; k++) {
        int index = in.next();
        if (index < 0) return true;
        if (!paint(index)) return false;
      }
      if (value & 1) in.next();
    }
  }
}

}  // namespace

int bmp_read_header(FILE* file, int* width, int* height, int* format) {
  Header h;
  bool ok = parse(file, &h);
  if (h.start >= 0) std::fseek(file, h.start, SEEK_SET);
  if (ok) {
    *width = h.width;
    *height = h.height;
    *format = h.format;
  }
  return ok ? 1 : 0;
}

int bmp_read(FILE* file, img_view* buffer) {
  Header h;
  bool ok = parse(file, &h);
  if (ok && (h.width != buffer->width || h.height != buffer->height || h.format != buffer->format))
    ok = fail("BMP: unknown error");
  if (ok && std::fseek(file, h.start + static_cast<long>(h.data_offset), SEEK_SET) != 0)
    ok = fail("BMP: truncated file");
  if (ok) ok = h.compression == kRle8 ? read_rle8(file, h, buffer) : read_rows(file, h, buffer);
  return ok ? 1 : 0;
}

int bmp_write(FILE* file, const img_view* buffer) {
  if (buffer == nullptr || buffer->format != IMG_24BIT) return 0;
  const int width = buffer->width, height = buffer->height;
  const int64_t stride = (static_cast<int64_t>(width) * 3 + 3) / 4 * 4;
  const int64_t size = stride * height + 54;
  if (width <= 0 || height <= 0 || size > UINT32_MAX) return 0;
  uint8_t head[54] = {'B', 'M'};
  put32(head + 2, static_cast<uint32_t>(size));
  put32(head + 10, 54);
  put32(head + 14, 40);
  put32(head + 18, static_cast<uint32_t>(width));
  put32(head + 22, static_cast<uint32_t>(height));
  put16(head + 26, 1);
  put16(head + 28, 24);
  put32(head + 38, 2835);  // 72 dots per inch
  put32(head + 42, 2835);
  if (std::fwrite(head, 1, sizeof head, file) != sizeof head) return 0;
  auto* row = static_cast<uint8_t*>(io_mem_alloc(static_cast<size_t>(stride)));
  std::memset(row, 0, static_cast<size_t>(stride));
  bool ok = true;
  for (int y = height - 1; y >= 0 && ok; y--) {
    std::memcpy(row, buffer->pixels + static_cast<ptrdiff_t>(y) * buffer->pitch,
                static_cast<size_t>(width) * 3);
    ok = std::fwrite(row, 1, static_cast<size_t>(stride), file) == static_cast<size_t>(stride);
  }
  io_mem_free(row);
  return ok ? 1 : 0;
}
