// Probes of ui/edit.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/edit.h"

// The field that has the keyboard, -1 when none.
int edit_focus();
// Caret and the other end of the selection, as offsets into the text.
void edit_get_selection(int field, int* caret, int* anchor);
// First character shown (single-line field) or first line shown (multi-line).
int edit_scroll(int field);
// Lines of the field as they are laid out (1 for a single-line field).
int edit_line_count(int field);
// Screen position of the caret's top, and whether it is in its visible blink phase.
void edit_caret_point(int field, int* x, int* y, int* visible);
