// JPEG pictures in a web page: the page decodes every JPEG stream it carries
// with the browser's own decoder before the game starts, and keeps the
// pixels by the stream's length and hash. Reading a JPEG here walks its
// markers to find where the stream ends, hashes those bytes and takes the
// page's pixels. The header (size and colour) comes from the stream itself,
// so a picture the page could not decode fails like a damaged file.
#include "gfx/jpeg.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "io/mem.h"
#include "io/web/web.h"

namespace {

// Longest stream taken: far beyond any picture a box carries.
constexpr long kMaxStream = 256L << 20;

struct Stream {
  long start = 0;
  long length = 0;
  int width = 0, height = 0, components = 0;
};

int byte(FILE* f, long* at) {
  int c = std::fgetc(f);
  if (c != EOF) ++*at;
  return c;
}

// Walks the markers from the stream's position to the end of the picture.
// The file is left somewhere inside; false for anything that is no whole JPEG.
bool walk(FILE* f, Stream* s) {
  s->start = std::ftell(f);
  if (s->start < 0) return false;
  long at = 0;
  if (byte(f, &at) != 0xFF || byte(f, &at) != 0xD8) return false;
  for (;;) {
    int c = byte(f, &at);
    if (c != 0xFF) return false;
    int marker;
    do marker = byte(f, &at);
    while (marker == 0xFF);
    if (marker == EOF || at > kMaxStream) return false;
    if (marker == 0xD9) break;  // the end of the picture
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    int hi = byte(f, &at), lo = byte(f, &at);
    if (hi == EOF || lo == EOF) return false;
    long size = (hi << 8 | lo) - 2;
    if (size < 0) return false;
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && size >= 6) {
      int head[6];
      for (int& h : head)
        if ((h = byte(f, &at)) == EOF) return false;
      s->height = head[1] << 8 | head[2];
      s->width = head[3] << 8 | head[4];
      s->components = head[5];
      size -= 6;
    }
    if (size > 0 && std::fseek(f, size, SEEK_CUR) != 0) return false;
    at += size;
    if (marker != 0xDA) continue;
    // The scan's coded bytes run to the next marker that is no restart.
    for (;;) {
      c = byte(f, &at);
      if (c == EOF || at > kMaxStream) return false;
      if (c != 0xFF) continue;
      int next = byte(f, &at);
      while (next == 0xFF) next = byte(f, &at);
      if (next == EOF) return false;
      if (next == 0 || (next >= 0xD0 && next <= 0xD7)) continue;
      std::fseek(f, -2, SEEK_CUR);
      at -= 2;
      break;
    }
  }
  s->length = at;
  return s->width > 0 && s->height > 0 && (s->components == 1 || s->components == 3);
}

// FNV-1a over the stream's bytes, as the page hashes them.
bool hash_of(FILE* f, const Stream& s, uint32_t* hash) {
  if (std::fseek(f, s.start, SEEK_SET) != 0) return false;
  uint32_t h = 2166136261u;
  uint8_t chunk[4096];
  for (long left = s.length; left > 0;) {
    size_t n = std::fread(chunk, 1, left < 4096 ? static_cast<size_t>(left) : sizeof chunk, f);
    if (n == 0) return false;
    for (size_t i = 0; i < n; i++) h = (h ^ chunk[i]) * 16777619u;
    left -= static_cast<long>(n);
  }
  *hash = h;
  return true;
}

}  // namespace

int jpg_read_header(FILE* file, int* width, int* height, int* format) {
  Stream s;
  bool ok = walk(file, &s);
  if (s.start >= 0 && std::fseek(file, s.start, SEEK_SET) != 0) ok = false;
  if (!ok) {
    pix_error("JPG: not a whole picture");
    return 0;
  }
  *width = s.width;
  *height = s.height;
  *format = s.components == 1 ? IMG_8BIT : IMG_24BIT;
  if (!pic_size_ok(s.width, s.height)) {
    pix_error("JPG: picture too large");
    return 0;
  }
  return 1;
}

int jpg_read(FILE* file, img_view* buffer) {
  if (buffer == nullptr || (buffer->format != IMG_8BIT && buffer->format != IMG_24BIT)) return 0;
  Stream s;
  uint32_t hash = 0;
  if (!walk(file, &s) || !hash_of(file, s, &hash)) {
    pix_error("JPG: not a whole picture");
    return 0;
  }
  int32_t w = 0, h = 0;
  if (!web_picture_size(static_cast<int32_t>(s.length), hash, &w, &h) || w != buffer->width ||
      h != buffer->height || w != s.width || h != s.height) {
    pix_error("JPG: the page has no such picture");
    return 0;
  }
  web_picture_pixels(static_cast<int32_t>(s.length), hash, buffer->pixels, buffer->pitch,
                     buffer->format == IMG_8BIT ? 1 : 3);
  return 1;
}

// A page saves no pictures.
int jpg_write(FILE* file, const img_view* buffer, int quality) { return 0; }
