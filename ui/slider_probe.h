// Probes of ui/slider.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/slider.h"

// The thumb centre's x, relative to the slider.
int slider_get_thumb_x(int index);
