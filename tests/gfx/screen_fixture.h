// A small headless screen with the build's data pack and file cache, for the
// tests of text, skin and shadows: frames are opened with chosen tiles dirty,
// pixels are read back as 0xRRGGBB, and a frame can be kept as a BMP.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "data/cache.h"
#include "data/pack.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "io/gdi.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/tiles.h"
#include "io/video.h"

namespace gfx_test {

// The pack the build made for the game.
constexpr const char* kPack = VINDRAL_BINARY_DIR "/kernel/data.pck";

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Screen : public ::testing::Test {
 public:
  static uint32_t at(int x, int y) {
    int pitch;
    const uint8_t* p = io_video_pixels(&pitch) + static_cast<ptrdiff_t>(y) * pitch + x * 3;
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  }

 protected:
  // w x h screen, every tile clean; pack: a pack name for dp_open, or null for none.
  void open(int w, int h, const char* pack = kPack) {
    pix_init();
    io_video_select(0);
    io_video_create(w, h, 24);
    io_tiles_init();
    io_video_begin_paint();
    io_flush_tiles();
    io_video_end_paint();
    io_gdi_begin();
    ge_draw_reset();
    if (pack != nullptr) {
      dp_open(pack);
      packed_ = true;
    }
  }
  void TearDown() override {
    close();
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_) << "blocks left behind";
  }
  // Lets go of everything open; the tests' own modules go first.
  void close() {
    if (screen.buf != nullptr) io_video_end_paint();
    if (packed_) {
      cache_done();
      dp_done();
      packed_ = false;
    }
    io_gdi_end();
    io_tiles_done();
    io_video_close();
  }
  // Opens a frame with the whole screen dirty, painted one colour (0xRRGGBB).
  void frame(uint32_t rgb = 0) {
    io_invalidate(0, 0, screen.width, screen.height);
    io_video_begin_paint();
    fill(rgb);
  }
  static void fill(uint32_t rgb) {
    int pitch;
    uint8_t* p = io_video_pixels(&pitch);
    uint8_t bgr[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16)};
    for (int y = 0; y < screen.height; y++)
      for (int x = 0; x < screen.width; x++) std::memcpy(p + static_cast<ptrdiff_t>(y) * pitch + x * 3, bgr, 3);
  }
  // Bounding box of the pixels that differ from rgb; false when none do.
  static bool changed_box(uint32_t rgb, int* x0, int* y0, int* x1, int* y1) {
    *x0 = *y0 = 1 << 30;
    *x1 = *y1 = -1;
    for (int y = 0; y < screen.height; y++)
      for (int x = 0; x < screen.width; x++)
        if (at(x, y) != rgb) {
          if (x < *x0) *x0 = x;
          if (y < *y0) *y0 = y;
          if (x > *x1) *x1 = x;
          if (y > *y1) *y1 = y;
        }
    return *x1 >= 0;
  }

  bool packed_ = false;
  int blocks_ = io_mem_get_count() - io_mem_free_count();
};

}  // namespace gfx_test
