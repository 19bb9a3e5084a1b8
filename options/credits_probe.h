// Probes of options/credits.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "options/credits.h"

// The credits window (-1 before it was first shown), and how far its content
// has scrolled up (negative while it comes in again from the bottom).
int credits_window();
int credits_scroll();
