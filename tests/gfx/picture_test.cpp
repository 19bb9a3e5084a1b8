// The current picture: the codec chosen by the name, a held picture replaced
// and never lost, resizing and images made from it, the JPEG codec's own
// cases, the file cache's JPEG loader and the limit on a picture's size.
#include "gfx/picture.h"
#include "gfx/picture_probe.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/cache.h"
#include "data/pack.h"
#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/data/data_files.h"
#include "tests/gfx/picture_files.h"

namespace {

using pic_test::current_pixels;
using pic_test::told;
using bytes = std::vector<uint8_t>;

class Picture : public pic_test::PictureTest {
 protected:
  // A colour picture of ours as BMP bytes, and the same as JPEG bytes.
  bytes bmp(int w = 24, int h = 16) { return pic_test::bmp24(w, h, pic_test::test_picture(w, h)); }
  bytes jpeg(int w = 24, int h = 16, int quality = 90) {
    EXPECT_EQ(load_bytes("for-jpeg.bmp", bmp(w, h)), 1);
    EXPECT_EQ(pic_save_jpg(path("made.jpg").c_str(), quality), 1);
    pic_free();
    return pic_test::read(path("made.jpg"));
  }
  // A grey JPEG made straight from a one-byte buffer.
  bytes grey_jpeg(int w, int h) {
    img_view* b = pix_new(w, h, IMG_8BIT);
    for (int i = 0; i < w * h; i++) b->pixels[i] = static_cast<uint8_t>(i * 7);
    FILE* f = std::fopen(path("grey.jpg").c_str(), "wb");
    EXPECT_EQ(jpg_write(f, b, 95), 1);
    std::fclose(f);
    pix_free(b);
    return pic_test::read(path("grey.jpg"));
  }
};

TEST_F(Picture, FilterTableHasFourPairsAndAnEmptyEnd) {
  std::vector<std::string> parts;
  for (const char* p = pic_filters(); *p != 0; p += std::strlen(p) + 1) parts.push_back(p);
  ASSERT_EQ(parts.size(), 8u);
  EXPECT_EQ(parts[0], "All Formats");
  EXPECT_EQ(parts[1], "*.JPG;*.JPE;*.JIF;*.JPEG;*.JFIF;*.TIF;*.TIFF;*.BMP;*.RLE;*.DIB");
  EXPECT_EQ(parts[2], "BMP (*.BMP;*.RLE;*.DIB)");
  EXPECT_EQ(parts[3], "*.BMP;*.RLE;*.DIB");
  EXPECT_EQ(parts[4], "JPEG (*.JPG;*.JPE;*.JIF;*.JPEG;*.JFIF)");
  EXPECT_EQ(parts[5], "*.JPG;*.JPE;*.JIF;*.JPEG;*.JFIF");
  EXPECT_EQ(parts[6], "TIFF (*.TIF;*.TIFF) uncompressed");
  EXPECT_EQ(parts[7], "*.TIF;*.TIFF");
}

TEST_F(Picture, TheNameChoosesTheCodec) {
  const bytes j = jpeg();
  std::filesystem::create_directory(path("album.jpg"));
  struct Case {
    const char* name;
    int loads;
  } cases[] = {
      {"a.JpEg", 1},  {"b.jfif", 1}, {"c.JPG", 1}, {"d.jpe", 1}, {"e.jif", 1},
      {"f.jpeg2", 1},  // four letters count
      {"noext", 0},   {"dot.", 0},   {"g.png", 0}, {"h.bmp", 0}, {"album.jpg/photo", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(load_bytes(c.name, j), c.loads) << c.name;
    EXPECT_EQ(pic_current() != nullptr, c.loads == 1) << c.name;
  }
  EXPECT_EQ(pic_load(path("missing.jpg").c_str()), 0);
  EXPECT_EQ(pic_load(nullptr), 0);
}

TEST_F(Picture, AHeldPictureIsReplacedAndAFailedLoadLeavesNone) {
  ASSERT_EQ(load_bytes("a.bmp", bmp(24, 16)), 1);
  ASSERT_EQ(load_bytes("b.bmp", bmp(5, 3)), 1);
  int w, h;
  pic_get_size(&w, &h);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(load_bytes("c.bmp", {'B', 'M'}), 0);
  EXPECT_EQ(pic_current(), nullptr);
  pic_get_size(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  pic_free();  // nothing held: nothing happens
}

TEST_F(Picture, HeadersAreReadByName) {
  pic_test::write(path("p.jpg"), grey_jpeg(9, 4));
  int w = 0, h = 0, format = 0;
  EXPECT_EQ(pic_read_header(path("p.jpg").c_str(), &w, &h, &format), 1);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(format, IMG_8BIT);
  pic_test::write(path("p.bmp"), bmp(6, 2));
  EXPECT_EQ(pic_read_header(path("p.bmp").c_str(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(pic_read_header(path("p.tif").c_str(), &w, &h, &format), 0);
  EXPECT_EQ(pic_read_header(path("none.jpg").c_str(), &w, &h, &format), 0);
  EXPECT_EQ(pic_current(), nullptr);  // a header check loads nothing
}

TEST_F(Picture, JpegsAreReadFromTheStreamsPosition) {
  bytes file = {'j', 'u', 'n', 'k', '!', '!', '!'};
  bytes j = jpeg(24, 16);
  file.insert(file.end(), j.begin(), j.end());
  pic_test::write(path("inside.dat"), file);
  FILE* f = std::fopen(path("inside.dat").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 7, SEEK_SET);
  int w, h, format;
  ASSERT_EQ(jpg_read_header(f, &w, &h, &format), 1);
  EXPECT_EQ(std::ftell(f), 7);
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(format, IMG_24BIT);
  ASSERT_EQ(gformat_jpg_read(f), 1);
  EXPECT_EQ(pic_current()->format, IMG_24BIT);
  EXPECT_LE(pic_test::max_diff(current_pixels(), pic_test::test_picture(24, 16)), 80);
  std::fclose(f);
}

TEST_F(Picture, DamagedJpegsFailCleanly) {
  bytes j = jpeg(64, 48);
  bytes half(j.begin(), j.begin() + static_cast<long>(j.size() / 2));
  bytes huge = j;
  // The frame header's height and width, after its marker, length and precision.
  for (size_t i = 0; i + 8 < huge.size(); i++)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xEA;  // 60000 x 60000
      huge[i + 6] = huge[i + 8] = 0x60;
      break;
    }
  // Found by the fuzzer: a progressive picture 13 x 64519 whose data ends
  // after two short scans (its hour was cut short by a starved machine, not by the reader).
  const bytes tall_cut = {
      0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x03, 0x03, 0x7E, 0x04, 0x03, 0x04, 0x08, 0x04, 0x14,
      0x08, 0x10, 0x0B, 0x09, 0x0B, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x0D, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0xFC, 0x07, 0x00, 0x0D,
      0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x1C, 0x11, 0x01,
      0x00, 0x02, 0x02, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
      0x11, 0x21, 0x00, 0x30, 0x51, 0x61, 0x81, 0x91, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x03, 0x01, 0x01,
      0x3F, 0x10, 0x04, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x02, 0x01, 0x01, 0x3F, 0x10, 0x10, 0x51,
  };
  struct Case {
    const char* what;
    bytes file;
    const char* message;
  } cases[] = {
      {"cut in half", half, "JPG: Premature end of JPEG file"},
      {"tall progressive, cut short", tall_cut, "JPG: Inconsistent progression sequence"},
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "JPG: Not a JPEG file"},
      {"empty", {}, "JPG: "},
      {"60000 x 60000", huge, "JPG: picture too large"},
  };
  for (const Case& c : cases) {
    pic_test::messages().clear();
    int before = io_mem_get_count();
    EXPECT_EQ(load_bytes("bad.jpg", c.file), 0) << c.what;
    EXPECT_TRUE(told(c.message)) << c.what << ": " << pic_test::all_messages();
    EXPECT_EQ(pic_current(), nullptr);
    if (c.file != half && c.file != tall_cut) {  // refused from the header alone
      EXPECT_EQ(io_mem_get_count(), before) << c.what << ": allocated before refusing";
    }
  }
}

// A grey 8 x 8 JPEG whose scan script refines every coefficient bit by bit:
// 11 scans for each of the 64 coefficients.
bytes many_scans_jpeg(const std::string& path) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&c, f);
  c.image_width = c.image_height = 8;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  std::vector<jpeg_scan_info> scans;
  for (int k = 0; k < 64; k++)
    for (int al = 10; al >= 0; al--) scans.push_back({1, {0, 0, 0, 0}, k, k, al == 10 ? 0 : al + 1, al});
  c.scan_info = scans.data();
  c.num_scans = static_cast<int>(scans.size());
  jpeg_start_compress(&c, TRUE);
  uint8_t row[8];
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 8; x++) row[x] = static_cast<uint8_t>(x * 31 + y * 17);
    JSAMPROW r = row;
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
  return pic_test::read(path);
}

TEST_F(Picture, AJpegWithEndlessScansIsRefused) {
  bytes file = many_scans_jpeg(path("scans.jpg"));
  ASSERT_GT(file.size(), 0u);
  EXPECT_EQ(pic_load(path("scans.jpg").c_str()), 0);
  EXPECT_TRUE(told("JPG: too many scans")) << pic_test::all_messages();
}

TEST_F(Picture, JpegWriterTakesGreyColourAndAlphaBuffersOnly) {
  for (int format : {IMG_8BIT, IMG_24BIT, IMG_24BIT_ALPHA, IMG_16BIT}) {
    img_view* b = pix_new(16, 8, format);
    std::memset(b->pixels, 90, static_cast<size_t>(b->pitch) * 8);
    FILE* f = std::fopen(path("w.jpg").c_str(), "wb");
    EXPECT_EQ(jpg_write(f, b, 75), format == IMG_16BIT ? 0 : 1) << format;
    std::fclose(f);
    pix_free(b);
    if (format == IMG_16BIT) continue;
    ASSERT_EQ(pic_load_jpg(path("w.jpg").c_str()), 1) << format;
    EXPECT_EQ(pic_current()->format, format == IMG_8BIT ? IMG_8BIT : IMG_24BIT);
    for (uint8_t v : current_pixels()) ASSERT_NEAR(v, 90, 1);
  }
  // A lower quality makes a smaller file; a stream that takes no bytes fails.
  EXPECT_LT(jpeg(64, 48, 20).size(), jpeg(64, 48, 95).size());
  ASSERT_EQ(load_bytes("p.bmp", bmp()), 1);
  FILE* full = std::fopen("/dev/full", "wb");
  if (full != nullptr) {
    EXPECT_EQ(pic_write_jpg(full, 80), 0);
    std::fclose(full);
  }
  EXPECT_EQ(pic_save_jpg(path("no/dir/x.jpg").c_str(), 80), 0);
  pic_free();
  EXPECT_EQ(pic_save_jpg(path("nothing.jpg").c_str(), 80), 0);
}

TEST_F(Picture, GreyPicturesAreNotSavedAsBmp) {
  pic_test::write(path("g.jpg"), grey_jpeg(8, 8));
  ASSERT_EQ(pic_load_jpg(path("g.jpg").c_str()), 1);
  EXPECT_EQ(pic_save_bmp(path("g.bmp").c_str()), 0);
  ASSERT_EQ(pic_load(path("g.jpg").c_str()), 1);
  EXPECT_EQ(pic_save_bmp(path("g.bmp").c_str()), 1);
}

TEST_F(Picture, ResizingReplacesThePicture) {
  bytes flat(40 * 20 * 3);
  for (size_t i = 0; i < flat.size(); i += 3) flat[i] = 10, flat[i + 1] = 120, flat[i + 2] = 240;
  for (int smooth : {0, 1}) {
    ASSERT_EQ(load_bytes("flat.bmp", pic_test::bmp24(40, 20, flat)), 1);
    pic_resize(13, 7, smooth);
    int w, h;
    pic_get_size(&w, &h);
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 7);
    bytes got = current_pixels();
    EXPECT_EQ(got, bytes(flat.begin(), flat.begin() + 13 * 7 * 3)) << "smooth " << smooth;
  }
  pic_resize(0, 7, 1);  // no such size: the picture stays
  int w, h;
  pic_get_size(&w, &h);
  EXPECT_EQ(w, 13);
  pic_free();
  pic_resize(10, 10, 1);  // nothing held: nothing happens
  EXPECT_EQ(pic_current(), nullptr);
}

TEST_F(Picture, ImagesAreMadeFromPictures) {
  ASSERT_EQ(load_bytes("p.bmp", bmp(6, 4)), 1);
  IMG* img = pic_to_img();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->format, IMG_24BIT);
  EXPECT_EQ(bytes(img_pixels(img), img_pixels(img) + 6 * 4 * 3), current_pixels());
  img_free(img);

  // A JPEG image leaves the held picture alone.
  pic_test::write(path("g.jpg"), grey_jpeg(10, 3));
  IMG* grey = pic_load_img(path("g.jpg").c_str());
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->width, 10);
  EXPECT_EQ(grey->format, IMG_24BIT);
  EXPECT_EQ(grey->height, 3);
  EXPECT_EQ(pic_current()->width, 6);
  img_free(grey);
  EXPECT_EQ(pic_load_img(path("p.bmp").c_str()), nullptr);  // JPEG only
  pic_free();
  EXPECT_EQ(pic_to_img(), nullptr);
}

TEST_F(Picture, TheCachesJpegLoaderDecodesPackMembers) {
  std::filesystem::create_directory(path("pack"));
  pic_test::write(path("pack/wood.jpg"), grey_jpeg(12, 5));
  pic_test::write(path("pack/broken.jpg"), {0xFF, 0xD8, 0xFF});
  ASSERT_EQ(dp_open((path("pack") + "@").c_str()), 1);
  ASSERT_EQ(load_bytes("held.bmp", bmp(3, 3)), 1);
  cache_set_jpeg_loader(jpg_loader);
  int index = cache_register_image("wood.jpg");
  auto* img = static_cast<IMG*>(cache_lock(index));
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 12);
  EXPECT_EQ(img->height, 5);
  EXPECT_EQ(img->format, IMG_24BIT);
  cache_unlock(index);
  EXPECT_EQ(pic_current()->width, 3);  // the held picture stays
  EXPECT_EXIT(jpg_loader(dp_get_index("broken.jpg", 1)), testing::ExitedWithCode(1),
              "jpg_loader: gformat_jpg_read broken.jpg");
  cache_done();
  cache_set_jpeg_loader(nullptr);
  dp_done();
}

// In an archive the members lie back to back on one shared handle. A JPEG
// member cut in half, followed by a member holding the other half, must read
// as cut short: the decoder may not run on into the next member.
TEST_F(Picture, AJpegMemberEndsWhereTheMemberEnds) {
  const bytes whole = jpeg(48, 32);
  const size_t half = whole.size() / 2;
  std::filesystem::create_directory(path("pack"));
  pic_test::write(path("pack/a_cut.jpg"),
                  bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(half)));
  pic_test::write(path("pack/b_rest.bin"),
                  bytes(whole.begin() + static_cast<std::ptrdiff_t>(half), whole.end()));
  pic_test::write(path("pack/c_whole.jpg"), whole);
  ASSERT_EQ(data_test::mkpack(path("test.pck"), {path("pack")}), 0);
  ASSERT_EQ(dp_open(path("test.pck").c_str()), 1);

  EXPECT_EQ(pic_load_member("a_cut.jpg"), nullptr);
  IMG* img = pic_load_member("c_whole.jpg");
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 48);
  img_free(img);
  // Through the cache: the whole one loads and counts its own bytes; the cut one ends the game.
  cache_set_jpeg_loader(jpg_loader);
  int index = cache_register_image("c_whole.jpg");
  ASSERT_NE(cache_lock(index), nullptr);
  EXPECT_EQ(cache_data_size(index), 36u + 48 * 32 * 3);
  cache_unlock(index);
  EXPECT_EXIT(jpg_loader(dp_get_index("a_cut.jpg", 1)), testing::ExitedWithCode(1),
              "jpg_loader: gformat_jpg_read a_cut.jpg");
  cache_done();
  cache_set_jpeg_loader(nullptr);
  dp_done();
}

// A tall, thin picture made wide and flat: the filter's working picture (new
// width by old height) is too large to make even though both ends are small.
// The resize fails where the player can see it and the picture stays.
TEST_F(Picture, AResizeThatCannotWorkKeepsThePicture) {
  ASSERT_EQ(load_bytes("thin.bmp", bmp(1, 40000)), 1);
  const std::vector<uint8_t> before = current_pixels();
  pic_test::messages().clear();
  EXPECT_EQ(pic_resize(60000, 1, 1), 0);
  ASSERT_NE(pic_current(), nullptr);
  EXPECT_EQ(pic_current()->width, 1);
  EXPECT_EQ(pic_current()->height, 40000);
  EXPECT_EQ(current_pixels(), before);
  EXPECT_TRUE(told("resample: no room to scale the picture"));
  // The same picture made smaller works and says so.
  EXPECT_EQ(pic_resize(1, 400, 1), 1);
  EXPECT_EQ(pic_current()->height, 400);
}

TEST_F(Picture, SizesBeyondTheLimitAreRefused) {
  struct Case {
    int64_t w, h;
    int ok;
  } cases[] = {{1, 1, 1},     {0, 5, 0},        {5, -1, 0},       {65535, 2048, 1},
               {65536, 1, 0}, {16384, 8192, 1}, {16384, 8193, 0}, {INT64_MAX / 2, 4, 0}};
  for (const Case& c : cases) EXPECT_EQ(pic_size_ok(c.w, c.h), c.ok) << c.w << " x " << c.h;
  int64_t old = pic_set_max_pixels(99);
  EXPECT_EQ(load_bytes("ten.bmp", bmp(10, 10)), 0);
  EXPECT_TRUE(told("BMP: wrong picture size"));
  EXPECT_EQ(load_bytes("nine.bmp", bmp(9, 11)), 1);
  EXPECT_EQ(pic_set_max_pixels(old), 99);
}

}  // namespace
