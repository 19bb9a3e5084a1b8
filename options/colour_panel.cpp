// The background colour panel: a modal window with a caption, the colour
// field in a sunken box and a button bar. A click on the field is the choice;
// there is nothing to confirm.
#include "options/colour_panel.h"

#include <cstdio>

#include "data/cache.h"
#include "data/ini.h"
#include "gfx/skin.h"
#include "options/colour_panel_probe.h"
#include "ui/desktop.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr const char* kConfig = "sfiles/config.ini";
constexpr const char* kSkin = "sfiles/skin.ini";
constexpr const char* kFieldPicture = "img/colors.img";
constexpr int kCancelIcon = 43;
constexpr int kButtonWidth = 75;
constexpr int kBoxFrame = GE_FRAME_INACTIVE | GE_FRAME_TOP | GE_FRAME_BOTTOM;  // joins caption and bar
constexpr int kFrameRoom = 42;  // caption and bar around the frame

struct State {
  int window = -1, bar = -1, defaults = -1, cancel = -1;
  int field = -1;  // file-cache index of the colour field
};
State g;

void write_colour(int hue, int saturation, int lightness) {
  char text[64];
  std::snprintf(text, sizeof text, "%i %i %i", hue, saturation, lightness);
  ini_set_text(kConfig, "MAIN", "BackGround", text);
}

// The skin's own colour becomes the player's; without one the choice is forgotten.
void restore_skin_colour() {
  char text[64];
  int hsb[3];
  if (ini_get_text(kSkin, "BACKGROUND", "Color", text, sizeof text) && ini_parse_ints(text, hsb, 3) == 3)
    write_colour(hsb[0], hsb[1], hsb[2]);
  else
    ini_set_text(kConfig, "MAIN", "BackGround", nullptr);
}

int panel_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      ge_draw_frame(kBoxFrame, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                    static_cast<int>(e->b) - kFrameRoom);
      window_draw_image_file(index, g.field, COLOUR_FIELD_X, COLOUR_FIELD_Y);
      ge_draw_bevel(COLOUR_FIELD_X - 1, COLOUR_FIELD_Y - 1, COLOUR_FIELD_W + 2, COLOUR_FIELD_H + 2);
      return 0;
    case EV_MOUSE_DOWN: {
      const int x = static_cast<int>(e->a), y = static_cast<int>(e->b);
      if (!(e->c & MB_LEFT) || x < COLOUR_FIELD_X || x >= COLOUR_FIELD_X + COLOUR_FIELD_W ||
          y < COLOUR_FIELD_Y || y >= COLOUR_FIELD_Y + COLOUR_FIELD_H)
        return 0;
      write_colour((x - COLOUR_FIELD_X) * 2, (COLOUR_FIELD_Y + COLOUR_FIELD_H - y) * 100 / COLOUR_FIELD_H, 0);
      window_end_modal(1, 0);
      return 1;
    }
    case WE_BUTTON:
      if (e->a == g.defaults) {
        restore_skin_colour();
        window_end_modal(1, 0);
      } else if (e->a == g.cancel) {
        window_end_modal(0, 0);
      }
      return 1;
    case WE_DESTROY:
      g = State{};  // the window table is being emptied
      return 0;
    default:
      return 0;
  }
}

}  // namespace

void colour_panel_create() {
  g = State{};
  g.window = window_register(-1, TWS_MODAL | TWS_CAPTION, 0, 0, COLOUR_PANEL_WIDTH, COLOUR_PANEL_HEIGHT,
                             panel_proc, nullptr);
  window_set_title(g.window, "Background Color");
  g.bar = buttonbar_create(g.window);
  g.defaults = buttonbar_add(g.bar, 1, 0, "Default", 0, 0, kButtonWidth);
  g.cancel = buttonbar_add(g.bar, 0, 0, nullptr, kCancelIcon, KEY_ESC, kButtonWidth);
  buttonbar_layout(g.bar);
  g.field = cache_register_image(kFieldPicture);
}

int colour_panel_run() {
  if (g.window < 0) colour_panel_create();
  int result = window_focus_modal(g.window, nullptr);
  if (result != 1) return 0;
  desktop_rebuild();
  return 1;
}

int colour_panel_window() { return g.window; }
int colour_panel_default_button() { return g.defaults; }
