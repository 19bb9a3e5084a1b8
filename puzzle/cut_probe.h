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
// How many threads cut_pieces shares the outlines among, this one included:
// 0 (the start) one per core, at most 8. The shapes are the same bytes however
// many there are.
void cut_set_cutters(int count);
// Rasterises one outline into the next free shape of the table.
void cut_shape(const shape_key* key);
// The Gaussian blur of pix_blur, with the same bytes as the result, made for
// the mask-sized areas of a cut.
void cut_blur(img_view* view, double sigma);
