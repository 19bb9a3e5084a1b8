// Probes of puzzle/cut.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "puzzle/cut.h"

// The constants of the last cut_setup.
const cut_constants* cut_get_constants();
// Bounding box of the non-zero pixels of an 8-bit image; an image without one
// gives the whole image and is filled with 255.
void mask_bbox(IMG* img, int* x, int* y, int* width, int* height);
// Traces a placed chain into an 8-bit image (pixels outside it are skipped).
void cut_trace(IMG* img, const dpoint* points, int count);
