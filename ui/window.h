// The game's own window system: a fixed table of windows arranged as trees,
// the three roots events are routed to, mouse capture (moving a window by its
// caption, dragging, the rubber band), caption bars that roll up, and a ring of
// events that windows post to one another. Windows are made once and never
// destroyed one by one: they are hidden instead.
#pragma once
#include <cstdint>

#include "io/event.h"

struct IMG;
struct font;
struct shadow;
struct io_edit_field;
struct wnd_place_ops;

// Windows the table holds; indices are handed out in order and never reused.
constexpr int MAX_WINDOWS = 200;
// Slots of the posted-event ring; one always stays free, so 63 events can wait.
constexpr int MAX_POSTED_EVENTS = 64;
// Height of a caption bar, and the size a captioned window rolls up to.
constexpr int CAPTION_HEIGHT = 18;
constexpr int ROLLED_WIDTH = 138;

// Window styles.
enum : int {
  TWS_DESKTOP = 0x001,        // full screen, never moves; can be the background root
  TWS_CHILD = 0x002,          // top-most child of its parent, placed relative to it
  TWS_MODAL = 0x004,          // may be shown with window_focus_modal
  TWS_TOPLEVEL = 0x008,       // may be the focus root
  TWS_MOUSE_THROUGH = 0x010,  // when hit, windows beneath still see the mouse as theirs
  TWS_MOVABLE = 0x020,        // dragged by its caption, raised when clicked, lifted shadow
  TWS_OUTSIDE_MOUSE = 0x040,  // also told of mouse events that are not its own
  TWS_CAPTION = 0x080,        // caption bar with the title along the top edge
  TWS_ROLL_BUTTON = 0x100,    // caption has the roll-up and unroll buttons
  TWS_CLOSE_BUTTON = 0x200,   // caption has a close button
  TWS_SHADOW = 0x400,         // casts a drop shadow
};

// Event types of the window framework.
enum : int {
  WE_DESTROY = 256,          // at shut-down, to every window
  WE_DRAG_PAINT = 257,       // after each paint, to the window holding a drag; a, b = its size
  WE_DRAG_MOVE = 258,        // a, b = dx, dy; c = const int32_t[2], mouse relative to the window
  WE_DRAG_END = 259,         // the drag has ended
  WE_BAND_CHANGE = 262,      // a, b = dx, dy; c = const int32_t[4], the band relative to the window
  WE_BAND_END = 263,         // c = const int32_t[4], the band on the screen
  WE_MOUSE_ELSEWHERE = 264,  // a, b = screen position; c as the mouse event
  WE_BUTTON = 268,           // a = button index, b = its state
  WE_SLIDER = 270,           // a = slider index, b = its new value
};

// Added to c of a mouse press or release handed straight to the window holding a drag.
constexpr int MB_CAPTURE = 8;

// Mouse capture modes.
enum : int { CAPTURE_NONE = 0, CAPTURE_MOVE = 1, CAPTURE_DRAG = 2, CAPTURE_BAND = 3 };

// A window's procedure: gets its own copy of the event (mouse positions
// relative to the window) and returns nonzero when it used the event.
typedef int (*window_proc)(int index, io_event* event);

// What the host of modal windows (a nested loop of the platform layer that
// keeps the frames coming) lends the window manager.
struct window_modal_host {
  // Runs until end is called; returns the result end was given.
  int (*run)(int x, int y, io_edit_field* fields);
  void (*end)(int result, int take_texts);
  // Screen invalidation while the host is open.
  void (*invalidate)(int x, int y, int w, int h);
};

// --- creation and lifetime -----------------------------------------------

// Empties the table, the roots, the capture and the ring; makes the shared shadow of rolled windows.
void window_init();
// Sends WE_DESTROY to every window in creation order and frees what the windows own.
void window_done();
// The window operations the place keeper reads and moves windows with (handed to it at start-up).
const wnd_place_ops* window_place_ops();
// A new window (caption buttons and shadow included); fatal when the table is full.
int window_register(int parent, int style, int x, int y, int width, int height, window_proc proc, void* data);
// Installs the modal host; null takes it back (modal windows then do not block).
void window_set_modal_host(const window_modal_host* host);

// --- roots and modality --------------------------------------------------

// A desktop window becomes the background root, a top-level window the focus root.
void window_focus(int index);
// Clears the focus root.
void window_unfocus();
// Centres a modal window, makes it the modal root and blocks in the modal host
// until window_end_modal; returns the result it was given (-1 without a host).
int window_focus_modal(int index, io_edit_field* edit_fields);
// Clears the modal root and ends the host with result (take_texts copies the edit fields back).
void window_end_modal(int result, int take_texts);
// 1 while a modal window is up.
int window_in_modal();
// The three roots, -1 when unset.
int window_get_background();
int window_get_focus();
int window_get_modal();

// --- geometry and appearance ---------------------------------------------

// Shows or hides a window (its subtree with it).
void window_show(int index, int shown);
int window_is_shown(int index);
// Places a window by its unrolled position (a rolled caption keeps the right edge).
void window_move(int index, int x, int y);
// Places a window exactly, relative to its parent; the subtree follows.
void window_set_pos(int index, int x, int y);
// Position relative to the parent, as if unrolled.
void window_get_pos(int index, int* x, int* y);
// Screen position, as if unrolled.
void window_get_screen_pos(int index, int* x, int* y);
// The window's rectangle on the screen as it is now (a rolled window's caption).
void window_get_screen_rect(int index, int* x, int* y, int* width, int* height);
// Sets the size; while rolled only the size to unroll to.
void window_set_size(int index, int width, int height);
// Sets the current size, lays out the caption buttons and resizes the shadow.
void window_resize(int index, int width, int height);
// The size, as if unrolled.
void window_get_size(int index, int* width, int* height);
// Rolls a window up to a 138 x 18 caption, or back, keeping its right edge.
void window_set_rolled(int index, int rolled);
int window_is_rolled(int index);
// Puts a child window on top of its siblings.
void window_raise(int index);
// Replaces the caption title with a copy of text (null clears it).
void window_set_title(int index, const char* text);
// The title, or null.
const char* window_get_title(int index);
// Font and colours of caption titles.
void window_set_caption_font(const font* f, int32_t color, int32_t shadow_color);
// The window's own data and its parent.
void* window_get_data(int index);
int window_get_parent(int index);
// Marks the window and its shadow for repainting.
void window_invalidate(int index);
// Marks a rectangle relative to the window for repainting.
void window_invalidate_rect(int index, int x, int y, int w, int h);
// Brings a window lying wholly outside the reachable screen back to its nearest edge.
void window_keep_on_screen(int index);
// Whether two shown sibling windows overlap.
int window_overlaps(int a, int b);
// A window that overlaps its sibling above and lies lower than it (its top or
// its bottom further down) moves down to stand gap pixels below it, or as far
// down as the screen lets it: 1 when it now stands clear below. Rolled windows
// count with their unrolled size, and a rolled one keeps its column.
int window_move_below(int index, int above, int gap);
// Every movable sibling a window has just grown over from above (one that
// overlaps it and lies lower) moves down below it, or as far as it can.
void window_clear_below(int index, int gap);

// 1 when sibling a is drawn above sibling b.
int window_above(int a, int b);
// A rectangle on the screen (x, y, width, height).
struct window_rect {
  int x, y, width, height;
};
// Most panels and kept-clear rectangles one settling weighs.
constexpr int WINDOW_SETTLE_MAX = 16;
// Settles a room's panels (siblings, listed first to last in the order they
// have their way): each lies wholly on the screen below top, as near its place
// as it can while covering no panel before it and none of the clear
// rectangles; where no such place is, no caption bar lies under a panel. Only
// shown panels are in each other's way; hidden ones are only kept on screen.
// Under -debug the room's table is logged, named room.
void window_settle(const char* room, const int* windows, int count, int top, const window_rect* clear,
                   int clear_count);

// --- drawing, in coordinates relative to the window ------------------------

void window_draw_image(int index, const IMG* img, int x, int y);
// A cached image (file-cache index).
void window_draw_image_file(int index, int file, int x, int y);
// The w x h part at (sx, sy) of a cached image.
void window_draw_image_file_part(int index, int file, int x, int y, int sx, int sy, int w, int h);
// Text in the current text state; returns the height drawn.
int window_draw_text(int index, const char* text, int x, int y);

// --- mouse capture ---------------------------------------------------------

// Starts moving a window with the mouse (raised, lifted shadow) until the button is let go.
void window_start_move(int index);
// Sends every mouse move to the window as WE_DRAG_MOVE until window_release_mouse.
void window_capture_mouse(int index);
// Starts a rubber band anchored at the mouse, drawn dotted over the window.
void window_start_band(int index);
// Ends whatever capture is active.
void window_release_mouse();

// --- events ----------------------------------------------------------------

// Queues an event for a window, delivered at the end of the current dispatch;
// fatal when 63 are already waiting.
void post_event(int index, const io_event* event);
// Routes a kernel event to the windows; 1 when one of them took it.
int window_dispatch(io_event* event);
