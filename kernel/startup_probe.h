// Probes of kernel/startup.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "kernel/startup.h"

// Everything after the loop (the game's own main does it inside io_app_run).
void kernel_stop();
