// TIFF files written field by field with libtiff itself, for the layouts no
// common program makes on request: palettes with 8-bit entries, grey palettes,
// 1-bit palettes, odd sample counts, and files cut short.
#include "gfx/tiff.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "gfx/picture.h"
#include "gfx/picture_probe.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/gfx/picture_files.h"

namespace {

using pic_test::current_pixels;
using pic_test::told;
using Tiff = pic_test::PictureTest;
using bytes = std::vector<uint8_t>;

// Describes one TIFF to write: the defaults give one 8-bit grey sample a pixel, and rows must hold
// height scanlines, each as long as the packed line length worked out in write_tiff.
struct Spec {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 8;
  uint16_t samples = 1;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::vector<uint16_t> red, green, blue;  // colour map, when given
  bytes rows;                              // every scanline, one after another
};

// Every tag is set before any scanline is written, with one row per strip and contiguous samples.
// The file is closed on every path after it opens, and the result is false if opening or any
// scanline write fails.
bool write_tiff(const std::string& path, const Spec& s) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (t == nullptr) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  // The colour map is set only when red is non-empty, so green and blue must then hold as many
  // entries as red.
  if (!s.red.empty()) TIFFSetField(t, TIFFTAG_COLORMAP, s.red.data(), s.green.data(), s.blue.data());
  // Bytes per scanline, rounded up to a whole byte: width 10 at 1 bit gives (10 + 7) / 8 = 2, and
  // width 3 with three 4-bit samples gives (36 + 7) / 8 = 5.
  size_t line = (static_cast<size_t>(s.width) * s.samples * s.bits + 7) / 8;
  bool ok = true;
  // Writing stops at the first failed scanline, and that failure is what the function returns.
  for (uint32_t y = 0; y < s.height && ok; y++)
    ok = TIFFWriteScanline(t, const_cast<uint8_t*>(s.rows.data()) + y * line, y, 0) == 1;
  TIFFClose(t);
  return ok;
}

// A palette of 2^bits entries: red i, green 2i, blue 255 - i, scaled by factor
// (257 for the usual 16-bit map, 1 for a map written with 8-bit values).
Spec palette_spec(int bits, int factor, bool grey = false) {
  Spec s;
  s.bits = static_cast<uint16_t>(bits);
  s.photometric = PHOTOMETRIC_PALETTE;
  for (int i = 0; i < (1 << bits); i++) {
    s.red.push_back(static_cast<uint16_t>(i * factor));
    // Green is masked to 8 bits before scaling, so 2i wraps: entry 200 gives 400 & 0xFF = 144. In
    // a grey map all three channels are i.
    s.green.push_back(static_cast<uint16_t>((grey ? i : (2 * i) & 0xFF) * factor));
    s.blue.push_back(static_cast<uint16_t>((grey ? i : 255 - i) * factor));
  }
  return s;
}

// The expected bytes are blue, green, red for each pixel. Entry 7 has red 7, green 14 and blue
// 248, so it reads back as 248, 14, 7. Factor 1 keeps every entry at or below 255 and factor 257
// puts the same value in both bytes, so both maps must give the same pixels.
TEST_F(Tiff, PaletteEntriesAreTakenByTheirHighByteOnlyWhenTheyNeedIt) {
  for (int factor : {257, 1}) {
    Spec s = palette_spec(8, factor);
    s.width = 3;
    s.height = 1;
    s.rows = {0, 7, 200};
    ASSERT_TRUE(write_tiff(path("pal.tif"), s));
    ASSERT_EQ(pic_load(path("pal.tif").c_str()), 1) << pic_test::all_messages();
    EXPECT_EQ(current_pixels(), (bytes{255, 0, 0, 248, 14, 7, 55, 144, 200})) << "factor " << factor;
  }
  // 4 bits a pixel: the high nibble is the left pixel.
  Spec s = palette_spec(4, 257);
  s.width = 3;
  s.height = 1;
  // The nibbles 1, F and 2 select entries 1, 15 and 2. The low nibble of the second byte is
  // padding, since the width is 3.
  s.rows = {0x1F, 0x20};
  ASSERT_TRUE(write_tiff(path("pal4.tif"), s));
  ASSERT_EQ(pic_load(path("pal4.tif").c_str()), 1) << pic_test::all_messages();
  EXPECT_EQ(current_pixels(), (bytes{254, 2, 1, 240, 30, 15, 253, 4, 2}));
}

// With a grey palette at 8 bits the header reports IMG_8BIT, and the loaded picture repeats each
// index into all three channels. The same map at 4 bits is reported as IMG_24BIT.
TEST_F(Tiff, GreyPalettesAreOneByteAPixelAtEightBits) {
  int w, h, format;
  Spec s = palette_spec(8, 257, true);
  s.width = 2;
  s.height = 1;
  s.rows = {9, 250};
  ASSERT_TRUE(write_tiff(path("g8.tif"), s));
  ASSERT_EQ(tif_read_header(path("g8.tif").c_str(), &w, &h, &format), 1);
  EXPECT_EQ(format, IMG_8BIT);
  ASSERT_EQ(pic_load(path("g8.tif").c_str()), 1);
  EXPECT_EQ(current_pixels(), (bytes{9, 9, 9, 250, 250, 250}));

  s = palette_spec(4, 257, true);
  s.width = 2;
  s.height = 1;
  s.rows = {0x9F};
  ASSERT_TRUE(write_tiff(path("g4.tif"), s));
  ASSERT_EQ(tif_read_header(path("g4.tif").c_str(), &w, &h, &format), 1);
  EXPECT_EQ(format, IMG_24BIT);
}

TEST_F(Tiff, BilevelMinIsWhiteIsWhiteWhereTheBitIsClear) {
  Spec s;
  s.width = 10;
  s.height = 2;
  s.bits = 1;
  s.photometric = PHOTOMETRIC_MINISWHITE;
  // 0xA0 followed by the top two bits of 0x40 gives pixels 1010000000 01 in the first row. A set
  // bit reads back as 0 and a clear bit as 255, so pixel 9 is black. The second row is all set, so
  // all of it is 0.
  s.rows = {0xA0, 0x40, 0xFF, 0xC0};  // 1010000000, 1111111111
  ASSERT_TRUE(write_tiff(path("bw.tif"), s));
  int w, h, format;
  ASSERT_EQ(tif_read_header(path("bw.tif").c_str(), &w, &h, &format), 1);
  EXPECT_EQ(format, IMG_8BIT);
  // The buffer is sized from the header's answer, one byte a pixel here, and must be freed with
  // pix_free.
  img_view* b = pix_new(w, h, format);
  ASSERT_EQ(tif_read(path("bw.tif").c_str(), b), 1);
  EXPECT_EQ(bytes(b->pixels, b->pixels + 20),
            (bytes{0, 255, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  pix_free(b);
}

TEST_F(Tiff, LayoutsWeCannotShowFailWithTheirMessage) {
  struct Case {
    const char* what;
    Spec spec;
    const char* message;
  };
  Spec rgb2;
  rgb2.width = rgb2.height = 2;
  rgb2.samples = 2;
  rgb2.photometric = PHOTOMETRIC_RGB;
  // Two rows of two pixels at two 8-bit samples each make 8 bytes.
  rgb2.rows = bytes(8, 1);
  Spec rgb4bit = rgb2;
  rgb4bit.bits = 4;
  rgb4bit.samples = 3;
  // Three 4-bit samples at width 2 give (24 + 7) / 8 = 3 bytes a row, so 6 bytes for the two rows.
  rgb4bit.rows = bytes(6, 1);
  Spec pal1 = palette_spec(1, 257);
  pal1.width = pal1.height = 2;
  pal1.rows = {0x80, 0x40};
  Spec grey2bit;
  grey2bit.width = grey2bit.height = 2;
  grey2bit.bits = 2;
  grey2bit.rows = {0, 0};
  Case cases[] = {
      {"RGB with two samples", rgb2, "TIF: unknown error."},
      {"RGB at 4 bits", rgb4bit, "TIF: unknown error."},
      {"1-bit palette", pal1, "TIF: unknown error."},
      {"2-bit grey", grey2bit, "TIF: only 1, 4 or 8 bits per channel allowed."},
  };
  for (const Case& c : cases) {
    // Messages are cleared before each case so that told() sees only this load's messages.
    pic_test::messages().clear();
    ASSERT_TRUE(write_tiff(path("bad.tif"), c.spec)) << c.what;
    EXPECT_EQ(pic_load(path("bad.tif").c_str()), 0) << c.what;
    EXPECT_TRUE(told(c.message)) << c.what << ": " << pic_test::all_messages();
    // A refused load leaves no current picture behind.
    EXPECT_EQ(pic_current(), nullptr);
  }
  pic_test::messages().clear();
  EXPECT_EQ(pic_load(path("missing.tif").c_str()), 0);
  EXPECT_TRUE(told("TIF: cannot open file.")) << pic_test::all_messages();
}

// The file with its picture height changed in the directory.
bytes with_height(bytes file, uint32_t height) {
  // Reads n bytes at an offset as a little-endian number, taking the highest byte first and
  // shifting.
  auto get = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int k = n - 1; k >= 0; k--) v = v << 8 | file[at + k];
    return v;
  };
  // Offset 4 holds the first directory. The directory starts with a 2-byte entry count, followed
  // by 12-byte entries whose value sits 8 bytes into the entry.
  uint32_t ifd = get(4, 4);
  for (uint32_t i = 0, n = get(ifd, 2); i < n; i++) {
    size_t e = ifd + 2 + 12 * i;
    if (get(e, 2) != TIFFTAG_IMAGELENGTH) continue;
    // Writes the new height into the value field, low byte first.
    for (int k = 0; k < 4; k++) file[e + 8 + k] = static_cast<uint8_t>(height >> (8 * k));
  }
  return file;
}

TEST_F(Tiff, FilesCutShortOrHugeFailCleanly) {
  Spec s;
  s.width = 64;
  s.height = 64;
  s.samples = 3;
  s.photometric = PHOTOMETRIC_RGB;
  // 64 × 64 × 3 = 12288 bytes of pixels. Every cut below keeps less than that, and 8 keeps only
  // the header.
  s.rows = bytes(64 * 64 * 3, 77);
  ASSERT_TRUE(write_tiff(path("full.tif"), s));
  bytes whole = pic_test::read(path("full.tif"));
  ASSERT_EQ(pic_load(path("full.tif").c_str()), 1);
  // libtiff puts the directory behind the pixels: a cut loses it.
  for (size_t keep : {size_t{4000}, size_t{100}, size_t{8}}) {
    bytes cut(whole.begin(), whole.begin() + static_cast<long>(keep));
    EXPECT_EQ(load_bytes("cut.tif", cut), 0) << keep;
    EXPECT_EQ(pic_current(), nullptr);
  }
  // A directory claiming far more rows than the file holds: refused before allocating.
  pic_test::messages().clear();
  // An unchanged allocation count shows that the too-tall file was refused before any buffer was
  // taken.
  int before = io_mem_get_count();
  // 6400 rows of 192 bytes is far more than the file holds.
  EXPECT_EQ(load_bytes("tall.tif", with_height(whole, 6400)), 0);
  EXPECT_TRUE(told("TIF: file is too short.")) << pic_test::all_messages();
  EXPECT_EQ(io_mem_get_count(), before);
  // Past the picture limit nothing is allocated either.
  s.width = 20000;
  s.height = 1;
  s.rows = bytes(static_cast<size_t>(20000) * 3, 0);
  ASSERT_TRUE(write_tiff(path("wide.tif"), s));
  // The old limit that pic_set_max_pixels returns is restored at the end. 20000 × 1 pixels is over
  // the limit of 10000.
  int64_t old = pic_set_max_pixels(10000);
  pic_test::messages().clear();
  EXPECT_EQ(pic_load(path("wide.tif").c_str()), 0);
  EXPECT_TRUE(told("TIF: wrong picture size.")) << pic_test::all_messages();
  pic_set_max_pixels(old);
}

}  // namespace
