// Counted allocation over the C allocator, with the file cache as the only
// reserve: when the system refuses, cached files are dropped oldest first.
// The cutter's helper threads allocate too, so the counts are atomic and a
// refused allocation is dealt with by one thread at a time.
#include "io/mem.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "io/log.h"
#include "io/mem_probe.h"

namespace {

struct State {
  std::atomic<int> ngetmem{0};
  std::atomic<int> nfreemem{0};
  io_mem_release_fn release = nullptr;
  std::mutex refused;  // held while a refused allocation frees memory or ends the game
};
State g;

// One more try after each file the cache lets go.
bool release_one() { return g.release != nullptr && g.release() != 0; }

void count(std::atomic<int>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

void* io_mem_alloc(size_t size) {
  if (size == 0) return nullptr;
  void* block = std::malloc(size);  // NOLINT: the one place that may
  if (block == nullptr) {
    std::lock_guard<std::mutex> hold(g.refused);
    while ((block = std::malloc(size)) == nullptr)  // NOLINT
      if (!release_one()) io_fatal("io_mem_alloc: no memory (%li)\n", static_cast<long>(size));
  }
  count(g.ngetmem);
  return block;
}

void* io_mem_realloc(void* block, size_t size) {
  if (block == nullptr) return io_mem_alloc(size);
  if (size == 0) size = 1;  // keep the block alive: the counts stay paired
  void* grown = std::realloc(block, size);
  if (grown != nullptr) return grown;
  std::lock_guard<std::mutex> hold(g.refused);
  while ((grown = std::realloc(block, size)) == nullptr)
    if (!release_one()) io_fatal("io_mem_realloc: no memory (%li)\n", static_cast<long>(size));
  return grown;
}

void io_mem_free(void* block) {
  if (block == nullptr) return;
  count(g.nfreemem);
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
  g.ngetmem.store(0);
  g.nfreemem.store(0);
}

void io_mem_done() {
  int got = g.ngetmem.load(), freed = g.nfreemem.load();
  log_message("io_mem_done: ngetmem = %i\n", got);
  log_message("io_mem_done: nfreemem = %i\n", freed);
  if (got != freed) log_message("io_mem_done: ngetmem!=nfreemem\n");
}

int io_mem_get_count() { return g.ngetmem.load(); }
int io_mem_free_count() { return g.nfreemem.load(); }
void io_mem_set_release_hook(io_mem_release_fn fn) { g.release = fn; }
