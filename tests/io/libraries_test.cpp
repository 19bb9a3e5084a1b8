// The toolkit and the mixer are opened when first needed, not linked: a fresh
// process of the game holds neither, nor the synthesiser the mixer brings,
// until a file dialog or a sound asks for them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "io/audio.h"

namespace {

bool mapped(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);  // the look took a reference of its own
  return handle != nullptr;
}

// Run in a process of its own (the test program started again): a bit for
// each thing that is not as it should be.
int fresh_process() {
  int wrong = 0;
  if (mapped("libgtk-3.so.0")) wrong |= 1;
  if (mapped("libSDL2_mixer-2.0.so.0")) wrong |= 2;
  if (mapped("libfluidsynth.so.3")) wrong |= 4;
  // The first sound opens the mixer (SDL's dummy driver stands for a device).
  if (io_audio_open() != 1 || !mapped("libSDL2_mixer-2.0.so.0")) wrong |= 8;
  io_audio_close();
  return wrong;
}

TEST(Libraries, TheToolkitAndTheMixerWaitUntilTheyAreNeeded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(fresh_process()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
