// The present's loader: the program a present starts with. It reads the
// entries appended to its own image, unpacks the player, the box, the link
// and the deciphered script into a private directory of its own, runs the
// player there, waits for it and removes the directory again. It writes
// nowhere else and runs nothing but the player it unpacked itself.
//
// The private directory goes into the temporary folder ($TMPDIR, else /tmp);
// where programs may not run there (a folder mounted "noexec" is a common
// hardening), into the user's runtime folder ($XDG_RUNTIME_DIR), and then
// into the cache folder ($XDG_CACHE_HOME, else ~/.cache). A folder counts only
// once the player has really been started from it.
//
// What is wrong with a damaged present is said in a message box when the
// desktop's SDL library can be loaded, and on standard error always.
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gift/blowfish.h"
#include "gift/present.h"

namespace {

constexpr const char* kTitle = "Puzzle present";
// The files of the private directory.
constexpr const char* kPlayerFile = "player";
constexpr const char* kScriptFile = "index.ini";
constexpr int kPathSize = 4096;
// The folders tried for the private directory, and what the receiver is told.
constexpr int kPlaces = 3;
constexpr int kReportSize = 3 * kPathSize;

struct State {
  char dir[kPathSize] = "";
  pid_t child = -1;
  uint8_t script[GIFT_SCRIPT_MAX];
  char report[kReportSize] = "";  // why each folder tried would not do
};
State g;

// Tells the receiver what went wrong: a message box when SDL is at hand.
void say(const char* text) {
  std::fprintf(stderr, "%s: %s\n", kTitle, text);
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (sdl == nullptr) return;
  using show_fn = int (*)(uint32_t, const char*, const char*, void*);
  auto show = reinterpret_cast<show_fn>(dlsym(sdl, "SDL_ShowSimpleMessageBox"));
  const char* video = std::getenv("SDL_VIDEODRIVER");
  if (show != nullptr && (video == nullptr || std::strcmp(video, "dummy") != 0))
    show(0x10 /* an error */, kTitle, text, nullptr);
  dlclose(sdl);
}

int remove_one(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void remove_dir() {
  if (g.dir[0] != 0) nftw(g.dir, remove_one, 16, FTW_DEPTH | FTW_PHYS);
  g.dir[0] = 0;
}

// A signal to the loader reaches the player; the loader still cleans up after it.
void forward(int sig) {
  if (g.child > 0) kill(g.child, sig);
}

// Copies an entry's data into a new file of the private directory.
bool unpack(FILE* self, const gift_entry& e, const char* name, mode_t mode) {
  char path[kPathSize];
  if (std::snprintf(path, sizeof path, "%s/%s", g.dir, name) >= static_cast<int>(sizeof path)) return false;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = std::fseek(self, e.offset, SEEK_SET) == 0;
  char piece[GIFT_CIPHER_CHUNK];
  for (long left = e.length; ok && left > 0;) {
    size_t n = left < GIFT_CIPHER_CHUNK ? static_cast<size_t>(left) : sizeof piece;
    ok = std::fread(piece, 1, n, self) == n && write(fd, piece, n) == static_cast<ssize_t>(n);
    left -= static_cast<long>(n);
  }
  ok = close(fd) == 0 && ok;
  return ok;
}

bool write_script(long length) {
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s/%s", g.dir, kScriptFile);
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, g.script, static_cast<size_t>(length)) == length;
  return close(fd) == 0 && ok;
}

// Notes why a folder would not do, for the message when none does.
void note(const char* folder, const char* why) {
  size_t n = std::strlen(g.report);
  std::snprintf(g.report + n, sizeof g.report - n, "\n%s: %s", folder, why);
}

// The folders to try, in order; folders that are not there or not absolute
// are left out, and the cache folder is made when missing (its path is put
// into made then, else made is "").
int places(char out[kPlaces][kPathSize], char made[kPathSize]) {
  int n = 0;
  auto add = [&](const char* dir) {
    struct stat st;
    if (dir == nullptr || dir[0] != '/' || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return;
    for (int i = 0; i < n; i++)
      if (std::strcmp(out[i], dir) == 0) return;
    std::snprintf(out[n++], kPathSize, "%s", dir);
  };
  add(std::getenv("TMPDIR"));
  if (n == 0) add("/tmp");
  add(std::getenv("XDG_RUNTIME_DIR"));
  char cache[kPathSize] = "";
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/')
    std::snprintf(cache, sizeof cache, "%s", xdg);
  else if (home != nullptr && home[0] == '/')
    std::snprintf(cache, sizeof cache, "%s/.cache", home);
  made[0] = 0;
  if (cache[0] != 0 && mkdir(cache, 0700) == 0) std::snprintf(made, kPathSize, "%s", cache);
  add(cache[0] != 0 ? cache : nullptr);
  return n;
}

// Starts the unpacked player; its process id, or 0 with errno set when no
// program could be run from the directory (the child reports a failed exec
// through a pipe that a successful one closes).
pid_t start_player(int argc, char** argv) {
  char player[kPathSize];
  std::snprintf(player, sizeof player, "%s/%s", g.dir, kPlayerFile);
  // The player's switches ("-window 800x600", "-debug 1") come after the directory.
  char** args = static_cast<char**>(std::calloc(static_cast<size_t>(argc) + 2, sizeof(char*)));
  int fds[2];
  if (args == nullptr || pipe2(fds, O_CLOEXEC) != 0) {
    std::free(args);
    return 0;
  }
  args[0] = player;
  args[1] = g.dir;
  for (int i = 1; i < argc; i++) args[i + 1] = argv[i];
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    execv(player, args);
    int e = errno;
    ssize_t w = write(fds[1], &e, sizeof e);
    (void)w;
    _exit(127);
  }
  int e = errno;
  std::free(args);
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    errno = e;
    return 0;
  }
  ssize_t got;
  while ((got = read(fds[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  if (got != static_cast<ssize_t>(sizeof e)) return child;
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  errno = e;
  return 0;
}

// Waits for the player, passing signals on; its exit code.
int wait_player(pid_t child) {
  g.child = child;
  signal(SIGINT, forward);
  signal(SIGTERM, forward);
  signal(SIGHUP, forward);
  int status = 0;
  while (waitpid(g.child, &status, 0) < 0 && errno == EINTR) {
  }
  g.child = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Unpacks everything into a new private directory in folder; false (the
// directory gone again) when that cannot be done.
bool unpack_all(FILE* self, const gift_entry* entries, int count, long script_length, const char* folder) {
  struct statvfs fs;
  if (statvfs(folder, &fs) == 0 && (fs.f_flag & ST_NOEXEC)) {
    note(folder, "programs may not run there (mounted noexec)");
    return false;
  }
  std::snprintf(g.dir, sizeof g.dir, "%s/present-XXXXXX", folder);
  if (mkdtemp(g.dir) == nullptr) {
    g.dir[0] = 0;
    note(folder, std::strerror(errno));
    return false;
  }
  bool ok = unpack(self, *gift_find_entry(entries, count, GIFT_PLAYER_ENTRY), kPlayerFile, 0700) &&
            unpack(self, *gift_find_entry(entries, count, GIFT_BOX_ENTRY), GIFT_BOX_ENTRY, 0600) &&
            write_script(script_length);
  const gift_entry* link = gift_find_entry(entries, count, GIFT_LINK_ENTRY);
  if (ok && link != nullptr) ok = unpack(self, *link, GIFT_LINK_ENTRY, 0600);
  if (!ok) {
    note(folder, "there is no room for the present's files");
    remove_dir();
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  FILE* self = std::fopen("/proc/self/exe", "rb");
  if (self == nullptr) {
    say("The present cannot read itself.");
    return 1;
  }
  std::fseek(self, 0, SEEK_END);
  long size = std::ftell(self);
  long start = gift_image_end(self, size);
  gift_entry entries[GIFT_MAX_ENTRIES];
  int count = start > 0 ? gift_read_entries(self, start, size, entries, GIFT_MAX_ENTRIES) : -1;
  const char* wrong = count < 0 ? "The present is damaged: its parts do not add up." : nullptr;
  if (wrong == nullptr) wrong = gift_check_entries(self, entries, count);
  // The script must decipher into the player's settings.
  const gift_entry* script = wrong == nullptr ? gift_find_entry(entries, count, GIFT_SCRIPT_ENTRY) : nullptr;
  if (script != nullptr) {
    bool read = std::fseek(self, script->offset, SEEK_SET) == 0 &&
                std::fread(g.script, 1, static_cast<size_t>(script->length), self) ==
                    static_cast<size_t>(script->length);
    uint8_t key[GIFT_KEY_SIZE];
    gift_key(key);
    blowfish_init(key, GIFT_KEY_SIZE);
    if (read) gift_cipher_memory(g.script, script->length, 1);
    if (!read || !gift_script_ok(reinterpret_cast<const char*>(g.script), script->length))
      wrong = "The present is damaged: its settings cannot be read.";
  }
  if (wrong != nullptr) {
    std::fclose(self);
    say(wrong);
    return 1;
  }
  // The private directory, readable by this user alone, in the first folder
  // from which the player really starts.
  char folders[kPlaces][kPathSize];
  char made_cache[kPathSize];
  int n = places(folders, made_cache);
  pid_t child = 0;
  for (int i = 0; i < n && child == 0; i++) {
    if (!unpack_all(self, entries, count, script->length, folders[i])) continue;
    child = start_player(argc, argv);
    if (child == 0) {
      char why[256];
      std::snprintf(why, sizeof why, "programs cannot run there (%s)", std::strerror(errno));
      note(folders[i], why);
      remove_dir();
    }
  }
  std::fclose(self);
  int code = 1;
  if (child > 0) {
    code = wait_player(child);
    if (code == 127) say("The present's player cannot run on this computer.");
  } else {
    char text[kReportSize + 256];
    std::snprintf(text, sizeof text,
                  "The present cannot start: none of these folders lets it run its player.%s", g.report);
    say(text);
  }
  remove_dir();
  // A cache folder made for the present alone goes again (only when still empty).
  if (made_cache[0] != 0) rmdir(made_cache);
  return code;
}
