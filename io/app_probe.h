// Probes of io/app.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/app.h"

// Game time in ms: the sum of all tick periods so far.
int io_game_time();
// 1 while the game window has the focus.
int io_app_active();
// How often the game asked to be minimised since it opened (tests: the dummy
// video driver has no minimised state to read back).
int io_app_minimize_count();
// Tests drive the clock themselves: while manual, io_now moves only by io_clock_advance.
void io_clock_manual(int on);
// Moves the manual clock on.
void io_clock_advance(uint32_t ms);
// The cursor kind in force: the kind asked for, or the arrow (0) while the
// game's own cursor has no picture.
int io_cursor_current();
