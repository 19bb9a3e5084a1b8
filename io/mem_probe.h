// Probes of io/mem.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/mem.h"

// Successful allocations since the last reset.
int io_mem_get_count();
// Non-null blocks freed since the last reset.
int io_mem_free_count();
