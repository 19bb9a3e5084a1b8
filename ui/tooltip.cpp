// The tip is a plain panel without a caption, drawn as the text panels are. It
// never takes the mouse, so the button beneath it keeps its hover and press.
#include "ui/tooltip.h"

#include <algorithm>
#include <cstdio>

#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/event.h"
#include "io/video.h"
#include "ui/tooltip_probe.h"
#include "ui/window.h"

namespace {

constexpr int kFrame = GE_FRAME_INACTIVE;
constexpr int kPadW = 12, kPadH = 8;  // around the text
constexpr int kGap = 4;               // between the button and its tip
constexpr int kMaxWidth = 260;        // longer tips wrap
constexpr int kTextSize = 256;

struct State {
  int window = -1;
  int button = -1;         // the button under the mouse, -1 for none
  uint32_t since = 0;      // when it came under the mouse
  bool held_back = false;  // taken down: not again over this button
  char text[kTextSize] = "";
};
State g;

int tip_proc(int, io_event* e) {
  if (e->type != EV_FRAME) return 0;
  const int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
  ge_draw_frame(kFrame, 0, 0, w, h);
  text_set_font(&font_text, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  text_set_layout(TEXT_CENTER, w - kPadW);
  window_draw_text(g.window, g.text, kPadW / 2, kPadH / 2);
  return 0;
}

void show_for(int button) {
  text_set_font(&font_text, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  text_set_layout(TEXT_CENTER, kMaxWidth);
  int tw = 0, th = 0;
  text_measure(g.text, &tw, &th);
  const int w = tw + kPadW, h = th + kPadH;
  int bx, by, bw, bh;
  window_get_screen_rect(button, &bx, &by, &bw, &bh);
  int x = bx + (bw - w) / 2, y = by + bh + kGap;
  if (y + h > screen.height) y = by - h - kGap;
  x = std::clamp(x, 0, std::max(0, screen.width - w));
  y = std::clamp(y, 0, std::max(0, screen.height - h));
  window_resize(g.window, w, h);
  window_set_pos(g.window, x, y);
  window_raise(g.window);
  window_show(g.window, 1);
}

}  // namespace

int tooltip_create(int room) {
  g = State{};
  g.window = window_register(room, TWS_CHILD | TWS_MOUSE_THROUGH | TWS_SHADOW, 0, 0, kPadW, kPadH, tip_proc,
                             nullptr);
  window_show(g.window, 0);
  return g.window;
}

void tooltip_track(int tip, int button, const char* text, uint32_t now) {
  if (tip != g.window || tip < 0) return;
  if (button != g.button) {
    window_show(g.window, 0);
    g.button = button;
    g.since = now;
    g.held_back = false;
    return;
  }
  if (button < 0 || g.held_back || window_is_shown(g.window) || now - g.since < TOOLTIP_DELAY_MS) return;
  std::snprintf(g.text, sizeof g.text, "%s", text != nullptr ? text : "");
  if (g.text[0] != 0) show_for(button);
}

void tooltip_hide(int tip) {
  if (tip != g.window || tip < 0) return;
  window_show(g.window, 0);
  g.held_back = g.button >= 0;
}

const char* tooltip_text() { return g.text; }
