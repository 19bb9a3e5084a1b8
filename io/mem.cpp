// Counted allocation over the C allocator, with the file cache as the only
// reserve: when the system refuses, cached files are dropped oldest first.
#include "io/mem.h"

#include <malloc.h>
#include <cstdlib>
#include <cstring>

#include "io/log.h"
#include "io/mem_probe.h"

namespace {

struct State {
  int ngetmem = 0;
  int nfreemem = 0;
  io_mem_release_fn release = nullptr;
};
State g;

// One more try after each file the cache lets go.
bool release_one() { return g.release != nullptr && g.release() != 0; }

}  // namespace

void* io_mem_alloc(size_t size) {
  if (size == 0) return nullptr;
  for (;;) {
    void* block = std::malloc(size);  // NOLINT: the one place that may
    if (block != nullptr) {
      g.ngetmem++;
      return block;
    }
    if (!release_one()) io_fatal("io_mem_alloc: no memory (%li)\n", static_cast<long>(size));
  }
}

void* io_mem_realloc(void* block, size_t size) {
  if (block == nullptr) return io_mem_alloc(size);
  if (size == 0) size = 1;  // keep the block alive: the counts stay paired
  for (;;) {
    void* grown = std::realloc(block, size);
    if (grown != nullptr) return grown;
    if (!release_one()) io_fatal("io_mem_realloc: no memory (%li)\n", static_cast<long>(size));
  }
}

void io_mem_free(void* block) {
  if (block == nullptr) return;
  g.nfreemem++;
  std::free(block);
}

size_t io_mem_size(const void* block) {
  return block == nullptr ? 0 : malloc_usable_size(const_cast<void*>(block));
}

char* io_strdup(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(io_mem_alloc(n));
  std::memcpy(copy, text, n);
  return copy;
}

void io_mem_reset() {
  g.ngetmem = 0;
  g.nfreemem = 0;
}

void io_mem_done() {
  log_message("io_mem_done: ngetmem = %i\n", g.ngetmem);
  log_message("io_mem_done: nfreemem = %i\n", g.nfreemem);
  if (g.ngetmem != g.nfreemem) log_message("io_mem_done: ngetmem!=nfreemem\n");
}

int io_mem_get_count() { return g.ngetmem; }
int io_mem_free_count() { return g.nfreemem; }
void io_mem_set_release_hook(io_mem_release_fn fn) { g.release = fn; }
