// Probes of ui/window.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/window.h"

// The active capture mode.
int window_capture_mode();
