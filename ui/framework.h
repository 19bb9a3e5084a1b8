// The drawing framework every program of the game stands on (the game itself
// and the present's player): the frame buffer's pen, the skin, the shadows,
// the window manager, the fonts and the colours the controls are drawn with.
#pragma once

#include "io/event.h"

// Makes the framework from the skin file, with fonts for the language's
// character set (the language texts are loaded first).
void framework_init(const char* skin_file);
// The road of every event the program does not take itself: exposed screen
// areas are repainted, the rest goes to the windows (or the desktop), and a
// frame ends with the text fields on top and the dirty tiles shown.
void framework_dispatch(io_event* event);
