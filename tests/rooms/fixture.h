// What the box file tests stand on: a fresh game directory with its working
// folders as the current directory, the pixel library on counted memory, and
// small helpers for bytes on disk.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "gfx/jpeg.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "rooms/box.h"
#include "tests/io/scratch.h"

namespace rooms_test {

using scratch::Bytes;
using scratch::slurp;
using scratch::spill;
inline constexpr auto& get = scratch::get32;
inline constexpr auto& set = scratch::set32;

inline Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A small colourful picture written as a JPEG file.
inline bool write_jpeg(const char* path, int w, int h) {
  IMG* img = img_new(w, h, IMG_24BIT);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      uint8_t* p = img_pixels(img) + y * img->pitch + 3 * x;
      p[0] = static_cast<uint8_t>(x * 255 / w), p[1] = static_cast<uint8_t>(y * 255 / h), p[2] = 90;
    }
  img_view v;
  img_view_init(&v, img, 0, 0);
  FILE* f = std::fopen(path, "wb");
  bool ok = f != nullptr && jpg_write(f, &v, 85);
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  img_free(img);
  return ok;
}

// A fresh game directory, current while the object lives.
class GameDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-rooms-XXXXXX";
    dir_ = mkdtemp(tmpl) != nullptr ? tmpl : "";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    for (const char* d : {"sfiles/temp", "sfiles/qs", "puzzles"}) std::filesystem::create_directories(d);
    pix_init();
    box_set_dir("puzzles");
    blocks_ = io_mem_get_count() - io_mem_free_count();
  }
  void TearDown() override {
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_) << "a block was not given back";
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::filesystem::path old_;
  int blocks_ = 0;
};

}  // namespace rooms_test
