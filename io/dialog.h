// The host of modal windows: a nested loop of the game's own that keeps ticks
// and frames coming while a modal window waits for the player, and the
// platform side of the text fields on it (keyboard focus, SDL text input, the
// clipboard). The fields themselves are edited and drawn by the window
// framework, which lends the host its controls with io_dialog_set_hooks.
//
// While the host is open every SDL event is offered to it first: keys and
// typed text go to the focused field, a press on a field is the field's.
// Enter and Esc that a field does not use (every single-line field) reach the
// modal window as EV_KEY_DOWN with KEY_ENTER or KEY_ESC. Everything else goes
// the usual way to the game.
//
// Tests: under the manual clock (io_clock_manual) the loop never waits. SDL
// events queued before io_dialog_run are handled on its first pass; for longer
// scripts io_dialog_set_script names a routine called before every pass,
// which queues events and moves the clock. Under the manual clock a pass that
// leaves the host open with no script and nothing queued is fatal, so a test
// that forgets to end its modal window fails at once instead of hanging.
#pragma once
#include <cstdint>

struct SDL_Window;

// One text field of a modal window; a table of them ends with flags 0.
struct io_edit_field {
  int32_t flags;  // EDIT_* bits; 0 ends the table
  int32_t x, y;   // relative to the modal window's top-left corner
  int32_t width, height;
  char* text;          // the caller's buffer, NUL-terminated, lines split by "\n"
  int32_t size;        // bytes of the buffer: at most size - 1 characters
  int32_t control_id;  // set by the host: 100, 101, ...
};

// Flag bits of an edit field.
enum : int32_t {
  EDIT_FIELD = 1,      // a single-line field (any nonzero value marks a field)
  EDIT_MULTILINE = 2,  // several lines, word wrap, Enter breaks the line
  EDIT_UPPERCASE = 4,  // letters are turned into capitals as they are typed
};

// First control id; the next field gets the next one.
constexpr int EDIT_FIRST_ID = 100;

// Editing keys a field is given (with EDIT_SHIFT / EDIT_CTRL added).
enum : int {
  EDIT_KEY_NONE = 0,  // a key with no meaning to a field
  EDIT_KEY_LEFT,
  EDIT_KEY_RIGHT,
  EDIT_KEY_UP,
  EDIT_KEY_DOWN,
  EDIT_KEY_HOME,
  EDIT_KEY_END,
  EDIT_KEY_PGUP,
  EDIT_KEY_PGDN,
  EDIT_KEY_BACKSPACE,
  EDIT_KEY_DELETE,
  EDIT_KEY_INSERT,
  EDIT_KEY_ENTER,
  EDIT_KEY_ESC,
  EDIT_KEY_TAB,
  EDIT_KEY_A,  // with Ctrl: select all
  EDIT_KEY_C,  // copy
  EDIT_KEY_V,  // paste
  EDIT_KEY_X,  // cut
  EDIT_KEY_Z,  // undo
};
enum : int { EDIT_SHIFT = 0x100, EDIT_CTRL = 0x200 };

// Mouse actions a field is given: press (with the click count), move, release.
enum : int { EDIT_MOUSE_DOWN = 1, EDIT_MOUSE_MOVE = 2, EDIT_MOUSE_UP = 3 };

// What the window framework lends the host. Every routine may be null.
struct io_dialog_hooks {
  // Makes the controls of the field table (may be null) of a modal window
  // whose top-left corner is at screen (x, y).
  void (*open)(io_edit_field* fields, int x, int y);
  // Copies the texts back into the buffers when take_texts is set, then
  // forgets the controls.
  void (*close)(int take_texts);
  // An editing key (EDIT_KEY_* plus EDIT_SHIFT / EDIT_CTRL); 1 when the
  // focused field used it.
  int (*key)(int key);
  // Typed or pasted text, in the game's character set.
  void (*text)(const char* text);
  // A mouse action at screen (x, y); clicks counts presses in quick
  // succession, shift is 1 while Shift is held. 1 when a field used it.
  int (*mouse)(int action, int x, int y, int clicks, int shift);
  // 1 when screen (x, y) lies on a field (the pointer becomes a text cursor).
  int (*hit)(int x, int y);
  // Called on every pass of the loop with the clock, for the caret's blink.
  void (*idle)(uint32_t now);
  // The game is closing under the open host: end the modal window (the
  // window framework calls io_dialog_end). The host ends itself otherwise.
  void (*abandon)();
};

// A routine of a test, called before every pass of the loop (pass 0 first).
typedef void (*io_dialog_script)(int pass, void* user);

// Installs the window framework's controls (null takes them back).
void io_dialog_set_hooks(const io_dialog_hooks* hooks);
// The text and background colours of the fields (0x00RRGGBB), set at start-up.
void io_dialog_set_colors(int32_t text_color, int32_t background_color);
void io_dialog_get_colors(int32_t* text_color, int32_t* background_color);
// Opens the host over the modal window at screen (x, y) with its field table
// (may be null) and runs the nested loop until io_dialog_end; returns the
// result given to it. -1 when there is no game window to host it.
int io_dialog_run(int x, int y, io_edit_field* fields);
// Ends the open host with result, copying the fields' texts back when
// take_texts is set; the whole screen is repainted. Fatal with no host open.
void io_dialog_end(int result, int take_texts);
// Marks a screen rectangle for repainting while the host is open; fatal otherwise.
void io_dialog_invalidate(int x, int y, int width, int height);
// 1 while the host is open.
int io_dialog_is_open();

// The system clipboard as text in the game's character set, in a new block
// (io_mem_free it); line breaks become "\n", at most max_chars characters
// are kept. Null when the clipboard holds no text.
char* io_clipboard_get(int max_chars);
// Puts text of the game's character set on the system clipboard.
void io_clipboard_set(const char* text, int length);

// Lets the platform take care of its own pending business (the window stays
// responsive during long work); the game's input waits in the queue.
void io_process_messages();
