// BMP files built byte by byte: each header kind and pixel layout, runs and
// jumps, and the damaged files a reader meets in the wild.
#include "gfx/bmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/gfx/picture_files.h"

namespace {

using pic_test::Bytes;
using pic_test::current_pixels;
using pic_test::told;
using Bmp = pic_test::PictureTest;
using bytes = std::vector<uint8_t>;

// Describes one BMP file for bmp(): the info header size and fields, the bit-field masks (used
// when compression is 3 or the header is 108 bytes or more), a raw palette and the pixel bytes
// already laid out as stored.
struct Layout {
  int header = 40;  // info header size: 12, 40, 64, 108 or 124
  int32_t width = 0;
  int32_t height = 0;
  int bits = 24;
  uint32_t compression = 0;
  uint32_t used = 0;
  uint32_t masks[3] = {0, 0, 0};  // written after a 40-byte header, inside a 108/124-byte one
  bytes palette;
  bytes pixels;
};

// Builds a whole file: the info header, then any masks and the palette, then the 14-byte file
// header in front of it all, then the pixels. The pixel offset is computed from what was written.
bytes bmp(const Layout& l) {
  Bytes info;
  if (l.header == 12) {
    // A core header has only size, 16-bit width and height, one plane and the bit count; it has no
    // compression or colour count, so `compression` and `used` are not written.
    info.u32(12).u16(l.width).u16(l.height).u16(1).u16(l.bits);
  } else {
    info.u32(static_cast<uint32_t>(l.header))
        .u32(static_cast<uint32_t>(l.width))
        .u32(static_cast<uint32_t>(l.height));
    // Planes 1, bit count, compression, image size taken from the pixel bytes, and 2835 for both
    // resolutions.
    info.u16(1)
        .u16(l.bits)
        .u32(l.compression)
        .u32(static_cast<uint32_t>(l.pixels.size()))
        .u32(2835)
        .u32(2835);
    // Colours used, then important colours as 0; for a 40-byte header this ends the header.
    info.u32(l.used).u32(0);
    // The three masks and a zero fourth word sit at offset 40 inside a 108/124-byte header. The
    // zero padding below then fills the rest up to `l.header`.
    if (l.header >= 108) info.u32(l.masks[0]).u32(l.masks[1]).u32(l.masks[2]).u32(0);
    while (static_cast<int>(info.v.size()) < l.header) info.u8(0);
    // A 40 or 64-byte header has no room for masks, so with compression 3 they follow it as three
    // extra words, and the pixel offset moves 12 bytes further.
    if (l.header < 108 && l.compression == 3) info.u32(l.masks[0]).u32(l.masks[1]).u32(l.masks[2]);
  }
  info.add(l.palette);
  // For example, a 40-byte header with no masks or palette gives 14 + 40 = 54.
  auto offset = static_cast<uint32_t>(14 + info.v.size());
  Bytes file;
  // Signature, total file size, the two reserved halves written as one zero word, then the offset
  // of the pixels.
  file.u8('B').u8('M').u32(offset + static_cast<uint32_t>(l.pixels.size())).u32(0).u32(offset);
  return file.add(info.v).add(l.pixels).v;
}

// n palette entries of 3 or 4 bytes: entry i is blue 10 i, green 100, red 255 - i.
bytes palette(int n, int entry = 4) {
  Bytes p;
  for (int i = 0; i < n; i++) {
    p.u8(10 * i).u8(100).u8(255 - i);
    if (entry == 4) p.u8(0);
  }
  return p.v;
}

// The first three bytes of palette entry i in stored order, which is the order current_pixels
// reports a pixel in. This lets expected colours be built from indices.
bytes colour(int i) { return {static_cast<uint8_t>(10 * i), 100, static_cast<uint8_t>(255 - i)}; }
// The colour current_pixels reports for pixels a run-length picture never writes.
const bytes kBlack = {0, 0, 0};

// Rows of a picture given top to bottom, each padded to whole words.
bytes rows(const std::vector<bytes>& top_down, bool bottom_up) {
  bytes out;
  for (size_t k = 0; k < top_down.size(); k++) {
    // When bottom_up is set, the last row given is stored first.
    const bytes& r = top_down[bottom_up ? top_down.size() - 1 - k : k];
    out.insert(out.end(), r.begin(), r.end());
    // Zero bytes up to the next multiple of four: a 9-byte row gets 3, a 12-byte row none.
    for (size_t pad = r.size(); pad % 4 != 0; pad++) out.push_back(0);
  }
  return out;
}

bytes join(const std::vector<bytes>& parts) {
  bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(Bmp, EveryHeaderKindBottomUpOrTopDownLoadsAlike) {
  // Three pixels wide: nine colour bytes and three of padding a row.
  std::vector<bytes> picture = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
  for (int header : {12, 40, 64, 108, 124})
    for (bool top_down : {false, true}) {
      if (header == 12 && top_down) continue;  // a core header's height is unsigned
      Layout l;
      l.header = header;
      l.width = 3;
      // A negative height marks rows stored top to bottom, so they are passed in without
      // reversing.
      l.height = top_down ? -2 : 2;
      l.pixels = rows(picture, !top_down);
      // Two rows of 9 colour bytes, each padded to 12.
      ASSERT_EQ(l.pixels.size(), 24u);
      SCOPED_TRACE(testing::Message() << "header " << header << (top_down ? " top-down" : " bottom-up"));
      ASSERT_EQ(load_bytes("a.bmp", bmp(l)), 1) << pic_test::all_messages();
      // current_pixels gives rows top down without padding, so both storage orders must match the
      // unpadded picture.
      EXPECT_EQ(current_pixels(), join(picture));
    }
}

TEST_F(Bmp, PalettesGiveTheirColoursAndRefuseIndicesBeyondThem) {
  Layout l;
  l.width = 4;
  l.height = 2;
  l.bits = 8;
  // Only three palette entries are in use, so valid indices are 0 to 2.
  l.used = 3;
  l.palette = palette(3);
  l.pixels = rows({{0, 1, 2, 1}, {2, 2, 0, 0}}, true);
  ASSERT_EQ(load_bytes("p.bmp", bmp(l)), 1) << pic_test::all_messages();
  EXPECT_EQ(current_pixels(),
            join({colour(0), colour(1), colour(2), colour(1), colour(2), colour(2), colour(0), colour(0)}));

  // A core header's palette: three-byte entries filling the room before the pixels.
  Layout core = l;
  // bmp() writes no colour count for a core header. The 256 entries of three bytes (768 bytes)
  // simply lie between the header and the pixel offset.
  core.header = 12;
  core.palette = palette(256, 3);
  ASSERT_EQ(load_bytes("core.bmp", bmp(core)), 1) << pic_test::all_messages();
  EXPECT_EQ(current_pixels(),
            join({colour(0), colour(1), colour(2), colour(1), colour(2), colour(2), colour(0), colour(0)}));

  // Index 3 is one past the three used entries; the load fails and leaves no current picture.
  l.pixels = rows({{0, 1, 2, 3}, {0, 0, 0, 0}}, true);
  EXPECT_EQ(load_bytes("beyond.bmp", bmp(l)), 0);
  EXPECT_TRUE(told("BMP: colour index beyond the palette"));
  EXPECT_EQ(pic_current(), nullptr);
}

TEST_F(Bmp, SixteenBitFieldsAreRescaledWithRounding) {
  // Default 5-5-5: white, and one step of each colour.
  Layout l;
  l.width = 4;
  l.height = 1;
  l.bits = 16;
  // 5-5-5 holds blue in bits 0-4, green in 5-9 and red in 10-14. 0x7FFF sets all of them. Each
  // one-bit value, 1 of 31, is expected as 8 of 255.
  l.pixels = Bytes().u16(0x7FFF).u16(0x0001).u16(0x0020).u16(0x0400).v;
  ASSERT_EQ(load_bytes("555.bmp", bmp(l)), 1) << pic_test::all_messages();
  EXPECT_EQ(current_pixels(), join({{255, 255, 255}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}}));

  // 5-6-5 bit fields: green goes to 5 bits with rounding, then to 8 bits.
  // Six-bit greens 0, 1, 2, 33, 63 become five-bit 0, 0, 1, 16, 31.
  l.compression = 3;
  // Red in the top five bits, green in the middle six, blue in the low five.
  l.masks[0] = 0xF800, l.masks[1] = 0x07E0, l.masks[2] = 0x001F;
  l.width = 5;
  // The fourth pixel holds green 33 and blue 16. Green becomes five-bit 16, and both come out as
  // 131.
  l.pixels =
      Bytes().u16(0).u16(1 << 5).u16(2 << 5).u16(33 << 5 | 16).u16(0xFFFF).u16(0).v;  // last word: padding
  // The same masks are written once after a 40-byte header and once inside a 124-byte one; both
  // must load alike.
  for (int header : {40, 124}) {
    l.header = header;
    ASSERT_EQ(load_bytes("565.bmp", bmp(l)), 1) << pic_test::all_messages();
    EXPECT_EQ(current_pixels(), join({kBlack, kBlack, {0, 8, 0}, {131, 131, 0}, {255, 255, 255}})) << header;
  }
}

TEST_F(Bmp, ThirtyTwoBitsWithOrWithoutMasks) {
  Layout l;
  l.width = 2;
  l.height = 1;
  l.bits = 32;
  // Stored little-endian, 0xAA112233 is bytes 33 22 11 AA. Without masks the fourth byte is
  // dropped and the rest read as blue, green, red.
  l.pixels = Bytes().u32(0xAA112233).u32(0x00FF8001).v;
  ASSERT_EQ(load_bytes("plain.bmp", bmp(l)), 1);
  EXPECT_EQ(current_pixels(), join({{0x33, 0x22, 0x11}, {0x01, 0x80, 0xFF}}));

  // Red in the low byte, blue in the third.
  l.compression = 3;
  l.masks[0] = 0xFF, l.masks[1] = 0xFF00, l.masks[2] = 0xFF0000;
  ASSERT_EQ(load_bytes("rgbx.bmp", bmp(l)), 1);
  EXPECT_EQ(current_pixels(), join({{0x11, 0x22, 0x33}, {0xFF, 0x80, 0x01}}));

  // Ten bits a colour are scaled to eight, not cut.
  l.masks[0] = 0x3FF00000, l.masks[1] = 0xFFC00, l.masks[2] = 0x3FF;
  // Red 1023 of 1023 is expected as 255 and green 512 as 128 (512 * 255 / 1023 = 127.6).
  l.pixels = Bytes().u32(1023u << 20 | 512u << 10 | 0).u32(0).v;
  ASSERT_EQ(load_bytes("ten.bmp", bmp(l)), 1);
  EXPECT_EQ(current_pixels(), join({{0, 128, 255}, kBlack}));
}

// RLE8, 4 x 3, rows in picture order from the bottom: a run, then a literal
// run with its padding byte, then a jump into the top row and a short run.
bytes rle_picture(bool end_of_picture) {
  // RLE8 pairs are a count and a colour; 0 0 ends a line, 0 1 ends the picture, 0 2 dx dy jumps,
  // and 0 n starts n literal bytes padded to an even count. Traced, the middle row is 2 0 1 then
  // one 2. The top row skips x 0 and paints x 1 and 2.
  bytes data = {4, 1, 0, 0,                    // bottom row: four of colour 1, end of line
                0, 3, 2, 0, 1, 0, 1, 2, 0, 0,  // literal 2 0 1 + pad, one of 2, end of line
                0, 2, 1, 0,                    // jump right 1
                2, 0};                         // two of colour 0
  // Without the closing 0 1 the data just runs out; both forms must give the same picture.
  if (end_of_picture) data.insert(data.end(), {0, 1});
  return data;
}

TEST_F(Bmp, RunLengthPicturesKeepSkippedPixelsAndMayEndEarly) {
  Layout l;
  l.width = 4;
  l.height = 3;
  l.bits = 8;
  // Compression 1 is RLE8, which needs 8 bits a pixel.
  l.compression = 1;
  l.used = 3;
  l.palette = palette(3);
  const bytes want = join({kBlack, colour(0), colour(0), kBlack,          // top: jumped over, then the run
                           colour(2), colour(0), colour(1), colour(2),    // middle
                           colour(1), colour(1), colour(1), colour(1)});  // bottom
  for (bool eop : {true, false}) {
    l.pixels = rle_picture(eop);
    ASSERT_EQ(load_bytes("rle.bmp", bmp(l)), 1) << pic_test::all_messages();
    EXPECT_EQ(current_pixels(), want) << (eop ? "with" : "without") << " end of picture";
  }
  // Three wide, a row is stored as four: runs may cover the padding pixel.
  l.width = 3;
  l.height = 1;
  // A run of four of colour 2 on a three-wide row: the fourth pixel falls in the row's padding and
  // is dropped.
  l.pixels = {4, 2, 0, 1};
  ASSERT_EQ(load_bytes("pad.bmp", bmp(l)), 1) << pic_test::all_messages();
  EXPECT_EQ(current_pixels(), join({colour(2), colour(2), colour(2)}));
  // A literal of four, 0 1 2 1, then end of picture; the last literal byte is the padding pixel.
  l.pixels = {0, 4, 0, 1, 2, 1, 0, 1};
  ASSERT_EQ(load_bytes("pad.bmp", bmp(l)), 1) << pic_test::all_messages();
  EXPECT_EQ(current_pixels(), join({colour(0), colour(1), colour(2)}));
}

TEST_F(Bmp, RunsAndJumpsThatLeaveThePictureFail) {
  Layout l;
  l.width = 4;
  l.height = 3;
  l.bits = 8;
  l.compression = 1;
  l.used = 3;
  l.palette = palette(3);
  // Each case is RLE8 data for a 4 x 3 picture with three colours. Traced: a run of 5; a second
  // run starting after x 4; two literals of 3 totalling 6; a jump 5 right from x 0; a jump 4 rows
  // down; three line ends reaching row 3; index 7; and a literal holding 9.
  struct Case {
    const char* what;
    bytes data;
    const char* message;
  } cases[] = {
      {"run past the stored row", {5, 1}, "run leaves the picture"},
      {"run after a full row", {4, 1, 1, 1}, "run leaves the picture"},
      {"literal past the row", {0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, "run leaves the picture"},
      {"jump past the right edge", {0, 2, 5, 0}, "delta leaves the picture"},
      {"jump below the picture", {0, 2, 0, 4}, "delta leaves the picture"},
      {"line end below the picture", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, "run leaves the picture"},
      {"colour beyond the palette", {2, 7}, "colour index beyond the palette"},
      {"literal colour beyond the palette", {0, 3, 0, 1, 9, 0}, "colour index beyond the palette"},
  };
  for (const Case& c : cases) {
    // Messages are cleared so told() only sees what this case reported.
    pic_test::messages().clear();
    l.pixels = c.data;
    EXPECT_EQ(load_bytes("bad.bmp", bmp(l)), 0) << c.what;
    EXPECT_TRUE(told(c.message)) << c.what << ": " << pic_test::all_messages();
    EXPECT_EQ(pic_current(), nullptr);
  }
}

TEST_F(Bmp, UnsupportedAndDamagedHeadersFailWithTheirMessage) {
  Layout good;
  good.width = 2;
  good.height = 2;
  good.pixels = bytes(16, 0);
  struct Case {
    const char* what;
    bytes file;
    const char* message;
  };
  // Copies the good layout, applies one change and builds the file from it.
  auto with = [&](auto change) {
    Layout l = good;
    change(l);
    return bmp(l);
  };
  bytes wrong_header = bmp(good);
  // Byte 14 is the first byte of the info header size, so the header now claims 52 bytes.
  wrong_header[14] = 52;
  bytes two_planes = bmp(good);
  // Byte 26 is the low byte of the planes field (14 + 12).
  two_planes[26] = 2;
  bytes not_bm = bmp(good);
  not_bm[1] = 'A';
  bytes cut = bmp(good);
  // Drops 7 of the 16 pixel bytes.
  cut.resize(cut.size() - 7);
  // The remaining cases: 4 bits is refused outright; compression 2 is refused even on 8 bits, and
  // 1 on 24 bits. Width 70000 or 20000 x 20000 is refused as a size. Ten palette entries with no
  // pixels at all count as a truncated file, as does an empty input.
  Case cases[] = {
      {"52-byte info header", wrong_header, "BMP: unsupported info header"},
      {"two planes", two_planes, "BMP: planes must be 1"},
      {"not BM", not_bm, "BMP: not a bitmap"},
      {"4 bits", with([](Layout& l) { l.bits = 4; }), "BMP: unsupported bit count"},
      {"RLE4", with([](Layout& l) { l.bits = 8, l.compression = 2, l.palette = palette(256); }),
       "BMP: unsupported compression"},
      {"RLE8 on 24 bits", with([](Layout& l) { l.compression = 1; }), "BMP: unsupported compression"},
      {"JPEG inside", with([](Layout& l) { l.compression = 4; }), "BMP: unsupported compression"},
      {"300 colours", with([](Layout& l) { l.bits = 8, l.used = 300; }), "BMP: too many colours"},
      {"no width", with([](Layout& l) { l.width = 0; }), "BMP: wrong picture size"},
      {"negative width", with([](Layout& l) { l.width = -2; }), "BMP: wrong picture size"},
      {"no height", with([](Layout& l) { l.height = 0; }), "BMP: wrong picture size"},
      {"height INT_MIN", with([](Layout& l) { l.height = INT_MIN; }), "BMP: wrong picture size"},
      {"wider than any picture", with([](Layout& l) { l.width = 70000; }), "BMP: wrong picture size"},
      {"more pixels than allowed", with([](Layout& l) { l.width = l.height = 20000; }),
       "BMP: wrong picture size"},
      {"rows cut short", cut, "BMP: truncated file"},
      {"palette cut short", with([](Layout& l) { l.bits = 8, l.palette = palette(10), l.pixels.clear(); }),
       "BMP: truncated file"},
      {"empty file", {}, "BMP: not a bitmap"},
  };
  for (const Case& c : cases) {
    pic_test::messages().clear();
    EXPECT_EQ(load_bytes("bad.bmp", c.file), 0) << c.what;
    EXPECT_TRUE(told(c.message)) << c.what << ": " << pic_test::all_messages();
    EXPECT_EQ(pic_current(), nullptr) << c.what;
  }
}

TEST_F(Bmp, AHugeClaimedSizeInATinyFileAllocatesNothing) {
  Layout l;
  l.width = 10000;
  l.height = 10000;
  l.pixels = bytes(64, 7);
  // io_mem_get_count must read the same after the load. A 10000 x 10000 claim backed by 64 bytes
  // must fail before anything is taken for the picture.
  int before = io_mem_get_count();
  EXPECT_EQ(load_bytes("huge.bmp", bmp(l)), 0);
  EXPECT_TRUE(told("BMP: truncated file"));
  EXPECT_EQ(io_mem_get_count(), before);
}

TEST_F(Bmp, HeaderIsReadWithoutMovingTheStream) {
  Layout l;
  l.width = 5;
  l.height = -3;
  l.bits = 16;
  // Five 16-bit pixels make 10 bytes, padded to 12, times three rows.
  l.pixels = bytes(36, 0);
  // Two extra bytes precede the BMP, and the stream is placed at them. This checks that the header
  // is read from the current position and the position is restored.
  pic_test::write(path("h.bmp"), join({{'x', 'y'}, bmp(l)}));
  FILE* f = std::fopen(path("h.bmp").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 2, SEEK_SET);
  int w = 0, h = 0, format = 0;
  EXPECT_EQ(bmp_read_header(f, &w, &h, &format), 1);
  EXPECT_EQ(std::ftell(f), 2);
  EXPECT_EQ(w, 5);
  // The top-down height of -3 is reported as 3; the format for this 16-bit file is expected as 2.
  EXPECT_EQ(h, 3);
  EXPECT_EQ(format, 2);
  std::fclose(f);
}

TEST_F(Bmp, SavedFilesHaveTheUsualHeaderAndPaddedRows) {
  // One pixel wide, three high: rows of four bytes, 54 + 4 * 3 bytes in all.
  pic_test::write(path("src.bmp"),
                  bmp({40, 1, 3, 24, 0, 0, {}, {}, rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, true)}));
  ASSERT_EQ(pic_load(path("src.bmp").c_str()), 1);
  ASSERT_EQ(pic_save_bmp(path("out.bmp").c_str()), 1);
  // 66 bytes in all: 54 of headers plus three 4-byte rows. The saved image size field is 0, and
  // the rows are written bottom up, 7 8 9 first.
  bytes want = Bytes()
                   .u8('B')
                   .u8('M')
                   .u32(66)
                   .u16(0)
                   .u16(0)
                   .u32(54)
                   .u32(40)
                   .u32(1)
                   .u32(3)
                   .u16(1)
                   .u16(24)
                   .u32(0)
                   .u32(0)
                   .u32(2835)
                   .u32(2835)
                   .u32(0)
                   .u32(0)
                   .add({7, 8, 9, 0, 4, 5, 6, 0, 1, 2, 3, 0})
                   .v;
  EXPECT_EQ(pic_test::read(path("out.bmp")), want);
  // The save must leave no file under the name with `.new` appended.
  EXPECT_FALSE(std::filesystem::exists(path("out.bmp.new")));

  // Saving again replaces the file; a save that cannot be written fails and leaves nothing.
  ASSERT_EQ(pic_save_bmp(path("out.bmp").c_str()), 1);
  EXPECT_EQ(pic_test::read(path("out.bmp")), want);
  EXPECT_EQ(pic_save_bmp(path("no/such/dir/out.bmp").c_str()), 0);
  // With no current picture a save fails and creates no file.
  pic_free();
  EXPECT_EQ(pic_save_bmp(path("none.bmp").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(path("none.bmp")));
}

TEST_F(Bmp, AStreamThatRefusesBytesFailsTheWrite) {
  FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  // Unbuffered, so each write reaches /dev/full and fails at once, rather than only at fclose.
  std::setvbuf(full, nullptr, _IONBF, 0);
  img_view* b = pix_new(4, 4, IMG_24BIT);
  EXPECT_EQ(bmp_write(full, b), 0);
  pix_free(b);
  std::fclose(full);
}

}  // namespace
