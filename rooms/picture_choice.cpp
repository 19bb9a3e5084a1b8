// The finished-picture choice: the preview in a sunken box on the left, two
// radio buttons beside it, OK and Cancel in the bar along the bottom.
#include "rooms/picture_choice.h"

#include <algorithm>

#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/skin.h"
#include "io/event.h"
#include "rooms/picture_choice_probe.h"
#include "ui/button.h"
#include "ui/lang.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr int kWidth = 350, kHeight = 132;
constexpr int kTitleText = 105, kGalleryText = 106, kWallpaperText = 107;
constexpr int kOkIcon = 45, kCancelIcon = 43;
constexpr int kRadioIcon = 0;
constexpr int kFrame = GE_FRAME_INACTIVE | GE_FRAME_TOP | GE_FRAME_BOTTOM;  // 25: joins caption and bar
// Height kept below the frame for the button bar.
constexpr int kFrameRoom = 42;
constexpr int kPreviewSide = 80, kPreviewX = 10, kPreviewY = 23;
constexpr int kOptionX = 100, kOptionY = 23, kOptionStep = 24;
// Room kept right of the longer choice; the window grows to show it whole.
constexpr int kOptionMargin = 10;

// Window and button handles stay -1 until picture_choice_create. The preview is set only while
// picture_choice_run waits.
struct State {
  int window = -1, bar = -1, ok = -1, cancel = -1;
  int first = -1, second = -1;
  const IMG* preview = nullptr;
};
State g;

// For EV_FRAME it draws the frame from the caption down to kFrameRoom above the bottom, then
// centres the preview across the 80-wide box: a 60-wide preview goes at x = (80 - 60) / 2 + 10 =
// 20, with its bevel one pixel outside. Button events return 1; every other event returns 0.
int choice_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME: {
      ge_draw_frame(kFrame, 0, CAPTION_HEIGHT, static_cast<int>(e->a), static_cast<int>(e->b) - kFrameRoom);
      if (g.preview == nullptr) return 0;
      int w, h;
      img_get_size(g.preview, &w, &h);
      int x = (kPreviewSide - w) / 2 + kPreviewX, y = kPreviewY;
      ge_draw_bevel(x - 1, y - 1, w + 2, h + 2);
      window_draw_image(index, g.preview, x, y);
      return 0;
    }
    case WE_BUTTON:
      if (e->a == g.ok)
        window_end_modal(radio_get(g.first) == 1 ? PICTURE_CHOICE_WALLPAPER : PICTURE_CHOICE_GALLERY, 0);
      if (e->a == g.cancel) window_end_modal(PICTURE_CHOICE_CANCEL, 0);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

void picture_choice_create() {
  // State is cleared first, so calling this again starts from fresh handles.
  g = State{};
  g.window = window_register(-1, TWS_MODAL | TWS_CAPTION, 0, 0, kWidth, kHeight, choice_proc, nullptr);
  window_set_title(g.window, lt_get(kTitleText));
  const int radio = BS_RADIO | BS_ICON | BS_TEXT;
  g.first = button_register(g.window, radio | BS_RGFIRST, kOptionX, kOptionY, 0, 0, kRadioIcon,
                            lt_get(kGalleryText), 0, 0);
  g.second = button_register(g.window, radio | BS_RGLAST, kOptionX, kOptionY + kOptionStep, 0, 0, kRadioIcon,
                             lt_get(kWallpaperText), 0, 0);
  // The window grows when an option's label is too long. A 260-wide option needs 100 + 260 + 10 =
  // 370, so the window widens from 350 to 370.
  int width = kWidth;
  for (int option : {g.first, g.second}) {
    int w, h;
    window_get_size(option, &w, &h);
    width = std::max(width, kOptionX + w + kOptionMargin);
  }
  if (width != kWidth) window_resize(g.window, width, kHeight);
  // The bar is made after the resize.
  g.bar = buttonbar_create(g.window);
  g.ok = buttonbar_add(g.bar, 1, 0, nullptr, kOkIcon, KEY_ENTER, -1);
  g.cancel = buttonbar_add(g.bar, 0, 0, nullptr, kCancelIcon, KEY_ESC, -1);
  buttonbar_layout(g.bar);
}

int picture_choice_run(const IMG* preview) {
  g.preview = preview;
  radio_set(g.first, 0);
  int result = window_focus_modal(g.window, nullptr);
  // The preview is dropped once the modal loop ends, so later frame events draw no picture.
  g.preview = nullptr;
  // Any other result from the modal loop counts as Cancel.
  return result == PICTURE_CHOICE_GALLERY || result == PICTURE_CHOICE_WALLPAPER ? result
                                                                                : PICTURE_CHOICE_CANCEL;
}

int picture_choice_window() { return g.window; }
// Any choice other than the wallpaper, Cancel included, gives the first option's button.
int picture_choice_option(int choice) { return choice == PICTURE_CHOICE_WALLPAPER ? g.second : g.first; }
