// The road every fuzz target of the game's own files takes: a scratch game
// directory (in memory where there is one) made current once, the bytes
// written where the game keeps that kind of file, and the reader run on it.
// The identity a reader must match is taken from the bytes themselves, so the
// fuzzer reaches past the identity check at once.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/picture_probe.h"
#include "io/mem.h"
#include "puzzle/save.h"
#include "rooms/box.h"

// Pictures inside boxes are decoded too: kept small, as for the codec targets.
constexpr int64_t kFuzzFilesMaxPixels = int64_t{1} << 22;

// Enters the scratch game directory (once) and writes the bytes to path in it.
inline bool fuzz_files_put(const uint8_t* data, size_t size, const char* path) {
  static const bool ready = [] {
    pix_init();
    pic_set_max_pixels(kFuzzFilesMaxPixels);
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/vindral-fuzz-files-" + std::to_string(getpid());
    std::string make = "mkdir -p '" + dir + "/sfiles/temp' '" + dir + "/sfiles/qs' '" + dir + "/puzzles'";
    return std::system(make.c_str()) == 0 && chdir(dir.c_str()) == 0;
  }();
  if (!ready) return false;
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// The identity stored in the bytes (after the four-byte magic), or zeros.
inline void fuzz_files_identity(const uint8_t* data, size_t size, int32_t id[PUZZLE_ID_WORDS]) {
  std::memset(id, 0, sizeof(int32_t) * PUZZLE_ID_WORDS);
  if (size >= 20) std::memcpy(id, data + 4, 16);
}
