// Probes of puzzle/playroom.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "puzzle/playroom.h"

// The frame counter of the sparkle: -1 when none runs, else 0 ... 15 (frame = counter / 2).
int sparkle_counter();
// The name of the open puzzle ("" when none).
const char* playroom_name();
// Progress of the open (or last closed) puzzle.
const save_header* playroom_header();
// Seconds played so far, the running timer included.
int playroom_elapsed();
// 1 while the picture and the ghost are barred (a secret puzzle not yet finished).
int playroom_help_barred();
// 1 when the ghost picture is on.
int playroom_ghost();
// The picture window's zoom level, 0 ... 4.
int playroom_zoom();
// The picture window's thumbnail, or null.
const IMG* playroom_thumbnail();
// 1 when the open puzzle's picture had to be scaled down to fit the screen.
int playroom_scaled();
// The control panel's button of a command (PLAYROOM_*).
int playroom_button(int command);
// The control panel, the picture window, and the panel's zoom button of a level.
int playroom_panel();
int playroom_picture_window();
int playroom_zoom_button(int level);
