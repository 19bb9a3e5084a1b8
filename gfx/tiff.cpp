// TIFF reading. libtiff's complaints and our own refusals reach the imaging
// error hook as "module message."; nothing goes to standard error. Every check
// is made before the picture is allocated: the size, the layout of the
// samples, that a scanline holds a whole row, and that an uncompressed
// picture's rows can be in the file at all.
#include "gfx/tiff.h"

#include <sys/stat.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "io/mem.h"

namespace {

constexpr int kMaxSamples = 16;

struct Info {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 0;
  uint16_t samples = 0;
  uint16_t photometric = 0;
  int format = 0;
  bool grey_palette = false;
  uint8_t palette[256][3] = {};  // blue, green, red
};

void report(const char* module, const char* fmt, va_list args) {
  char text[512], line[600];
  std::vsnprintf(text, sizeof text, fmt, args);
  std::snprintf(line, sizeof line, "%s %s.", module != nullptr ? module : "TIFFLIB", text);
  pix_error(line);
}

int on_message(TIFF*, void*, const char* module, const char* fmt, va_list args) {
  report(module, fmt, args);
  return 1;  // told: libtiff's own handlers stay quiet
}

// Our own refusals, told as libtiff's are with the module "TIF:".
bool refuse(const char* message) {
  char line[200];
  std::snprintf(line, sizeof line, "TIF: %s.", message);
  pix_error(line);
  return false;
}

TIFF* open(const char* path) {
  TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
  // No single block of libtiff's may be larger than a strip of the largest
  // picture we accept.
  TIFFOpenOptionsSetMaxSingleMemAlloc(o, static_cast<tmsize_t>(pic_max_pixels() * 4 + (1 << 20)));
  TIFFOpenOptionsSetErrorHandlerExtR(o, on_message, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(o, on_message, nullptr);
  // "m": read, not map, so a file cut short while open cannot bring the game down.
  TIFF* t = TIFFOpenExt(path, "rm", o);
  TIFFOpenOptionsFree(o);
  return t;
}

// Checks the directory in the order the messages are listed and works out
// the format; false with the message told.
bool check(TIFF* t, const char* path, Info* in) {
  uint16_t orientation = 0, compression = 0, planar = 0;
  TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
  if (orientation != ORIENTATION_TOPLEFT) return refuse("wrong orientation");
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &in->bits);
  if (in->bits != 1 && in->bits != 4 && in->bits != 8)
    return refuse("only 1, 4 or 8 bits per channel allowed");
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
  if (compression != COMPRESSION_NONE && compression != COMPRESSION_LZW && compression != COMPRESSION_JPEG &&
      compression != COMPRESSION_PACKBITS)
    return refuse("unsupported compression method");
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &in->photometric) || in->photometric >= 4)
    return refuse("invalid photometric");
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  if (planar != PLANARCONFIG_CONTIG) return refuse("invalid planar configuration");

  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &in->samples);
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &in->width) ||
      !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &in->height) || !pic_size_ok(in->width, in->height))
    return refuse("wrong picture size");
  // Pictures hold at most a few samples a pixel; more would only make rows huge.
  if (in->samples == 0 || in->samples > kMaxSamples || (in->bits < 8 && in->samples != 1))
    return refuse("unknown error");
  switch (in->photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      in->format = IMG_8BIT;
      break;
    case PHOTOMETRIC_RGB:
      if (in->samples < 3) return refuse("unknown error");
      in->format = in->samples == 3 ? IMG_24BIT : IMG_24BIT_ALPHA;
      break;
    default: {  // palette
      uint16_t *r, *g, *b;
      if (in->bits == 1 || in->samples != 1 || !TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b))
        return refuse("unknown error");
      int n = 1 << in->bits;
      // Maps written with 16-bit entries are taken by their high byte.
      int shift = 0;
      for (int i = 0; i < n; i++)
        if (r[i] > 255 || g[i] > 255 || b[i] > 255) shift = 8;
      in->grey_palette = true;
      for (int i = 0; i < n; i++) {
        in->palette[i][0] = static_cast<uint8_t>(b[i] >> shift);
        in->palette[i][1] = static_cast<uint8_t>(g[i] >> shift);
        in->palette[i][2] = static_cast<uint8_t>(r[i] >> shift);
        if (r[i] != g[i] || g[i] != b[i]) in->grey_palette = false;
      }
      in->format = in->grey_palette && in->bits == 8 ? IMG_8BIT : IMG_24BIT;
      break;
    }
  }
  // A scanline must hold a whole row of samples.
  int64_t row = (static_cast<int64_t>(in->width) * in->samples * in->bits + 7) / 8;
  if (TIFFScanlineSize64(t) < static_cast<uint64_t>(row)) return refuse("unknown error");
  if (compression == COMPRESSION_NONE) {
    struct stat st;
    if (stat(path, &st) != 0 || static_cast<int64_t>(st.st_size) < row * in->height)
      return refuse("file is too short");
  }
  return true;
}

void convert(const Info& in, const uint8_t* s, uint8_t* d, uint8_t* alpha) {
  const int w = static_cast<int>(in.width), step = in.samples;
  const bool invert = in.photometric == PHOTOMETRIC_MINISWHITE;
  if (in.photometric == PHOTOMETRIC_PALETTE) {
    for (int x = 0; x < w; x++) {
      int index = in.bits == 8 ? s[x] : (x & 1 ? s[x / 2] & 0xF : s[x / 2] >> 4);
      if (in.format == IMG_8BIT)
        d[x] = in.palette[index][2];
      else
        std::memcpy(d + 3 * x, in.palette[index], 3);
    }
  } else if (in.photometric == PHOTOMETRIC_RGB) {
    for (int x = 0; x < w; x++, s += step, d += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      if (alpha != nullptr) alpha[x] = s[3];
    }
  } else if (in.bits == 1) {
    for (int x = 0; x < w; x++) {
      bool on = (s[x >> 3] >> (7 - (x & 7))) & 1;
      d[x] = on != invert ? 255 : 0;
    }
  } else if (in.bits == 4) {
    for (int x = 0; x < w; x++) {
      int v = (x & 1 ? s[x / 2] & 0xF : s[x / 2] >> 4) * 17;
      d[x] = static_cast<uint8_t>(invert ? 255 - v : v);
    }
  } else {
    for (int x = 0; x < w; x++, s += step) d[x] = static_cast<uint8_t>(invert ? 255 - *s : *s);
  }
}

}  // namespace

int tif_read_header(const char* path, int* width, int* height, int* format) {
  TIFF* t = open(path);
  if (t == nullptr) return refuse("cannot open file"), 0;
  Info in;
  bool ok = check(t, path, &in);
  TIFFClose(t);
  if (!ok) return 0;
  *width = static_cast<int>(in.width);
  *height = static_cast<int>(in.height);
  *format = in.format;
  return 1;
}

int tif_read(const char* path, img_view* buffer) {
  TIFF* t = open(path);
  if (t == nullptr) return refuse("cannot open file"), 0;
  Info in;
  bool ok = check(t, path, &in);
  if (ok && (static_cast<int>(in.width) != buffer->width || static_cast<int>(in.height) != buffer->height ||
             in.format != buffer->format))
    ok = refuse("unknown error");
  if (ok) {
    auto size = static_cast<size_t>(TIFFScanlineSize64(t));
    auto* line = static_cast<uint8_t*>(io_mem_alloc(size));
    for (uint32_t y = 0; y < in.height && ok; y++) {
      if (TIFFReadScanline(t, line, y, 0) < 0) {
        ok = false;
        break;
      }
      uint8_t* alpha = buffer->alpha != nullptr
                           ? buffer->alpha + static_cast<ptrdiff_t>(y) * buffer->alpha_pitch
                           : nullptr;
      convert(in, line, buffer->pixels + static_cast<ptrdiff_t>(y) * buffer->pitch, alpha);
    }
    io_mem_free(line);
  }
  TIFFClose(t);
  return ok ? 1 : 0;
}
