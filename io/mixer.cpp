// The mixer library, opened on first use and never closed: its audio thread
// and its decoders live as long as the game.
#include "io/mixer.h"

#include <dlfcn.h>

#include "io/log.h"

namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

struct State {
  int state = 0;  // 0 not tried, 1 open, -1 missing or incomplete
  io_mixer_calls calls{};
};
State g;

template <typename F>
bool find(void* lib, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(lib, name));
  return *out != nullptr;
}

}  // namespace

int io_mixer_open() {
  if (g.state != 0) return g.state > 0;
  g.state = -1;
  void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    log_message("io_mixer_open: %s cannot be opened (%s); sound is off\n", kLibrary, dlerror());
    return 0;
  }
  bool ok = true;
#define IO_MIXER_FIND(name) ok = find(lib, #name, &g.calls.name) && ok;
  IO_MIXER_CALLS(IO_MIXER_FIND)
#undef IO_MIXER_FIND
  if (!ok) {
    log_message("io_mixer_open: %s lacks a call the game makes; sound is off\n", kLibrary);
    return 0;
  }
  g.state = 1;
  return 1;
}

const io_mixer_calls& io_mixer() { return g.calls; }
