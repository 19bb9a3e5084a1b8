// Probes of gfx/picture.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "gfx/picture.h"

// Writes the current picture (format 1, 3 or 0x13) as a JPEG of the given
// quality at the stream's position; 1 on success.
int pic_write_jpg(FILE* file, int quality);
// Sets the limit on pixels, at most PIC_MAX_PIXELS (fuzzing runs lower it); returns the previous one.
int64_t pic_set_max_pixels(int64_t pixels);
