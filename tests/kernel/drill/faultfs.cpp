// The fault injector (see faultfs.h). Each wrapped call asks step() first:
// counted calls that reach the chosen number fail or end the process there.
// Buffered writes are faulted where they would meet the disk's refusal too:
// at fwrite, and at the flush or close of a stream holding unwritten bytes.
#include "tests/kernel/drill/faultfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
int __real_open(const char* path, int flags, ...);
FILE* __real_fopen(const char* path, const char* mode);
size_t __real_fwrite(const void* p, size_t size, size_t n, FILE* f);
int __real_fputs(const char* s, FILE* f);
int __real_fflush(FILE* f);
int __real_fclose(FILE* f);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
int __real_remove(const char* path);
int __real_rmdir(const char* path);
int __real_mkdir(const char* path, mode_t mode);
int __real_mkstemp(char* tmpl);
char* __real_mkdtemp(char* tmpl);
}

namespace {

constexpr size_t kTraceSize = 16384;

struct State {
  bool armed = false;
  int at = 0;
  int kind = FAULT_COUNT;
  int err = 0;
  int calls = 0;
  bool hit = false;
  char what[512] = "";
  char trace[kTraceSize] = "";
  size_t trace_len = 0;
};
State g;

// What an open descriptor names, for the trace.
void fd_name(int fd, char* out, size_t size) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%i", fd);
  ssize_t n = readlink(link, out, size - 1);
  out[n > 0 ? n : 0] = 0;
}

enum Verdict { kGo, kFail };

// Counts one call; kFail when it is to fail (errno set), and ends the process
// when it is to end before the call.
Verdict step(const char* call, const char* path) {
  if (!g.armed) return kGo;
  g.calls++;
  if (g.trace_len + 600 < kTraceSize)
    g.trace_len += static_cast<size_t>(std::snprintf(g.trace + g.trace_len, kTraceSize - g.trace_len,
                                                     "%i %s %s\n", g.calls, call, path ? path : ""));
  if (g.calls != g.at || g.kind == FAULT_COUNT) return kGo;
  g.hit = true;
  std::snprintf(g.what, sizeof g.what, "%s %s", call, path ? path : "");
  if (g.kind == FAULT_EXIT_BEFORE) _exit(FAULT_EXIT_CODE);
  if (g.kind == FAULT_ERRNO) {
    errno = g.err;
    return kFail;
  }
  return kGo;
}

// Ends the process after the call when that is the fault.
template <typename T>
T after(T result) {
  if (g.armed && g.hit && g.kind == FAULT_EXIT_AFTER && g.calls == g.at) _exit(FAULT_EXIT_CODE);
  return result;
}

Verdict step_fd(const char* call, int fd) {
  if (!g.armed) return kGo;
  char name[512];
  fd_name(fd, name, sizeof name);
  return step(call, name);
}

bool pending(FILE* f) { return f != nullptr && f->_IO_write_ptr > f->_IO_write_base; }

// Whether n more bytes overflow the stream's buffer, so that the library
// writes to the disk now: a buffered write that stays in memory is no call of
// the system and cannot fail there.
bool spills(FILE* f, size_t n) {
  if (f == stderr || f == stdout) return false;
  size_t room;
  if (f->_IO_buf_base == nullptr) {
    struct stat st;
    room = fstat(fileno(f), &st) == 0 && st.st_blksize > 0 ? static_cast<size_t>(st.st_blksize) : BUFSIZ;
  } else {
    room = static_cast<size_t>(f->_IO_buf_end - f->_IO_write_ptr);
  }
  return n >= room;
}

// A refused write: the stream's unwritten bytes are lost and its error is set.
void refuse(FILE* f) {
  f->_IO_write_ptr = f->_IO_write_base;
  f->_flags |= 0x20;  // the stream's error indicator, as ferror reads it
}

bool writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

}  // namespace

void fault_arm(int at, int kind, int err) {
  g = State{};
  g.at = at;
  g.kind = kind;
  g.err = err;
  g.armed = true;
}

void fault_disarm() { g.armed = false; }
int fault_calls() { return g.calls; }
int fault_hit() { return g.hit ? 1 : 0; }
const char* fault_what() { return g.what; }
const char* fault_trace() { return g.trace; }

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  if (writes(flags) && step("open", path) == kFail) return -1;
  return writes(flags) ? after(__real_open(path, flags, mode)) : __real_open(path, flags, mode);
}

FILE* __wrap_fopen(const char* path, const char* mode) {
  bool w = mode != nullptr && (std::strpbrk(mode, "wa+") != nullptr);
  if (w && step("open", path) == kFail) return nullptr;
  return w ? after(__real_fopen(path, mode)) : __real_fopen(path, mode);
}

size_t __wrap_fwrite(const void* p, size_t size, size_t n, FILE* f) {
  bool w = g.armed && spills(f, size * n);
  if (w && step_fd("write", fileno(f)) == kFail) {
    refuse(f);
    return 0;
  }
  return w ? after(__real_fwrite(p, size, n, f)) : __real_fwrite(p, size, n, f);
}

int __wrap_fputs(const char* s, FILE* f) {
  bool w = g.armed && spills(f, std::strlen(s));
  if (w && step_fd("write", fileno(f)) == kFail) {
    refuse(f);
    return EOF;
  }
  return w ? after(__real_fputs(s, f)) : __real_fputs(s, f);
}

int __wrap_fprintf(FILE* f, const char* format, ...) {
  va_list ap, length;
  va_start(ap, format);
  va_copy(length, ap);
  int n = std::vsnprintf(nullptr, 0, format, length);
  va_end(length);
  bool w = g.armed && n > 0 && spills(f, static_cast<size_t>(n));
  int r;
  if (w && step_fd("write", fileno(f)) == kFail) {
    refuse(f);
    r = -1;
  } else {
    r = std::vfprintf(f, format, ap);
    if (w) r = after(r);
  }
  va_end(ap);
  return r;
}

int __wrap_fflush(FILE* f) {
  if (g.armed && pending(f) && step_fd("write", fileno(f)) == kFail) {
    refuse(f);
    return EOF;
  }
  return pending(f) ? after(__real_fflush(f)) : __real_fflush(f);
}

int __wrap_fclose(FILE* f) {
  if (g.armed && pending(f) && step_fd("write", fileno(f)) == kFail) {
    int err = errno;
    refuse(f);
    __real_fclose(f);
    errno = err;
    return EOF;
  }
  return pending(f) ? after(__real_fclose(f)) : __real_fclose(f);
}

int __wrap_fsync(int fd) {
  struct stat st;
  bool dir = g.armed && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  if (g.armed && step_fd(dir ? "dirsync" : "fsync", fd) == kFail) return -1;
  return after(__real_fsync(fd));
}

int __wrap_rename(const char* from, const char* to) {
  if (g.armed) {
    char both[2 * 256 + 8];
    std::snprintf(both, sizeof both, "%.256s -> %.256s", from, to);
    if (step("rename", both) == kFail) return -1;
  }
  return after(__real_rename(from, to));
}

int __wrap_unlink(const char* path) {
  if (step("unlink", path) == kFail) return -1;
  return after(__real_unlink(path));
}

int __wrap_remove(const char* path) {
  if (step("unlink", path) == kFail) return -1;
  return after(__real_remove(path));
}

int __wrap_rmdir(const char* path) {
  if (step("rmdir", path) == kFail) return -1;
  return after(__real_rmdir(path));
}

int __wrap_mkdir(const char* path, mode_t mode) {
  if (step("mkdir", path) == kFail) return -1;
  return after(__real_mkdir(path, mode));
}

int __wrap_mkstemp(char* tmpl) {
  if (step("open", tmpl) == kFail) return -1;
  return after(__real_mkstemp(tmpl));
}

char* __wrap_mkdtemp(char* tmpl) {
  if (step("mkdir", tmpl) == kFail) return nullptr;
  return after(__real_mkdtemp(tmpl));
}

}  // extern "C"
