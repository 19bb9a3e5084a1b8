// Probes of io/log.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/log.h"

// The current log mode.
int io_debug_mode();
