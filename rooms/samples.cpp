// Installing the sample boxes. Each is copied by way of a new file renamed
// into place, so an interrupted first start never leaves a torn box behind.
#include "rooms/samples.h"

#include <cstdio>

#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "rooms/box.h"

namespace {

// Where the player's settings live: their presence means the game ran before.
constexpr const char* kSettings = "sfiles/config.ini";
// Most sample boxes taken; a shipped directory never holds more.
constexpr int kMaxSamples = 64;

}  // namespace

int samples_install(const char* shipped_dir) {
  if (shipped_dir == nullptr || shipped_dir[0] == 0 || io_exists(kSettings)) return 0;
  char pattern[IO_PATH_SIZE];
  char name[256];
  std::snprintf(pattern, sizeof pattern, "%s/*.pzl", box_dir());
  if (io_find_first(IO_FIND_FILES, pattern) && io_find_next(name, sizeof name)) {
    io_find_first(IO_FIND_FILES, nullptr);  // ends the search
    return 0;
  }
  // The names first: copying must not run inside the one directory search.
  std::snprintf(pattern, sizeof pattern, "%s/*.pzl", shipped_dir);
  auto* names = static_cast<char(*)[256]>(io_mem_alloc(sizeof(char[256]) * kMaxSamples));
  int count = 0;
  if (io_find_first(IO_FIND_FILES, pattern))
    while (count < kMaxSamples && io_find_next(names[count], 256)) count++;
  io_find_first(IO_FIND_FILES, nullptr);
  int copied = 0;
  for (int i = 0; i < count; i++) {
    char from[IO_PATH_SIZE], to[IO_PATH_SIZE];
    int a = std::snprintf(from, sizeof from, "%s/%s", shipped_dir, names[i]);
    int b = std::snprintf(to, sizeof to, "%s/%s", box_dir(), names[i]);
    if (a < 0 || a >= static_cast<int>(sizeof from) || b < 0 || b >= static_cast<int>(sizeof to)) continue;
    if (io_copy(from, to))
      copied++;
    else
      log_message("samples_install: cannot copy %s\n", from);
  }
  io_mem_free(names);
  if (copied > 0) log_message("samples_install: %i sample boxes put on the shelf\n", copied);
  return copied;
}
