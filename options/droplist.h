// A drop-down list for the options dialog: a sunken box showing the chosen
// item beside an arrow button. A click on it drops the list of items below;
// a click on an item (or Enter on the highlighted one) chooses it, a click
// anywhere else in the window or Esc closes the list and changes nothing.
// The arrow keys move the highlight; a list longer than its rows scrolls with
// the arrows of its right-hand column. Items stay sorted by their labels,
// without regard to letter case, as a player reads them.
#pragma once

// Height of the closed box and of one row of the dropped list.
constexpr int DROPLIST_HEIGHT = 22;
constexpr int DROPLIST_ROW = 16;
// Width of the scrolling column of a list longer than its rows.
constexpr int DROPLIST_SCROLL_WIDTH = 14;
// Items a list holds, and the longest label and value kept (with terminators).
constexpr int DROPLIST_MAX_ITEMS = 80;
constexpr int DROPLIST_LABEL_SIZE = 64;
constexpr int DROPLIST_VALUE_SIZE = 128;

// A list at (x, y) of parent, width wide, that drops at most rows rows; the
// result names the list (it is the closed box's window).
int droplist_create(int parent, int x, int y, int width, int rows);
// Removes every item.
void droplist_clear(int list);
// Puts an item in its sorted place (labels and values are copied, cut to their
// sizes); its position, or -1 when the list is full. The selection stays on
// the item it was on.
int droplist_add(int list, const char* label, const char* value);
int droplist_count(int list);
const char* droplist_value(int list, int item);
// Chooses an item (-1 for none).
void droplist_select(int list, int item);
// The chosen item, -1 when none.
int droplist_selection(int list);
// Drops the list or closes it.
void droplist_open(int list, int open);
