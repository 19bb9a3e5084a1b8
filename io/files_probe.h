// Probes of io/files.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/files.h"

// Makes one directory; 1 when it exists afterwards.
int io_mkdir(const char* path);
// The start directory (the game directory). 1 with the path in out.
int io_start_path(char* out, int size);
