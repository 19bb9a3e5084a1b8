// IMG records in files. A record is checked against what the file holds before
// anything is allocated, so a damaged box or saved game costs a message, never
// a crash or a giant allocation. Rows padded in the file are read into an
// unpadded image; records are always written unpadded.
#include "gfx/imgfile.h"

#include <sys/stat.h>

#include <cstddef>

#include "gfx/img.h"

namespace {

constexpr int64_t kMaxBlock = 0x7FFFFFFF;

int32_t get32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

void put32(uint8_t* p, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Reads the 36 header bytes at the position; false when fewer arrive or the magic is wrong.
bool read_header(FILE* f, IMG* h) {
  uint8_t raw[IMG_HEADER_SIZE];
  if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return false;
  h->magic = get32(raw);
  h->width = get32(raw + 4);
  h->height = get32(raw + 8);
  h->format = get32(raw + 12);
  h->data_offset = get32(raw + 16);
  h->pitch = get32(raw + 20);
  h->alpha_offset = get32(raw + 24);
  h->alpha_pitch = get32(raw + 28);
  h->reserved = get32(raw + 32);
  return h->magic == IMG_MAGIC;
}

bool known_format(int format) {
  return format == IMG_8BIT || format == IMG_16BIT || format == IMG_24BIT || format == IMG_24BIT_ALPHA;
}

// Bytes the file holds from position p on, or -1 when the stream cannot tell.
int64_t bytes_from(FILE* f, long p) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size) - p;
}

// Reads height rows of row bytes spaced pitch apart in the file into rows spaced stride apart.
bool read_plane(FILE* f, uint8_t* dst, int stride, int row, int pitch, int height) {
  for (int y = 0; y < height; y++, dst += stride) {
    if (std::fread(dst, 1, row, f) != static_cast<size_t>(row)) return false;
    if (pitch > row && std::fseek(f, pitch - row, SEEK_CUR) != 0) return false;
  }
  return true;
}

bool write_plane(FILE* f, const uint8_t* src, int stride, int row, int height) {
  for (int y = 0; y < height; y++, src += stride)
    if (std::fwrite(src, 1, row, f) != static_cast<size_t>(row)) return false;
  return true;
}

IMG* fail_read(FILE* f, long p, IMG* img) {
  img_free(img);
  std::fseek(f, p, SEEK_SET);
  pix_error("IMG loader: unknown error");
  return nullptr;
}

}  // namespace

int img_check(const IMG* h, int64_t size) {
  if (h->magic != IMG_MAGIC || h->width <= 0 || h->height <= 0 || !known_format(h->format)) return 0;
  int64_t w = h->width, rows = h->height;
  int64_t cb = img_color_bytes(h->format), ab = img_alpha_bytes(h->format);
  // Width times height alone can pass the largest 64-bit number once the bytes per pixel count.
  if (w > kMaxBlock / rows || IMG_HEADER_SIZE + w * rows * (cb + ab) > kMaxBlock) return 0;
  if (h->data_offset < IMG_HEADER_SIZE || h->pitch < w * cb) return 0;
  if (h->data_offset + static_cast<int64_t>(h->pitch) * rows > size) return 0;
  if (ab != 0 && h->alpha_offset == 0) return 0;
  if (h->alpha_offset != 0) {
    if (h->alpha_offset < IMG_HEADER_SIZE || h->alpha_pitch < w * ab) return 0;
    if (h->alpha_offset + static_cast<int64_t>(h->alpha_pitch) * rows > size) return 0;
  }
  return 1;
}

IMG* img_read(FILE* f) {
  long p = std::ftell(f);
  if (p < 0) return fail_read(f, 0, nullptr);
  IMG h;
  if (!read_header(f, &h)) return fail_read(f, p, nullptr);
  // Everything the header points at must be in the file before a byte is allocated.
  int64_t held = bytes_from(f, p);
  if (!img_check(&h, held < 0 ? kMaxBlock : held)) return fail_read(f, p, nullptr);
  IMG* img = img_new(h.width, h.height, h.format);
  if (std::fseek(f, p + h.data_offset, SEEK_SET) != 0 ||
      !read_plane(f, img_pixels(img), img->pitch, img->pitch, h.pitch, h.height))
    return fail_read(f, p, img);
  if (h.format & IMG_ALPHA) {
    if (std::fseek(f, p + h.alpha_offset, SEEK_SET) != 0 ||
        !read_plane(f, img_alpha(img), img->alpha_pitch, img->alpha_pitch, h.alpha_pitch, h.height))
      return fail_read(f, p, img);
  }
  return img;
}

int img_write(FILE* f, const IMG* img) {
  int cb = img_color_bytes(img->format), ab = img_alpha_bytes(img->format);
  int row = img->width * cb, alpha_row = img->width * ab;
  uint8_t raw[IMG_HEADER_SIZE];
  put32(raw + 0, IMG_MAGIC);
  put32(raw + 4, img->width);
  put32(raw + 8, img->height);
  put32(raw + 12, img->format);
  put32(raw + 16, IMG_HEADER_SIZE);
  put32(raw + 20, row);
  put32(raw + 24, ab != 0 ? IMG_HEADER_SIZE + row * img->height : 0);
  put32(raw + 28, alpha_row);
  put32(raw + 32, 0);
  bool ok = std::fwrite(raw, 1, sizeof raw, f) == sizeof raw &&
            write_plane(f, img_pixels(img), img->pitch, row, img->height);
  if (ok && ab != 0)
    ok =
        img_alpha(img) != nullptr && write_plane(f, img_alpha(img), img->alpha_pitch, alpha_row, img->height);
  if (!ok) pix_error("IMG saver: unknown error");
  return ok ? 1 : 0;
}

int img_read_header(FILE* f, int* width, int* height, int* format) {
  long p = std::ftell(f);
  if (p < 0) return 1;
  IMG h;
  bool ok = read_header(f, &h);
  std::fseek(f, p, SEEK_SET);
  if (!ok) return 1;
  *width = h.width;
  *height = h.height;
  *format = h.format;
  return 0;
}
