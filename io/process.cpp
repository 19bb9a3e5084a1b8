// Starting desktop programs with posix_spawn. Programs not waited for are
// started through a shell that puts them in the background and ends at once,
// so they never linger as zombies of the game.
#include "io/process.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/log.h"

extern char** environ;

namespace {

constexpr int kMaxArgs = 32;
constexpr int kMaxLingering = 8;  // programs that outlived their wait, reaped later
constexpr int kPollMs = 10;

struct State {
  pid_t lingering[kMaxLingering] = {};
};
State g;

bool executable(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

void reap_lingering() {
  for (pid_t& pid : g.lingering) {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0) pid = 0;
  }
}

void linger(pid_t pid) {
  for (pid_t& slot : g.lingering) {
    if (slot == 0) {
      slot = pid;
      return;
    }
  }
  // A full table: this one is reaped by nobody until the game ends; harmless.
}

int spawn(const char* const* argv, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  int err = posix_spawnp(pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

// Waits for pid, keeping the window's events flowing so the desktop does not
// take the game for hung; input that arrived meanwhile is dropped.
int wait_for(pid_t pid, int wait_ms, int* status) {
  int waited = 0;
  bool pumped = false;
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) {
      if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      if (pumped) SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
      return IO_RUN_DONE;
    }
    if (r < 0 && errno != EINTR) return IO_RUN_FAILED;
    if (wait_ms >= 0 && waited >= wait_ms) {
      linger(pid);
      if (pumped) SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
      return IO_RUN_STARTED;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      SDL_PumpEvents();
      pumped = true;
    }
    usleep(kPollMs * 1000);
    waited += kPollMs;
  }
}

}  // namespace

int io_find_program(const char* name, char* out, int size) {
  if (out != nullptr && size > 0) out[0] = 0;
  if (name == nullptr || name[0] == 0) return 0;
  char path[4096];
  if (std::strchr(name, '/') != nullptr) {
    if (!executable(name)) return 0;
    std::snprintf(path, sizeof path, "%s", name);
  } else {
    const char* list = std::getenv("PATH");
    if (list == nullptr) list = "/usr/local/bin:/usr/bin:/bin";
    bool found = false;
    while (!found && *list != 0) {
      const char* end = std::strchr(list, ':');
      int n = end != nullptr ? static_cast<int>(end - list) : static_cast<int>(std::strlen(list));
      std::snprintf(path, sizeof path, "%.*s/%s", n > 0 ? n : 1, n > 0 ? list : ".", name);
      found = executable(path);
      list += n;
      if (*list == ':') list++;
    }
    if (!found) return 0;
  }
  if (out != nullptr && size > 0) {
    if (std::strlen(path) >= static_cast<size_t>(size)) return 0;
    std::snprintf(out, static_cast<size_t>(size), "%s", path);
  }
  return 1;
}

int io_run(const char* const* argv, int wait_ms, int* status) {
  if (argv == nullptr || argv[0] == nullptr) return IO_RUN_FAILED;
  reap_lingering();
  pid_t pid = 0;
  if (wait_ms == 0) {
    // sh puts the program in the background and ends; the program is then
    // nobody's child of ours. "$0" "$@" passes every argument untouched.
    const char* args[kMaxArgs + 4] = {"/bin/sh", "-c", "\"$0\" \"$@\" </dev/null >/dev/null &"};
    int n = 3;
    for (int i = 0; argv[i] != nullptr; i++) {
      if (n >= kMaxArgs + 3) return IO_RUN_FAILED;
      args[n++] = argv[i];
    }
    args[n] = nullptr;
    if (!io_find_program(argv[0], nullptr, 0)) return IO_RUN_FAILED;
    if (spawn(args, &pid) != 0) return IO_RUN_FAILED;
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? IO_RUN_STARTED : IO_RUN_FAILED;
  }
  int err = spawn(argv, &pid);
  if (err != 0) {
    log_message("io_run: %s: %s\n", argv[0], std::strerror(err));
    return IO_RUN_FAILED;
  }
  return wait_for(pid, wait_ms, status);
}
