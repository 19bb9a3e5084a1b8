// What is kept of a puzzle between two openings: the saved game (where every
// piece lies, how it is turned, its group and the stacking order, with a small
// header of progress the shelf and the gallery show) in "sfiles/qs", and the
// cut cache (the piece table's fixed part and every shape's images, so a
// puzzle is cut only once) in "sfiles/temp". Both are bound to their box by the
// box's 16-byte identity, and a file that was being written when the game
// stopped never reads as a valid one.
#pragma once
#include <cstdint>

// Words of a box identity (16 bytes on disk).
constexpr int PUZZLE_ID_WORDS = 4;
// Bytes of the completion date, terminator included.
constexpr int SAVE_DATE_SIZE = 64;
// Version of the cut cache; a cache of any other version is cut again.
constexpr int32_t CUT_CACHE_VERSION = 128;

// "QICK" and "TEMP" read as little-endian integers.
constexpr int32_t SAVE_MAGIC = 0x4B434951;
constexpr int32_t CUT_CACHE_MAGIC = 0x504D4554;

// Progress of a puzzle: record ids 1 to 4 of the saved game.
struct save_header {
  int32_t elapsed;            // 1: play time in whole seconds
  char date[SAVE_DATE_SIZE];  // 2: completion date, empty until finished
  int32_t percent;            // 3: connected percentage 0 ... 100
  int32_t count;              // 4: number of pieces
};

// The saved game's path of a puzzle ("sfiles/qs/<name>.qsv"); 1 when it fits.
int save_path(const char* name, char* out, int size);
// The cut cache's path of a puzzle ("sfiles/temp/<name>.tmp"); 1 when it fits.
int cut_cache_path(const char* name, char* out, int size);

// Writes the open puzzle's game (header count set to the piece count); 1 on success.
int save_write(const char* name, const int32_t id[PUZZLE_ID_WORDS], save_header* header);
// Restores header, positions, turns, groups and z-order of the open puzzle
// (after pieces_bind_shapes: groups are laid out from the picture positions);
// every piece comes back at rest and every group as one piece with its
// neighbours; 1 on success. On failure the pieces are left as they were.
int save_read(const char* name, const int32_t id[PUZZLE_ID_WORDS], save_header* header);
// Moves a saved game that cannot be resumed out of the way, to the first free
// "sfiles/qs/<name>.<k>.old" (an earlier one is never overwritten); 1 when it
// was moved, with the new path in kept (may be null).
int save_keep_aside(const char* name, char* kept, int size);
// Reads only the header; 1 when the file is a valid saved game of that puzzle (else the header is cleared).
int save_read_header(const char* name, const int32_t id[PUZZLE_ID_WORDS], save_header* header);
// Sets all four header fields to zero.
void save_header_clear(save_header* header);

// Writes the cut just made (before pieces_bind_shapes); 1 on success.
int cut_cache_write(const char* name, const int32_t id[PUZZLE_ID_WORDS]);
// Loads the piece table, the shape table and the lift from the cache; 1 on
// success. On failure both tables are empty and the puzzle must be cut.
int cut_cache_read(const char* name, const int32_t id[PUZZLE_ID_WORDS]);
