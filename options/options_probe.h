// Probes of options/options.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "options/options.h"

// A control's rectangle on the screen, as the dialog stands now.
void options_control_rect(int id, int* x, int* y, int* width, int* height);
// The dialog's choice of colour: hue, saturation, lightness.
void options_get_colour(int* hue, int* saturation, int* lightness);
