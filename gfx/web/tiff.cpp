// TIFF pictures are chosen from the desktop's folders; a web page has none.
#include "gfx/tiff.h"

int tif_read_header(const char* path, int* width, int* height, int* format) { return 0; }
int tif_read(const char* path, img_view* buffer) { return 0; }
