// Probes of io/log.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "io/log.h"

// The current log mode.
int io_debug_mode();
