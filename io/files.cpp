// File operations over POSIX. Paths are already "/" paths here, so they go to
// the system as they are. Writes the player would miss go to a new file that is
// renamed over the old one only once it is complete.
#include "io/files.h"

#include "io/diskio.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/app.h"
#include "io/files_probe.h"
#include "io/log.h"
#include "io/mem.h"

namespace {

constexpr int kCopyPiece = 1024;       // io_copy_stream's piece, as the game has always copied
constexpr size_t kFileBuffer = 65536;  // io_copy's buffer

// The one file search that may run at a time.
struct State {
  DIR* dir = nullptr;
  int mode = IO_FIND_FILES;
  char folder[IO_PATH_SIZE] = "";
  char glob[256] = "";
};
State g;

// True only when text and its terminating zero fit; a size of zero or less never fits.
bool fits(const char* text, int size) { return size > 0 && std::strlen(text) < static_cast<size_t>(size); }

// Copies text into out only when it fits whole; a cut path would name another file.
int put(char* out, int size, const char* text) {
  if (out == nullptr || !fits(text, size)) {
    if (out != nullptr && size > 0) out[0] = 0;
    return 0;
  }
  std::memcpy(out, text, std::strlen(text) + 1);
  return 1;
}

bool is_dir(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FILE* io_fopen(const char* path, const char* mode) {
  if (path == nullptr || path[0] == 0 || mode == nullptr) return nullptr;
  FILE* f = std::fopen(path, mode);
  if (f == nullptr) return nullptr;
  struct stat st;
  // fopen of a directory can succeed for reading, so the open stream is checked and closed again.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

void io_fclose(FILE* stream) {
  if (stream != nullptr) std::fclose(stream);
}

int io_remove(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  // A path that is not there already counts as removed; any other failure, such as a directory,
  // gives 0.
  return unlink(path) == 0 || errno == ENOENT ? 1 : 0;
}

int io_mkdir(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  // An existing name is accepted here, and is_dir then rejects one that is a file rather than a
  // directory.
  if (mkdir(path, 0755) != 0 && errno != EEXIST) return 0;
  return is_dir(path) ? 1 : 0;
}

int io_exists(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, R_OK) == 0 ? 1 : 0;
}

int io_copy(const char* from, const char* to) {
  if (from == nullptr || to == nullptr || from[0] == 0 || to[0] == 0) return 0;
  // Non-blocking, so opening a pipe cannot hang; fstat then refuses anything but a regular file.
  int in = open(from, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return 0;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return 0;
  }
  disk_new out;
  if (disk_create(&out, to) == nullptr) {
    close(in);
    return 0;
  }
  // A copy from read-only media ends writable.
  mode_t mask = umask(0);
  // umask can only be read by setting it, so the old mask goes straight back; with a mask of 022
  // the copy gets 0644, whatever mode disk_create took from the old target.
  umask(mask);
  fchmod(fileno(out.file), 0666 & ~mask);
  char* buf = static_cast<char*>(io_mem_alloc(kFileBuffer));
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf, kFileBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (std::fwrite(buf, 1, static_cast<size_t>(n), out.file) != static_cast<size_t>(n)) {
      ok = false;
      break;
    }
  }
  io_mem_free(buf);
  close(in);
  if (!ok) {
    disk_discard(&out);
    return 0;
  }
  // disk_commit syncs the new file, renames it over to and syncs the directory; its result is the
  // copy's.
  return disk_commit(&out);
}

void io_sync_dir_of(const char* path) {
  char dir[IO_PATH_SIZE];
  // The path is cut at its last slash: "/a/b" gives "/a", "/x" gives "/" and "name" gives ".". A
  // failed sync is ignored.
  std::snprintf(dir, sizeof dir, "%s", path);
  char* slash = std::strrchr(dir, '/');
  if (slash == dir)
    slash[1] = 0;
  else if (slash != nullptr)
    *slash = 0;
  else
    std::snprintf(dir, sizeof dir, ".");
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

int io_rename(const char* from, const char* to) {
  if (from == nullptr || to == nullptr || from[0] == 0 || to[0] == 0) return 0;
  // rename replaces to in one step; deleting it first would lose it whenever
  // the rename then fails (a missing from, a full disk).
  if (rename(from, to) == 0) return 1;
  // Only a move across file systems (EXDEV) falls back to copying and then removing from; any
  // other failure returns 0 with both files untouched.
  if (errno != EXDEV || !io_copy(from, to)) return 0;
  unlink(from);
  return 1;
}

namespace {
// Where io_temp_name makes its files when not in the system's temporary directory.
char g_temp_dir[IO_PATH_SIZE] = "";
}  // namespace

void io_temp_set_dir(const char* dir) {
  g_temp_dir[0] = 0;
  if (dir == nullptr || dir[0] == 0) return;
  char whole[PATH_MAX];
  // realpath needs the directory to exist and gives its absolute path; one too long for g_temp_dir
  // is refused too, leaving the system's directory in use.
  if (realpath(dir, whole) == nullptr || std::strlen(whole) >= sizeof g_temp_dir) {
    log_message("io_temp_set_dir: %s: %s\n", dir, std::strerror(errno));
    return;
  }
  std::snprintf(g_temp_dir, sizeof g_temp_dir, "%s", whole);
}

int io_temp_name(const char* prefix, char* out, int size) {
  const char* dir = g_temp_dir;
  // The chosen directory, else TMPDIR; either must be absolute and exist as a directory, or /tmp
  // is used.
  if (dir[0] == 0) dir = std::getenv("TMPDIR");
  if (dir == nullptr || dir[0] != '/' || !is_dir(dir)) dir = "/tmp";
  char pre[4] = "";
  // At most three characters of prefix, with '/' turned into '_' so the name cannot reach into
  // another directory: "a/bc" gives "a_b".
  for (int i = 0; i < 3 && prefix != nullptr && prefix[i] != 0; i++)
    pre[i] = prefix[i] == '/' ? '_' : prefix[i];
  char path[IO_PATH_SIZE];
  // Trailing slashes are trimmed, but a lone "/" is kept; "/tmp/" with prefix "box" makes
  // "/tmp/boxXXXXXX".
  size_t n = std::strlen(dir);
  while (n > 1 && dir[n - 1] == '/') n--;
  // A path that would be cut is refused; put with "" clears out and returns 0.
  if (std::snprintf(path, sizeof path, "%.*s/%sXXXXXX", static_cast<int>(n), dir, pre) >=
      static_cast<int>(sizeof path))
    return put(out, size, "");
  // mkstemp replaces the six X's and creates the file itself, so the name is unique; only the name
  // is kept, and the file stays, empty.
  int fd = mkstemp(path);
  if (fd < 0) {
    log_message("io_temp_name: %s: %s\n", path, std::strerror(errno));
    return put(out, size, "");
  }
  close(fd);
  if (put(out, size, path)) return 1;
  // out is too small for the path: the created file is removed so nothing is left behind.
  unlink(path);
  return 0;
}

int io_start_path(char* out, int size) {
  const char* start = io_start_dir();
  if (start[0] != 0) return put(out, size, start);
  char cwd[IO_PATH_SIZE];
  return put(out, size, getcwd(cwd, sizeof cwd) != nullptr ? cwd : "");
}

int io_find_first(int mode, const char* pattern) {
  // A search still open is ended first, so only one directory stream is held.
  if (g.dir != nullptr) closedir(g.dir);
  g.dir = nullptr;
  if (pattern == nullptr) return 0;
  const char* slash = std::strrchr(pattern, '/');
  const char* glob = slash != nullptr ? slash + 1 : pattern;
  if (slash == pattern) {
    std::snprintf(g.folder, sizeof g.folder, "/");
  } else if (slash != nullptr) {
    int n = static_cast<int>(slash - pattern);
    if (n >= static_cast<int>(sizeof g.folder)) return 0;
    std::snprintf(g.folder, sizeof g.folder, "%.*s", n, pattern);
  } else {
    std::snprintf(g.folder, sizeof g.folder, ".");
  }
  if (!fits(glob, sizeof g.glob)) return 0;
  std::snprintf(g.glob, sizeof g.glob, "%s", glob[0] != 0 ? glob : "*");
  g.mode = mode;
  g.dir = opendir(g.folder);
  return g.dir != nullptr ? 1 : 0;
}

int io_find_next(char* out_name, int size) {
  while (g.dir != nullptr) {
    dirent* e = readdir(g.dir);
    if (e == nullptr) break;
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // Case is ignored, and with FNM_PERIOD a leading dot must be matched by a literal dot, so "*"
    // skips hidden names.
    if (fnmatch(g.glob, name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    char full[IO_PATH_SIZE * 2];
    std::snprintf(full, sizeof full, "%s/%s", g.folder, name);
    struct stat st;
    if (stat(full, &st) != 0) continue;  // a dangling link is neither
    bool want_dir = g.mode == IO_FIND_DIRS;
    if (want_dir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
    if (!fits(name, size)) continue;  // a name that cannot be handed out whole is skipped
    return put(out_name, size, name);
  }
  // Reached at the end of the directory or with no search open: the stream is closed and out
  // cleared.
  if (g.dir != nullptr) closedir(g.dir);
  g.dir = nullptr;
  if (out_name != nullptr && size > 0) out_name[0] = 0;
  return 0;
}

long io_file_size(FILE* stream) {
  if (stream == nullptr) return -1;
  // Seeks to the end to read the length, then back to where it was; a stream that cannot seek
  // gives -1.
  off_t at = ftello(stream);
  if (at < 0 || fseeko(stream, 0, SEEK_END) != 0) return -1;
  off_t end = ftello(stream);
  if (fseeko(stream, at, SEEK_SET) != 0) return -1;
  return static_cast<long>(end);
}

int io_copy_stream(FILE* to, FILE* from, long count) {
  if (to == nullptr || from == nullptr) return 0;
  char buf[kCopyPiece];
  while (count > 0) {
    // 2500 bytes go as 1024, 1024 and 452. A count of zero or less copies nothing and returns 1.
    size_t n = count < kCopyPiece ? static_cast<size_t>(count) : kCopyPiece;
    if (std::fread(buf, 1, n, from) != n) return 0;
    if (std::fwrite(buf, 1, n, to) != n) return 0;
    count -= static_cast<long>(n);
  }
  return 1;
}

char* io_read_text(const char* path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  // Non-blocking, so that a pipe given as a text file cannot hang the game.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return nullptr;
  }
  if (st.st_size > IO_TEXT_MAX) {
    log_message("io_read_text: %s is too large (%lld bytes)\n", path, static_cast<long long>(st.st_size));
    close(fd);
    return nullptr;
  }
  size_t size = static_cast<size_t>(st.st_size);
  char* text = static_cast<char*>(io_mem_alloc(size + 1));
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, text + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank under us: what was read is the text
    got += static_cast<size_t>(n);
  }
  close(fd);
  // Nothing read at all, as with a file emptied since fstat, is treated like an empty file.
  if (got == 0) {
    io_mem_free(text);
    return nullptr;
  }
  text[got] = 0;
  return text;
}
