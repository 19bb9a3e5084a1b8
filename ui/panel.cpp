// Ready-made panels. Bars, the text panel and the icon bar keep a record as
// their window's data; the menu and the strip are built one at a time, so
// their builders live here; the progress window is one for the whole game.
#include "ui/panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "gfx/draw.h"
#include "gfx/picture.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/dialog.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/video.h"
#include "ui/button.h"
#include "ui/lang.h"
#include "ui/panel_probe.h"
#include "ui/window.h"

namespace {


// Frame flags the panels use (sheet and joined sides, see gfx/skin.h).
constexpr int kFramePanel = GE_FRAME_INACTIVE | GE_FRAME_TOP;                       // 9
// Drawn as the filler to the left of the buttons or icons, so its right side meets them;
// kFrameJoinLeft is the filler to their right.
constexpr int kFrameJoinRight = GE_FRAME_INACTIVE | GE_FRAME_RIGHT | GE_FRAME_TOP;  // 13
constexpr int kFrameJoinLeft = GE_FRAME_INACTIVE | GE_FRAME_LEFT | GE_FRAME_TOP;    // 11
constexpr int kBarButtonFrame = GE_FRAME_LEFT | GE_FRAME_RIGHT | GE_FRAME_TOP;      // 14
constexpr int kMenuButtonFrame = GE_FRAME_TOP | GE_FRAME_BOTTOM;                    // 24
constexpr int kMenuLastFrame = GE_FRAME_TOP;                                        // 8
constexpr int kBarButtonWidth = 90;
constexpr int kMenuMinWidth = 71;  // a menu whose widest button is 70 or less gets this
// The x of the first icon button and the width of the left filler; iconbar_proc treats a bar whose
// next x still equals this as having no buttons.
constexpr int kIconBarStart = 24;
constexpr int kTextPanelX = 100, kTextPanelY = 100;
constexpr int kTextPanelTitle = 15;              // "Information"
constexpr int kPanelPadW = 20, kPanelPadH = 28;  // around a text panel's content
constexpr int kTextX = 10, kTextY = 23;          // where a panel's text starts
constexpr int kProgressElement = 30;             // one cell of the progress bar
constexpr int kProgressCellWidth = 6;
constexpr int kProgressText = 256;

// The data of a bar window. Each slot holds a primary and an alternate button index, -1 when
// empty. highest is the highest slot ever filled, -1 for none, and both layout and drawing walk
// slots 0 to highest.
struct ButtonBar {
  int primary[BUTTONBAR_SLOTS];
  int alternate[BUTTONBAR_SLOTS];
  int highest;
};

// min_width and min_height bound the content area, not counting the padding. text is the panel's
// own copy (io_strdup), freed when it is replaced and when the panel is destroyed.
struct TextPanel {
  int min_width, min_height;
  char* text;
};

// Starts at kIconBarStart and grows by each added button's width, so buttons never overlap.
struct IconBar {
  int x;  // where the next button goes
};

// Shared by the whole module, so only one menu and one strip can be under construction at once. -1
// marks no window or no button.
struct State {
  // The menu under construction.
  int menu = -1, menu_first = -1, menu_last = -1, menu_count = 0, menu_widest = 0;
  // The strip under construction.
  int strip = -1, strip_x = 0, strip_count = 0, strip_last = -1;
  // The progress window.
  int progress = -1;
  char progress_text[kProgressText] = "";
  int value = 0, total = 0;
};
State g;

// Reinterprets the window's data as T. The window must come from the create function that stored a
// T, or this reads the wrong record.
template <typename T>
T& rec(int index) {
  return *static_cast<T*>(window_get_data(index));
}

// Where the button of a slot that is showing stands: its left and right edge.
bool shown_button(const ButtonBar& b, int slot, int* left, int* right) {
  for (int button : {b.primary[slot], b.alternate[slot]}) {
    if (button < 0 || !window_is_shown(button)) continue;
    int x, y, w, h;
    window_get_pos(button, &x, &y);
    window_get_size(button, &w, &h);
    *left = x;
    *right = x + w;
    return true;
  }
  return false;
}

// Slot 0 is rightmost, so the first shown slot gives lowest_right and the last gives highest_left.
// Example: with a bar 400 wide, slot 0 at 286..376 and slot 1 at 196..286, the fillers cover
// 0..196 and 376..400.
int buttonbar_proc(int index, io_event* e) {
  if (e->type == WE_DESTROY) {
    io_mem_free(window_get_data(index));
    return 0;
  }
  // A frame event carries the window's width in a and its height in b.
  if (e->type != EV_FRAME) return 0;
  const ButtonBar& b = rec<ButtonBar>(index);
  const int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
  int lowest_right = -1, highest_left = -1;
  for (int slot = 0; slot <= b.highest; slot++) {
    int left, right;
    if (!shown_button(b, slot, &left, &right)) continue;
    if (lowest_right < 0) lowest_right = right;
    highest_left = left;
  }
  // No slot is showing a button, so one plain panel covers the whole bar.
  if (lowest_right < 0) {
    ge_draw_frame(kFramePanel, 0, 0, w, h);
    return 0;
  }
  // Fillers on either side of the buttons; the buttons join them.
  ge_draw_frame(kFrameJoinRight, 0, 0, highest_left, h);
  ge_draw_frame(kFrameJoinLeft, lowest_right, 0, w - lowest_right, h);
  return 0;
}

// Menus and strips keep no record and draw nothing of their own; their buttons cover them.
int plain_proc(int index, io_event* e) { return 0; }

int textpanel_proc(int index, io_event* e) {
  TextPanel& t = rec<TextPanel>(index);
  if (e->type == WE_DESTROY) {
    io_mem_free(t.text);
    io_mem_free(&t);
    return 0;
  }
  if (e->type != EV_FRAME) return 0;
  const int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
  // The sheet starts below the caption bar, which the window draws itself.
  ge_draw_frame(kFramePanel, 0, CAPTION_HEIGHT, w, h - CAPTION_HEIGHT);
  text_set_font(&font_text, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  // Wraps at the window width minus the padding. After textpanel_set_text this matches the width
  // the text was sized to.
  text_set_layout(TEXT_CENTER, w - kPanelPadW);
  window_draw_text(index, t.text, kTextX, kTextY);
  return 0;
}

int iconbar_proc(int index, io_event* e) {
  if (e->type == WE_DESTROY) {
    io_mem_free(window_get_data(index));
    return 0;
  }
  if (e->type != EV_FRAME) return 0;
  const IconBar& b = rec<IconBar>(index);
  const int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
  // Nothing has been added, so a single plain panel is drawn instead of two fillers.
  if (b.x == kIconBarStart) {
    ge_draw_frame(kFramePanel, 0, 0, w, h);
  } else {
    ge_draw_frame(kFrameJoinRight, 0, 0, kIconBarStart, h);
    ge_draw_frame(kFrameJoinLeft, b.x, 0, w - b.x, h);
  }
  return 0;
}

// Has no record: it reads the module's text, value and total directly.
int progress_proc(int index, io_event* e) {
  if (e->type != EV_FRAME) return 0;
  ge_draw_frame(kFramePanel, 0, CAPTION_HEIGHT, PROGRESS_WIDTH, PROGRESS_HEIGHT - CAPTION_HEIGHT);
  text_set_font(&font_small, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  window_draw_text(index, g.progress_text, kTextX, kTextY);
  ge_draw_bevel(9, 52, 362, 20);
  // Fills cells in proportion to value/total, using 64-bit math so value * PROGRESS_CELLS cannot
  // overflow. Example: value 25 of total 100 gives 25*60/100 = 15 cells. A total of 0 shows none.
  int cells = g.total > 0 ? static_cast<int>(static_cast<int64_t>(g.value) * PROGRESS_CELLS / g.total) : 0;
  cells = std::clamp(cells, 0, PROGRESS_CELLS);
  for (int i = 0; i < cells; i++) ge_draw_element(kProgressElement, 10 + kProgressCellWidth * i, 53);
  return 0;
}

// Returns the window's current width. It is read just after a button is registered with width 0,
// so it is whatever width the button took.
int natural_width(int window) {
  int w, h;
  window_get_size(window, &w, &h);
  return w;
}

}  // namespace

// --- button bar ----------------------------------------------------------------------

int buttonbar_create(int parent) {
  // The block is filled in field by field below, because the slots must start at -1, not 0.
  auto* b = static_cast<ButtonBar*>(io_mem_alloc(sizeof(ButtonBar)));
  std::fill(std::begin(b->primary), std::end(b->primary), -1);
  std::fill(std::begin(b->alternate), std::end(b->alternate), -1);
  b->highest = -1;
  // The 100 x 100 size is only a placeholder; buttonbar_layout gives the bar its real size and
  // place.
  return window_register(parent, TWS_CHILD, 0, 0, 100, 100, buttonbar_proc, b);
}

int buttonbar_add(int bar, int slot, int alternate, const char* text, int icon, int hot_key, int width) {
  // Slots outside 0..BUTTONBAR_SLOTS-1 end the program rather than write past the arrays.
  if (slot < 0 || slot >= BUTTONBAR_SLOTS) io_fatal("buttonbar_add: slot %i is not on the bar", slot);
  ButtonBar& b = rec<ButtonBar>(bar);
  int style = BS_PUSH | BS_FRAME | (text != nullptr ? BS_TEXT : BS_ICON);
  // The button goes to 0,0 until buttonbar_layout places it. A width of -1 selects
  // kBarButtonWidth.
  int button = button_register(bar, style, 0, 0, width == -1 ? kBarButtonWidth : width, BUTTONBAR_HEIGHT,
                               icon, text, kBarButtonFrame, hot_key);
  button_set_target(button, window_get_parent(bar));
  (alternate ? b.alternate : b.primary)[slot] = button;
  b.highest = std::max(b.highest, slot);
  return button;
}

// Every slot up to highest must have a primary button, or the program ends. Slots need no
// particular order of adding, because layout walks them by number.
void buttonbar_layout(int bar) {
  const ButtonBar& b = rec<ButtonBar>(bar);
  int pw, ph;
  window_get_size(window_get_parent(bar), &pw, &ph);
  window_resize(bar, pw, BUTTONBAR_HEIGHT);
  window_set_pos(bar, 0, ph - BUTTONBAR_HEIGHT);
  // Works leftward from the margin by each primary's width. Example: pw 400 with two 90-wide
  // buttons puts slot 0 at 286 and slot 1 at 196. An alternate shares its primary's x, and its own
  // width does not shift the slots.
  int x = pw - BUTTONBAR_MARGIN;
  for (int slot = 0; slot <= b.highest; slot++) {
    if (b.primary[slot] < 0) io_fatal("buttonbar_layout: slot %i has no button", slot);
    x -= natural_width(b.primary[slot]);
    window_set_pos(b.primary[slot], x, 0);
    if (b.alternate[slot] >= 0) window_set_pos(b.alternate[slot], x, 0);
  }
}

// --- floating menu ---------------------------------------------------------------

int menu_create(int parent) {
  // Resets the builder, so any menu still being built is abandoned and can no longer take buttons.
  int menu =
      window_register(parent, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION, 0, 0, 100, 100, plain_proc, nullptr);
  g.menu = menu;
  g.menu_first = g.menu_last = -1;
  g.menu_count = g.menu_widest = 0;
  return menu;
}

int menu_add(int menu, const char* text, int hot_key, int extra_style) {
  if (menu != g.menu) io_fatal("menu_add: menu %i is not being built", menu);
  // Stacks each button below the caption. The third button, for example, goes at y =
  // CAPTION_HEIGHT + 48. Width 0 lets the button size itself until menu_finish widens it.
  int button = button_register(menu, BS_PUSH | BS_TEXT | BS_FRAME | extra_style, 0,
                               CAPTION_HEIGHT + MENU_ITEM_HEIGHT * g.menu_count, 0, MENU_ITEM_HEIGHT, 0, text,
                               kMenuButtonFrame, hot_key);
  button_set_target(button, window_get_parent(menu));
  g.menu_widest = std::max(g.menu_widest, natural_width(button));
  if (g.menu_first < 0) g.menu_first = button;
  g.menu_last = button;
  g.menu_count++;
  return button;
}

int menu_add_text(int menu, int text_id, int hot_key) { return menu_add(menu, lt_get(text_id), hot_key, 0); }

void menu_finish(int menu) {
  if (menu != g.menu) io_fatal("menu_finish: menu %i is not being built", menu);
  // Widths up to 70 become 71, and wider ones are kept.
  int width = g.menu_widest <= kMenuMinWidth - 1 ? kMenuMinWidth : g.menu_widest;
  // Only the last button's bottom edge is closed; the others keep top and bottom joins.
  if (g.menu_last >= 0) button_set_frame(g.menu_last, kMenuLastFrame);
  window_resize(menu, width, CAPTION_HEIGHT + MENU_ITEM_HEIGHT * g.menu_count);
  // Walks every window index from the first button to the last and resizes only those whose parent
  // is this menu, so windows registered in between are left alone.
  for (int b = g.menu_first; b >= 0 && b <= g.menu_last; b++)
    if (window_get_parent(b) == menu) window_resize(b, width, MENU_ITEM_HEIGHT);
  // Ends construction; later menu_add or menu_finish calls on this menu are fatal.
  g.menu = -1;
}

// --- text panel ----------------------------------------------------------------------

int textpanel_create(int parent, int min_width, int lines) {
  auto* t = static_cast<TextPanel*>(io_mem_alloc(sizeof(TextPanel)));
  t->min_width = min_width;
  // Room for lines rows of the message font plus the shadow's offset below the last one.
  t->min_height = lines * font_text.line_spacing + font_text.shadow_offset;
  t->text = nullptr;
  int panel =
      window_register(parent, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON, kTextPanelX,
                      kTextPanelY, t->min_width + kPanelPadW, t->min_height + kPanelPadH, textpanel_proc, t);
  window_set_title(panel, lt_get(kTextPanelTitle));
  return panel;
}

void textpanel_set_text(int panel, const char* text) {
  TextPanel& t = rec<TextPanel>(panel);
  // Frees the previous copy before taking the new one, so repeated calls do not pile up copies.
  io_mem_free(t.text);
  t.text = io_strdup(text);
  int w = 0, h = 0;
  text_set_font(&font_text, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  text_set_layout(TEXT_CENTER, t.min_width);
  // Measures wrapped at min_width, centred, with the font and colours the panel draws with.
  text_measure(t.text, &w, &h);
  // Each side grows to the text but never shrinks below its minimum; the padding adds the frame,
  // caption and margins.
  window_set_size(panel, std::max(w, t.min_width) + kPanelPadW, std::max(h, t.min_height) + kPanelPadH);
  window_invalidate(panel);
}

// --- toolbar strip -------------------------------------------------------------------

int strip_create(int parent, int x, int y) {
  // The 200 x 200 size is a placeholder; strip_finish shrinks the strip to its buttons.
  g.strip = window_register(parent, TWS_CHILD | TWS_SHADOW, x, y, 200, 200, plain_proc, nullptr);
  g.strip_x = g.strip_count = 0;
  g.strip_last = -1;
  return g.strip;
}

int strip_add(int strip, const char* text, int icon) {
  if (strip != g.strip) io_fatal("strip_add: strip %i is not being built", strip);
  int style = BS_PUSH | BS_FRAME | (text != nullptr ? BS_TEXT : BS_ICON);
  // The first button rounds the strip's left end; the ones after it join on both sides.
  int frame = g.strip_count == 0 ? GE_FRAME_RIGHT : GE_FRAME_LEFT | GE_FRAME_RIGHT;
  // Each button sits at the running x and then advances it by its own width, so the buttons touch.
  int button = button_register(strip, style, g.strip_x, 0, 0, STRIP_HEIGHT, icon, text, frame, 0);
  button_set_target(button, window_get_parent(strip));
  g.strip_x += natural_width(button);
  g.strip_count++;
  g.strip_last = button;
  return button;
}

void strip_finish(int strip) {
  if (strip != g.strip) io_fatal("strip_finish: strip %i is not being built", strip);
  // A strip with a single button ends up with no joined sides. Otherwise the last button keeps
  // only its left join, which closes the strip's right end.
  if (g.strip_last >= 0) button_set_frame(g.strip_last, g.strip_count == 1 ? 0 : GE_FRAME_LEFT);
  // The strip becomes exactly as wide as the sum of its buttons.
  window_resize(strip, g.strip_x, STRIP_HEIGHT);
  g.strip = -1;
}

// --- icon bar --------------------------------------------------------------------

int iconbar_create(int parent) {
  auto* b = static_cast<IconBar*>(io_mem_alloc(sizeof(IconBar)));
  b->x = kIconBarStart;
  return window_register(parent, TWS_CHILD, 0, 0, 100, 100, iconbar_proc, b);
}

int iconbar_add(int bar, int icon) {
  IconBar& b = rec<IconBar>(bar);
  // Size 0 x 0 leaves the button to take its own size, which natural_width reads right after.
  int button = button_register(bar, BS_PUSH | BS_ICON, b.x, 0, 0, 0, icon, nullptr, 0, 0);
  button_set_target(button, window_get_parent(bar));
  b.x += natural_width(button);
  return button;
}

// Unlike buttonbar_layout, this moves only the bar. Its buttons keep the x they got from
// iconbar_add.
void iconbar_layout(int bar) {
  int pw, ph;
  window_get_size(window_get_parent(bar), &pw, &ph);
  window_resize(bar, pw, ICONBAR_HEIGHT);
  window_set_pos(bar, 0, ph - ICONBAR_HEIGHT);
}

// --- progress window -------------------------------------------------------------

void progress_create() {
  // A top-level window with no parent, centred once at start-up from the screen size at that time.
  g.progress = window_register(-1, TWS_TOPLEVEL | TWS_CAPTION, (screen.width - PROGRESS_WIDTH) / 2,
                               (screen.height - PROGRESS_HEIGHT) / 2, PROGRESS_WIDTH, PROGRESS_HEIGHT,
                               progress_proc, nullptr);
  window_set_title(g.progress, APP_TITLE);
  g.progress_text[0] = 0;
  g.value = g.total = 0;
}

void progress_begin(int total) {
  g.value = 0;
  g.total = total;
  // Focusing the window is what brings it up; progress_end takes it down by dropping the focus.
  window_focus(g.progress);
}

void progress_step(const char* text, int value) {
  // Copies at most 255 characters plus the terminator. A null text shows as empty.
  std::snprintf(g.progress_text, sizeof g.progress_text, "%s", text != nullptr ? text : "");
  // Keeps the value between 0 and total. Example: with total 50, a value of 70 shows as 50 and -3
  // as 0.
  g.value = std::max(0, std::min(value, g.total));
  window_invalidate(g.progress);
  // The work goes on right after this: the platform is looked after and the
  // window is painted now, not when the loop comes round again.
  io_process_messages();
  // The frame event is sent at once, so progress_proc paints the new text and cells before this
  // returns.
  io_dispatch_event(EV_FRAME, 0, 0, 0);
}

void progress_end() {
  // Drops the focus only when the progress window holds it, so another window's focus is not taken
  // away.
  if (g.progress >= 0 && window_get_focus() == g.progress) window_unfocus();
}

int progress_window() { return g.progress; }
int progress_value() { return g.value; }

// --- helpers ---------------------------------------------------------------------

void window_resize_keep_bottom(int window, int width, int height) {
  int x, y, w, h;
  window_get_pos(window, &x, &y);
  window_get_size(window, &w, &h);
  window_set_size(window, width, height);
  window_move(window, x, std::max(0, y + h - height));
}

void edit_frames_draw(const io_edit_field* table) {
  // The table ends at the first entry whose flags are 0; a null table draws nothing.
  for (const io_edit_field* f = table; f != nullptr && f->flags != 0; f++)
    ge_draw_bevel(f->x - 1, f->y - 1, f->width + 2, f->height + 2);
}

// Picks the first size, smallest first, whose width minus 20 and height minus 80 still hold the
// picture. Example: 800 x 600 fails at 640 (620) and 800 (780) but fits 1024 x 768 (1004, 688). On
// 0 both values are left unchanged.
int choose_resolution(int* width, int* height) {
  static const int kSizes[][2] = {{640, 480},  {800, 600},   {1024, 768},
                                  {1152, 864}, {1280, 1024}, {1600, 1200}};
  for (const auto& s : kSizes) {
    if (s[0] - 20 >= *width && s[1] - 80 >= *height) {
      *width = s[0];
      *height = s[1];
      return 1;
    }
  }
  return 0;
}

char* file_read_all(const char* name) { return io_read_text(name); }

int picture_file_ok(const char* name) { return pic_read_header(name, nullptr, nullptr, nullptr) ? 1 : 0; }
