// The main of every test program: headless SDL drivers and the data directory
// of this build, so a test program runs the same from ctest or by hand.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" {
// Sanitizer builds: the game copes with a refused allocation itself (the cache
// lets go, then a clear fatal message), so the allocator must return null.
const char* __asan_default_options() { return "detect_leaks=1:allocator_may_return_null=1"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// fontconfig loses a few bytes while it parses the system's font configuration,
// once per process; everything the game allocates is still checked.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
}

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VINDRAL_DATA_DIR", VINDRAL_BINARY_DIR "/kernel", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
