// Counted memory blocks. Every block of the game comes from here, so the
// counts of blocks given and freed can be compared when the game ends. Any
// thread may allocate and free (the cutter shares its work between threads);
// when the system refuses, the game's own thread calls the release hook.
#pragma once
#include <cstddef>

// A new block of size bytes; null for size 0. Never null otherwise: when the
// system has no memory, cached files are released one by one, then the game ends.
void* io_mem_alloc(size_t size);
// Resizes a block; null block behaves as io_mem_alloc. Counts are unchanged.
void* io_mem_realloc(void* block, size_t size);
// Frees a block and counts it; null is ignored.
void io_mem_free(void* block);
// Usable size of a block, 0 for null.
size_t io_mem_size(const void* block);
// A copy of text in a new block; null for null.
char* io_strdup(const char* text);
// Sets both counters to 0.
void io_mem_reset();
// Logs the shutdown report of the two counters.
void io_mem_done();

// Asks the file cache to drop its least recently used file; returns 1 when one was dropped.
typedef int (*io_mem_release_fn)();
// Installs the routine that frees memory before an allocation gives up (null removes it).
void io_mem_set_release_hook(io_mem_release_fn fn);
// Marks the calling thread as lent to the game's own thread (the cutter's
// helpers): when the system refuses it a block, the game's thread runs the
// release hook for it (io_mem_serve_lent) while it waits.
void io_mem_lend_thread();
// Run by the game's own thread while lent threads work: lets one cached file
// go for each of them waiting on a refused block, or ends the game when none is
// left. True when one was waiting.
bool io_mem_serve_lent();
