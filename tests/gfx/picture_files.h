// Helpers of the picture tests: a scratch directory, whole files, bytes built
// field by field, a fixture that watches the error hook and the memory
// counts, and ImageMagick as the outside program that writes pictures and
// decodes them for comparison.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "io/mem.h"
#include "io/mem_probe.h"

namespace pic_test {

inline std::vector<std::string>& messages() {
  static std::vector<std::string> m;
  return m;
}
inline void keep_message(const char* text) { messages().push_back(text); }

// True when the error hook was told a message containing text.
inline bool told(const std::string& text) {
  for (const auto& m : messages())
    if (m.find(text) != std::string::npos) return true;
  return false;
}

inline std::string all_messages() {
  std::string s;
  for (const auto& m : messages()) s += "[" + m + "] ";
  return s;
}

inline void write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Little-endian fields one after another.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(int x) {
    v.push_back(static_cast<uint8_t>(x));
    return *this;
  }
  Bytes& u16(int x) { return u8(x).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(static_cast<int>(x & 0xFFFF)).u16(static_cast<int>(x >> 16)); }
  Bytes& add(const std::vector<uint8_t>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return *this;
  }
};

// A picture of our own: gradients crossed by hard edges, blue-green-red rows.
inline std::vector<uint8_t> test_picture(int w, int h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 3];
      q[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
      q[1] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
      q[2] = static_cast<uint8_t>(((x / 4 + y / 4) & 1) ? 230 : 20);
    }
  return p;
}

// A plain 24-bit bottom-up BMP of blue-green-red rows given top to bottom.
inline std::vector<uint8_t> bmp24(int w, int h, const std::vector<uint8_t>& bgr) {
  const int row = w * 3, stride = (row + 3) / 4 * 4;
  Bytes b;
  b.u8('B').u8('M').u32(static_cast<uint32_t>(54 + stride * h)).u32(0).u32(54);
  b.u32(40).u32(static_cast<uint32_t>(w)).u32(static_cast<uint32_t>(h)).u16(1).u16(24);
  b.u32(0).u32(0).u32(2835).u32(2835).u32(0).u32(0);
  for (int y = h - 1; y >= 0; y--) {
    b.v.insert(b.v.end(), bgr.begin() + y * row, bgr.begin() + (y + 1) * row);
    for (int k = row; k < stride; k++) b.u8(0);
  }
  return b.v;
}

// Blue-green-red rows as a binary PPM, for ImageMagick to start from.
inline void write_ppm(const std::string& path, const std::vector<uint8_t>& bgr, int w, int h) {
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<uint8_t> out(head.begin(), head.end());
  for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
    out.push_back(bgr[i + 2]);
    out.push_back(bgr[i + 1]);
    out.push_back(bgr[i]);
  }
  write(path, out);
}

// The current picture's colour plane, rows top to bottom.
inline std::vector<uint8_t> current_pixels() {
  const img_view* b = pic_current();
  if (b == nullptr) return {};
  std::vector<uint8_t> out;
  for (int y = 0; y < b->height; y++) {
    const uint8_t* row = b->pixels + static_cast<ptrdiff_t>(y) * b->pitch;
    out.insert(out.end(), row, row + b->width * img_color_bytes(b->format));
  }
  return out;
}

// Largest difference between two pictures' bytes; 256 when their sizes differ.
inline int max_diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); i++) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

inline bool have_magick() { return access("/usr/bin/convert", X_OK) == 0; }

// Runs ImageMagick's convert with the arguments (our own paths, no blanks in them).
inline bool magick(const std::string& args) {
  std::string cmd = "/usr/bin/convert " + args + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// ImageMagick's own decoding of a picture file: blue, green, red rows.
inline std::vector<uint8_t> magick_bgr(const std::string& file) {
  std::string raw = file + ".bgr";
  if (!magick(file + " -alpha off -depth 8 bgr:" + raw)) return {};
  return read(raw);
}

// A scratch directory and a clean slate: the library set up, the error hook
// listening, and the blocks in use counted so that every test gives back all
// it took.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-pic-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    pix_init();
    pix_set_error_hook(keep_message);
    messages().clear();
    blocks_ = io_mem_get_count() - io_mem_free_count();
  }
  void TearDown() override {
    pic_free();
    pix_set_error_hook(nullptr);
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_) << "blocks left behind";
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  // Writes bytes to a scratch file and loads it as the current picture.
  int load_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    write(path(name), bytes);
    return pic_load(path(name).c_str());
  }
  // Blocks taken and not yet given back since the test began.
  int blocks_in_use() const { return io_mem_get_count() - io_mem_free_count() - blocks_; }

  std::string dir_;
  int blocks_ = 0;
};

}  // namespace pic_test

#define SKIP_WITHOUT_MAGICK()                                                                     \
  do {                                                                                            \
    if (!pic_test::have_magick())                                                                 \
      GTEST_SKIP() << "ImageMagick's /usr/bin/convert is missing (scripts/setup.sh installs it)"; \
  } while (0)
