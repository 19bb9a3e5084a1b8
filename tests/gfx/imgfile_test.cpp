/*
 * Tests writing and reading image records through stdio streams, and checking a record held in
 * memory. A record is a 36-byte header of nine 32-bit fields, low byte first: magic, width,
 * height, format, plane offset, pitch, alpha offset, alpha pitch and reserved. The colour plane
 * follows, then the alpha plane for alpha formats. Each test gets a temporary file and an error
 * hook that appends every reported message to g_errors. TearDown checks that the live block count
 * is back where it began.
 */
#include "gfx/imgfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "io/mem.h"
#include "io/mem_probe.h"

namespace {

// Messages from the library's error hook, cleared in SetUp and compared whole by the tests.
std::vector<std::string> g_errors;
void keep_error(const char* message) { g_errors.push_back(message); }

// A scratch stream, the library, and the error hook recording what it is told.
class ImgFile : public ::testing::Test {
 protected:
  void SetUp() override {
    pix_init();
    // The hook is installed before any read or write so every failure message is caught; TearDown
    // removes it again.
    pix_set_error_hook(keep_error);
    g_errors.clear();
    f_ = std::tmpfile();
    ASSERT_NE(f_, nullptr);
    blocks_ = io_mem_get_count() - io_mem_free_count();
  }
  void TearDown() override {
    std::fclose(f_);
    pix_set_error_hook(nullptr);
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_);
  }
  std::vector<uint8_t> contents() {
    // The current position marks the end, so contents is called right after writing; the stream is
    // left at that end.
    long end = std::ftell(f_);
    std::vector<uint8_t> out(static_cast<size_t>(end));
    std::rewind(f_);
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f_), out.size());
    return out;
  }
  void put(const std::vector<uint8_t>& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), f_); }
  static std::vector<uint8_t> header(std::vector<int32_t> fields) {
    std::vector<uint8_t> out;
    for (int32_t v : fields)
      for (int k = 0; k < 4; k++) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    return out;
  }
  static IMG* numbered(int w, int h, int format) {
    IMG* i = img_new(w, h, format);
    // Colour bytes count up from 1 and alpha bytes from 200, so any misplaced or swapped byte
    // shows up.
    for (int k = 0; k < i->pitch * h; k++) img_pixels(i)[k] = static_cast<uint8_t>(k + 1);
    if (img_alpha(i) != nullptr)
      for (int k = 0; k < i->alpha_pitch * h; k++) img_alpha(i)[k] = static_cast<uint8_t>(200 + k);
    return i;
  }
  FILE* f_ = nullptr;
  int blocks_ = 0;
};

// The 2 x 2 24-bit record has pitch 6 and zero alpha fields. For 3 x 1 with alpha, the alpha plane
// follows the 9 colour bytes at 36 + 9 = 45 with pitch 3, so the record ends at 48.
TEST_F(ImgFile, RecordsAreWrittenUnpaddedFieldByField) {
  IMG* a = numbered(2, 2, IMG_24BIT);
  ASSERT_EQ(img_write(f_, a), 1);
  std::vector<uint8_t> want = header({0x474D49, 2, 2, 3, 36, 6, 0, 0, 0});
  for (int k = 1; k <= 12; k++) want.push_back(static_cast<uint8_t>(k));
  EXPECT_EQ(contents(), want);
  img_free(a);

  std::rewind(f_);
  IMG* b = numbered(3, 1, IMG_24BIT_ALPHA);
  ASSERT_EQ(img_write(f_, b), 1);
  want = header({0x474D49, 3, 1, 0x13, 36, 9, 45, 3, 0});
  for (int k = 1; k <= 9; k++) want.push_back(static_cast<uint8_t>(k));
  for (int k = 0; k < 3; k++) want.push_back(static_cast<uint8_t>(200 + k));
  EXPECT_EQ(contents(), want);

  // Read back: the same planes, the file left just behind the record.
  std::rewind(f_);
  IMG* c = img_read(f_);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::ftell(f_), 48);
  EXPECT_EQ(c->format, 0x13);
  EXPECT_EQ(std::memcmp(img_pixels(c), img_pixels(b), 9), 0);
  EXPECT_EQ(std::memcmp(img_alpha(c), img_alpha(b), 3), 0);
  img_free(b);
  img_free(c);
  EXPECT_TRUE(g_errors.empty());
}

// Each img_read consumes exactly one record, so records can sit one after another inside other
// data; reading starts past the four-byte prefix.
TEST_F(ImgFile, RecordsInsideAContainerAreReadInOrder) {
  IMG* mask = numbered(5, 3, IMG_8BIT);
  IMG* pic = numbered(4, 2, IMG_24BIT_ALPHA);
  put({'B', 'O', 'X', '1'});
  ASSERT_EQ(img_write(f_, mask), 1);
  ASSERT_EQ(img_write(f_, pic), 1);
  put({'T', 'A', 'I', 'L'});
  std::fseek(f_, 4, SEEK_SET);

  int w = 0, h = 0, format = 0;
  // A return of 0 means the header was read, and the position is restored afterwards. 5 * 100 + 3
  // * 10 + 1 = 531 checks width, height and format at once.
  ASSERT_EQ(img_read_header(f_, &w, &h, &format), 0);
  EXPECT_EQ(std::ftell(f_), 4);  // a peek only
  EXPECT_EQ(w * 100 + h * 10 + format, 531);

  IMG* a = img_read(f_);
  IMG* b = img_read(f_);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  char tail[4];
  ASSERT_EQ(std::fread(tail, 1, 4, f_), 4u);  // the following data is still there
  EXPECT_EQ(std::memcmp(tail, "TAIL", 4), 0);
  EXPECT_EQ(std::memcmp(img_pixels(a), img_pixels(mask), 15), 0);
  EXPECT_EQ(std::memcmp(img_pixels(b), img_pixels(pic), 24), 0);
  EXPECT_EQ(std::memcmp(img_alpha(b), img_alpha(pic), 8), 0);
  for (IMG* i : {mask, pic, a, b}) img_free(i);
}

// img_read follows the stored offsets and pitches but lays out its own image: planes from 36,
// pitch 6, and the padding dropped.
TEST_F(ImgFile, PaddedRowsAndMovedPlanesAreReadIntoAnUnpaddedImage) {
  // 2 x 2 with alpha: colour rows of 6 bytes stored 8 apart from offset 40,
  // alpha rows of 2 bytes stored 3 apart from offset 60; padding filled with 0xEE.
  std::vector<uint8_t> rec = header({0x474D49, 2, 2, 0x13, 40, 8, 60, 3, 0});
  rec.insert(rec.end(), {0xEE, 0xEE, 0xEE, 0xEE});
  rec.insert(rec.end(), {1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 7, 8, 9, 10, 11, 12, 0xEE, 0xEE});
  rec.insert(rec.end(), {0xEE, 0xEE, 0xEE, 0xEE});
  rec.insert(rec.end(), {100, 101, 0xEE, 102, 103, 0xEE});
  put(rec);
  put({'X'});
  std::rewind(f_);
  IMG* i = img_read(f_);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->pitch, 6);
  EXPECT_EQ(i->data_offset, 36);
  EXPECT_EQ(std::vector<uint8_t>(img_pixels(i), img_pixels(i) + 12),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(std::vector<uint8_t>(img_alpha(i), img_alpha(i) + 4), (std::vector<uint8_t>{100, 101, 102, 103}));
  EXPECT_EQ(std::fgetc(f_), 'X');
  img_free(i);

  // The same block used whole, as the data pack hands it out, passes the check.
  EXPECT_EQ(img_check(reinterpret_cast<const IMG*>(rec.data()), static_cast<int64_t>(rec.size())), 1);
  EXPECT_EQ(img_check(reinterpret_cast<const IMG*>(rec.data()), static_cast<int64_t>(rec.size()) - 1), 0);
}

// Each case changes one field of a valid 4 x 3 grey record followed by 12 pixel bytes. img_read
// must return null, allocate nothing and report one generic loader message.
TEST_F(ImgFile, DamagedAndAbsurdRecordsAreRefusedBeforeAllocating) {
  const std::vector<int32_t> good = {0x474D49, 4, 3, 1, 36, 4, 0, 0, 0};
  const struct {
    const char* what;
    int field;
    int32_t value;
  } cases[] = {
      {"wrong magic", 0, 0x474D4A}, {"zero width", 1, 0},         {"negative height", 2, -3},
      {"unknown format", 3, 4},     {"screen format", 3, 0xFFFE}, {"huge width", 1, 0x7FFFFFFF},
      {"giant picture", 2, 200000}, {"plane in header", 4, 8},    {"plane past the end", 4, 40},
      {"short pitch", 5, 3},        {"negative offset", 4, -100}, {"pitch overflow", 5, 0x7FFFFFFF},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> fields = good;
    fields[c.field] = c.value;
    std::fclose(f_);
    f_ = std::tmpfile();
    put(header(fields));
    put(std::vector<uint8_t>(12, 9));
    std::rewind(f_);
    g_errors.clear();
    int before = io_mem_get_count();
    EXPECT_EQ(img_read(f_), nullptr) << c.what;
    EXPECT_EQ(io_mem_get_count(), before) << c.what << ": allocated for a record it refused";
    EXPECT_EQ(g_errors, std::vector<std::string>{"IMG loader: unknown error"}) << c.what;
  }

  // Both sides at their largest: the size in bytes must not overflow while it is checked.
  std::vector<int32_t> huge = {0x474D49, 0x7FFFFFFF, 0x7FFFFFFF, 0x13, 36, 0x7FFFFFFF, 36, 0x7FFFFFFF, 0};
  std::vector<uint8_t> raw = header(huge);
  EXPECT_EQ(img_check(reinterpret_cast<const IMG*>(raw.data()), int64_t{1} << 62), 0);

  // Alpha format whose alpha plane lies outside the file.
  std::fclose(f_);
  f_ = std::tmpfile();
  // At 2 x 1 the alpha plane needs bytes 42 and 43, but the file holds only 36 + 7 = 43 bytes.
  put(header({0x474D49, 2, 1, 0x13, 36, 6, 42, 2, 0}));
  put({1, 2, 3, 4, 5, 6, 7});
  std::rewind(f_);
  EXPECT_EQ(img_read(f_), nullptr);

  // A file starting with "IMG" but shorter than a header, and a truncated plane.
  for (size_t keep : {size_t{3}, size_t{35}, size_t{36 + 11}}) {
    std::fclose(f_);
    f_ = std::tmpfile();
    std::vector<uint8_t> rec = header(good);
    rec.resize(48, 9);
    rec.resize(keep);
    put(rec);
    std::rewind(f_);
    EXPECT_EQ(img_read(f_), nullptr) << keep;
    int w, h, format;
    EXPECT_EQ(img_read_header(f_, &w, &h, &format), keep < 36 ? 1 : 0);
  }
}

TEST_F(ImgFile, FailedWritesReportFailure) {
  IMG* i = numbered(2, 2, IMG_8BIT);
  // A stream opened for reading refuses writes, so img_write returns 0 and reports the saver
  // message once.
  FILE* ro = std::fopen("/dev/null", "rb");
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(img_write(ro, i), 0);
  std::fclose(ro);
  EXPECT_EQ(g_errors, std::vector<std::string>{"IMG saver: unknown error"});
  img_free(i);
}

}  // namespace
