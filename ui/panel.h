// The ready-made panels the rooms build their screens from: a button bar
// along the bottom of a window, a floating menu with one column of buttons,
// a text panel, a toolbar strip of joined buttons, an icon bar, and the
// progress window that paints at once during long work. Also a few helpers
// the rooms share.
#pragma once
#include <cstdint>

struct io_edit_field;

// Slots of a button bar, each with a primary and an alternate button.
constexpr int BUTTONBAR_SLOTS = 8;
// Heights of the bars and the strip, and the room each bar keeps at its right end.
constexpr int BUTTONBAR_HEIGHT = 24;
constexpr int BUTTONBAR_MARGIN = 24;
constexpr int ICONBAR_HEIGHT = 18;
constexpr int STRIP_HEIGHT = 32;
constexpr int MENU_ITEM_HEIGHT = 24;
// Size of the progress window and the cells its bar has when full.
constexpr int PROGRESS_WIDTH = 380, PROGRESS_HEIGHT = 81, PROGRESS_CELLS = 60;

// --- button bar ------------------------------------------------------------------

// A bar on parent with every slot empty; laid out by buttonbar_layout.
int buttonbar_create(int parent);
// A framed push button in a slot (0 is the rightmost) or as its alternate,
// which stands in the same place: a label when text is given, else the skin
// element icon; width -1 means 90. Its presses go to the bar's parent.
int buttonbar_add(int bar, int slot, int alternate, const char* text, int icon, int hot_key, int width);
// Stretches the bar along the bottom of its parent and lines the slots up from the right.
void buttonbar_layout(int bar);

// --- floating menu ---------------------------------------------------------------

// A movable captioned panel for one column of buttons; one menu is built at a time.
int menu_create(int parent);
// A button below the last one (style BS_PUSH | BS_TEXT | BS_FRAME and extra_style);
// its presses go to the menu's parent.
int menu_add(int menu, const char* text, int hot_key, int extra_style);
// As menu_add with the language text text_id.
int menu_add_text(int menu, int text_id, int hot_key);
// Gives every button the widest one's width (at least 71) and sizes the menu.
void menu_finish(int menu);

// --- text panel ------------------------------------------------------------------

// A movable panel titled "Information" for a centred text, at least
// min_width wide and lines lines of the message font high.
int textpanel_create(int parent, int min_width, int lines);
// Copies the text and resizes the panel to it (never below its minimum).
void textpanel_set_text(int panel, const char* text);

// --- toolbar strip -------------------------------------------------------------------

// A shadowed row of joined buttons at (x, y) of parent; one strip is built at a time.
int strip_create(int parent, int x, int y);
// A button at the strip's right end: a label when text is given, else the icon.
int strip_add(int strip, const char* text, int icon);
// Rounds the last button's end and sizes the strip to its buttons.
void strip_finish(int strip);

// --- icon bar --------------------------------------------------------------------

// A bar of skin-element buttons along the bottom of parent.
int iconbar_create(int parent);
// An element push button after the last one; its presses go to the bar's parent.
int iconbar_add(int bar, int icon);
// Stretches the bar along the bottom of its parent.
void iconbar_layout(int bar);

// --- progress window -------------------------------------------------------------

// The progress window, centred on the screen (start-up).
void progress_create();
// Starts counting to total and brings the window up as the focus root.
void progress_begin(int total);
// Shows text and value (at most the total) and paints a frame at once.
void progress_step(const char* text, int value);
// Takes the window down again.
void progress_end();

// --- helpers ---------------------------------------------------------------------

// Resizes a window keeping its bottom edge (the top not above the screen).
void window_resize_keep_bottom(int window, int width, int height);
// A sunken box one pixel outside each field of an edit-field table (drawing origin applies).
void edit_frames_draw(const io_edit_field* table);
// The smallest of the screen sizes 640 x 480 ... 1600 x 1200 that leaves 20 by
// 80 pixels around a picture of *width x *height; 1 with the size in place of
// the picture's, 0 when even the largest is too small.
int choose_resolution(int* width, int* height);
