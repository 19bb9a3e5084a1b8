/*
 * Tests drawing onto a 128 x 96, 24-bit screen divided into 32 x 32 tiles: image blits, alpha,
 * masks, shadows, fills, single pixels, lines and pen styles, rectangles, Bézier curves, and
 * images loaded through the file cache. SetUp leaves every tile clean and a GDI session open. Each
 * test calls frame() to mark tiles dirty and open a paint, draws, then reads the screen bytes back
 * with at() and changed(). TearDown closes any paint still open before freeing images and closing
 * tiles and video. The PixLine tests skip the screen and draw into a Canvas, an image wrapped in a
 * view.
 */
#include "gfx/draw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "data/cache.h"
#include "data/pack.h"
#include "gfx/img.h"
#include "gfx/imgfile.h"
#include "io/gdi.h"
#include "io/gdi_probe.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "io/video.h"

namespace {

using Pixel = std::pair<int, int>;

// A 128 x 96 screen without a window: tiles of 32 x 32, four by three, all clean.
class Draw : public ::testing::Test {
 protected:
  // Beginning, flushing and ending one paint right after the tiles are set up is what leaves them
  // all clean. GDI and the draw state are started after the screen exists.
  void SetUp() override {
    pix_init();
    io_video_select(0);
    io_video_create(kW, kH, 24);
    io_tiles_init();
    io_video_begin_paint();
    io_flush_tiles();
    io_video_end_paint();
    io_gdi_begin();
    ge_draw_reset();
  }
  void TearDown() override {
    // A test that did not end its frame still has a paint open (screen.buf set); it is ended here
    // before the screen closes.
    if (screen.buf != nullptr) io_video_end_paint();
    for (IMG* i : images_) img_free(i);
    io_gdi_end();
    io_tiles_done();
    io_video_close();
  }
  // Opens a frame with only these tiles (column, row) dirty.
  void frame(std::vector<Pixel> tiles) {
    // Each tile is invalidated as its whole 32 x 32 rectangle before the paint begins, so an empty
    // list paints nothing.
    for (auto [c, r] : tiles) io_invalidate(c * 32, r * 32, 32, 32);
    io_video_begin_paint();
  }
  static uint32_t at(int x, int y) {
    int pitch;
    const uint8_t* p = io_video_pixels(&pitch) + static_cast<ptrdiff_t>(y) * pitch + x * 3;
    // The three stored bytes become blue | green << 8 | red << 16. For example, ramp pixel (40, 7)
    // reads 0x800728.
    return p[0] | p[1] << 8 | p[2] << 16;
  }
  static void paint_all(uint32_t bgr) {
    int pitch;
    uint8_t* p = io_video_pixels(&pitch);
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) std::memcpy(p + static_cast<ptrdiff_t>(y) * pitch + x * 3, &bgr, 3);
  }
  // Every pixel that differs from the background colour.
  static std::set<Pixel> changed(uint32_t background) {
    std::set<Pixel> out;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++)
        if (at(x, y) != background) out.insert({x, y});
    return out;
  }
  static bool in_tile(Pixel p, int c, int r) { return p.first / 32 == c && p.second / 32 == r; }
  // Images made here are kept so TearDown frees them.
  IMG* image(int w, int h, int format) {
    images_.push_back(img_new(w, h, format));
    return images_.back();
  }
  // A 24-bit image whose pixel (x, y) holds blue x, green y, red 0x80.
  IMG* ramp(int w, int h) {
    IMG* i = image(w, h, IMG_24BIT);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        uint8_t* p = img_pixels(i) + y * i->pitch + x * 3;
        // Coordinates are cast to bytes, so they wrap past 255.
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y);
        p[2] = 0x80;
      }
    return i;
  }
  static constexpr int kW = 128, kH = 96;
  std::vector<IMG*> images_;
};

TEST_F(Draw, ImagesReachOnlyDirtyTiles) {
  IMG* full = ramp(kW, kH);
  frame({});
  img_draw(full, 0, 0);  // no tile flagged: not one pixel
  EXPECT_TRUE(changed(0).empty());
  io_video_end_paint();

  frame({{1, 0}, {3, 2}});
  img_draw(full, 0, 0);
  std::set<Pixel> c = changed(0);
  // Two dirty tiles of 32 x 32 pixels each.
  EXPECT_EQ(c.size(), 2u * 32 * 32);
  for (const Pixel& p : c) EXPECT_TRUE(in_tile(p, 1, 0) || in_tile(p, 3, 2));
  EXPECT_EQ(at(40, 7), 0x800728u);
  // At (127, 95) the ramp holds blue 127 (0x7F) and green 95 (0x5F).
  EXPECT_EQ(at(127, 95), 0x805F7Fu);
}

TEST_F(Draw, PiecesStartAtTheRunWithTheSourceMovedAlong) {
  IMG* r = ramp(60, 20);
  frame({{1, 0}});
  // The image covers x 27 to 86, but only tile 1 (x 32 to 63) is dirty. Screen x 32 shows source x
  // 5.
  img_draw(r, 27, 3);  // five pixels left of the dirty run
  EXPECT_EQ(at(32, 3), 0x800005u);
  // Screen (63, 22) is source (36, 19), that is 0x24 and 0x13.
  EXPECT_EQ(at(63, 22), 0x801324u);
  EXPECT_EQ(at(31, 3), 0u);
  EXPECT_EQ(at(64, 3), 0u);
  // 32 dirty columns times 20 rows.
  EXPECT_EQ(changed(0).size(), 32u * 20);
}

TEST_F(Draw, ClippedAtTheScreenEdgesAndOffScreenIsHarmless) {
  IMG* r = ramp(40, 40);
  frame({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}});
  // Placed at -10, only 30 x 30 of the image lands on screen.
  img_draw(r, -10, -10);
  EXPECT_EQ(at(0, 0), 0x800A0Au);  // the first ten rows and columns are cut off
  EXPECT_EQ(at(29, 29), 0x802727u);
  EXPECT_EQ(at(30, 0), 0u);
  EXPECT_EQ(changed(0).size(), 30u * 30);
  // Images wholly right of, below or left of the screen change nothing.
  img_draw(r, kW, 0);
  img_draw(r, 0, kH + 5);
  img_draw(r, -40, 0);
  // A 100 x 100 rectangle from source (30, 30) is cut to the 10 x 10 left in the image and lands
  // at 50 to 59. Screen (59, 59) then shows source (39, 39).
  img_draw_rect(r, 50, 50, 30, 30, 100, 100);  // source larger than the image: clipped to it
  img_draw_rect(r, 0, 0, 0, 0, 0, 10);
  EXPECT_EQ(changed(0).size(), 30u * 30 + 10 * 10);
  EXPECT_EQ(at(59, 59), 0x802727u);
}

TEST_F(Draw, AlphaImagesCompositeOnlyOverFlaggedTiles) {
  paint_all(0x646464);
  IMG* a = image(64, 32, IMG_24BIT_ALPHA);
  // Background 100 is scaled by 255 - 128 = 127 of 255, then red 128 is added.
  img_fill(a, 0x80FF0000);  // half-opaque red, premultiplied to 128
  frame({{0, 0}});
  img_draw(a, 0, 0);
  // 100 * 127 / 255 = 49.8 -> 50, plus the source.
  EXPECT_EQ(at(5, 5), (128u + 50) << 16 | 50 << 8 | 50);
  // x 40 is in tile 1, which is clean, so the background stays.
  EXPECT_EQ(at(40, 5), 0x646464u);
}

TEST_F(Draw, MasksTintAndShadowsDarken) {
  paint_all(0xC8C8C8);
  IMG* m = image(4, 1, IMG_8BIT);
  const uint8_t cover[4] = {0, 128, 255, 64};
  std::memcpy(img_pixels(m), cover, 4);
  frame({{0, 0}});
  img_draw_mask(0, 0, 0x0000FF, m, 0, 0, 4, 1);
  EXPECT_EQ(at(0, 0), 0xC8C8C8u);
  EXPECT_EQ(at(1, 0), 0x6464E3u);         // 200 + (-200 * 128 >> 8) = 100; 200 + (55 * 128 >> 8) = 227
  EXPECT_EQ(at(2, 0), 0x0000FEu);         // the shift rounds down: black is reached, full blue is not
  // With colour 0 the mask darkens by its cover: cover 128 leaves 200 * 127 / 255. img_draw_shadow
  // gives the same on the next row.
  img_draw_mask(0, 1, 0, m, 0, 0, 4, 1);  // colour 0 is a shadow
  img_draw_shadow(m, 0, 2);
  for (int row = 1; row <= 2; row++) {
    EXPECT_EQ(at(1, row), 0x646464u) << row;  // 200 * 127 / 255 = 99.6
    EXPECT_EQ(at(2, row), 0u) << row;
  }
  // Source x 2 to 3 (covers 255 and 64) of row 0 go to screen (10, 3) and (11, 3).
  img_draw_shadow_rect(m, 10, 3, 2, 0, 2, 1);
  EXPECT_EQ(at(10, 3), 0u);
  EXPECT_EQ(at(11, 3), 0x969696u);  // 200 * 191 / 255 = 149.8
}

TEST_F(Draw, WrongFormatsStopTheGame) {
  IMG* grey = image(4, 4, IMG_8BIT);
  IMG* colour = image(4, 4, IMG_24BIT);
  frame({{0, 0}});
  // Each call must end the process with code 1 and print the given message.
  EXPECT_EXIT(img_draw(grey, 0, 0), ::testing::ExitedWithCode(1), "img_draw: jine rozliseni nez screen");
  EXPECT_EXIT(img_draw_mask(0, 0, 0xFF, colour, 0, 0, 4, 4), ::testing::ExitedWithCode(1),
              "img_draw: jine rozliseni nez screen");
  EXPECT_EXIT(img_draw_shadow(colour, 0, 0), ::testing::ExitedWithCode(1),
              "img_draw_shadow: stin by mel byt IMG_8BIT");
  EXPECT_EXIT(io_gdi_set_pen(3, 0), ::testing::ExitedWithCode(1), "io_gdi_set_pen: invalid pen style");
}

TEST_F(Draw, SolidFillsAndSinglePixels) {
  frame({{1, 1}});
  // Before any fill colour is set, a fill draws nothing.
  ge_fill_rect(0, 0, kW, kH);  // no fill colour yet
  EXPECT_TRUE(changed(0).empty());
  ge_set_fill(0x00123456);
  // A fill larger than the screen is clipped to the single dirty tile (1, 1).
  ge_fill_rect(-5, -5, kW + 10, kH + 10);
  std::set<Pixel> c = changed(0);
  EXPECT_EQ(c.size(), 32u * 32);
  EXPECT_EQ(at(40, 40), 0x123456u);
  // A COLOR_NONE fill draws nothing, leaving the count unchanged.
  ge_set_fill(COLOR_NONE);
  ge_fill_rect(0, 0, kW, kH);
  EXPECT_EQ(changed(0).size(), 32u * 32);

  ge_put_pixel(0, 0, 0xABCDEF);  // a single pixel ignores the tiles
  // Points off the screen and a COLOR_NONE point are ignored, so only (0, 0) adds to the count.
  ge_put_pixel(kW, 0, 0xABCDEF);
  ge_put_pixel(-1, 5, 0xABCDEF);
  ge_put_pixel(3, 3, COLOR_NONE);
  EXPECT_EQ(at(0, 0), 0xABCDEFu);
  EXPECT_EQ(changed(0).size(), 32u * 32 + 1);
}

TEST_F(Draw, LinesPaintBothEndsAndOnlyInsideDirtyTiles) {
  frame({{0, 0}, {1, 0}, {0, 1}});
  ge_set_pen(PEN_SOLID, 0xFF0000);
  ge_line(0, 0, 5, 0);
  EXPECT_EQ(changed(0), (std::set<Pixel>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(at(5, 0), 0xFF0000u);
  ge_line(10, 10, 10, 10);  // a point
  EXPECT_EQ(at(10, 10), 0xFF0000u);
  ge_line(20, 20, 16, 12);  // backwards, steep
  std::set<Pixel> c = changed(0);
  EXPECT_TRUE(c.count({20, 20}) && c.count({16, 12}));
  // Six pixels for the first line, one for the point, and nine for the backwards line (eight rows
  // apart, both ends drawn).
  EXPECT_EQ(c.size(), 6u + 1 + 9);

  // A long line across the screen is cut at clean tiles: tile (2, 0) and row 2 stay untouched.
  ge_line(-1000, 40, 5000, 40);
  ge_line(70, -100000, 70, 100000);
  // y 40 is in tile row 1, where only tile (0, 1) is dirty, so the line stops at x 31. x 70 lies
  // in column 2, whose tiles are all clean.
  for (const Pixel& p : changed(0)) EXPECT_TRUE(in_tile(p, 0, 0) || in_tile(p, 1, 0) || in_tile(p, 0, 1));
  EXPECT_EQ(at(31, 40), 0xFF0000u);
  EXPECT_EQ(at(32, 40), 0u);
  EXPECT_EQ(at(70, 5), 0u);
}

TEST_F(Draw, PenStylesAndThePenCache) {
  frame({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  int pens = io_gdi_pen_count();
  ge_set_pen(PEN_DASH, 0x00FF00);
  ge_set_pen(PEN_DASH, 0x00FF00);
  // Setting an identical pen twice creates only one new pen.
  EXPECT_EQ(io_gdi_pen_count(), pens + 1);
  ge_line(0, 1, 100, 1);
  ge_set_pen(PEN_DOT, 0x0000FF);
  ge_line(0, 3, 20, 3);
  std::vector<int> dash, dot;
  for (int x = 0; x <= 30; x++) dash.push_back(at(x, 1) != 0);
  for (int x = 0; x <= 12; x++) dot.push_back(at(x, 3) != 0);
  std::vector<int> want_dash(31, 0), want_dot = {1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1};
  // Dashes come out as 18 pixels on and 6 off; dots as 3 on and 3 off.
  for (int x = 0; x <= 30; x++) want_dash[x] = x % 24 < 18;
  EXPECT_EQ(dash, want_dash);
  EXPECT_EQ(dot, want_dot);
  EXPECT_EQ(at(100, 1), 0x00FF00u);  // the end pixel, in a dash

  // No pen: outlines draw nothing.
  std::set<Pixel> before = changed(0);
  // A COLOR_NONE pen makes rectangles, lines and curves draw nothing.
  ge_set_pen(PEN_SOLID, COLOR_NONE);
  ge_rectangle(2, 10, 20, 10);
  ge_line(0, 20, 50, 20);
  const io_point curve[4] = {{0, 25}, {10, 5}, {20, 45}, {30, 25}};
  ge_bezier(curve, 4);
  EXPECT_EQ(changed(0), before);
}

TEST_F(Draw, RectangleOutlines) {
  frame({{0, 0}});
  ge_set_pen(PEN_SOLID, 0xFFFFFF);
  // Width and height count pixels, so the outline spans x to x + width - 1 and y to y + height -
  // 1.
  ge_rectangle(2, 3, 5, 4);  // x 2..6, y 3..6
  std::set<Pixel> want;
  for (int x = 2; x <= 6; x++) want.insert({x, 3}), want.insert({x, 6});
  for (int y = 3; y <= 6; y++) want.insert({2, y}), want.insert({6, y});
  EXPECT_EQ(changed(0), want);
  // Zero or negative sizes draw nothing.
  ge_rectangle(20, 20, 0, 5);
  ge_rectangle(20, 20, 5, -1);
  EXPECT_EQ(changed(0), want);
  // A 1 x 1 rectangle is a single pixel.
  ge_rectangle(20, 20, 1, 1);
  EXPECT_EQ(at(20, 20), 0xFFFFFFu);
}

TEST_F(Draw, BezierCurvesFollowTheirControlPoints) {
  frame({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}});
  ge_set_pen(PEN_SOLID, 0x0000FF);
  const io_point straight[4] = {{0, 10}, {10, 10}, {20, 10}, {30, 10}};
  ge_bezier(straight, 4);
  std::set<Pixel> want;
  // Unlike ge_line, the curve's last point (30, 10) is not expected to be lit.
  for (int x = 0; x < 30; x++) want.insert({x, 10});
  EXPECT_EQ(changed(0), want);

  // Two segments of an S: connected pixels from the start, within the control hull.
  paint_all(0);
  // Seven points make two cubic segments that share (50, 40).
  const io_point s[7] = {{10, 40}, {10, 20}, {50, 20}, {50, 40}, {50, 60}, {90, 60}, {90, 40}};
  ge_bezier(s, 7);
  ge_bezier(s, 3);  // not a whole segment: nothing
  std::set<Pixel> c = changed(0);
  EXPECT_TRUE(c.count({10, 40}));
  EXPECT_TRUE(c.count({50, 40}));
  EXPECT_TRUE(c.count({30, 25}));  // the top of the first arch: 40 - 0.75 * 20
  // The bottom of the second arch: 40 + 0.75 * 20.
  EXPECT_TRUE(c.count({70, 55}));
  for (const Pixel& p : c) {
    EXPECT_GE(p.first, 10);
    EXPECT_LE(p.first, 90);
    EXPECT_GE(p.second, 20);
    EXPECT_LE(p.second, 60);
    bool joined = false;  // every pixel touches another one
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if ((dx || dy) && c.count({p.first + dx, p.second + dy})) joined = true;
    EXPECT_TRUE(joined) << p.first << "," << p.second;
  }
}

TEST_F(Draw, NamedImagesComeThroughTheFileCache) {
  // A directory standing in for the data pack, holding IMG files as the pack would.
  char tmpl[] = "/tmp/vindral-gfx-XXXXXX";
  // A fresh directory becomes the working directory so the relative pack paths resolve inside it;
  // the old one is restored at the end.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl, old = std::filesystem::current_path();
  std::filesystem::create_directories(dir / "pack/img");
  std::filesystem::current_path(dir);
  IMG* r = ramp(20, 10);
  FILE* f = std::fopen("pack/img/ramp.img", "wb");
  ASSERT_EQ(img_write(f, r), 1);
  std::fclose(f);
  f = std::fopen("pack/img/broken.img", "wb");
  // Writes the first 66 bytes of r's memory: a 36-byte header and 30 pixel bytes, against 20 x 10
  // x 3 = 600 promised.
  std::fwrite(r, 1, 36 + 30, f);  // the header promises 600 bytes of pixels
  std::fclose(f);
  // Two bytes short: the allocator's block for it is larger than the whole
  // image, so only the member's own length shows the missing tail.
  f = std::fopen("pack/img/short.img", "wb");
  std::fwrite(r, 1, 36 + 600 - 2, f);
  std::fclose(f);
  dp_open("pack@");

  int ramp_index = cache_register_image("img/ramp.img");
  int w = 0, h = 0;
  img_file_get_size(ramp_index, &w, &h);
  // Width 20 and height 10 read back together as 2010.
  EXPECT_EQ(w * 100 + h, 2010);
  // Index -1 reports a size of zero.
  img_file_get_size(-1, &w, &h);
  EXPECT_EQ(w + h, 0);
  frame({{0, 0}});
  img_file_draw(ramp_index, 2, 3);
  // Source (5, 4), 3 wide and 2 high, is drawn at (2, 20). Screen (2, 20) therefore shows
  // 0x800405.
  img_file_draw_rect(ramp_index, 2, 20, 5, 4, 3, 2);
  // Index -1 draws nothing.
  img_file_draw(-1, 0, 0);
  EXPECT_EQ(at(2, 3), 0x800000u);
  // Screen (21, 12) is source (19, 9) of the image drawn at (2, 3).
  EXPECT_EQ(at(21, 12), 0x800913u);
  EXPECT_EQ(at(2, 20), 0x800405u);
  // 20 x 10 from the whole image plus 3 x 2 from the rectangle.
  EXPECT_EQ(changed(0).size(), 200u + 6);
  int broken = cache_register_image("img/broken.img");
  // Both the broken and the short file must end the process when first drawn.
  EXPECT_EXIT(img_file_draw(broken, 0, 0), ::testing::ExitedWithCode(1), "img_file: cached file");
  int short_index = cache_register_image("img/short.img");
  EXPECT_EXIT(img_file_draw(short_index, 0, 0), ::testing::ExitedWithCode(1), "img_file: cached file");

  // The cache is closed before the pack, and both before the directory is left and removed.
  cache_done();
  dp_done();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

// --- lines into a view ---------------------------------------------------------

struct Canvas {
  // The image starts all zero, and the view covers it from (0, 0).
  explicit Canvas(int w, int h, int format = IMG_8BIT) : img(img_new(w, h, format)) {
    img_fill(img, 0);
    img_view_init(&view, img, 0, 0);
  }
  ~Canvas() { img_free(img); }
  std::set<Pixel> lit() const {
    std::set<Pixel> out;
    // The low four bits of the format are used as bytes per pixel. Only the first byte of each
    // pixel is tested.
    int cb = img->format & 0xF;
    for (int y = 0; y < img->height; y++)
      for (int x = 0; x < img->width; x++)
        if (img_pixels(img)[y * img->pitch + x * cb] != 0) out.insert({x, y});
    return out;
  }
  IMG* img;
  img_view view;
};

TEST(PixLine, ClipsWithOutcodesAndDrawsBothEnds) {
  const struct {
    int w, h, x0, y0, x1, y1;
    std::set<Pixel> want;
  } cases[] = {
      {4, 4, -5, -5, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {4, 4, -9, 0, -1, 3, {}},    // wholly left
      {4, 4, 0, 5, 3, 9, {}},      // wholly below
      {4, 4, -3, 10, 10, -3, {}},  // misses the corner
      {8, 3, 0, 1, 7, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
      {8, 3, 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // error >= 0 steps at once
      {8, 3, 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {5, 5, 2, -100, 2, 100, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}},
      {10,
       10,
       -10,
       0,
       10,
       10,
       {{0, 5}, {1, 6}, {2, 6}, {3, 7}, {4, 7}, {5, 8}, {6, 8}, {7, 9}, {8, 9}, {9, 10}}},
      {6, 6, 3, 3, 3, 3, {{3, 3}}},
  };
  for (const auto& c : cases) {
    Canvas k(c.w, c.h);
    pix_line(&k.view, c.x0, c.y0, c.x1, c.y1, 0xFF);
    std::set<Pixel> want;
    // Expected pixels at or below the canvas height are dropped; the 10 x 10 case thus keeps nine
    // of its ten.
    for (const Pixel& p : c.want)
      if (p.second < c.h) want.insert(p);
    EXPECT_EQ(k.lit(), want) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
  }
}

TEST(PixLine, WritesTheLowBytesOfTheColourInAnyFormat) {
  Canvas k(3, 2, IMG_24BIT);
  // Each pixel of the 24-bit canvas gets 0x44, 0x33, 0x22, the three low bytes of the colour in
  // little-endian order.
  pix_line(&k.view, 0, 1, 2, 1, 0x11223344);
  const uint8_t* row = img_pixels(k.img) + k.img->pitch;
  EXPECT_EQ(std::vector<int>(row, row + 9),
            (std::vector<int>{0x44, 0x33, 0x22, 0x44, 0x33, 0x22, 0x44, 0x33, 0x22}));
  // Row 0 is untouched.
  EXPECT_EQ(img_pixels(k.img)[0], 0);
  Canvas m(3, 1);
  pix_line(&m.view, 0, 0, 2, 0, 0x11223344);
  // An 8-bit canvas takes only the lowest byte.
  EXPECT_EQ(img_pixels(m.img)[1], 0x44);
}

}  // namespace
