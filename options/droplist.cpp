// The list's record is the closed box's window data. The dropped list is a
// second child window laid over the whole parent while it is open, so a click
// anywhere in the parent reaches it first: on an item it chooses, anywhere
// else it only closes the list, and no control beneath sees it.
#include "options/droplist.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "gfx/draw.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/event.h"
#include "io/mem.h"
#include "io/tiles.h"
#include "options/droplist_probe.h"
#include "ui/window.h"

namespace {

constexpr int kTextInset = 4;
constexpr int kArrowWidth = 17;

// One entry: the text shown and the value kept with it, each cut to its fixed size when added.
struct Item {
  char label[DROPLIST_LABEL_SIZE];
  char value[DROPLIST_VALUE_SIZE];
};

// One record serves both the box and the overlay, whose window data point to it; the box frees it.
// items stays sorted by label, case ignored, and selected, hot and top index into it.
struct List {
  int box = -1, overlay = -1;
  int x = 0, y = 0, width = 0, rows = 1;  // the box, relative to the parent
  int count = 0;
  int selected = -1;
  bool open = false;
  int top = 0;   // first item shown in the dropped list
  int hot = -1;  // highlighted item
  Item items[DROPLIST_MAX_ITEMS];
};

List& rec(int list) { return *static_cast<List*>(window_get_data(list)); }

// At least 1 row even when empty, at most rows: 7 items with rows 5 show 5 and scroll.
int shown_rows(const List& l) { return l.count < 1 ? 1 : (l.count < l.rows ? l.count : l.rows); }
bool scrolls(const List& l) { return l.count > l.rows; }

// The dropped list relative to the parent (and to the overlay, which lies on it).
void drop_rect(const List& l, int* x, int* y, int* w, int* h) {
  *x = l.x;
  *y = l.y + DROPLIST_HEIGHT;
  *w = l.width;
  *h = shown_rows(l) * DROPLIST_ROW + 2;
}

void fill(int x, int y, int w, int h, int32_t color) {
  ge_set_fill(color);
  ge_fill_rect(x, y, w, h);
}

// A small solid triangle, pointing down or up, centred on (cx, cy).
void triangle(int cx, int cy, bool down, int32_t color) {
  ge_set_fill(color);
  // Four one-pixel rows from cy-2 to cy+1; pointing down they are 7, 5, 3 and 1 pixels wide,
  // pointing up the reverse.
  for (int k = 0; k < 4; k++) {
    int half = down ? 3 - k : k;
    ge_fill_rect(cx - half, cy - 2 + k, 2 * half + 1, 1);
  }
}

// A label in the edit colours, held to its space.
void draw_label(const char* text, int x, int y, int w, int h) {
  text_set_font(&font_small, ge_color(GE_EDIT_BOX_TEXT), COLOR_NONE);
  io_set_clip(x, y, w, h);
  text_draw(text, x + kTextInset, y + (h - font_small.height) / 2);
  io_clear_clip();
}

// Moves top only as far as needed to show item, then clamps: with 10 items and 4 rows shown, item
// 8 sets top to 5. The clamp to 0 comes last because an empty list gives last_top -1.
void keep_visible(List& l, int item) {
  if (item < 0) return;
  if (item < l.top) l.top = item;
  if (item >= l.top + shown_rows(l)) l.top = item - shown_rows(l) + 1;
  int last_top = l.count - shown_rows(l);
  if (l.top > last_top) l.top = last_top;
  if (l.top < 0) l.top = 0;
}

void invalidate_drop(const List& l) {
  int x, y, w, h;
  drop_rect(l, &x, &y, &w, &h);
  window_invalidate_rect(l.overlay, x, y, w, h);
}

// Opening highlights the selection, else the first item, scrolls it into view and raises the
// overlay so it gets the parent's clicks first. Asking for the current state does nothing.
void set_open(List& l, bool open) {
  if (l.open == open) return;
  l.open = open;
  if (open) {
    l.hot = l.selected >= 0 ? l.selected : (l.count > 0 ? 0 : -1);
    l.top = 0;
    keep_visible(l, l.hot);
    window_raise(l.overlay);
  }
  window_show(l.overlay, open ? 1 : 0);
  window_invalidate(l.box);
}

// An index out of range, such as Enter with nothing highlighted, keeps the old selection but still
// closes the list.
void choose(List& l, int item) {
  if (item >= 0 && item < l.count) l.selected = item;
  set_open(l, false);
}

int box_proc(int index, io_event* e) {
  // Handled before rec because the record is freed here; the overlay leaves it alone.
  if (e->type == WE_DESTROY) {
    io_mem_free(window_get_data(index));
    return 0;
  }
  List& l = rec(index);
  switch (e->type) {
    case EV_FRAME: {
      const int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
      int sx, sy;
      window_get_screen_pos(index, &sx, &sy);
      ge_draw_bevel(0, 0, w, h);
      fill(sx + 1, sy + 1, w - 2, h - 2, ge_color(GE_EDIT_BOX_BACKGROUND));
      // The arrow cell sits inside the right border; the label is clipped to the room left of it.
      const int ax = sx + w - 1 - kArrowWidth;
      if (l.selected >= 0) draw_label(l.items[l.selected].label, sx + 1, sy + 1, ax - sx - 2, h - 2);
      fill(ax, sy + 1, kArrowWidth, h - 2, ge_color(GE_BUTTON_TEXT_SHADOW));
      ge_outline_rect(ax, sy + 1, kArrowWidth, h - 2, ge_color(GE_BEVEL_LT));
      triangle(ax + kArrowWidth / 2, sy + h / 2, true, ge_color(GE_BUTTON_TEXT_ACTIVE));
      return 0;
    }
    case EV_MOUSE_DOWN:
      if (!(e->c & MB_LEFT)) return 0;
      set_open(l, true);
      return 1;
    default:
      return 0;
  }
}

// A press on the scrolling column: the upper half scrolls up a row, the lower half down.
void scroll_by_press(List& l, int y, int dy, int dh) {
  l.top += y < dy + dh / 2 ? -1 : 1;
  int last_top = l.count - shown_rows(l);
  if (l.top > last_top) l.top = last_top;
  if (l.top < 0) l.top = 0;
  invalidate_drop(l);
}

void paint_drop(const List& l, int ox, int oy) {
  int dx, dy, dw, dh;
  drop_rect(l, &dx, &dy, &dw, &dh);
  dx += ox;
  dy += oy;
  fill(dx, dy, dw, dh, ge_color(GE_EDIT_BOX_BACKGROUND));
  ge_outline_rect(dx, dy, dw, dh, ge_color(GE_BEVEL_LT));
  const int text_w = dw - 2 - (scrolls(l) ? DROPLIST_SCROLL_WIDTH : 0);
  for (int row = 0; row < shown_rows(l) && l.top + row < l.count; row++) {
    int item = l.top + row, ry = dy + 1 + row * DROPLIST_ROW;
    if (item == l.hot) fill(dx + 1, ry, text_w, DROPLIST_ROW, ge_color(GE_SELECTION));
    draw_label(l.items[item].label, dx + 1, ry, text_w, DROPLIST_ROW);
  }
  if (!scrolls(l)) return;
  // The scrolling column: arrows at both ends and a thumb where the rows shown lie.
  const int cx = dx + dw - 1 - DROPLIST_SCROLL_WIDTH, cy = dy + 1, ch = dh - 2;
  fill(cx, cy, DROPLIST_SCROLL_WIDTH, ch, ge_color(GE_BEVEL_RT));
  fill(cx, cy, 1, ch, ge_color(GE_BEVEL_LT));
  const int arrow_room = 10;
  triangle(cx + DROPLIST_SCROLL_WIDTH / 2, cy + arrow_room / 2, false, ge_color(GE_BUTTON_TEXT_ACTIVE));
  triangle(cx + DROPLIST_SCROLL_WIDTH / 2, cy + ch - arrow_room / 2, true, ge_color(GE_BUTTON_TEXT_ACTIVE));
  // The thumb's length is the shown share of the track, at least 4 pixels, and its offset is top's
  // share of the last possible top. Track 80 with 5 of 20 rows gives thumb 20, and top 15 gives
  // offset 60, ending at the track's end. The divisor is positive because the list scrolls here.
  const int track = ch - 2 * arrow_room;
  if (track <= 4) return;
  int thumb = track * shown_rows(l) / l.count;
  if (thumb < 4) thumb = 4;
  int at = (track - thumb) * l.top / (l.count - shown_rows(l));
  fill(cx + 3, cy + arrow_room + at, DROPLIST_SCROLL_WIDTH - 5, thumb, ge_color(GE_BEVEL_LT));
}

int overlay_proc(int index, io_event* e) {
  if (e->type == WE_DESTROY) return 0;  // the box frees the record
  List& l = rec(index);
  int dx, dy, dw, dh;
  drop_rect(l, &dx, &dy, &dw, &dh);
  const int mx = static_cast<int>(e->a), my = static_cast<int>(e->b);
  const bool in_drop = mx >= dx && mx < dx + dw && my >= dy && my < dy + dh;
  const bool in_column = in_drop && scrolls(l) && mx >= dx + dw - 1 - DROPLIST_SCROLL_WIDTH;
  // The my > dy checks below matter: on the top border (my - dy - 1) / DROPLIST_ROW truncates to
  // 0, which would pick the first row shown.
  const int row_item = in_drop ? l.top + (my - dy - 1) / DROPLIST_ROW : -1;
  switch (e->type) {
    case EV_FRAME: {
      int ox, oy;
      window_get_screen_pos(index, &ox, &oy);
      paint_drop(l, ox, oy);
      return 0;
    }
    case EV_MOUSE_MOVE:
      if (in_drop && !in_column && my > dy && row_item < l.count && row_item != l.hot) {
        l.hot = row_item;
        invalidate_drop(l);
      }
      return 1;
    case EV_MOUSE_DOWN:
      // A press in the column scrolls, one on a row chooses it, and anything else, borders and the
      // rest of the parent included, only closes the list; each press is swallowed.
      if (in_column)
        scroll_by_press(l, my, dy, dh);
      else if (in_drop && my > dy && my < dy + dh - 1 && row_item < l.count)
        choose(l, row_item);
      else
        set_open(l, false);
      return 1;
    case EV_MOUSE_UP:
      return 1;
    case EV_KEY_DOWN:
      switch (static_cast<int>(e->a)) {
        case KEY_UP:
        case KEY_DOWN: {
          // Up and Down stop at the first and last item and scroll the highlight into view.
          int next = l.hot + (e->a == KEY_UP ? -1 : 1);
          if (next >= 0 && next < l.count) {
            l.hot = next;
            keep_visible(l, l.hot);
            invalidate_drop(l);
          }
          return 1;
        }
        case KEY_ENTER:
          choose(l, l.hot);
          return 1;
        case KEY_ESC:
          set_open(l, false);
          return 1;
        default:
          return 1;  // nothing else reaches the window while the list is down
      }
    // Closes the list but returns 0, leaving the event unclaimed.
    case EV_CANCEL:
      set_open(l, false);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// The overlay takes the parent's size as it is now and stays hidden until opened. rows below 1
// become 1. The box's window index is the handle every other droplist_ function takes.
int droplist_create(int parent, int x, int y, int width, int rows) {
  auto* l = static_cast<List*>(io_mem_alloc(sizeof(List)));
  *l = List{};
  l->x = x;
  l->y = y;
  l->width = width;
  l->rows = rows > 0 ? rows : 1;
  l->box = window_register(parent, TWS_CHILD, x, y, width, DROPLIST_HEIGHT, box_proc, l);
  int pw, ph;
  window_get_size(parent, &pw, &ph);
  l->overlay = window_register(parent, TWS_CHILD, 0, 0, pw, ph, overlay_proc, l);
  window_show(l->overlay, 0);
  return l->box;
}

void droplist_clear(int list) {
  List& l = rec(list);
  set_open(l, false);
  l.count = 0;
  l.selected = -1;
  l.hot = -1;
  l.top = 0;
  window_invalidate(list);
}

// Inserts in label order, case ignored, after any equal labels; returns the index or -1 when full.
// With "b" and "d", "d" selected at 1, adding "c" lands at 1 and moves the selection to 2, still
// "d".
int droplist_add(int list, const char* label, const char* value) {
  List& l = rec(list);
  if (l.count >= DROPLIST_MAX_ITEMS) return -1;
  if (label == nullptr) label = "";
  int at = 0;
  while (at < l.count && strcasecmp(l.items[at].label, label) <= 0) at++;
  std::memmove(&l.items[at + 1], &l.items[at], sizeof(Item) * static_cast<size_t>(l.count - at));
  std::snprintf(l.items[at].label, DROPLIST_LABEL_SIZE, "%s", label);
  std::snprintf(l.items[at].value, DROPLIST_VALUE_SIZE, "%s", value != nullptr ? value : "");
  l.count++;
  if (l.selected >= at) l.selected++;
  window_invalidate(list);
  return at;
}

int droplist_count(int list) { return rec(list).count; }

const char* droplist_label(int list, int item) {
  const List& l = rec(list);
  return item >= 0 && item < l.count ? l.items[item].label : "";
}

const char* droplist_value(int list, int item) {
  const List& l = rec(list);
  return item >= 0 && item < l.count ? l.items[item].value : "";
}

// Any index out of range clears the selection.
void droplist_select(int list, int item) {
  List& l = rec(list);
  l.selected = item >= 0 && item < l.count ? item : -1;
  window_invalidate(list);
}

int droplist_selection(int list) { return rec(list).selected; }

void droplist_open(int list, int open) { set_open(rec(list), open != 0); }

int droplist_is_open(int list) { return rec(list).open ? 1 : 0; }

// Gives the screen point at the centre of item's row, left of any scroll column, scrolling it into
// view first so top may change; -1, -1 while closed or for an item out of range.
void droplist_item_point(int list, int item, int* x, int* y) {
  List& l = rec(list);
  *x = *y = -1;
  if (!l.open || item < 0 || item >= l.count) return;
  keep_visible(l, item);
  invalidate_drop(l);
  int ox, oy, dx, dy, dw, dh;
  window_get_screen_pos(l.overlay, &ox, &oy);
  drop_rect(l, &dx, &dy, &dw, &dh);
  *x = ox + dx + (dw - (scrolls(l) ? DROPLIST_SCROLL_WIDTH : 0)) / 2;
  *y = oy + dy + 1 + (item - l.top) * DROPLIST_ROW + DROPLIST_ROW / 2;
}
