// Probes of gfx/shadow.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "gfx/shadow.h"

// The smallest object size drawn from the template (smaller ones get their own image).
void shadow_template_min(int flags, int large, int* width, int* height);
