/*
 * Drives the whole game from tests through one shared state record. start sets up a game
 * directory, the environment and a manual clock, then calls kernel_start. step and advance run the
 * loop and stop the game once it asks to close. The input helpers build zeroed SDL events, stamp
 * them with the game clock and queue them for the next step.
 */
#include "tests/harness/harness.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/video.h"
#include "io/video_probe.h"
#include "kernel/startup.h"
#include "kernel/startup_probe.h"

namespace harness {
namespace {

// running keeps stop from calling kernel_stop twice; cwd is the directory restored after the run;
// keep_on_exit applies only when the game closes itself inside step.
struct State {
  bool running = false;
  std::string home;
  std::string cwd;
  bool keep_on_exit = false;
};
State g;

// Stamped with the game's own clock, so queued input carries the manually moved time.
void push(SDL_Event& e) {
  e.common.timestamp = io_now();
  SDL_PushEvent(&e);
}

void button(int type, int x, int y, int b) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = static_cast<uint32_t>(type);
  // Button 2 is right; every other value becomes left.
  e.button.button = static_cast<uint8_t>(b == 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  push(e);
}

void key(int type, int sym, int mod) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = static_cast<uint32_t>(type);
  e.key.keysym.sym = sym;
  e.key.keysym.mod = static_cast<uint16_t>(mod);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  // SDL's modifier state is set too, so code that reads it agrees with the event.
  SDL_SetModState(static_cast<SDL_Keymod>(mod));
  push(e);
}

}  // namespace

bool start(const std::vector<std::string>& args, const std::string& home) {
  if (g.running) stop();
  char tmpl[] = "/tmp/vindral-test-XXXXXX";
  // A temporary directory is made only when no home is given; tmpl then holds its name.
  if (home.empty() && mkdtemp(tmpl) == nullptr) return false;
  g.home = home.empty() ? tmpl : home;
  char cwd[4096];
  g.cwd = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  setenv("VINDRAL_HOME", g.home.c_str(), 1);
  // Overwrite flag 0 keeps drivers the caller already chose; the data directory is likewise set
  // only when absent.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (std::getenv("VINDRAL_DATA_DIR") == nullptr)
    setenv("VINDRAL_DATA_DIR", VINDRAL_BINARY_DIR "/kernel", 1);
  std::vector<std::string> argv_text = {"vindral"};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers stay valid because argv_text outlives kernel_start; the list ends with null as a
  // C argv does.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // With the manual clock, time moves only through advance.
  io_clock_manual(1);
  int code = 0;
  g.running = kernel_start(static_cast<int>(argv_text.size()), argv.data(), &code) != 0;
  // On failure the home is removed even when the caller passed it.
  if (!g.running) {
    if (chdir(g.cwd.c_str()) != 0) return false;
    std::filesystem::remove_all(g.home);
  }
  return g.running;
}

void stop(bool keep_home) {
  if (!g.running) return;
  kernel_stop();
  g.running = false;
  // If the old directory cannot be entered again, the home is left in place.
  if (chdir(g.cwd.c_str()) != 0) return;
  if (!keep_home) remove_home();
}

void remove_home() {
  std::error_code ec;
  if (!g.home.empty()) std::filesystem::remove_all(g.home, ec);
}

void keep_home_on_exit(bool keep) { g.keep_on_exit = keep; }

bool running() { return g.running; }
const std::string& home() { return g.home; }

void step() {
  if (g.running && !io_app_step(0)) {
    // The game asked to close: finish the way the real loop does.
    stop(g.keep_on_exit);
  }
}

// advance(3) gives three one-millisecond moves, each followed by a step, and ends early once the
// game has closed.
void advance(uint32_t ms) {
  for (uint32_t i = 0; i < ms && g.running; i++) {
    io_clock_advance(1);
    step();
  }
}

void mouse_move(int x, int y, bool left_held, bool right_held) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = (left_held ? SDL_BUTTON_LMASK : 0) | (right_held ? SDL_BUTTON_RMASK : 0);
  push(e);
}

void mouse_down(int x, int y, int b) { button(SDL_MOUSEBUTTONDOWN, x, y, b); }
void mouse_up(int x, int y, int b) { button(SDL_MOUSEBUTTONUP, x, y, b); }
void key_down(int sym, int mod) { key(SDL_KEYDOWN, sym, mod); }
void key_up(int sym, int mod) { key(SDL_KEYUP, sym, mod); }

void window_event(int event, int data1, int data2) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<uint8_t>(event);
  e.window.data1 = data1;
  e.window.data2 = data2;
  push(e);
}

uint32_t pixel(int x, int y) {
  int pitch = 0;
  const uint8_t* p = io_video_pixels(&pitch);
  // Outside the frame, or with no buffer, the result is 0, the same as black.
  if (p == nullptr || x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
  // Three bytes per pixel in blue, green, red order, so byte 2 is red.
  p += static_cast<ptrdiff_t>(y) * pitch + x * 3;
  return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

bool save_bmp(const std::string& path) { return io_video_save_bmp(path.c_str()) != 0; }

}  // namespace harness
