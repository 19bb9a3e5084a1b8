// The background colour panel of the shelf: a colour field to click a colour
// of the table from, "Default" for the skin's own colour, and Cancel. A chosen
// colour is written to "sfiles/config.ini" at once, the table is rendered in
// it and the screen repainted.
#pragma once

// Size of the panel, and where the colour field lies in it.
constexpr int COLOUR_PANEL_WIDTH = 200, COLOUR_PANEL_HEIGHT = 180;
constexpr int COLOUR_FIELD_X = 10, COLOUR_FIELD_Y = 23, COLOUR_FIELD_W = 180, COLOUR_FIELD_H = 128;

// Makes the panel (start-up).
void colour_panel_create();
// Shows the panel until the player picks a colour or "Default" (1: the table
// is rendered again) or cancels (0: nothing changes).
int colour_panel_run();
