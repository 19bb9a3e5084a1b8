// Entries are never removed, so a cache index stays good for the whole run;
// only the data of an entry comes and goes. Users lock, use and unlock within
// one operation and keep indices, never data pointers, across frames: any
// allocation may release an unlocked entry.
#include "data/cache.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "data/cache_probe.h"
#include "data/pack.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

struct Entry {
  int file = -1;  // file index in the data pack
  void* data = nullptr;
  uint32_t size = 0;  // bytes of data, as the loader counted them
  int32_t locks = 0;
  uint64_t last_use = 0;  // wide enough never to wrap in a run
  cache_loader loader = nullptr;
};

struct State {
  std::array<Entry, MAX_MEMFILES> memfiles;
  int count = 0;
  uint64_t use_counter = 0;
  bool preload = false;
  bool must_exist = true;
};
State g;
// Handed down by the imaging layer; kept across restarts, it is wiring, not state.
cache_loader g_jpeg_loader = nullptr;

Entry& entry(int index, const char* who) {
  if (index < 0 || index >= g.count) io_fatal("%s: invalid cache index %i", who, index);
  return g.memfiles[static_cast<size_t>(index)];
}

int precache_file() {
  if (g.count >= MAX_MEMFILES) io_fatal("precache_file: memfiles[] is full");
  g.memfiles[static_cast<size_t>(g.count)] = Entry{};
  return g.count++;
}

// The text after the last "." (at most 4 characters), lower-cased, is "jpg".
bool is_jpeg_name(const char* name) {
  if (name == nullptr) return false;
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return false;
  char ext[5] = "";
  int n = 0;
  for (const char* p = dot + 1; *p != 0 && n < 4; p++)
    ext[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  ext[n] = 0;
  return std::strcmp(ext, "jpg") == 0;
}

}  // namespace

int cache_register(const char* name, cache_loader loader) {
  // A name the cache knows is known to the pack under the same file index, and
  // the pack finds known names quickly: compare indices, not names.
  int file = dp_get_index(name, g.must_exist ? 1 : 0);
  if (file < 0) return -1;
  for (int i = 0; i < g.count; i++)
    if (g.memfiles[static_cast<size_t>(i)].file == file) return i;
  int index = precache_file();
  Entry& e = g.memfiles[static_cast<size_t>(index)];
  e.file = file;
  e.loader = loader;
  if (g.preload) {
    cache_lock(index);
    cache_unlock(index);
  }
  return index;
}

int cache_register_image(const char* name) {
  if (!is_jpeg_name(name)) return cache_register(name, dp_load);
  if (g_jpeg_loader == nullptr) io_fatal("cache_register_image: no JPEG loader for %s", name);
  return cache_register(name, g_jpeg_loader);
}

int cache_register_raw(const char* name) { return cache_register(name, dp_load); }

void cache_set_jpeg_loader(cache_loader loader) { g_jpeg_loader = loader; }

void* cache_lock(int index) {
  Entry& e = entry(index, "cache_lock");
  if (e.data == nullptr) {
    // The loader may allocate, and so release other entries, never this one:
    // it holds no data yet.
    uint32_t size = 0;
    e.data = e.loader(e.file, &size);
    e.size = e.data != nullptr ? size : 0;
    e.locks = 0;
  }
  e.locks++;
  e.last_use = g.use_counter++;
  return e.data;
}

uint32_t cache_data_size(int index) { return entry(index, "cache_data_size").size; }

void cache_unlock(int index) { entry(index, "cache_unlock").locks--; }

int cache_release_lru() {
  Entry* oldest = nullptr;
  for (int i = 0; i < g.count; i++) {
    Entry& e = g.memfiles[static_cast<size_t>(i)];
    if (e.data == nullptr || e.locks != 0) continue;
    if (oldest == nullptr || e.last_use < oldest->last_use) oldest = &e;
  }
  if (oldest == nullptr) return 0;
  // Memory ran short: worth a line when a player sends a log of a slow game.
  log_message("cache_release_lru: %s\n", dp_get_name(oldest->file));
  void* data = oldest->data;
  oldest->data = nullptr;
  oldest->size = 0;
  io_mem_free(data);
  return 1;
}

void cache_preload(int on) { g.preload = on != 0; }

int cache_must_exist(int on) {
  int was = g.must_exist ? 1 : 0;
  g.must_exist = on != 0;
  return was;
}

int cache_count() { return g.count; }

int cache_is_loaded(int index) { return entry(index, "cache_is_loaded").data != nullptr ? 1 : 0; }

void cache_done() {
  for (int i = 0; i < g.count; i++) {
    Entry& e = g.memfiles[static_cast<size_t>(i)];
    io_mem_free(e.data);
    if (e.locks != 0) log_message("cache_done: filename:%s lock:%i\n", dp_get_name(e.file), e.locks);
  }
  g = State{};
}
