// Preview files: the picture a box shows on the shelf and its shadow, kept in
// "sfiles/temp/<name>.prw" so the shelf does not decode every box's picture
// at each start. A preview belongs to one identity of its box: editing or
// replacing the box gives it a new identity, and the old preview no longer reads.
#pragma once
#include <cstdint>

#include "puzzle/save.h"

struct IMG;
struct shadow;

// "PRVW" read as a little-endian integer; written last.
constexpr int32_t PREVIEW_MAGIC = 0x57565250;
constexpr int32_t PREVIEW_VERSION = 128;

// The preview file of a box name; 1 when it fits.
int box_preview_path(const char* name, char* out, int size);
// Writes the preview image and its shadow for the box of that identity,
// replacing an old preview only once complete; 1 on success.
int box_preview_write(const char* name, const int32_t id[PUZZLE_ID_WORDS], const IMG* preview,
                      const shadow* s);
// Reads the preview of the box of that identity: a 24-bit image and the shadow
// made for its size, both the caller's. 0 (and nulls) when it is missing,
// damaged, of another version or of another identity: then it is built anew.
int box_preview_read(const char* name, const int32_t id[PUZZLE_ID_WORDS], IMG** preview, shadow** s);
