// Readers that end the game on a damaged file (the data pack, the curves, the
// language file) do so through io_fatal, which would end the fuzzer too. The
// fuzz targets of those readers are linked with the game's fatal end, its
// block allocator and fopen/fclose wrapped (see CMakeLists.txt): a fatal end
// becomes an exception that the target catches, and whatever the reader held
// when it gave up (blocks, open files) is let go, as the ending process would.
// Blocks and files are only followed while an input runs; a block still held
// after a normal return is the reader's leak and the sanitizer reports it.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

// Thrown in place of ending the game; what the fatal message said.
struct fuzz_fatal_end {
  char message[256];
};

namespace fuzz_fatal_detail {
struct Ledger {
  bool on = false;
  std::unordered_set<void*> blocks;
  std::unordered_set<FILE*> files;
};
inline Ledger& ledger() {
  static Ledger* l = new Ledger;  // never destroyed: blocks may be freed after exit starts
  return *l;
}
}  // namespace fuzz_fatal_detail

extern "C" {
// The real functions (C++ names as the linker sees them).
void* __real__Z12io_mem_allocm(size_t size);
void* __real__Z14io_mem_reallocPvm(void* block, size_t size);
void __real__Z11io_mem_freePv(void* block);
FILE* __real_fopen(const char* path, const char* mode);
int __real_fclose(FILE* f);
}

// Runs one input through body; a fatal end is caught, then cleanup (the
// modules' own "done" calls) runs, then whatever the reader still held is
// let go. Returns 1 when body ended fatally.
template <typename Body, typename Cleanup>
int fuzz_run_guarded(Body body, Cleanup cleanup) {
  auto& l = fuzz_fatal_detail::ledger();
  l.blocks.clear();
  l.files.clear();
  l.on = true;
  int fatal = 0;
  try {
    body();
  } catch (const fuzz_fatal_end&) {
    fatal = 1;
  }
  cleanup();
  l.on = false;
  if (fatal) {
    for (void* b : l.blocks) __real__Z11io_mem_freePv(b);
    for (FILE* f : l.files) __real_fclose(f);
  }
  l.blocks.clear();
  l.files.clear();
  return fatal;
}

// The wrapped functions: defined once, in the one source of each target.
#ifndef FUZZ_FATAL_NO_WRAPPERS
extern "C" {
[[noreturn]] void __wrap__Z8io_fatalPKcz(const char* format, ...) {
  fuzz_fatal_end e;
  e.message[0] = 0;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(e.message, sizeof e.message, format, args);
    va_end(args);
  }
  if (!fuzz_fatal_detail::ledger().on) {
    std::fprintf(stderr, "fatal outside an input: %s\n", e.message);
    std::abort();
  }
  throw e;
}
void* __wrap__Z12io_mem_allocm(size_t size) {
  void* b = __real__Z12io_mem_allocm(size);
  auto& l = fuzz_fatal_detail::ledger();
  if (l.on && b != nullptr) l.blocks.insert(b);
  return b;
}
void* __wrap__Z14io_mem_reallocPvm(void* block, size_t size) {
  auto& l = fuzz_fatal_detail::ledger();
  bool known = block != nullptr && l.blocks.erase(block) != 0;
  void* b = block == nullptr ? __wrap__Z12io_mem_allocm(size) : __real__Z14io_mem_reallocPvm(block, size);
  if (l.on && b != nullptr && (known || block == nullptr)) l.blocks.insert(b);
  return b;
}
void __wrap__Z11io_mem_freePv(void* block) {
  fuzz_fatal_detail::ledger().blocks.erase(block);
  __real__Z11io_mem_freePv(block);
}
char* __wrap__Z9io_strdupPKc(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(__wrap__Z12io_mem_allocm(n));
  std::memcpy(copy, text, n);
  return copy;
}
FILE* __wrap_fopen(const char* path, const char* mode) {
  FILE* f = __real_fopen(path, mode);
  auto& l = fuzz_fatal_detail::ledger();
  if (l.on && f != nullptr) l.files.insert(f);
  return f;
}
int __wrap_fclose(FILE* f) {
  fuzz_fatal_detail::ledger().files.erase(f);
  return __real_fclose(f);
}
}
#endif
