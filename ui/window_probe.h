// Probes of ui/window.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "ui/window.h"

// The active capture mode.
int window_capture_mode();
