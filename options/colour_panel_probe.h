// Probes of options/colour_panel.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "options/colour_panel.h"

// The panel's window and its Default button.
int colour_panel_window();
int colour_panel_default_button();
