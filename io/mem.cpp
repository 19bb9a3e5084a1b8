// Counted allocation over the C allocator, with the file cache as the only
// reserve: when the system refuses, cached files are dropped oldest first.
// The cutter's helper threads allocate too, so the counts are atomic and a
// refused allocation is dealt with by one thread at a time. The release hook
// (the file cache, which writes the log) runs on the game's own thread only:
// a helper that is refused asks that thread and waits for its answer.
#include "io/mem.h"

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "io/log.h"
#include "io/mem_probe.h"

namespace {

struct State {
  std::atomic<int> ngetmem{0};
  std::atomic<int> nfreemem{0};
  io_mem_release_fn release = nullptr;
  std::mutex refused;  // held while a refused allocation frees memory or ends the game
  // Refusals of lent threads asked so far, and answered by the game's thread.
  std::atomic<int> asks{0};
  std::atomic<int> answers{0};
  const char* asker = "";  // what the last one asked for, for the fatal message
  size_t asked = 0;
};
State g;
// Set on a thread lent to the game's own thread (io_mem_lend_thread).
thread_local bool t_lent = false;

// One more try after each file the cache lets go.
bool release_one() { return g.release != nullptr && g.release() != 0; }

void count(std::atomic<int>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }

// Tries again until attempt gives a block: each time one cached file goes, on
// this thread or, for a lent thread, on the game's thread, which it waits for.
// The game ends when none is left.
template <class F>
void* retry(F attempt, const char* who, size_t size) {
  std::unique_lock<std::mutex> hold(g.refused);
  void* block;
  while ((block = attempt()) == nullptr) {
    if (!t_lent) {
      if (!release_one()) io_fatal("%s: no memory (%li)\n", who, static_cast<long>(size));
      continue;
    }
    g.asker = who;
    g.asked = size;
    int ticket = g.asks.fetch_add(1) + 1;
    // Polled, not waited for on a condition: the game may end meanwhile, and
    // its end must not wait for this thread.
    hold.unlock();
    while (g.answers.load() < ticket) std::this_thread::sleep_for(std::chrono::microseconds(100));
    hold.lock();
  }
  return block;
}

}  // namespace

void* io_mem_alloc(size_t size) {
  if (size == 0) return nullptr;
  void* block = std::malloc(size);  // NOLINT: the one place that may
  if (block == nullptr) block = retry([size] { return std::malloc(size); }, "io_mem_alloc", size);  // NOLINT
  count(g.ngetmem);
  return block;
}

void* io_mem_realloc(void* block, size_t size) {
  if (block == nullptr) return io_mem_alloc(size);
  if (size == 0) size = 1;  // keep the block alive: the counts stay paired
  void* grown = std::realloc(block, size);
  if (grown != nullptr) return grown;
  return retry([block, size] { return std::realloc(block, size); }, "io_mem_realloc", size);
}

void io_mem_lend_thread() { t_lent = true; }

bool io_mem_serve_lent() {
  if (g.answers.load() == g.asks.load()) return false;
  std::lock_guard<std::mutex> hold(g.refused);
  while (g.answers.load() < g.asks.load()) {
    if (!release_one()) io_fatal("%s: no memory (%li)\n", g.asker, static_cast<long>(g.asked));
    g.answers.fetch_add(1);
  }
  return true;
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
