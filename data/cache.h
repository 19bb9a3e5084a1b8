// The memory file cache: resources asked for by name many times a frame are
// entered once and then used by a small cache index. Loaded files stay in
// memory and are the allocator's only reserve: when memory runs out they are
// let go one at a time, least recently used first, and reload on their next use.
#pragma once
#include <cstdint>

// Files the cache can know.
constexpr int MAX_MEMFILES = 512;

// Loads a pack member (by file index) into one new block that io_mem_free
// releases whole, and says in *size how many of its bytes the data fills: the
// allocator's block may be larger, and its slack holds nothing.
typedef void* (*cache_loader)(int file_index, uint32_t* size);

// The cache index of name, entered on first use with this loader (a later
// loader for the same name is ignored). -1 when the name is not in the pack
// and the must-exist switch is off.
int cache_register(const char* name, cache_loader loader);
// As cache_register, choosing the loader by the name's extension: "jpg" in any
// letter case decodes with the JPEG loader, anything else loads as stored.
int cache_register_image(const char* name);
// As cache_register, loading the member as stored.
int cache_register_raw(const char* name);
// The imaging layer hands down its JPEG loader here (data/ sits below it).
void cache_set_jpeg_loader(cache_loader loader);
// The data of an entry, loaded first when needed; it stays until the matching unlock.
void* cache_lock(int index);
// Ends one use of an entry.
void cache_unlock(int index);
// Frees the data of the unlocked entry used longest ago; 1 when one was freed.
int cache_release_lru();
// Preload switch: while on, entering a name loads it at once.
void cache_preload(int on);
// Must-exist switch (on at start): while off, a name missing from the pack gives -1
// instead of ending the game. Returns the previous setting.
int cache_must_exist(int on);
// Bytes of the entry's data as its loader counted them (a raw entry's: the
// member's size); 0 while it is not loaded. Checks of loaded data go by this.
uint32_t cache_data_size(int index);
// Frees everything, reports entries still locked, and forgets every name.
void cache_done();
