// Probes of gfx/resample.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "gfx/resample.h"

// The filter taps of destination pixel index when src_size pixels become
// dst_size: their source pixel indices and 16.16 weights (which sum to 65536),
// written when room is enough. Returns the number of taps, 0 for a bad size or mode.
int img_resample_taps(int dst_size, int src_size, int mode, int index, int* source, int* weight, int room);
