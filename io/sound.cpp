// Wave sounds through SDL_mixer's one channel. The image is decoded into a
// chunk of its own, checked first: a damaged wave is refused, never played.
#include "io/sound.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "io/audio.h"
#include "io/log.h"
#include "io/mixer.h"
#include "io/sound_probe.h"

namespace {

constexpr size_t kRiffHeader = 12;

struct State {
  io_sound_lock_fn lock = nullptr;
  io_sound_unlock_fn unlock = nullptr;
  int current = -1;  // cache index of the wave last played, locked
  Mix_Chunk* chunk = nullptr;
  bool warned = false;
};
State g;

uint32_t le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0]) | static_cast<uint32_t>(u[1]) << 8 | static_cast<uint32_t>(u[2]) << 16 |
         static_cast<uint32_t>(u[3]) << 24;
}

// The wave's "fmt " and "data" chunks both lie whole inside the image. The
// decoder would play a wave cut short as far as it goes; a cut wave is damaged.
bool chunks_whole(const char* b, size_t size) {
  bool format = false, data = false;
  for (size_t at = kRiffHeader; at + 8 <= size;) {
    uint32_t n = le32(b + at + 4);
    if (n > size - at - 8) break;  // this chunk is cut: it does not count
    if (std::memcmp(b + at, "fmt ", 4) == 0) format = true;
    if (std::memcmp(b + at, "data", 4) == 0) data = true;
    at += 8 + static_cast<size_t>(n) + (n & 1);  // chunks are padded to an even length
  }
  return format && data;
}

void halt() {
  if (g.chunk == nullptr) return;
  io_mixer().Mix_HaltChannel(0);
  io_mixer().Mix_FreeChunk(g.chunk);
  g.chunk = nullptr;
}

}  // namespace

void io_sound_set_cache(io_sound_lock_fn lock, io_sound_unlock_fn unlock) {
  g.lock = lock;
  g.unlock = unlock;
  g.current = -1;
}

int io_play_sound(const void* image, size_t size) {
  halt();
  if (image == nullptr) return 0;
  const char* b = static_cast<const char*>(image);
  if (size < kRiffHeader || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    log_message("io_play_sound: not a wave file\n");
    return 0;
  }
  if (!chunks_whole(b, size)) {
    log_message("io_play_sound: the wave is cut short\n");
    return 0;
  }
  if (size > static_cast<size_t>(INT32_MAX) || !io_audio_open()) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(image, static_cast<int>(size));
  g.chunk = rw != nullptr ? io_mixer().Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (g.chunk == nullptr) {
    log_message("io_play_sound: %s\n", Mix_GetError());
    return 0;
  }
  if (io_mixer().Mix_PlayChannel(0, g.chunk, 0) < 0) {
    log_message("io_play_sound: %s\n", Mix_GetError());
    halt();
    return 0;
  }
  return 1;
}

int io_sound_play(int index) {
  if (g.lock == nullptr || g.unlock == nullptr) {
    if (!g.warned) log_message("io_sound_play: no file cache to play from\n");
    g.warned = true;
    return 0;
  }
  size_t size = 0;
  const void* data = g.lock(index, &size);
  if (data == nullptr) return 0;
  int ok = io_play_sound(data, size);
  if (g.current >= 0) g.unlock(g.current);
  g.current = index;
  return ok;
}

void io_sound_stop() {
  halt();
  if (g.current >= 0 && g.unlock != nullptr) g.unlock(g.current);
  g.current = -1;
}

int io_sound_playing() { return g.chunk != nullptr && io_mixer().Mix_Playing(0) ? 1 : 0; }
