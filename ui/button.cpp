// A button is a child window whose data is its record. The buttons of a radio
// group are consecutive windows, registered one after another from the group's
// first to its last, so a group is just a range of window indices.
#include "ui/button.h"

#include <algorithm>
#include <cstdio>

#include "data/cache.h"
#include "gfx/draw.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/fbmouse.h"
#include "io/log.h"
#include "io/mem.h"
#include "ui/button_probe.h"
#include "ui/window.h"

namespace {

// Force-feedback knock when the mouse comes onto a button.
constexpr int kHoverPop = 3000;
// Room between a check mark or radio dot and what follows it.
constexpr int kMarkGap = 5;
// A framed push button leaves this much room around its face.
constexpr int kFramePadding = 15;

// Per-button record stored as the window's data: register_button allocates it and WE_DESTROY frees
// it. state is kept as 0 or 1, and group_first and group_last are window indices that stay -1
// outside a radio group.
struct Button {
  int style = 0;
  int text_width = 0, text_height = 0;
  int hot_key = 0;
  // A missing phase 1 or 2 takes phase 0's index at registration, so painting never reads -1 here.
  int phases[3] = {-1, -1, -1};  // file-cache indices
  int phase_width = 0, phase_height = 0;
  int icon = 0;
  int icon_width = 0, icon_height = 0;
  int frame_style = 0;
  int state = 0;
  int enabled = 1;
  int hover = 0;
  int group_first = -1;
  int group_last = -1;  // kept by the group's first button
  int target = -1;
  button_painter painter = nullptr;
};

// Font and colours shared by every button's label, plus the radio group that registration
// currently has open.
struct State {
  const font* font_face = nullptr;
  int32_t normal = 0, disabled = 0, hover = 0, shadow = COLOR_NONE;
  // Set by a BS_RGFIRST button, and back to -1 after a BS_RGLAST button or button_reset_group.
  int group = -1;  // first button of the radio group being registered
};
State g;

// Reads the window's data as a Button, so index must be a window created by register_button and
// not yet destroyed.
Button& rec(int index) { return *static_cast<Button*>(window_get_data(index)); }

bool is_mark(const Button& b) { return (b.style & (BS_TOGGLE | BS_RADIO)) != 0; }
bool is_push(const Button& b) { return (b.style & BS_PUSH) != 0; }
// Picks the second look: icon n + 1 and the highlighted phase. A push button is active while
// hovered, a check box or radio button while its state is set.
bool is_active(const Button& b) { return is_push(b) ? b.hover != 0 : b.state != 0; }

void set_button_font(int32_t color) { text_set_font(g.font_face, color, g.shadow); }

// Returns 1 when the press was taken, even if no state changed, and 0 for a disabled button so the
// event goes on.
int press(int index) {
  Button& b = rec(index);
  if (!b.enabled) return 0;
  if (b.style & BS_TOGGLE) {
    b.state = !b.state;
    window_invalidate(index);
  } else if (b.style & BS_RADIO) {
    // The whole group is cleared before this one is set, so at most one button of the group stays
    // selected.
    radio_clear(b.group_first);
    b.state = 1;
    window_invalidate(index);
  }
  if (b.style & BS_NOTIFY) {
    io_event e{WE_BUTTON, index, b.state, 0};
    // A push button has no state, so its event always carries 0.
    post_event(b.target >= 0 ? b.target : window_get_parent(index), &e);
  }
  return 1;
}

// Layers are drawn in order: frame, icon, then either the painter alone or the label and the phase
// image. x runs on from the icon, but a push button's label is centred on its own.
void paint(int index, int width, int height) {
  Button& b = rec(index);
  int x = 0;
  if (b.style & BS_FRAME) ge_draw_frame(b.frame_style, 0, 0, width, height);
  if (b.style & BS_ICON) {
    x = is_push(b) ? (width - b.icon_width) / 2 : 0;
    if (is_mark(b)) x += kMarkGap;
    ge_draw_element(is_active(b) ? b.icon + 1 : b.icon, x, (height - b.icon_height) / 2);
    x += b.icon_width;
  }
  if (b.style & BS_PAINTER) {
    if (b.painter != nullptr) b.painter(index);
    return;
  }
  if ((b.style & BS_TEXT) && g.font_face != nullptr) {
    set_button_font(!b.enabled ? g.disabled : b.hover ? g.hover : g.normal);
    if (is_push(b)) x = (width - b.text_width) / 2;
    if (is_mark(b)) x += kMarkGap;
    window_draw_text(index, window_get_title(index), x, (height - b.text_height) / 2);
  }
  if (b.style & BS_PHASES) {
    // Phases 0..2 are disabled, highlighted and normal; an enabled active
    // button would ask for a fourth and shows the highlighted one.
    int phase = (is_active(b) ? 1 : 0) + (b.enabled ? 2 : 0);
    // Traced: enabled and inactive gives 2, disabled and inactive gives 0, and enabled and active
    // gives 3, which becomes 1.
    if (phase == 3) phase = 1;
    window_draw_image_file(index, b.phases[phase], x, (height - b.phase_height) / 2);
  }
}

bool mouse_inside(int index) {
  int x = 0, y = 0, w = 0, h = 0;
  window_get_screen_pos(index, &x, &y);
  window_get_size(index, &w, &h);
  int mx = io_mouse_x(), my = io_mouse_y();
  // The rectangle is half-open in screen coordinates, so the pixel at x + w is already outside.
  return mx >= x && mx < x + w && my >= y && my < y + h;
}

void unhover(int index) {
  Button& b = rec(index);
  if (!b.hover) return;
  b.hover = 0;
  window_invalidate(index);
}

int button_proc(int index, io_event* e) {
  Button& b = rec(index);
  switch (e->type) {
    case EV_FRAME:
      paint(index, static_cast<int>(e->a), static_cast<int>(e->b));
      return 0;
    case EV_MOUSE_MOVE:
      if (b.enabled && !b.hover) {
        io_fb_pop(kHoverPop);
        b.hover = 1;
        window_invalidate(index);
      }
      return 0;
    case WE_MOUSE_ELSEWHERE:
      unhover(index);
      return 0;
    case EV_TICK:
      // A button that moved away from a still mouse loses its highlight here.
      if (!mouse_inside(index)) unhover(index);
      return 0;
    case EV_MOUSE_DOWN:
      // Only a left button going down presses; e->c carries the mouse button bits.
      return (e->c & MB_LEFT) ? press(index) : 0;
    case EV_KEY_DOWN:
      return b.hot_key != 0 && e->a == b.hot_key ? press(index) : 0;
    case WE_DESTROY:
      // After this the record is gone; rec(index) must not be called again for this window.
      io_mem_free(&b);
      return 0;
    default:
      return 0;
  }
}

// Example: base "ok" with phase 2 gives "ok_2.img". The first cache_must_exist call returns the
// old setting and the second restores it, so the change lasts only for this one registration.
int load_phase(const char* base, int phase) {
  char name[300];
  std::snprintf(name, sizeof name, "%s_%i.img", base, phase);
  int before = cache_must_exist(0);
  int index = cache_register_image(name);
  cache_must_exist(before);
  return index;
}

int register_button(int parent, int style, int x, int y, int width, int height, int icon, const char* text,
                    button_painter painter, int frame_style, int hot_key) {
  Button* b = static_cast<Button*>(io_mem_alloc(sizeof(Button)));
  *b = Button{};
  b->style = style;
  b->hot_key = hot_key;
  b->icon = icon;
  b->frame_style = frame_style;
  if (style & BS_ICON) ge_element_size(icon, &b->icon_width, &b->icon_height);
  if ((style & BS_TEXT) && g.font_face != nullptr) {
    set_button_font(g.normal);
    text_measure(text, &b->text_width, &b->text_height);
    // The font's shadow offset is left out so the label is centred by its letters alone.
    b->text_height -= g.font_face->shadow_offset;
  }
  if (style & BS_PHASES) {
    const char* base = text != nullptr ? text : "";
    for (int i = 0; i < 3; i++) b->phases[i] = load_phase(base, i);
    // Phase 0 is required, while phases 1 and 2 may be missing.
    if (b->phases[0] < 0) io_fatal("button.cpp: load_faze %s", base);
    for (int i = 1; i < 3; i++)
      if (b->phases[i] < 0) b->phases[i] = b->phases[0];
    img_file_get_size(b->phases[0], &b->phase_width, &b->phase_height);
  }
  if (style & BS_PAINTER) b->painter = painter;
  if (style & BS_PUSH) b->style |= BS_NOTIFY;

  // The gap is added once for the icon and once for the label. Example: a check box with a
  // 16-pixel icon and 40-pixel text is 16 + 5 + 40 + 5 = 66 wide.
  const int mark = is_mark(*b) ? kMarkGap : 0;
  int natural_w = 0, natural_h = 0;
  if (style & BS_ICON) {
    natural_w += b->icon_width + mark;
    natural_h = std::max(natural_h, b->icon_height);
  }
  if (style & BS_TEXT) {
    natural_w += b->text_width + mark;
    natural_h = std::max(natural_h, b->text_height);
  }
  if (style & BS_PHASES) {
    natural_w += b->phase_width;
    natural_h = std::max(natural_h, b->phase_height);
  }
  if ((style & BS_PUSH) && (style & BS_FRAME)) natural_w += kFramePadding;
  if (width == 0) width = natural_w;
  if (height == 0) height = natural_h;

  int wstyle = TWS_CHILD | TWS_OUTSIDE_MOUSE | ((style & BS_SHADOW) ? TWS_SHADOW : 0);
  int index = window_register(parent, wstyle, x, y, width, height, button_proc, b);
  if (style & BS_TEXT) window_set_title(index, text);

  if (style & BS_RADIO) {
    const char* name = text != nullptr && !(style & BS_PAINTER) ? text : "";
    if (style & BS_RGFIRST) {
      // Opening a group while another is still open is fatal.
      if (g.group >= 0) io_fatal("button_register: next BS_RGFIRST for %s", name);
      g.group = index;
      b->group_first = b->group_last = index;
    } else {
      if (g.group < 0) io_fatal("button_register: where is for %s BS_RGFIRST?", name);
      b->group_first = g.group;
      // The first button knows the group's end even while the group is still open.
      rec(g.group).group_last = index;
    }
    if (style & BS_RGLAST) g.group = -1;
  }
  return index;
}

}  // namespace

int button_register(int parent, int style, int x, int y, int width, int height, int icon, const char* text,
                    int frame_style, int hot_key) {
  // A plain button has no painter, so BS_PAINTER in style would paint nothing.
  return register_button(parent, style, x, y, width, height, icon, text, nullptr, frame_style, hot_key);
}

int button_register_painted(int parent, int style, int x, int y, int width, int height, int icon,
                            button_painter painter, int frame_style, int hot_key) {
  // BS_PAINTER is forced on and the text is null, so a phase base name here is "".
  return register_button(parent, style | BS_PAINTER, x, y, width, height, icon, nullptr, painter, frame_style,
                         hot_key);
}

void button_set_font(const font* f, int32_t normal, int32_t disabled, int32_t hover, int32_t shadow) {
  g.font_face = f;
  g.normal = normal;
  g.disabled = disabled;
  g.hover = hover;
  g.shadow = shadow;
}

// Push buttons are skipped. Any nonzero value counts as 1, and an unchanged state causes no
// repaint. Disabled buttons are set too.
void button_set_state(int index, int state) {
  Button& b = rec(index);
  if (is_push(b)) return;
  state = state != 0;
  if (b.state == state) return;
  b.state = state;
  window_invalidate(index);
}

int button_get_state(int index) { return rec(index).state; }

void button_enable(int index, int enabled) {
  Button& b = rec(index);
  enabled = enabled != 0;
  if (b.enabled == enabled) return;
  b.enabled = enabled;
  // Hover is dropped so a disabled button is not drawn highlighted.
  if (!enabled) b.hover = 0;
  window_invalidate(index);
}

int button_is_enabled(int index) { return rec(index).enabled; }
int button_is_hovered(int index) { return rec(index).hover; }

void button_set_frame(int index, int frame_style) {
  rec(index).frame_style = frame_style;
  window_invalidate(index);
}

void button_set_target(int index, int window) { rec(index).target = window; }

void button_reset_group() { g.group = -1; }

// first must be the group's first button, because only it holds group_last.
void radio_clear(int first) {
  int last = rec(first).group_last;
  for (int i = first; i <= last; i++) button_set_state(i, 0);
}

int radio_get(int first) {
  int last = rec(first).group_last;
  for (int i = first; i <= last; i++)
    if (rec(i).state) return i - first;
  return -1;
}

void radio_set(int first, int offset) {
  // Example: a group of windows 10..13 with radio_set(10, 3) selects 13, while offset 4 or -1
  // leaves the group unchanged.
  if (offset < 0 || first + offset > rec(first).group_last) return;
  radio_clear(first);
  button_set_state(first + offset, 1);
}
