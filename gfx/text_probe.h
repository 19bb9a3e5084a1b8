// Probes of gfx/text.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "gfx/text.h"

// One line of the text at *cursor, broken for the current font (bitmap
// fonts) and wrap width: returns where it starts and moves *cursor to the
// next line; count is its characters, width its pixels. Null at the end.
const char* text_next_line(const char** cursor, int* count, int* width);
