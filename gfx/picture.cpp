// The current picture and the road from a file to it: the extension picks the
// codec, the codec's header gives size and format, a buffer of exactly that
// is made and the codec's body fills it. A picture that fails anywhere on the
// road is freed there; the caller only ever sees a whole picture or none.
#include "gfx/picture.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "data/pack.h"
#include "gfx/bmp.h"
#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "gfx/picture_probe.h"
#include "gfx/resample.h"
#include "gfx/tiff.h"
#include "io/diskio.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

// Pairs of description and patterns for the open-file dialog; the literal's
// own zero ends the table with an empty pair.
constexpr char kFilters[] =
    "All Formats\0*.JPG;*.JPE;*.JIF;*.JPEG;*.JFIF;*.TIF;*.TIFF;*.BMP;*.RLE;*.DIB\0"
    "BMP (*.BMP;*.RLE;*.DIB)\0*.BMP;*.RLE;*.DIB\0"
    "JPEG (*.JPG;*.JPE;*.JIF;*.JPEG;*.JFIF)\0*.JPG;*.JPE;*.JIF;*.JPEG;*.JFIF\0"
    "TIFF (*.TIF;*.TIFF) uncompressed\0*.TIF;*.TIFF\0";

enum Codec { kNoCodec, kTiff, kJpeg, kBmp };

typedef int (*header_fn)(FILE*, int*, int*, int*);
typedef int (*body_fn)(FILE*, img_view*);

struct State {
  img_view* current = nullptr;
  int64_t max_pixels = PIC_MAX_PIXELS;
};
State g;

// The text after the last ".", at most four characters, upper-cased, found in
// a codec's pattern list.
Codec codec_of(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr || dot[1] == 0) return kNoCodec;
  char ext[5] = "";
  int n = 0;
  for (const char* p = dot + 1; *p != 0 && n < 4; p++)
    ext[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  ext[n] = 0;
  if (std::strstr("*.TIF;*.TIFF", ext) != nullptr) return kTiff;
  if (std::strstr("*.JPG;*.JPE;*.JIF;*.JPEG;*.JFIF", ext) != nullptr) return kJpeg;
  if (std::strstr("*.BMP;*.RLE;*.DIB", ext) != nullptr) return kBmp;
  return kNoCodec;
}

// Header, a buffer of its size and format, body; null when any step fails.
img_view* read_stream(FILE* f, header_fn header, body_fn body) {
  int w, h, format;
  if (f == nullptr || !header(f, &w, &h, &format)) return nullptr;
  img_view* b = pix_new(w, h, format);
  if (b == nullptr) return nullptr;
  if (!body(f, b)) {
    pix_free(b);
    return nullptr;
  }
  return b;
}

img_view* read_jpeg(FILE* f) { return read_stream(f, jpg_read_header, jpg_read); }

// A JPEG member of the data pack, decoded from a stream that ends where the
// member does: the pack's shared handle would let the decoder read on into the
// next member when this one is cut short, and count a broken picture as whole.
img_view* read_member_jpeg(int index) {
  uint32_t size = dp_get_size(index);
  if (size == 0 || dp_fopen(index) == nullptr) return nullptr;
  void* bytes = io_mem_alloc(size);
  dp_fread(bytes, size);
  dp_fclose();
  FILE* f = fmemopen(bytes, size, "rb");
  img_view* b = f != nullptr ? read_jpeg(f) : nullptr;
  if (f != nullptr) std::fclose(f);
  io_mem_free(bytes);
  return b;
}

img_view* read_file(const char* path) {
  switch (codec_of(path)) {
    case kTiff: {
      int w, h, format;
      if (!tif_read_header(path, &w, &h, &format)) return nullptr;
      img_view* b = pix_new(w, h, format);
      if (b != nullptr && !tif_read(path, b)) {
        pix_free(b);
        b = nullptr;
      }
      return b;
    }
    case kJpeg:
    case kBmp: {
      FILE* f = io_fopen(path, "rb");
      img_view* b = codec_of(path) == kJpeg ? read_jpeg(f) : read_stream(f, bmp_read_header, bmp_read);
      io_fclose(f);
      return b;
    }
    default:
      return nullptr;
  }
}

// The buffer in 24 bits: itself when it already is, else a converted copy (the buffer is freed).
img_view* to_24bit(img_view* b) {
  if (b == nullptr || b->format == IMG_24BIT) return b;
  img_view* c = pix_new(b->width, b->height, IMG_24BIT);
  pix_convert(c, b);
  pix_free(b);
  return c;
}

IMG* image_of(const img_view* b) {
  IMG* img = img_new(b->width, b->height, IMG_SCREEN);
  img_view v;
  img_view_init(&v, img, 0, 0);
  pix_convert(&v, b);
  return img;
}

// A new picture takes the place of the old one; a picture still held is freed
// rather than lost.
void set_current(img_view* b) {
  pix_free(g.current);
  g.current = b;
}

// Runs a writer on a new file beside path and renames it over path only when
// every byte reached the disk, so a failed save leaves the old file whole.
template <typename Writer>
int save_aside(const char* path, Writer write) {
  if (path == nullptr || g.current == nullptr) return 0;
  disk_new f;
  if (disk_create(&f, path) == nullptr) return 0;
  if (write(f.file) == 0) {
    disk_discard(&f);
    return 0;
  }
  return disk_commit(&f);
}

}  // namespace

const char* pic_filters() { return kFilters; }

int pic_load(const char* path) {
  pic_free();
  if (path == nullptr) return 0;
  img_view* b = to_24bit(read_file(path));
  set_current(b);
  return b != nullptr ? 1 : 0;
}

int gformat_jpg_read(FILE* file) {
  pic_free();
  img_view* b = read_jpeg(file);
  set_current(b);
  return b != nullptr ? 1 : 0;
}

int pic_load_jpg(const char* path) {
  pic_free();
  if (path == nullptr) return 0;
  FILE* f = io_fopen(path, "rb");
  if (f == nullptr) return 0;
  int ok = gformat_jpg_read(f);
  io_fclose(f);
  return ok;
}

IMG* pic_load_img(const char* path) {
  // Decoded aside, so a picture the caller holds is not disturbed.
  FILE* f = path != nullptr ? io_fopen(path, "rb") : nullptr;
  img_view* b = read_jpeg(f);
  io_fclose(f);
  if (b == nullptr) return nullptr;
  IMG* img = image_of(b);
  pix_free(b);
  return img;
}

int pic_read_header(const char* path, int* width, int* height, int* format) {
  if (path == nullptr) return 0;
  int w = 0, h = 0, fmt = 0, ok = 0;
  Codec codec = codec_of(path);
  if (codec == kTiff) {
    ok = tif_read_header(path, &w, &h, &fmt);
  } else if (codec != kNoCodec) {
    FILE* f = io_fopen(path, "rb");
    if (f != nullptr)
      ok = codec == kJpeg ? jpg_read_header(f, &w, &h, &fmt) : bmp_read_header(f, &w, &h, &fmt);
    io_fclose(f);
  }
  if (!ok) return 0;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (format != nullptr) *format = fmt;
  return 1;
}

void pic_get_size(int* width, int* height) {
  *width = g.current != nullptr ? g.current->width : 0;
  *height = g.current != nullptr ? g.current->height : 0;
}

int pic_resize(int width, int height, int smooth) {
  img_view* old = g.current;
  if (old == nullptr || (old->format != IMG_8BIT && old->format != IMG_24BIT) || !pic_size_ok(width, height))
    return 0;
  img_view* b = pix_new(width, height, old->format);
  if (b == nullptr) return 0;
  // A scaler that could not work leaves b unfilled: keep the picture we have.
  if (!img_resample(b, old, smooth ? RESAMPLE_HERMITE : RESAMPLE_NEAREST)) {
    pix_free(b);
    return 0;
  }
  set_current(b);
  return 1;
}

IMG* pic_to_img() { return g.current != nullptr ? image_of(g.current) : nullptr; }

const img_view* pic_current() { return g.current; }

void pic_free() {
  pix_free(g.current);
  g.current = nullptr;
}

int pic_write_jpg(FILE* file, int quality) {
  if (file == nullptr || g.current == nullptr) return 0;
  return jpg_write(file, g.current, quality);
}

int pic_save_jpg(const char* path, int quality) {
  return save_aside(path, [quality](FILE* f) { return jpg_write(f, g.current, quality); });
}

int pic_save_bmp(const char* path) {
  if (g.current == nullptr || g.current->format != IMG_24BIT) return 0;
  return save_aside(path, [](FILE* f) { return bmp_write(f, g.current); });
}

IMG* pic_load_member(const char* name) {
  int index = dp_get_index(name, 0);
  img_view* b = index >= 0 ? read_member_jpeg(index) : nullptr;
  if (b == nullptr) return nullptr;
  IMG* img = image_of(b);
  pix_free(b);
  return img;
}

void* jpg_loader(int file_index, uint32_t* size) {
  img_view* b = read_member_jpeg(file_index);
  if (b == nullptr) io_fatal("jpg_loader: gformat_jpg_read %s", dp_get_name(file_index));
  IMG* img = image_of(b);
  pix_free(b);
  // image_of makes an unpadded image: header and planes are the whole block.
  if (size != nullptr)
    *size = static_cast<uint32_t>(IMG_HEADER_SIZE + static_cast<int64_t>(img->pitch) * img->height +
                                  static_cast<int64_t>(img->alpha_pitch) * img->height);
  return img;
}

int pic_size_ok(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= PIC_MAX_SIDE && height <= PIC_MAX_SIDE &&
                 width * height <= g.max_pixels
             ? 1
             : 0;
}

int64_t pic_max_pixels() { return g.max_pixels; }

int64_t pic_set_max_pixels(int64_t pixels) {
  int64_t old = g.max_pixels;
  g.max_pixels = pixels < 1 ? 1 : (pixels > PIC_MAX_PIXELS ? PIC_MAX_PIXELS : pixels);
  return old;
}
