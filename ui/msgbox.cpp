// The message box and the text-input box: modal windows made once at
// start-up, each with a button bar (accept or OK in slot 1, refuse or Cancel
// in slot 0), run through the window manager's modal state.
#include "ui/msgbox.h"

#include <cstdio>

#include "gfx/draw.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/dialog.h"
#include "ui/lang.h"
#include "ui/msgbox_probe.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr int kAcceptIcon = 45, kRefuseIcon = 43;
constexpr int kBoxFrame = GE_FRAME_INACTIVE | GE_FRAME_TOP | GE_FRAME_BOTTOM;  // 25: joins caption and bar
constexpr int kTextX = 10, kTextY = 23, kTextWidth = 300;
constexpr int kTallText = 97;   // texts higher than this make the box grow
constexpr int kTextRoom = 52;   // caption, margins and the bar around a tall text
constexpr int kFrameRoom = 42;  // caption and bar around the frame
// The longest message kept.
constexpr int kTextSize = 8192;

struct Box {
  int window = -1, bar = -1, accept = -1, refuse = -1;
};

struct State {
  Box msg, input;
  const char* text = nullptr;
  // The box's own copy of its text: where a modal window does not block (a
  // web page), msgbox_run returns while the box is up, and the caller's
  // buffer goes with the caller.
  char own[kTextSize] = "";
  int flags = 0;
  io_edit_field single[2] = {{EDIT_FIELD, 10, 23, 300, 25, nullptr, 0, 0}, {}};
  io_edit_field multi[2] = {{EDIT_MULTILINE, 10, 23, 300, 98, nullptr, 0, 0}, {}};
  io_edit_field* table = nullptr;
};
State g;

void set_text_layout() {
  text_set_font(&font_small, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  text_set_layout((g.flags & MSGBOX_CENTRED) ? TEXT_CENTER : TEXT_LEFT, kTextWidth);
}

int msgbox_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      ge_draw_frame(kBoxFrame, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                    static_cast<int>(e->b) - kFrameRoom);
      set_text_layout();
      window_draw_text(index, g.text, kTextX, kTextY);
      return 0;
    case EV_KEY_DOWN:
      // The keys answer whichever buttons show.
      if (e->a == KEY_ENTER || e->a == KEY_ESC) {
        window_end_modal(e->a == KEY_ENTER ? 1 : 0, 0);
        return 1;
      }
      return 0;
    case WE_BUTTON:
      if (e->a == g.msg.accept || e->a == g.msg.refuse) window_end_modal(e->a == g.msg.accept ? 1 : 0, 0);
      return 1;
    default:
      return 0;
  }
}

int inputbox_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      ge_draw_frame(kBoxFrame, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                    static_cast<int>(e->b) - kFrameRoom);
      edit_frames_draw(g.table);
      return 0;
    case WE_BUTTON:
      // OK takes the edited text back into the caller's buffer; Cancel leaves it.
      if (e->a == g.input.accept) window_end_modal(1, 1);
      if (e->a == g.input.refuse) window_end_modal(0, 0);
      return 1;
    default:
      return 0;
  }
}

Box make_box(window_proc proc, int ok_key, int cancel_key) {
  Box b;
  b.window = window_register(-1, TWS_MODAL | TWS_CAPTION, 0, 0, MSGBOX_WIDTH, MSGBOX_HEIGHT, proc, nullptr);
  window_set_title(b.window, APP_TITLE);
  b.bar = buttonbar_create(b.window);
  b.accept = buttonbar_add(b.bar, 1, 0, nullptr, kAcceptIcon, ok_key, -1);
  b.refuse = buttonbar_add(b.bar, 0, 0, nullptr, kRefuseIcon, cancel_key, -1);
  buttonbar_layout(b.bar);
  return b;
}

}  // namespace

void msgbox_create() {
  g.msg = make_box(msgbox_proc, 0, 0);
  g.text = nullptr;
  g.flags = 0;
}

int msgbox_run(const char* text, int flags) {
  std::snprintf(g.own, sizeof g.own, "%s", text != nullptr ? text : "");
  g.text = g.own;
  g.flags = flags;
  window_show(g.msg.accept, (flags & MSGBOX_ACCEPT) ? 1 : 0);
  window_show(g.msg.refuse, (flags & MSGBOX_REFUSE) ? 1 : 0);
  int w, h;
  set_text_layout();
  text_measure(g.text, &w, &h);
  window_resize(g.msg.window, MSGBOX_WIDTH, h > kTallText ? h + kTextRoom : MSGBOX_HEIGHT);
  buttonbar_layout(g.msg.bar);
  int result = window_focus_modal(g.msg.window, nullptr);
  return result == 1 ? 1 : 0;
}

int msgbox_text(int text_id, int flags) { return msgbox_run(lt_get(text_id), flags); }

const char* msgbox_current_text() {
  return g.text != nullptr && window_get_modal() == g.msg.window ? g.text : "";
}

int msgbox_window() { return g.msg.window; }
int msgbox_accept_button() { return g.msg.accept; }
int msgbox_refuse_button() { return g.msg.refuse; }

void inputbox_create() {
  g.input = make_box(inputbox_proc, KEY_ENTER, KEY_ESC);
  g.table = nullptr;
}

int inputbox_run(const char* title, char* buffer, int size, int multi_line) {
  window_set_title(g.input.window, title);
  g.table = multi_line ? g.multi : g.single;
  g.table[0].text = buffer;
  g.table[0].size = size;
  int result = window_focus_modal(g.input.window, g.table);
  return result == 1 ? 1 : 0;
}

int inputbox_window() { return g.input.window; }
int inputbox_ok_button() { return g.input.accept; }
int inputbox_cancel_button() { return g.input.refuse; }
