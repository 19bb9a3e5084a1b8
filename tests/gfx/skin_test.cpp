// The skin: colour syntax, frame and caption-bar assembly from the sheets,
// bevels, elements, the frame mask, colourisation and the background.
//
// The sheets here are test sheets in which every frame piece is one solid,
// numbered colour: drawn on black, a pixel (R 3 or 4, G 50, B n) is piece n
// of the active (3) or inactive (4) sheet, and in a mask the piece shows as
// 100 + n. Everywhere else a sheet pixel holds its own position.
#include "gfx/skin.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/ini.h"
#include "gfx/imgfile.h"
#include "tests/gfx/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSheetW = 192, kSheetH = 272;

// Piece rectangles as the skin's sheets lay them out (frame grid, then the caption-bar pieces).
struct Rect {
  int x, y, w, h;
};
Rect piece_rect(int n) {
  if (n < 25) {
    const int ys[5] = {18, 30, 36, 40, 46}, hs[5] = {12, 6, 4, 6, 12};
    return {n % 5 * 12, ys[n / 5], 12, hs[n / 5]};
  }
  const Rect bar[10] = {{0, 0, 12, 18},  {12, 0, 12, 18},  {24, 0, 12, 18}, {36, 0, 12, 18}, {48, 0, 12, 18},
                        {0, 58, 6, 18}, {12, 58, 12, 18}, {24, 58, 12, 18}, {36, 58, 12, 18}, {48, 58, 12, 18}};
  return bar[n - 25];
}

IMG* test_sheet(int red) {
  IMG* img = img_new(kSheetW, kSheetH, IMG_24BIT_ALPHA);
  uint8_t* c = img_pixels(img);
  uint8_t* a = img_alpha(img);
  for (int y = 0; y < kSheetH; y++)
    for (int x = 0; x < kSheetW; x++) {
      uint8_t* p = c + y * img->pitch + x * 3;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 200;
      a[y * img->alpha_pitch + x] = 255;
    }
  for (int n = 0; n < 35; n++) {
    Rect r = piece_rect(n);
    for (int y = r.y; y < r.y + r.h; y++)
      for (int x = r.x; x < r.x + r.w; x++) {
        uint8_t* p = c + y * img->pitch + x * 3;
        p[0] = static_cast<uint8_t>(n);
        p[1] = 50;
        p[2] = static_cast<uint8_t>(red);
        a[y * img->alpha_pitch + x] = static_cast<uint8_t>(100 + n);
      }
  }
  return img;
}

void write_img(const fs::path& path, const IMG* img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(img_write(f, img), 1);
  std::fclose(f);
}

const char* const kKeys[36] = {
    "Bevel_LT",          "Bevel_T",           "Bevel_RT",
    "Bevel_L",           "Bevel_R",           "Bevel_LB",
    "Bevel_B",           "Bevel_RB",          "ButtonTextActive",
    "ButtonTextInactive", "ButtonTextHover",  "ButtonTextShadow",
    "TrackbarText",      "TrackbarTextShadow", "WindowTitleText",
    "WindowTitleTextShadow", "EditBoxText",   "EditBoxBackground",
    "MsgBoxText",        "MsgBoxTextShadow",  "PreviewOutlineActive",
    "PreviewOutlineInactive", "PreviewNumberOfPiecesText", "PreviewNumberOfPiecesTextShadow",
    "PreviewBottomText", "PreviewBottomTextShadow", "PreviewSurprise",
    "RoomTitleBar",      "RoomTitleBarText",  "RoomTitleBarTextShadow",
    "Selection",         "CreateDesk",        "CreateDeskOutline",
    "CreateDeskPresentSize", "CreateCurvePreview", "GalleryOutline",
};

class Skin : public gfx_test::Screen {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-skin-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::create_directories(dir_ / "pack/img");
    fs::create_directories(dir_ / "sfiles");
    fs::current_path(dir_);
    pix_init();
    for (auto [name, red] : {std::pair{"active", 3}, std::pair{"inactive", 4}}) {
      IMG* s = test_sheet(red);
      write_img(dir_ / "pack/img" / (std::string(name) + ".img"), s);
      img_free(s);
    }
    // The background picture: 4 x 400, row y in grey level y / 2 (a JPEG in the
    // game; here the loader of the pack hands out a stored image under that name).
    IMG* bg = img_new(4, 400, IMG_24BIT);
    for (int y = 0; y < 400; y++) img_fill_rect(bg, static_cast<uint32_t>(y / 2 * 0x010101), 0, y, 4, 1);
    write_img(dir_ / "pack/img/background.jpg", bg);
    img_free(bg);
    cache_set_jpeg_loader(dp_load);
    skin_ini({});
    open(160, 120, "pack@");
    ge_init("sfiles/skin.ini");
  }
  void TearDown() override {
    Screen::TearDown();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // A skin file with every colour "1 2 3" unless given, and the [BACKGROUND] lines.
  static void skin_ini(const std::vector<std::pair<std::string, std::string>>& colours,
                       const std::string& background = "Color=0 0 0\n") {
    std::string text = "[COLORS]\n";
    for (const char* key : kKeys) {
      std::string value = "1 2 3";
      bool skip = false;
      for (auto& [k, v] : colours)
        if (k == key) {
          value = v;
          skip = v == "<none>";
        }
      if (!skip) text += std::string(key) + "=" + value + "\n";
    }
    text += "[BACKGROUND]\n" + background;
    FILE* f = std::fopen("sfiles/skin.ini", "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // The piece at a screen pixel drawn on black: n, 100 + n for the inactive sheet, -1 for none.
  static int piece_at(int x, int y) {
    uint32_t c = at(x, y);
    if (((c >> 8) & 0xFF) != 50) return -1;
    if ((c >> 16) == 3) return static_cast<int>(c & 0xFF);
    if ((c >> 16) == 4) return 100 + static_cast<int>(c & 0xFF);
    return -1;
  }

  fs::path dir_, old_;
};

TEST_F(Skin, ColourValues) {
  struct Case {
    const char* value;
    int32_t colour;  // 0 with fatal set: the value counts as missing
    bool fatal;
  } cases[] = {
      {"TRANSPARENT", -1, false}, {"Transparent", -1, false}, {"255 0 0", 0xFF0000, false},
      {"0x10 010 16", 0x100810, false}, {" 112  84 52 ", 0x705434, false}, {"", 0, true},
      {"<none>", 0, true}, {"12 34", 0, true}, {"red", 0, true}, {"see-through", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    skin_ini({{"Bevel_T", c.value}});
    if (c.fatal) {
      EXPECT_EXIT(ge_init("sfiles/skin.ini"), ::testing::ExitedWithCode(1), "ge_init: color Bevel_T not found");
    } else {
      ge_init("sfiles/skin.ini");
      EXPECT_EQ(ge_color(GE_BEVEL_T), c.colour);
      EXPECT_EQ(ge_color(GE_GALLERY_OUTLINE), 0x010203);
    }
  }
  skin_ini({{"GalleryOutline", "<none>"}});
  EXPECT_EXIT(ge_init("sfiles/skin.ini"), ::testing::ExitedWithCode(1), "ge_init: color GalleryOutline not found");
  // The shipped skin has all 36.
  ge_init(VINDRAL_SOURCE_DIR "/assets/pack/skin.ini");
  EXPECT_NE(ge_color(GE_ROOM_TITLE_BAR), -1);
}

TEST_F(Skin, FramePiecesByFlags) {
  // Corner and edge pieces as the sides join their neighbours.
  for (int flags = 0; flags < 0x20; flags++) {
    SCOPED_TRACE(flags);
    bool l = flags & 2, r = flags & 4, t = flags & 8, b = flags & 16;
    int sheet = (flags & 1) ? 100 : 0;
    int tl = l && t ? 8 : t ? 5 : l ? 3 : 0, tr = r && t ? 7 : t ? 9 : r ? 2 : 4;
    int bl = l && b ? 18 : b ? 15 : l ? 23 : 20, br = r && b ? 17 : b ? 19 : r ? 22 : 24;
    frame(0);
    ge_draw_frame(flags, 10, 10, 60, 40);
    struct Probe {
      int x, y, piece;
    } probes[] = {
        {10, 10, tl},     {69, 10, tr},     {10, 49, bl},     {69, 49, br},          {40, 10, t ? 6 : 1},
        {40, 49, b ? 16 : 21}, {10, 30, l ? 13 : 10}, {69, 30, r ? 12 : 14}, {40, 30, 11},
    };
    for (const Probe& p : probes) EXPECT_EQ(piece_at(p.x, p.y), sheet + p.piece) << p.x << "," << p.y;
    int x0, y0, x1, y1;
    ASSERT_TRUE(changed_box(0, &x0, &y0, &x1, &y1));
    EXPECT_EQ(x0 * 1000000 + y0 * 10000 + x1 * 100 + y1, 10106949);
    io_video_end_paint();
  }
}

TEST_F(Skin, FrameEdgeCases) {
  // Narrower than two corners: the corners overlap and there is no top or
  // bottom edge (seen in a mask, where the later piece replaces the earlier).
  IMG* mask = img_new(40, 60, IMG_8BIT);
  img_fill(mask, 0);
  ge_frame_mask(mask, 0, 10, 10, 16, 40);
  const uint8_t* m = img_pixels(mask);
  for (int x = 10; x < 26; x++) {
    EXPECT_EQ(m[10 * mask->pitch + x], x < 14 ? 100 : 104) << x;
    EXPECT_EQ(m[49 * mask->pitch + x], x < 14 ? 120 : 124) << x;
    EXPECT_NE(m[25 * mask->pitch + x], 111);
  }
  img_free(mask);
  // Hollow frames leave their inside alone; fill-only frames are all fill.
  frame(0x123456);
  ge_draw_frame(0x40, 10, 10, 60, 40);
  EXPECT_EQ(at(40, 30), 0x123456u);
  io_video_end_paint();
  frame(0);
  ge_draw_frame(0x20, 10, 10, 60, 40);
  for (auto [x, y] : {std::pair{10, 10}, {69, 49}, {40, 30}}) EXPECT_EQ(piece_at(x, y), 11);
  io_video_end_paint();
  // The origin moves every drawing operation.
  frame(0);
  ge_set_origin(5, 7);
  ge_draw_frame(0, 10, 10, 60, 40);
  ge_set_origin(0, 0);
  EXPECT_EQ(piece_at(15, 17), 0);
  EXPECT_EQ(piece_at(74, 56), 24);
  EXPECT_EQ(piece_at(14, 16), -1);
}

// A sheet member cut short by less than the allocator rounds its block up
// still reads as damaged: the member's own length is what counts.
TEST_F(Skin, ASheetCutShortEndsTheGame) {
  std::string whole = gfx_test::slurp("pack/img/active.img");
  std::ofstream("pack/img/active.img", std::ios::binary | std::ios::trunc)
      << whole.substr(0, whole.size() - 2);
  while (cache_release_lru() != 0) {
  }
  frame(0);
  EXPECT_EXIT(ge_draw_frame(0, 10, 10, 60, 40), ::testing::ExitedWithCode(1), "skin sheet .* is damaged");
}

TEST_F(Skin, TitleBarAssembly) {
  // Runs of pieces along the bar, 120 wide: (piece, first x). -1: left undrawn
  // (the caption buttons go there).
  struct Case {
    int movable, roll, close;
    std::vector<std::pair<int, int>> runs;
  } cases[] = {
      {1, 0, 0, {{25, 0}, {26, 12}, {27, 24}, {28, 96}, {29, 108}}},
      {0, 0, 0, {{25, 0}, {31, 12}, {32, 24}, {33, 96}, {29, 108}}},
      {1, 0, 1, {{25, 0}, {26, 12}, {27, 24}, {28, 78}, {34, 90}, {-1, 102}}},
      {1, 1, 0, {{25, 0}, {26, 12}, {27, 24}, {28, 60}, {34, 72}, {-1, 84}, {30, 102}, {29, 108}}},
      {0, 1, 1, {{25, 0}, {31, 12}, {32, 24}, {33, 60}, {34, 72}, {-1, 84}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movable * 100 + c.roll * 10 + c.close);
    frame(0);
    ge_set_origin(10, 20);
    ge_draw_title_bar(0, 0, 120, c.movable, c.roll, c.close);
    ge_set_origin(0, 0);
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 120; x++) {
      int p = piece_at(10 + x, 25);
      if (p >= 100) p -= 100;  // caption bars come from the inactive sheet
      if (runs.empty() || runs.back().first != p) runs.push_back({p, x});
      EXPECT_EQ(piece_at(10 + x, 25) < 100, p == -1) << "the inactive sheet";
    }
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(piece_at(10, 19), -1);
    EXPECT_NE(piece_at(10, 37), -1);
    EXPECT_EQ(piece_at(10, 38), -1);  // 18 high
    io_video_end_paint();
  }
}

TEST_F(Skin, BevelsElementsAndBars) {
  skin_ini({{"Bevel_LT", "10 0 0"},
            {"Bevel_T", "transparent"},
            {"Bevel_RT", "30 0 0"},
            {"Bevel_L", "40 0 0"},
            {"Bevel_R", "50 0 0"},
            {"Bevel_LB", "60 0 0"},
            {"Bevel_B", "70 0 0"},
            {"Bevel_RB", "80 0 0"}});
  ge_init("sfiles/skin.ini");
  frame(0x999999);
  ge_set_origin(2, 3);
  ge_draw_bevel(8, 7, 10, 6);  // on screen (10, 10) to (19, 15)
  ge_set_origin(0, 0);
  struct Probe {
    int x, y;
    uint32_t c;
  } probes[] = {
      {10, 10, 0x0A0000}, {19, 10, 0x1E0000}, {19, 15, 0x500000}, {10, 15, 0x3C0000}, {15, 10, 0x999999},
      {19, 12, 0x320000}, {15, 15, 0x460000}, {10, 12, 0x280000}, {15, 12, 0x999999}, {20, 12, 0x999999},
  };
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.c) << p.x << "," << p.y;
  io_video_end_paint();

  // Elements come from the active sheet, whose pixels hold their own position.
  int w, h;
  ge_element_size(40, &w, &h);
  EXPECT_EQ(w * 100 + h, 3232);
  ge_element_size(47, &w, &h);
  EXPECT_EQ(w * 100 + h, 2020);
  ge_element_size(49, &w, &h);
  EXPECT_EQ(w + h, 0);
  frame(0);
  ge_set_origin(1, 1);
  ge_draw_element(40, 9, 9);  // 132, 112, 32 x 32
  ge_set_origin(0, 0);
  EXPECT_EQ(at(10, 10), 0xC87084u);
  EXPECT_EQ(at(41, 41), 0xC88FA3u);
  EXPECT_EQ(at(42, 42), 0u);
  io_video_end_paint();
  // A bar: element 31 at x + 32, element 32 tiled, element 34 at the far end.
  frame(0);
  ge_draw_bar(0, 50, 150);
  EXPECT_EQ(at(31, 50), 0u);
  EXPECT_EQ(at(32, 50), 0xC87018u);   // element 31 at (24, 112)
  EXPECT_EQ(at(44, 50), 0xC87024u);   // element 32 at (36, 112)
  EXPECT_EQ(at(60, 73), 0xC88728u);   // its second tile, bottom row
  EXPECT_EQ(at(105, 50), 0xC87025u);  // the last tile, clipped
  EXPECT_EQ(at(106, 50), 0xC8703Cu);  // element 34 at (60, 112)
  EXPECT_EQ(at(118, 50), 0u);
}

TEST_F(Skin, FrameOutlineIntoAMask) {
  IMG* mask = img_new(80, 60, IMG_8BIT);
  img_fill(mask, 0);
  ge_set_origin(30, 30);  // masks take no origin
  ge_frame_mask(mask, 0, 5, 5, 60, 40);
  ge_frame_mask(mask, 0, -6, 50, 30, 40);  // clipped at the mask's edges
  ge_set_origin(0, 0);
  const uint8_t* p = img_pixels(mask);
  auto m = [&](int x, int y) { return p[y * mask->pitch + x]; };
  EXPECT_EQ(m(5, 5), 100);
  EXPECT_EQ(m(64, 44), 124);
  EXPECT_EQ(m(30, 25), 111);
  EXPECT_EQ(m(4, 5), 0);
  EXPECT_EQ(m(65, 44), 0);
  EXPECT_EQ(m(0, 50), 100);
  EXPECT_EQ(m(23, 59), 104);
  EXPECT_EQ(m(8, 59), 101);
  img_free(mask);
}

TEST_F(Skin, Colourisation) {
  struct Case {
    uint32_t in;
    int hue, brightness, saturation;
    uint32_t out;
  } cases[] = {
      {0xC86432, 30, -8, 48, 0xA8723B},   // the table's honey brown
      {0xFFFFFF, 0, 0, 100, 0xFFFFFF},
      {0x808080, 0, 0, 100, 0xFE0101},    // single precision: not quite 255
      {0x0AC81E, 210, 50, 30, 0xA8BCCF},  // brightness lifts towards white
      {0x5A5A5A, 100, -100, 50, 0x000000},
      {0x4D961D, 0, 0, 0, 0x727272},      // no saturation: the grey of the luminance
      {0x808080, 350, 0, 100, 0xFE012B},  // red's hue 470 wraps once
      {0x3C3C3C, 30, 100, 100, 0xFFFFFF},
      {0x000000, 200, 37, 66, 0x1F7098},
  };
  for (const Case& c : cases) {
    IMG* src = img_new(3, 2, IMG_24BIT);
    IMG* dst = img_new(3, 2, IMG_24BIT);
    img_fill(src, c.in);
    img_fill(dst, 0);
    img_view s, d;
    img_view_init(&s, src, 0, 0);
    img_view_init(&d, dst, 0, 0);
    img_colorize(&d, &s, c.hue, c.brightness, c.saturation);
    uint8_t* px = img_pixels(dst) + dst->pitch + 6;
    EXPECT_EQ(static_cast<uint32_t>(px[0] | px[1] << 8 | px[2] << 16), c.out) << std::hex << c.in;
    img_colorize(&s, &s, c.hue, c.brightness, c.saturation);  // in place
    EXPECT_EQ(std::memcmp(img_pixels(src), img_pixels(dst), 6 * 3), 0);
    img_free(src);
    img_free(dst);
  }
}

TEST_F(Skin, GammaGradient) {
  IMG* img = img_new(2, 600, IMG_24BIT);
  img_fill(img, 0x80C8FF);
  img_gamma_gradient(img, 1.0, 2.0);
  const uint8_t* first = img_pixels(img);
  const uint8_t* last = first + 599 * img->pitch;
  EXPECT_EQ(first[0] << 16 | first[1] << 8 | first[2], 0xFFC880);  // the top row keeps its colour
  // The last row: exponent 1 + 599 / 600.
  EXPECT_EQ(last[3] << 16 | last[4] << 8 | last[5], 0xFF9C40);
  img_fill(img, 0x010203);
  img_gamma_gradient(img, 1.0, 1.0);
  EXPECT_EQ(img_pixels(img)[599 * img->pitch], 3);
  img_free(img);
}

TEST_F(Skin, BackgroundColumn) {
  // No colour in config.ini: the skin's. The picture (400 rows) is repeated
  // down the 600-row column, once and a half.
  IMG* column = img_new(4, 600, IMG_SCREEN);
  auto grey = [&](int y) { return img_pixels(column)[y * column->pitch + 3]; };
  bg_build(column);
  EXPECT_EQ(grey(0), 0);
  EXPECT_EQ(grey(399), 199);
  EXPECT_EQ(grey(400), 0);
  EXPECT_EQ(grey(599), 99);
  // The player's colour wins; a malformed one is passed over.
  struct Case {
    const char* config;
    uint32_t pixel;  // row 256 (grey 128 in the picture)
  } cases[] = {
      {"[MAIN]\nBackGround=0 100 0\n", 0xFE0101},
      {"[MAIN]\nBackGround=0 100\n", 0x808080},
      {"[MAIN]\nBackGround=pink\n", 0x808080},
  };
  for (const Case& c : cases) {
    FILE* f = std::fopen("sfiles/config.ini", "wb");
    std::fputs(c.config, f);
    std::fclose(f);
    bg_build(column);
    const uint8_t* p = img_pixels(column) + 256 * column->pitch;
    EXPECT_EQ(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16), c.pixel) << c.config;
  }
  // The skin's gradient shades the column.
  skin_ini({}, "Color=0 0 0\nGradientTop=1.0\nGradientBottom=2.0\n");
  ge_init("sfiles/skin.ini");
  bg_build(column);
  EXPECT_EQ(grey(0), 0);
  EXPECT_EQ(grey(256), 95);
  EXPECT_EQ(grey(399), 168);
  skin_ini({}, "Colour=0 0 0\n");
  ge_init("sfiles/skin.ini");
  EXPECT_EXIT(bg_build(column), ::testing::ExitedWithCode(1), "\\[BACKGROUND\\]color not found in INI file");
  img_free(column);
}

}  // namespace
