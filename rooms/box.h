// Box files: one puzzle each, "<puzzles>/<name>.pzl". After the magic "BOX1",
// the box's identity and the version come tagged chunks: the fourteen fields of
// the puzzle description, the picture (a JPEG file), and when flagged the
// box's own MIDI music, description text and address text. The parts travel
// through fixed working files in "sfiles": the reader extracts into them and
// the writer packs from them.
#pragma once
#include <cstdint>

struct IMG;

#include "puzzle/model.h"
#include "puzzle/save.h"

// "BOX1" read as a little-endian integer.
constexpr int32_t BOX_MAGIC = 0x31584F42;
constexpr int32_t BOX_VERSION = 1;
// Longest box name the player types, in characters of the game's text,
// without the terminator.
constexpr int BOX_NAME_MAX = 63;
// Longest name of a box file on disk (UTF-8 bytes, without ".pzl"): every
// character of a typed name takes at most three.
constexpr int BOX_FILE_MAX = 3 * BOX_NAME_MAX;
// Last word of every new identity.
constexpr int32_t BOX_ID_MARK = 128;

// Chunk tags besides the description fields (1 ... 12, 14, 15).
enum : int32_t {
  BOX_TAG_PICTURE = 20,
  BOX_TAG_MUSIC = 21,
  BOX_TAG_TEXT = 22,
  BOX_TAG_ADDRESS = 23,
};

// Parts box_read extracts into their working files.
enum : int {
  BOX_PART_PICTURE = 1,  // and checks it is a JPEG of the described size
  BOX_PART_TEXT = 2,
  BOX_PART_MUSIC = 4,
  BOX_PART_ADDRESS = 8,
  BOX_PART_KEEP_PICTURE = 16,  // with the picture: keeps it decoded for box_take_picture
};

// The working files of the parts.
constexpr const char* BOX_PICTURE_FILE = "sfiles/bimage.tmp";
constexpr const char* BOX_TEXT_FILE = "sfiles/bdesc.tmp";
constexpr const char* BOX_MUSIC_FILE = "sfiles/bmidi.mid";
constexpr const char* BOX_ADDRESS_FILE = "sfiles/baddress.tmp";

// Sets the puzzles directory ("puzzles" until then; the "-path" switch may name another).
void box_set_dir(const char* dir);
// The puzzles directory.
const char* box_dir();
// The box file of a name ("<puzzles>/<name>.pzl"); 1 when the name is usable and the path fits.
// A box's name is the name of its file on disk, byte for byte.
int box_path(const char* name, char* out, int size);
// The name of a box's file as the game shows it: UTF-8 into the game's text
// (an older version's name that is no UTF-8 reads as Windows-1252; what the
// set cannot show is "?"). Never turned back into a file name.
void box_title(const char* name, char* out, int size);
// A name the player typed (the game's text) as the name of a box file:
// UTF-8, cleaned as a file name. 1 when something is left.
int box_file_name(const char* typed, char* out, int size);
// Reads and checks a box: identity, description and the requested parts (a
// part whose flag is clear is not extracted). 1 when all went well and the
// description can be played (or is a link); on failure every working file is deleted.
int box_read(const char* name, int32_t id[PUZZLE_ID_WORDS], puzzle_desc* desc, int parts);
// The colour picture the last box_read decoded while checking the box, asked
// for with BOX_PART_KEEP_PICTURE: a 24-bit image the caller now owns, or null
// (a grey picture, or none kept). The next box_read drops one not taken.
IMG* box_take_picture();
// Writes a box from the description and the working files, replacing an old
// box of that name only once complete; 1 on success.
int box_write(const char* name, const int32_t id[PUZZLE_ID_WORDS], const puzzle_desc* desc);
// Sets one four-byte description field of an existing box file; 0 when the
// file is not a box, the chunk is missing or not four bytes long.
int box_set_field(const char* path, int32_t tag, int32_t value);
// A new identity: calendar seconds, milliseconds of the clock, a random number, 128.
void box_new_identity(int32_t out[PUZZLE_ID_WORDS]);
// Deletes the four working files.
void box_delete_temp();
// 1 when a description can be laid out and played: sides of the picture
// allowed, pieces at least LAYOUT_MIN_PIECE_SIZE and at most LAYOUT_MAX_PIECES
// of them; a link box needs only a picture size.
int box_desc_ok(const puzzle_desc* desc);
