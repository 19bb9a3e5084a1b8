// Replacing files safely: the new bytes go to "<path>.new", are synced, and
// the rename puts them in place in one step; the directory is synced after it
// so the rename survives a power cut too. A ".new" left by a crash is
// overwritten by the next save of that file, and removed at the next start.
#include "io/diskio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

FILE* disk_create(disk_new* f, const char* path) {
  f->file = nullptr;
  f->path[0] = f->aside[0] = 0;
  if (path == nullptr || path[0] == 0 || std::strlen(path) >= sizeof f->path) return nullptr;
  std::snprintf(f->path, sizeof f->path, "%s", path);
  std::snprintf(f->aside, sizeof f->aside, "%s.new", path);
  struct stat st;
  mode_t mode = stat(path, &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 0777) : 0666;
  int fd = open(f->aside, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return nullptr;
  f->file = fdopen(fd, "wb");
  if (f->file == nullptr) {
    close(fd);
    unlink(f->aside);
  }
  return f->file;
}

int disk_commit(disk_new* f) {
  if (f->file == nullptr) return 0;
  bool ok = std::fflush(f->file) == 0 && std::ferror(f->file) == 0 && fsync(fileno(f->file)) == 0;
  ok = std::fclose(f->file) == 0 && ok;
  f->file = nullptr;
  if (!ok || std::rename(f->aside, f->path) != 0) {
    unlink(f->aside);
    return 0;
  }
  io_sync_dir_of(f->path);
  return 1;
}

void disk_discard(disk_new* f) {
  if (f->file == nullptr) return;
  std::fclose(f->file);
  f->file = nullptr;
  unlink(f->aside);
}

int disk_put32(FILE* file, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  const uint8_t raw[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return std::fwrite(raw, 1, 4, file) == 4 ? 1 : 0;
}

int disk_get32(FILE* file, int32_t* value) {
  uint8_t raw[4];
  if (std::fread(raw, 1, 4, file) != 4) return 0;
  *value = static_cast<int32_t>(static_cast<uint32_t>(raw[0]) | static_cast<uint32_t>(raw[1]) << 8 |
                                static_cast<uint32_t>(raw[2]) << 16 | static_cast<uint32_t>(raw[3]) << 24);
  return 1;
}

int64_t disk_left(FILE* file) {
  long at = std::ftell(file);
  struct stat st;
  if (at < 0 || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size) - at;
}
