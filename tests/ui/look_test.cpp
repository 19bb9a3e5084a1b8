// A frame of captioned, shadowed panels with buttons and a slider over the
// wooden table, as a player sees it. The frame is saved in the build
// directory (screenshots/ui_windows.bmp) for a look by eye; the checks below
// pin what must be true of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/cache.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/skin.h"
#include "io/video.h"
#include "tests/ui/probe.h"
#include "ui/button.h"
#include "ui/button_probe.h"
#include "ui/slider.h"
#include "ui/window.h"

namespace {

IMG* g_column = nullptr;

// The desktop: the table's background column across the screen.
int table_proc(int index, io_event* e) {
  if (e->type != EV_FRAME || g_column == nullptr) return 0;
  for (int x = 0; x < screen.width; x += g_column->width) img_draw(g_column, x, 0);
  return 0;
}

// A tool panel: cream paper under its caption bar.
int panel_proc(int index, io_event* e) {
  if (e->type != EV_FRAME) return 0;
  ge_draw_frame(GE_FRAME_INACTIVE | GE_FRAME_TOP, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                static_cast<int>(e->b) - CAPTION_HEIGHT);
  return 0;
}

uint32_t luminance(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

class Look : public probe::Game {
 protected:
  void TearDown() override {
    img_free(g_column);
    g_column = nullptr;
    probe::Game::TearDown();
  }
};

TEST_F(Look, CaptionedShadowedPanelsWithButtonsAndASlider) {
  int bw = 0, bh = 0;
  img_file_get_size(cache_register_image("img/background.jpg"), &bw, &bh);
  ASSERT_GT(bw, 0);
  g_column = img_new(bw, screen.height, IMG_SCREEN);
  bg_build(g_column);
  int table = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, table_proc, nullptr);
  window_focus(table);

  const int full = TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON | TWS_CLOSE_BUTTON;
  int options = window_register(table, full, 40, 60, 290, 250, panel_proc, nullptr);
  window_set_title(options, "Puzzle options");
  int turn = button_register(options, BS_TOGGLE | BS_ICON | BS_TEXT | BS_NOTIFY, 14, 34, 0, 0, 2,
                             "Turn pieces", 0, 0);
  button_set_state(turn, 1);
  const char* sizes[] = {"Small pieces", "Medium pieces", "Large pieces"};
  int first = -1;
  for (int i = 0; i < 3; i++) {
    int style =
        BS_RADIO | BS_ICON | BS_TEXT | BS_NOTIFY | (i == 0 ? BS_RGFIRST : 0) | (i == 2 ? BS_RGLAST : 0);
    int b = button_register(options, style, 14, 70 + 26 * i, 0, 0, 0, sizes[i], 0, 0);
    if (i == 0) first = b;
  }
  radio_set(first, 1);
  const int push = BS_PUSH | BS_TEXT | BS_FRAME | BS_SHADOW;
  int start = button_register(options, push, 20, 196, 112, 34, 0, "Start", 0, 'S');
  button_register(options, push, 158, 196, 112, 34, 0, "Cancel", 0, 0);
  int off =
      button_register(options, BS_TOGGLE | BS_ICON | BS_TEXT, 14, 154, 0, 0, 2, "Sound (no device)", 0, 0);
  button_enable(off, 0);

  int pieces = window_register(table, full, 370, 40, 390, 150, panel_proc, nullptr);
  window_set_title(pieces, "Piece size");
  int slider = slider_create(pieces, SLIDER_NOTIFY | SLIDER_FRAMES, 20, 40, 350, 0);
  window_set_title(slider, "Irregularity");
  slider_set_range(slider, 0, 40);
  slider_set_value(slider, 12);
  int plain = slider_create(pieces, SLIDER_NOTIFY, 20, 100, 350, 0);
  slider_set_value(plain, 7);

  int picture = window_register(table, full, 420, 230, 300, 200, panel_proc, nullptr);
  window_set_title(picture, "Picture of the finished puzzle");
  window_set_rolled(picture, 1);

  int gallery = window_register(table, TWS_CHILD | TWS_CAPTION, 380, 300, 260, 140, panel_proc, nullptr);
  window_set_title(gallery, "Not movable");
  button_register(gallery, BS_PUSH | BS_ICON, 20, 40, 0, 0, 41, nullptr, 0, 0);
  button_register(gallery, BS_PUSH | BS_ICON, 60, 40, 0, 0, 43, nullptr, 0, 0);

  int lifted = window_register(table, full, 90, 360, 240, 160, panel_proc, nullptr);
  window_set_title(lifted, "Being moved");

  // The mouse over the start button (highlighted) while a panel is lifted.
  move(80, 60 + 196 + 10);
  window_start_move(lifted);
  frame();
  EXPECT_EQ(button_is_hovered(start), 1);

  std::filesystem::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  EXPECT_TRUE(harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/ui_windows.bmp"));

  // The caption bars are the skin's green, the panels cream paper.
  const uint32_t caption = harness::pixel(40 + 120, 60 + 9);
  EXPECT_GT((caption >> 8) & 0xFF, (caption >> 16) & 0xFF) << std::hex << caption;
  EXPECT_GT(luminance(harness::pixel(40 + 250, 60 + 120)), 600u);
  // A soft shadow lies right of and below a panel, darker than the open table.
  const uint32_t open_table = luminance(harness::pixel(350, 580));
  EXPECT_LT(luminance(harness::pixel(40 + 290 + 2, 60 + 200)), open_table);
  EXPECT_LT(luminance(harness::pixel(40 + 150, 60 + 250 + 2)), open_table);
  // The rolled picture window is a caption at its right edge and nothing below it.
  int x, y, w, h;
  window_get_screen_rect(picture, &x, &y, &w, &h);
  EXPECT_EQ(x + w, 720);
  EXPECT_EQ(h, CAPTION_HEIGHT);
  window_release_mouse();
}

}  // namespace
