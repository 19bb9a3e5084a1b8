// The pictures the build paints: the sizes and formats the game relies on, a
// table that tiles without seams, and a grey table for the game to colour.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kDir = std::string(VINDRAL_BINARY_DIR) + "/assets/pack/";

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

Picture decode(const std::string& name) {
  Picture p;
  FILE* f = std::fopen((kDir + name).c_str(), "rb");
  if (f == nullptr) return p;
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  p.w = static_cast<int>(c.output_width), p.h = static_cast<int>(c.output_height);
  p.rgb.resize(static_cast<size_t>(p.w) * p.h * 3);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = &p.rgb[static_cast<size_t>(c.output_scanline) * p.w * 3];
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
  return p;
}

// The IMG header's width, height and format.
std::vector<int> img_header(const std::string& name) {
  std::ifstream in(kDir + name, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 36) return {};
  auto get = [&](int at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(static_cast<uint8_t>(d[at + i])) << (8 * i);
    return static_cast<int>(v);
  };
  return {get(4), get(8), get(12)};
}

// Mean difference of two rows (or columns), per channel.
double row_step(const Picture& p, int y0, int y1) {
  double sum = 0;
  for (int x = 0; x < p.w; x++)
    for (int c = 0; c < 3; c++) sum += std::abs(p.at(x, y0)[c] - p.at(x, y1)[c]);
  return sum / (p.w * 3);
}
double column_step(const Picture& p, int x0, int x1) {
  double sum = 0;
  for (int y = 0; y < p.h; y++)
    for (int c = 0; c < 3; c++) sum += std::abs(p.at(x0, y)[c] - p.at(x1, y)[c]);
  return sum / (p.h * 3);
}

TEST(Pictures, TheTableIsGreyWoodThatTilesBothWays) {
  Picture bg = decode("img/background.jpg");
  ASSERT_GT(bg.w, 0);
  EXPECT_GE(bg.h, 256);
  // the step from the last row back to the first is one the picture also has
  // inside (a plank's edge, a joint), and likewise across
  double down = 0, across = 0, down_mean = 0;
  for (int y = 1; y < bg.h; y++) down = std::max(down, row_step(bg, y - 1, y)), down_mean += row_step(bg, y - 1, y);
  for (int x = 1; x < bg.w; x++) across = std::max(across, column_step(bg, x - 1, x));
  down_mean /= bg.h - 1;
  EXPECT_LE(row_step(bg, bg.h - 1, 0), 2 * down_mean + 2) << "no seam where the rows wrap";
  EXPECT_LE(column_step(bg, bg.w - 1, 0), across + 2) << "the wrap across falls on a plank's edge";
  // grey, so that the player's colour alone decides the table's colour
  int coloured = 0;
  double mean = 0;
  for (int y = 0; y < bg.h; y++) {
    for (int x = 0; x < bg.w; x++) {
      const uint8_t* p = bg.at(x, y);
      coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 8;
      mean += p[1];
    }
  }
  EXPECT_LT(coloured, bg.w * bg.h / 100);
  mean /= bg.w * bg.h;
  EXPECT_TRUE(mean > 100 && mean < 190) << mean;
}

TEST(Pictures, SizesTheGameCountsOn) {
  Picture intro = decode("img/intro.jpg");
  EXPECT_GE(intro.w, 496) << "the web-address area reaches x = 495";
  EXPECT_GE(intro.h, 372) << "the about window's second line at y = 358";
  for (const char* name : {"img/gallery/floor.jpg", "img/gallery/ceiling.jpg"}) {
    Picture p = decode(name);
    EXPECT_EQ(p.w, 256) << name;
    EXPECT_EQ(p.h, 256) << name;
  }
  Picture wall = decode("img/gallery/wall.jpg");
  EXPECT_GT(wall.w, 6) << "three edge columns each side stay uncoloured";
  EXPECT_GT(wall.h, 0);

  const struct {
    const char* name;
    int w, h, format;
  } images[] = {
      {"img/connected.img", 256, 32, 0x13},  // eight 32 x 32 frames
      {"img/colors.img", 180, 128, 3},       // the panel's field at (10, 23), 180 x 128
      {"img/cursor.img", 32, 32, 0x13},   {"img/icon.img", 48, 48, 0x13}, {"img/fbmouse.img", 32, 32, 0x13},
  };
  for (const auto& i : images) {
    auto h = img_header(i.name);
    ASSERT_EQ(h.size(), 3u) << i.name;
    EXPECT_EQ(h[0], i.w) << i.name;
    EXPECT_EQ(h[1], i.h) << i.name;
    EXPECT_EQ(h[2], i.format) << i.name;
  }
  auto logo = img_header("img/zave_rovo.img");
  ASSERT_EQ(logo.size(), 3u);
  EXPECT_LE(logo[0], 32) << "the room name starts at x = 33";
  EXPECT_LE(logo[1], 20) << "the title strip is 20 high";
}

}  // namespace
