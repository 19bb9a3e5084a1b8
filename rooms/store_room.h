// The store room: the game's home screen. The shelf of boxes on the table,
// the panel of the main commands (or the simple interface's four), the tools
// window, the information window about the chosen box, and every command that
// leads to the other rooms. Boxes are picked with the mouse (Ctrl adds to the
// choice, a rubber band chooses many), carried about, opened with a double
// click or Enter and deleted with Delete.
#pragma once

#include "puzzle/model.h"

// Label texts of the commands; each command is known by its label.
enum : int {
  STORE_OPEN = 110,
  STORE_CREATE = 111,
  STORE_PRESENT = 112,
  STORE_GALLERY = 113,
  STORE_HELP = 115,
  STORE_EXIT = 116,
  STORE_EDIT = 121,
  STORE_DELETE = 122,
  STORE_FINISHED = 123,
  STORE_RENAME = 124,
  STORE_CREDITS = 125,
  STORE_RESET = 126,
  STORE_WEB = 127,
  STORE_COLOUR = 128,
  STORE_OPTIONS = 129,
  STORE_SIMPLE_OPEN = 191,
  STORE_SIMPLE_LEAVE = 192,
  STORE_SIMPLE_HELP = 193,
  STORE_SIMPLE_EXIT = 194,
};

// Message texts of the store room.
enum : int {
  STORE_MSG_NAME_TAKEN = 16,
  STORE_MSG_TOO_LARGE = 25,
  STORE_MSG_NONE = 150,
  STORE_MSG_SEVERAL = 151,
  STORE_MSG_NOTHING_TO_DELETE = 152,
  STORE_MSG_LINK = 153,
  STORE_MSG_NOT_YET = 154,
  STORE_MSG_NOT_FINISHED = 155,
  STORE_MSG_BAD_NAME = 157,
  STORE_MSG_SECRET = 158,
  STORE_MSG_NOT_RENAMED = 159,
  STORE_MSG_NOT_IMPORTED = 147,
  STORE_MSG_NO_WALLPAPER = 148,
  STORE_MSG_NOT_OPENED = 149,
};

// The name a box's files take while an edited box replaces it.
constexpr const char* STORE_REPLACE_NAME = "~!@#$%_drfl_%$#@!~";
// Two presses at most this far apart in time (ms) and space (pixels) are a double click.
constexpr int STORE_DOUBLE_CLICK_MS = 500;
constexpr int STORE_DOUBLE_CLICK_DISTANCE = 3;

// Makes the room's windows, restores their places and the simple-interface
// setting, and puts the shelf of the last run back (start-up).
void store_room_init();
// Makes the store room the current room: title, panels, the chosen box's information.
void store_room_enter();
// Forgets the room (after the window manager has destroyed its windows).
void store_room_done();
// A box handed over by another program: a box name in the puzzles directory,
// or the absolute path of a ".pzl" file, which is copied there first.
void store_room_import(const char* path);
// The play room has closed the puzzle name: its progress is read again (a
// finished secret picture is no secret any more) and the room comes back.
void store_room_puzzle_done(const char* name);
// Asks for a puzzle name under the title text, again while it is no usable
// file name or another box has it. name comes in as the game's text offered
// to the player and goes out as the box's file name (UTF-8, at most
// BOX_FILE_MAX bytes); 1 when a name was chosen.
int store_room_ask_name(int title_text, char* name, int size);
// Writes a new box from the working files, puts it on the shelf and chooses
// it alone; 1 on success.
int store_room_create_box(const char* name, const puzzle_desc* desc);
// Writes the edited box name anew from the working files, with a new
// identity, in the old one's place; 1 on success (else the old box stays).
int store_room_replace_box(const char* name, const puzzle_desc* desc);
// Runs one command as its button would.
void store_room_command(int label);

// The room's desktop window.
int store_room_window();
