// Probes of gfx/ftfont.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "gfx/ftfont.h"

// Number of fonts alive (for tests of the shut-down).
int io_gdi_font_count();
