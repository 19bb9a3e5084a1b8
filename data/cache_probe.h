// Probes of data/cache.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "data/cache.h"

// Number of entries in use.
int cache_count();
// 1 while the entry's data is in memory.
int cache_is_loaded(int index);
