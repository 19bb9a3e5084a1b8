// Probes of io/dialog.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/dialog.h"

// The window that owns the platform's own dialogs: the game window, which
// the host covers exactly; null while the game has no window.
SDL_Window* io_dialog_window();
// Tests: the routine run before every pass of the nested loop (null: none).
void io_dialog_set_script(io_dialog_script script, void* user);
