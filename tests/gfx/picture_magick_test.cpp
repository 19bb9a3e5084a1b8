// Pictures written by another program: ImageMagick makes every variant of
// BMP, JPEG and TIFF from one picture of ours, and its own decoding of each
// file is what ours must match (exactly, except where JPEG's arithmetic or a
// 6-bit green differs). Our writers' files must read back the same in it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "gfx/tiff.h"
#include "tests/gfx/picture_files.h"

namespace {

using pic_test::current_pixels;
using pic_test::magick;
using pic_test::magick_bgr;
using pic_test::max_diff;
using pic_test::told;

// With 37 pixels a row holds 111 colour bytes, padded to a 112-byte stride, so each BMP row ends
// in one padding byte; both sizes are odd.
constexpr int kW = 37, kH = 23;  // odd sizes: every BMP row has padding

// Every test here starts from src.ppm, which holds our own test picture; ImageMagick turns it into
// each variant, and its decoding of that variant is the reference.
class Magick : public pic_test::PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    // Without ImageMagick, source_ stays empty and src.ppm is never written; each test's
    // SKIP_WITHOUT_MAGICK then stops it before either is used.
    if (!pic_test::have_magick()) return;
    source_ = pic_test::test_picture(kW, kH);
    pic_test::write_ppm(path("src.ppm"), source_, kW, kH);
  }
  // Makes name from the source with ImageMagick's arguments in front of the output.
  std::string make(const std::string& args, const std::string& name, const std::string& prefix = "") {
    // The command is "convert src.ppm args prefix+out". For example, prefix "bmp3:" with name
    // "pic.dib" makes ImageMagick write a BMP3 file, while our loader still picks its codec from
    // the .dib extension.
    std::string out = path(name);
    // EXPECT rather than ASSERT: a failed conversion still returns the path, and the later load of
    // the missing file then fails on its own.
    EXPECT_TRUE(magick(path("src.ppm") + " " + args + " " + prefix + out)) << args;
    return out;
  }
  std::vector<uint8_t> source_;
};

struct Variant {
  const char* what;
  const char* args;    // ImageMagick options
  const char* prefix;  // output coder, "" for the extension's
  const char* name;    // file name, whose extension picks our codec
  // The largest difference allowed between any byte of ours and the matching byte of ImageMagick's
  // decoding; 0 means identical.
  int tolerance;
};

// Loads through pic_load, so the file name picks the codec. It checks the size and the format,
// then compares the result with magick_bgr's rows. The final pic_free leaves nothing held for the
// next variant; if an ASSERT fails, TearDown frees the picture instead.
void expect_like_magick(const Variant& v, const std::string& file) {
  SCOPED_TRACE(v.what);
  ASSERT_EQ(pic_load(file.c_str()), 1) << pic_test::all_messages();
  int w, h;
  pic_get_size(&w, &h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  // Palette, grey, 16-bit and alpha files must all come out as three bytes a pixel.
  EXPECT_EQ(pic_current()->format, IMG_24BIT);
  std::vector<uint8_t> theirs = magick_bgr(file);
  ASSERT_FALSE(theirs.empty());
  EXPECT_LE(max_diff(current_pixels(), theirs), v.tolerance);
  pic_free();
}

TEST_F(Magick, EveryBmpVariantMatches) {
  SKIP_WITHOUT_MAGICK();
  const Variant variants[] = {
      {"24-bit, 40-byte header", "", "bmp3:", "v3.bmp", 0},
      {"24-bit, 124-byte header", "", "bmp:", "v5.bmp", 0},
      {"24-bit, core header", "", "bmp2:", "core.bmp", 0},
      {"8-bit palette, core header", "-type palette", "bmp2:", "core8.bmp", 0},
      {"8-bit palette", "-type palette", "bmp3:", "pal.bmp", 0},
      {"grey palette", "-colorspace gray -type palette", "bmp3:", "grey.bmp", 0},
      {"RLE8, 40-byte header", "-type palette -compress RLE", "bmp3:", "rle.bmp", 0},
      {"RLE8, 124-byte header", "-type palette -compress RLE", "bmp:", "rle5.bmp", 0},
      {"16-bit 5-5-5", "-define bmp:subtype=RGB555", "bmp:", "555.bmp", 1},
      // Our 6-bit green is rounded to 5 bits first, as the game always did.
      {"16-bit 5-6-5 bit fields", "-define bmp:subtype=RGB565", "bmp:", "565.bmp", 9},
      {"32-bit bit fields with alpha", "-alpha set", "bmp:", "argb.bmp", 0},
      {"named .dib", "", "bmp3:", "pic.dib", 0},
      {"named .RLE", "-type palette -compress RLE", "bmp3:", "pic.RLE", 0},
  };
  for (const Variant& v : variants) expect_like_magick(v, make(v.args, v.name, v.prefix));
}

TEST_F(Magick, TopDownBmpMatches) {
  SKIP_WITHOUT_MAGICK();
  // ImageMagick writes bottom-up only: turn its file over by hand.
  std::vector<uint8_t> f = pic_test::read(make("", "up.bmp", "bmp3:"));
  // For bmp3 output the pixel rows start after the 14-byte file header and the 40-byte info
  // header, at offset 54; each row takes 112 bytes.
  size_t stride = (kW * 3 + 3) / 4 * 4, at = 54;
  std::vector<uint8_t> flipped(f.begin(), f.begin() + static_cast<long>(at));
  // The header is copied unchanged, then the stored rows are appended in reverse, last row first.
  for (int y = kH - 1; y >= 0; y--)
    flipped.insert(flipped.end(), f.begin() + static_cast<long>(at + y * stride),
                   f.begin() + static_cast<long>(at + (y + 1) * stride));
  int32_t height = -kH;
  // Offset 22 is the height field (14 + 4 for the header size + 4 for the width). A negative
  // height tells the reader that the rows are stored top to bottom.
  std::memcpy(&flipped[22], &height, 4);
  pic_test::write(path("down.bmp"), flipped);
  expect_like_magick({"top-down", "", "", "down.bmp", 0}, path("down.bmp"));
  ASSERT_EQ(pic_load(path("down.bmp").c_str()), 1);
  // The BMP is lossless, so beyond matching ImageMagick the pixels must equal our source exactly.
  EXPECT_EQ(current_pixels(), source_);
}

TEST_F(Magick, EveryJpegVariantMatches) {
  SKIP_WITHOUT_MAGICK();
  const Variant variants[] = {
      {"baseline 4:2:0", "-quality 90", "", "base.jpg", 4},
      {"baseline 4:4:4", "-quality 95 -sampling-factor 1x1", "", "full.jpeg", 4},
      {"progressive", "-quality 90 -interlace Plane", "", "prog.JpEg", 4},
      {"grey", "-colorspace gray", "jpg:", "grey.jfif", 4},
      {"named .jpe", "", "jpg:", "pic.jpe", 4},
  };
  for (const Variant& v : variants) expect_like_magick(v, make(v.args, v.name, v.prefix));
}

TEST_F(Magick, GreyJpegIsOneByteAPixelUntilLoadedAsAPicture) {
  SKIP_WITHOUT_MAGICK();
  std::string file = make("-colorspace gray", "grey.jpg");
  // The JPEG-only loader keeps a grey picture at one byte a pixel.
  ASSERT_EQ(pic_load_jpg(file.c_str()), 1);
  EXPECT_EQ(pic_current()->format, IMG_8BIT);
  std::vector<uint8_t> grey = current_pixels();
  ASSERT_EQ(pic_load(file.c_str()), 1);
  EXPECT_EQ(pic_current()->format, IMG_24BIT);
  std::vector<uint8_t> three = current_pixels();
  // pic_load widens each grey byte into three equal bytes, so the buffer is three times as long.
  ASSERT_EQ(three.size(), grey.size() * 3);
  for (size_t i = 0; i < grey.size(); i++) {
    EXPECT_EQ(three[3 * i], grey[i]);
    EXPECT_EQ(three[3 * i + 1], grey[i]);
    EXPECT_EQ(three[3 * i + 2], grey[i]);
  }
}

TEST_F(Magick, CmykJpegFailsWithItsMessage) {
  SKIP_WITHOUT_MAGICK();
  // The load fails, names the colour space in its message, and leaves no picture held.
  EXPECT_EQ(pic_load(make("-colorspace cmyk", "cmyk.jpg").c_str()), 0);
  EXPECT_TRUE(told("JPG: unsupported colour space")) << pic_test::all_messages();
  EXPECT_EQ(pic_current(), nullptr);
}

TEST_F(Magick, EveryTiffVariantMatches) {
  SKIP_WITHOUT_MAGICK();
  const Variant variants[] = {
      {"RGB uncompressed", "-compress none", "", "none.tif", 0},
      {"RGB LZW", "-compress lzw", "", "lzw.tiff", 0},
      {"RGB PackBits", "-compress rle", "", "packbits.TIF", 0},
      {"RGB JPEG", "-compress jpeg -quality 92", "", "jpeg.tif", 4},
      {"RGB with alpha", "-alpha set -channel A -evaluate set 50% +channel", "", "alpha.tif", 0},
      // Map entries are 16-bit; ours takes their high byte, ImageMagick rounds.
      {"4-bit palette", "-colors 16 -type palette", "", "pal4.tif", 1},
      {"8-bit palette", "-type palette", "", "pal8.tif", 1},
      {"8-bit grey", "-colorspace gray", "", "grey.tif", 0},
      {"8-bit grey, min-is-white", "-colorspace gray -define quantum:polarity=min-is-white", "", "white.tif",
       0},
      {"4-bit grey", "-colorspace gray -depth 4", "", "grey4.tif", 0},
      {"bilevel", "-monochrome", "", "bilevel.tif", 0},
      {"bilevel, min-is-white", "-monochrome -define quantum:polarity=min-is-white", "", "bilevel-white.tif",
       0},
      {"grey with alpha", "-colorspace gray -alpha set", "", "grey-alpha.tif", 0},
  };
  for (const Variant& v : variants) expect_like_magick(v, make(v.args, v.name, v.prefix));
}

TEST_F(Magick, TiffAlphaIsKeptAsStored) {
  SKIP_WITHOUT_MAGICK();
  // pic_load would return this file as 24-bit colour (see the alpha variant above). Reading it
  // through the TIFF functions keeps the separate alpha plane.
  std::string file = make("-alpha set -channel A -evaluate set 50% +channel -depth 8", "alpha.tif");
  int w, h, format;
  ASSERT_EQ(tif_read_header(file.c_str(), &w, &h, &format), 1);
  EXPECT_EQ(format, IMG_24BIT_ALPHA);
  img_view* b = pix_new(w, h, format);
  ASSERT_EQ(tif_read(file.c_str(), b), 1);
  // 50% of 255 is 127.5, so either rounding, 127 or 128, passes within 1.
  for (int i = 0; i < w * h; i++) ASSERT_NEAR(b->alpha[i], 128, 1) << i;
  pix_free(b);
}

TEST_F(Magick, UnsupportedTiffVariantsFailWithTheirMessage) {
  SKIP_WITHOUT_MAGICK();
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"-compress zip", "TIF: unsupported compression method."},
      {"-depth 16", "TIF: only 1, 4 or 8 bits per channel allowed."},
      {"-orient bottom-left", "TIF: wrong orientation."},
      {"-interlace plane", "TIF: invalid planar configuration."},
      {"-colorspace cmyk", "TIF: invalid photometric."},
  };
  for (const Case& c : cases) {
    // Each case clears the messages, so told only sees what this file's load reported; bad.tif is
    // overwritten by each case.
    pic_test::messages().clear();
    std::string file = make(c.args, "bad.tif");
    EXPECT_EQ(pic_load(file.c_str()), 0) << c.args;
    EXPECT_TRUE(told(c.message)) << c.args << ": " << pic_test::all_messages();
    EXPECT_EQ(pic_current(), nullptr);
  }
}

TEST_F(Magick, OurFilesReadTheSameInImageMagick) {
  SKIP_WITHOUT_MAGICK();
  // The file does not exist, so the load fails before any picture is held.
  ASSERT_EQ(pic_load(path("src.ppm.bmp").c_str()), 0);  // not there yet
  // After this load the held picture is the source, decoded from ImageMagick's lossless BMP.
  ASSERT_EQ(pic_load(make("", "src.bmp", "bmp3:").c_str()), 1);

  ASSERT_EQ(pic_save_bmp(path("ours.bmp").c_str()), 1);
  // Our BMP writer must round-trip exactly: ImageMagick's decoding of our file equals the source.
  EXPECT_EQ(magick_bgr(path("ours.bmp")), source_);

  ASSERT_EQ(pic_save_jpg(path("ours.jpg").c_str(), 90), 1);
  ASSERT_EQ(pic_load(path("ours.jpg").c_str()), 1);
  // The two decoders may round differently on the same JPEG data, so up to 4 is allowed.
  EXPECT_LE(max_diff(magick_bgr(path("ours.jpg")), current_pixels()), 4);
  EXPECT_LE(max_diff(current_pixels(), source_), 80);  // hard edges ring a little at quality 90

  // A grey picture is written as a one-component JPEG.
  ASSERT_EQ(pic_load_jpg(make("-colorspace gray", "grey.jpg").c_str()), 1);
  ASSERT_EQ(pic_save_jpg(path("ours-grey.jpg").c_str(), 95), 1);
  std::vector<uint8_t> mine = current_pixels();
  // gray: gives one byte a pixel, the same layout as current_pixels of the 8-bit picture.
  ASSERT_TRUE(magick(path("ours-grey.jpg") + " -depth 8 gray:" + path("ours-grey.raw")));
  EXPECT_LE(max_diff(pic_test::read(path("ours-grey.raw")), mine), 4);
  ASSERT_TRUE(magick(path("ours-grey.jpg") + " -format %[channels] info:" + path("channels.txt")));
  std::vector<uint8_t> channels = pic_test::read(path("channels.txt"));
  // The channel description starts with "gray" only when the file holds a single grey component.
  EXPECT_EQ(std::string(channels.begin(), channels.end()).substr(0, 4), "gray");
}

}  // namespace
