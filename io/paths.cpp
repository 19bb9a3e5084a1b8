// The game directory belongs to the player; the data directory holds what was
// installed and is never written.
#include "io/paths.h"

#if !defined(__wasi__)
#include <SDL.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPathSize = 1024;

struct State {
  char game[kPathSize] = "";
  char data[kPathSize] = "";
};
State g;

bool file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void strip_slash(char* p) {
  size_t n = std::strlen(p);
  while (n > 1 && p[n - 1] == '/') p[--n] = 0;
}

// A path given relative to where the game was started is made absolute: the
// game changes into its own directory, from where it would mean another place.
bool make_absolute(char* p) {
  if (p[0] == 0 || p[0] == '/') return true;
  char cwd[kPathSize], full[kPathSize];
  if (getcwd(cwd, sizeof cwd) == nullptr) return false;
  int n = std::snprintf(full, sizeof full, "%s%s%s", cwd, cwd[std::strlen(cwd) - 1] == '/' ? "" : "/", p);
  if (n < 0 || n >= kPathSize) return false;
  std::memcpy(p, full, static_cast<size_t>(n) + 1);
  return true;
}

}  // namespace

int io_mkdir_all(const char* path) {
  char buf[kPathSize];
  if (std::snprintf(buf, sizeof buf, "%s", path) >= static_cast<int>(sizeof buf)) return 0;
  for (char* p = buf + 1; *p != 0; p++) {
    if (*p != '/') continue;
    *p = 0;
    if (mkdir(buf, 0755) != 0 && errno != EEXIST) return 0;
    *p = '/';
  }
  if (mkdir(buf, 0755) != 0 && errno != EEXIST) return 0;
  struct stat st;
  return stat(buf, &st) == 0 && S_ISDIR(st.st_mode);
}

int io_paths_init() {
  const char* home = std::getenv("VINDRAL_HOME");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* user = std::getenv("HOME");
  if (home != nullptr && home[0] != 0) {
    std::snprintf(g.game, kPathSize, "%s", home);
  } else if (xdg != nullptr && xdg[0] == '/') {
    std::snprintf(g.game, kPathSize, "%s/vindral", xdg);
  } else if (user != nullptr && user[0] != 0) {
    std::snprintf(g.game, kPathSize, "%s/.local/share/vindral", user);
  } else {
    return 0;
  }
  strip_slash(g.game);
  if (!make_absolute(g.game) || !io_mkdir_all(g.game)) return 0;

  g.data[0] = 0;
  const char* forced = std::getenv("VINDRAL_DATA_DIR");
  if (forced != nullptr && forced[0] != 0) {
    std::snprintf(g.data, kPathSize, "%s", forced);
  } else {
    // A web page is given its data folder.
#if !defined(__wasi__)
    char* base = SDL_GetBasePath();  // the executable's directory, with a trailing slash
    if (base != nullptr) {
      char probe[kPathSize];
      std::snprintf(probe, kPathSize, "%sdata.pck", base);
      if (file_exists(probe))
        std::snprintf(g.data, kPathSize, "%s", base);
      else
        std::snprintf(g.data, kPathSize, "%s../share/vindral", base);
      SDL_free(base);
    }
#endif
  }
  strip_slash(g.data);
  if (!make_absolute(g.data)) g.data[0] = 0;
  return 1;
}

const char* io_game_dir() { return g.game; }
const char* io_data_dir() { return g.data; }

void io_shipped_path(const char* name, char* out, int size) {
  char own[kPathSize];
  std::snprintf(own, kPathSize, "%s/%s", g.game, name);
  if (file_exists(own) || g.data[0] == 0)
    std::snprintf(out, static_cast<size_t>(size), "%s", own);
  else
    std::snprintf(out, static_cast<size_t>(size), "%s/%s", g.data, name);
}
