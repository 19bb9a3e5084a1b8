// Probes of ui/panel.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/panel.h"

// The progress window, and the value it shows.
int progress_window();
int progress_value();
// The whole file with a terminating zero in a new block; null when it cannot
// be opened or read, or is empty.
char* file_read_all(const char* name);
// 1 when the file opens and its picture header reads.
int picture_file_ok(const char* name);
