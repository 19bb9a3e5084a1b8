// The gallery room: fifty picture slots kept in "sfiles/gallery.dat", thirty-
// six of them frames on the walls of the walk, the new-picture frame a
// finished puzzle's picture arrives in, and the windows and buttons with which
// pictures are hung, taken down, swapped and put away.
#pragma once
#include <cstdint>

struct IMG;

// Slots of the gallery; the walls show the first 36.
constexpr int GALLERY_SLOTS = 50;
constexpr int GALLERY_WALL_SLOTS = 36;
// Bytes of a slot's record in the file.
constexpr int GALLERY_RECORD_SIZE = 140;
constexpr int GALLERY_TEXT_SIZE = 64;
// Largest side of a hung picture.
constexpr int GALLERY_PICTURE_SIDE = 248;
// "GALL" read as a little-endian integer.
constexpr int32_t GALLERY_MAGIC = 0x4C4C4147;
constexpr int32_t GALLERY_VERSION = 1;
// The gallery file.
constexpr const char* GALLERY_FILE = "sfiles/gallery.dat";

// Message texts of the room.
enum : int {
  GALLERY_MSG_UNHUNG = 301,
  GALLERY_MSG_EMPTY_FRAME = 303,
  GALLERY_MSG_NOTHING_POINTED = 304,
  GALLERY_MSG_NOT_SAVED = 306,
};

// One slot: a picture with where it came from.
struct gallery_record {
  IMG* picture;                   // screen format, at most 248 x 248, or null
  char name[GALLERY_TEXT_SIZE];   // the puzzle's name
  int32_t count;                  // its pieces
  int32_t seconds;                // time taken
  char note[GALLERY_TEXT_SIZE];   // the day it was finished
};

// Builds the room's windows and puts them where the player left them (start-up).
void gallery_create();
// Forgets the room (after the window manager has destroyed its windows).
void gallery_done();
// Enters the room with an empty new-picture frame: the gallery read from its file.
void gallery_enter();
// Brings the finished puzzle's picture into the new-picture frame and enters the room.
void gallery_add_picture(const char* name);
// Reads the slots from a gallery file; 1 on success (on failure every slot is empty).
int gallery_load(const char* file);
// Writes the slots to a gallery file, replacing the old one only once complete; 1 on success.
int gallery_save(const char* file);
// The new-picture frame and the pointed frame: hang, take down, exchange, put away.
void gallery_put();
void gallery_take();
void gallery_swap();
void gallery_discard();
// Empties the new-picture frame and every slot.
void gallery_free();

// A slot (0..49).
gallery_record* gallery_slot(int slot);
// A picture of any size fitted to 248 x 248 in the screen's format, with its outline.
IMG* gallery_fit_picture(const IMG* picture);
// The pointed frame has changed: the information window says what hangs there.
void gallery_pointed(int slot, int hit);
