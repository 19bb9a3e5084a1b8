// Probes of gfx/ftfont.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "gfx/ftfont.h"

// Number of fonts alive (for tests of the shut-down).
int io_gdi_font_count();
