// The create room: a picture on the desk in the middle of the screen with the
// cut lines of the puzzle over it, and four tool windows around it: the
// information panel, the picture window (which picture, how large), the
// pieces window (piece size, irregularity, edge shape) and the options window
// (turned pieces, secret picture, music). Accepting hands the resized picture
// and the settings to the store room, which writes the box; an existing box
// comes here to have its settings changed.
#pragma once

#include "puzzle/model.h"

struct IMG;

// The controls of the room, for createroom_control.
enum : int {
  CREATE_ACCEPT,        // tick of the room's strip
  CREATE_BACK,          // arrow of the strip
  CREATE_HELP,          // help of the strip
  CREATE_CHOOSE,        // picture window: choose a picture
  CREATE_SIZE,          // picture window: the size slider
  CREATE_FIT,           // picture window: fit to the desk
  CREATE_PICTURE_HELP,  // the help icons of the three tool windows
  CREATE_PIECES_HELP,
  CREATE_OPTIONS_HELP,
  CREATE_RANDOM,  // pieces window: random settings
  CREATE_PIECE_SIZE,
  CREATE_JITTER,
  CREATE_EDGE_FIRST,  // the eight edge shapes, CREATE_EDGE_FIRST + n
  CREATE_ROTATE = CREATE_EDGE_FIRST + CURVE_COUNT,
  CREATE_NO_HELP,
  CREATE_MUSIC,
  CREATE_REPEAT,
  CREATE_PLAY,
  CREATE_STOP,
  CREATE_CONTROLS
};

// The smallest side a picture may have, in pixels.
constexpr int CREATE_MIN_SIDE = 40;
// The most pixels a picture may have to be made into a puzzle: 64 million
// (192 MB once decoded), more than any camera gives today; larger pictures
// are refused before they are decoded.
constexpr long long CREATE_MAX_PIXELS = 1LL << 26;

// Makes the room's windows, out of sight, and puts the tool windows where the
// player left them (start-up).
void createroom_init();
// Forgets the room (after the window manager has destroyed its windows).
void createroom_done();
// Enters the room: a new puzzle for a null name, else the box of that name to
// change. 0 when that box cannot be read (the room is not entered then).
int createroom_enter(const char* box_name);
// A new puzzle of the picture at path (a file dropped on the game's window),
// taken only while the shelf or this room is on the screen and no modal
// window waits; 0 when the game is busy elsewhere.
int createroom_open_picture(const char* path);

