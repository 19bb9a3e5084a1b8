// Probes of ui/window.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/window.h"

// The active capture mode.
int window_capture_mode();
// The panels (at most WINDOW_SETTLE_MAX) and kept-clear rectangles of a room's
// last settling; the panel count, 0 when the room never settled.
int window_settled(const char* room, int* windows, window_rect* clear, int* clear_count);
