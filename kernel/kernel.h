// The kernel: brings the game up in a fixed order, takes it down again, and
// hands every event to the window manager.
#pragma once
#include "io/event.h"

// Starts every subsystem, in the one order they depend on each other. When the
// options were asked for at start, it stops once the window framework is up.
void kernel_init();
// After such a start: the options dialog, then the rest of the game. 0 when
// the player cancelled the dialog (the game must end, nothing was written).
int kernel_start_options();
// Takes them down again and deletes the temporary files.
void kernel_done();
// Handles one event of the shell.
void kernel_event(io_event* event);
