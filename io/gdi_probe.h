// Probes of io/gdi.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/gdi.h"

// Pens selected since io_gdi_begin (for tests of the pen cache).
int io_gdi_pen_count();
