// Probes of options/colour_panel.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "options/colour_panel.h"

// The panel's window and its Default button.
int colour_panel_window();
int colour_panel_default_button();
