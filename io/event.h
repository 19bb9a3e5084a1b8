// The one event record through which input, time and painting reach the game.
#pragma once
#include <cstdint>

// Event types of the kernel; the window framework numbers its own from 256 up.
enum : int {
  EV_FRAME = 1,
  EV_TICK = 2,        // a = game time in ms
  EV_EXPOSE = 3,      // a = pointer to four ints x, y, width, height
  EV_TEXT = 4,        // a = TEXT_OFFERED or TEXT_DROPPED, b = pointer to the text
  EV_MOUSE_DOWN = 10, // a, b = position; c = 1 left, 2 right, + 4 with Ctrl
  EV_MOUSE_UP = 11,
  EV_MOUSE_MOVE = 13,
  EV_KEY_DOWN = 20,   // a = key code, + KEY_CTRL
  EV_KEY_UP = 21,
  EV_CHAR = 22,
  EV_CANCEL = 23,
};

// What an EV_TEXT carries: a box offered by a second start of the game (its
// file name or absolute path), or the absolute path of a file dropped on the window.
enum : int { TEXT_OFFERED = 0, TEXT_DROPPED = 1 };

// Key codes: letters and digits are their upper-case character codes, Space 32.
enum : int {
  KEY_LEFT = 128,
  KEY_RIGHT = 129,
  KEY_UP = 130,
  KEY_DOWN = 131,
  KEY_PGUP = 132,
  KEY_PGDN = 133,
  KEY_BACKSPACE = 134,
  KEY_ESC = 135,
  KEY_ENTER = 136,
  KEY_TAB = 137,
  KEY_DELETE = 138,
  KEY_F1 = 140,  // F1..F12 are 140..151
  KEY_F12 = 151,
  KEY_CTRL = 0x10000,
};

// Mouse button bits of c in button events.
enum : int { MB_LEFT = 1, MB_RIGHT = 2, MB_CTRL = 4 };

// Four fields as the game has always had them; a, b and c are wide enough to
// carry a pointer (expose rectangle, sent text) on a 64-bit system.
struct io_event {
  int32_t type;
  intptr_t a;
  intptr_t b;
  intptr_t c;
};
