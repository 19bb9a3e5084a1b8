// A whole skinned scene as the player sees it: the coloured wooden table, the
// room's title strip, a captioned tool window with its soft shadow, paper
// panel, message text in the platform font, a sunken edit box, two buttons,
// a lifted window with the long shadow and a minimised window. The frame is
// kept as "screenshots/skin_scene.bmp" in the build directory for a look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gfx/picture.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/video_probe.h"
#include "tests/gfx/screen_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 640, kH = 400;

// Channels of 0xRRGGBB.
int red(uint32_t c) { return static_cast<int>(c >> 16); }
int green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(uint32_t c) { return static_cast<int>(c & 0xFF); }
int sum(uint32_t c) { return red(c) + green(c) + blue(c); }

class Golden : public gfx_test::Screen {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-golden-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);  // no sfiles/config.ini: the skin's table colour
    open(kW, kH);
    cache_set_jpeg_loader(jpg_loader);
    ge_init(VINDRAL_SOURCE_DIR "/assets/pack/skin.ini");
    shadow_init();
    fonts_init(0);
  }
  void TearDown() override {
    fonts_done();
    shadow_done();
    Screen::TearDown();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

// A button: an active frame with its caption centred in the button font.
void button(int x, int y, int w, int h, const char* caption, int colour) {
  ge_draw_frame(0, x, y, w, h);
  int ox, oy, tw, th;
  ge_get_origin(&ox, &oy);
  text_set_font(&font_medium, ge_color(colour), ge_color(GE_BUTTON_TEXT_SHADOW));
  text_measure(caption, &tw, &th);
  text_draw(caption, ox + x + (w - tw) / 2, oy + y + (h - th) / 2 + 1);
}

// A captioned window with its caption buttons, shadow and panel frame.
void window(const shadow* s, int large, int x, int y, int w, int h, const char* title) {
  shadow_draw(s, large, x, y);
  ge_set_origin(x, y);
  ge_draw_title_bar(0, 0, w, 1, 1, 1);
  ge_draw_element(20, w - 36, 0);  // roll up
  ge_draw_element(22, w - 18, 0);  // close
  text_set_font(&font_small, ge_color(GE_WINDOW_TITLE_TEXT), ge_color(GE_WINDOW_TITLE_TEXT_SHADOW));
  text_draw(title, x + 24, y + (18 - font_small.height) / 2);
  ge_draw_frame(GE_FRAME_INACTIVE | GE_FRAME_TOP, 0, 18, w, h - 18);
}

TEST_F(Golden, SkinnedSceneOverTheTable) {
  io_invalidate(0, 0, kW, kH);
  io_video_begin_paint();

  // The table: the background column repeated across the screen.
  int bw, bh;
  img_file_get_size(cache_register_image("img/background.jpg"), &bw, &bh);
  ASSERT_GT(bw, 0);
  IMG* column = img_new(bw, kH, IMG_SCREEN);
  bg_build(column);
  for (int x = 0; x < kW; x += bw) img_draw(column, x, 0);
  img_free(column);

  // The room's title strip.
  ge_set_fill(ge_color(GE_ROOM_TITLE_BAR));
  ge_fill_rect(0, 0, kW, 30);
  text_set_font(&font_title, ge_color(GE_ROOM_TITLE_BAR_TEXT), ge_color(GE_ROOM_TITLE_BAR_TEXT_SHADOW));
  text_set_layout(TEXT_CENTER, kW);
  text_draw("Store Room", 0, 3);

  // A tool window with a message, an edit box and two buttons.
  const int x = 60, y = 56, w = 380, h = 236;
  shadow* s = shadow_new(SHADOW_SMALL | SHADOW_LARGE | 1, w, h, 0);
  window(s, 0, x, y, w, h, "A message from the table");
  text_set_font(&font_text, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  text_set_layout(TEXT_CENTER, w - 40);
  int drawn = text_draw(
      "This puzzle has 480 pieces and a picture of an old harbour at dusk. The pieces "
      "you have joined so far are kept when you leave the table.\n\nDo you want to go on where you stopped?",
      x + 20, y + 30);
  EXPECT_EQ(drawn, 5 * font_text.line_spacing + 1);
  ge_set_origin(x, y);
  ge_set_fill(ge_color(GE_EDIT_BOX_BACKGROUND));
  ge_fill_rect(x + 40, y + 128, w - 80, 24);
  ge_draw_bevel(39, 127, w - 78, 26);
  text_set_font(&font_small, ge_color(GE_EDIT_BOX_TEXT), COLOR_NONE);
  text_draw("Harbour at dusk", x + 46, y + 133);
  button(w / 2 - 130, h - 52, 120, 32, "Go on", GE_BUTTON_TEXT_ACTIVE);
  button(w / 2 + 10, h - 52, 120, 32, "Start again", GE_BUTTON_TEXT_HOVER);
  ge_set_origin(0, 0);

  // A window lifted off the table, casting the long shadow.
  shadow* lifted = shadow_new(SHADOW_SMALL | SHADOW_LARGE | 1, 170, 110, 0);
  window(lifted, 1, 452, 220, 170, 110, "Preview");
  ge_set_origin(452, 220);
  ge_draw_bar(-20, 40, 210);
  text_set_font(&font_medium, ge_color(GE_TRACKBAR_TEXT), ge_color(GE_TRACKBAR_TEXT_SHADOW));
  text_draw("Pieces: 480", 452 + 14, 220 + 74);
  ge_set_origin(0, 0);

  // A minimised window: its rolled caption and the shared shadow.
  shadow_draw(shadow_minimized(), 0, 480, 364);
  ge_set_origin(480, 364);
  ge_draw_title_bar(0, 0, SHADOW_MINIMIZED_W, 1, 1, 1);
  ge_draw_element(18, SHADOW_MINIMIZED_W - 36, 0);
  ge_draw_element(22, SHADOW_MINIMIZED_W - 18, 0);
  ge_set_origin(0, 0);
  text_set_font(&font_small, ge_color(GE_WINDOW_TITLE_TEXT), ge_color(GE_WINDOW_TITLE_TEXT_SHADOW));
  text_draw("Gallery", 480 + 24, 364 + 2);

  fs::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  EXPECT_TRUE(io_video_save_bmp(VINDRAL_BINARY_DIR "/screenshots/skin_scene.bmp"));

  // The table is honey brown: red over green over blue, never grey.
  uint32_t table = at(20, 200);
  EXPECT_GT(red(table), green(table));
  EXPECT_GT(green(table), blue(table));
  // Lit from above: the bottom of the table is darker than its top.
  int top = 0, bottom = 0;
  for (int px = 0; px < 40; px++) top += sum(at(px, 40)), bottom += sum(at(px, kH - 2));
  EXPECT_GT(top, bottom);
  // The shadow darkens the table right of and below the window, and fades out.
  EXPECT_LT(sum(at(x + w + 2, y + h / 2)), sum(at(x + w + 12, y + h / 2)));
  EXPECT_LT(sum(at(x + w / 2, y + h + 2)), sum(at(x + w / 2, y + h + 12)));
  // The caption bar is forest green; the panel is cream paper.
  uint32_t bar = at(x + 100, y + 9), paper = at(x + 30, y + 110);
  EXPECT_GT(green(bar), red(bar));
  EXPECT_GT(sum(paper), 600);
  // The message text lies on the paper in dark walnut.
  int ink = 0;
  for (int py = y + 30; py < y + 30 + drawn; py++)
    for (int px = x + 20; px < x + w - 20; px++)
      if (sum(at(px, py)) < 300) ink++;
  EXPECT_GT(ink, 400);
  shadow_free(s);
  shadow_free(lifted);
}

}  // namespace
