// Probes of io/mem.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "io/mem.h"

// Successful allocations since the last reset.
int io_mem_get_count();
// Non-null blocks freed since the last reset.
int io_mem_free_count();
