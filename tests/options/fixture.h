// The whole game headless with a data directory of its own (the built pack,
// the sample boxes and the help page, plus whatever language and help files a
// test ships), a fake xdg-open first on the PATH that writes down what it was
// asked to open, and a script for the modal windows that keeps its place
// across one modal window ending and the next one opening.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "io/mem.h"
#include "io/mem_probe.h"
#include "tests/harness/harness.h"
#include "tests/io/scratch.h"
#include "ui/window.h"

namespace opt {

namespace fs = std::filesystem;

inline void write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Steps run one per pass of whichever modal loop is running, the clock moved
// on by ms_per_pass each pass. A modal window that outlives the steps by far
// is ended and reported, so no test can hang.
struct Script {
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  int spare = 0;
  uint32_t ms_per_pass = 1;
  static void run(int, void* user) {
    auto* s = static_cast<Script*>(user);
    io_clock_advance(s->ms_per_pass);
    if (s->next < s->steps.size()) {
      auto step = s->steps[s->next++];
      if (step) step();
    } else if (++s->spare > 2000 && window_in_modal()) {
      ADD_FAILURE() << "a modal window outlived its script";
      window_end_modal(-2, 0);
    }
  }
};

// A left click as SDL delivers it.
inline void click(int x, int y, int button = 1) {
  harness::mouse_move(x, y);
  harness::mouse_down(x, y, button);
  harness::mouse_up(x, y, button);
}

inline void press(int sym) {
  harness::key_down(sym);
  harness::key_up(sym);
}

class Game : public ::testing::Test {
 protected:
  Game() : data_env_("VINDRAL_DATA_DIR", nullptr), path_env_("PATH", nullptr) {
    char tmpl[] = "/tmp/vindral-options-XXXXXX";
    scratch_ = mkdtemp(tmpl) != nullptr ? tmpl : "/tmp";
    const std::string built = VINDRAL_BINARY_DIR "/kernel";
    fs::create_directories(data() + "/sfiles/ml");
    fs::create_symlink(built + "/data.pck", data() + "/data.pck");
    if (fs::exists(built + "/samples")) fs::create_directory_symlink(built + "/samples", data() + "/samples");
    fs::copy_file(built + "/sfiles/ml/vindral.html", data() + "/sfiles/ml/vindral.html");
    setenv("VINDRAL_DATA_DIR", data().c_str(), 1);
    fs::create_directories(scratch_ + "/bin");
    scratch::script(scratch_ + "/bin/xdg-open", "for a in \"$@\"; do echo \"$a\"; done >> \"" + scratch_ +
                                                    "/calls\"\necho \"-- xdg-open\" >> \"" + scratch_ +
                                                    "/calls\"");
    setenv("PATH", (scratch_ + "/bin").c_str(), 1);
  }
  ~Game() override {
    io_dialog_set_script(nullptr, nullptr);
    if (harness::running()) {
      harness::stop();
      EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind";
    }
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  // The shipped files of this game, and the force-feedback mouse among them.
  std::string data() const { return scratch_ + "/data"; }
  void ship(const std::string& name, const std::string& text) { write(data() + "/" + name, text); }
  void ship_feedback_mouse() {
    fs::create_symlink(VINDRAL_BINARY_DIR "/tests/fbmouse/libfbmouse.so", data() + "/libfbmouse.so");
  }
  // A file of the player's game directory (the game must be running).
  std::string home(const std::string& name) const { return harness::home() + "/" + name; }

  // What the fake xdg-open was asked, one argument a line, each call ended by
  // "-- xdg-open"; it runs on its own, so this waits a moment for it.
  std::string opened(int calls = 1) {
    for (int waited = 0; waited < 5000; waited += 10) {
      std::string text = read(scratch_ + "/calls");
      size_t n = 0;
      for (size_t at = text.find("-- xdg-open"); at != std::string::npos;
           at = text.find("-- xdg-open", at + 1))
        n++;
      if (static_cast<int>(n) >= calls) return text;
      usleep(10000);
    }
    return read(scratch_ + "/calls");
  }
  void forget_opened() { fs::remove(scratch_ + "/calls"); }

  // Runs the steps in the modal windows the next call opens.
  void script(std::vector<std::function<void()>> steps, uint32_t ms_per_pass = 1) {
    script_ = Script{};
    script_.steps = std::move(steps);
    script_.ms_per_pass = ms_per_pass;
    io_dialog_set_script(&Script::run, &script_);
  }
  static std::vector<std::function<void()>> idle(int n) { return std::vector<std::function<void()>>(n); }
  static std::vector<std::function<void()>> join(
      std::initializer_list<std::vector<std::function<void()>>> parts) {
    std::vector<std::function<void()>> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  std::string scratch_;
  scratch::Env data_env_, path_env_;
  Script script_;
};

}  // namespace opt
