// Short wave sounds from memory on one channel: a new sound cuts off the one
// still sounding.
#pragma once
#include <cstddef>

// The file cache sits above the platform layer, so it hands its lock and
// unlock down here (the kernel installs them once the cache is up):
// lock returns the data of a cached file and its size, loading it if needed.
typedef const void* (*io_sound_lock_fn)(int index, size_t* size);
typedef void (*io_sound_unlock_fn)(int index);
// Installs the cache's lock and unlock for io_sound_play (null removes them).
void io_sound_set_cache(io_sound_lock_fn lock, io_sound_unlock_fn unlock);

// Plays a wave file image (RIFF WAVE) held in memory, not waiting for it;
// null stops the sound. 1 when it sounds.
int io_play_sound(const void* image, size_t size);
// Plays the wave file with this cache index; it stays locked in the cache while
// it sounds, and the one played before is unlocked. 1 when it sounds.
int io_sound_play(int index);
// Stops the sound and unlocks its wave.
void io_sound_stop();
