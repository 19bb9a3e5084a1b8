// The whole game killed while it saves: the game (the real one, started on the
// tests' clock so the splash does not hold it) runs headless in a
// game directory of its own with the save drill on (it writes a box, plays
// and leaves a puzzle, and every few rounds closes, saving the shelf and the
// settings, and hangs a picture in the gallery), and is killed with SIGKILL at random moments, hundreds of
// times, restarting each time. After every kill each file the game keeps must read with the game's own
// readers and hold either the last finished save or the one that was under way: nothing lost, nothing torn.
//
// VINDRAL_KILLS sets how many kills (200 by default), VINDRAL_KILL_SEED the
// random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/ini.h"
#include "io/mem.h"
#include "kernel/save_drill.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/save.h"
#include "rooms/box.h"
#include "rooms/gallery.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlayed = "Harbour at Dusk";
constexpr const char* kConfig = "sfiles/config.ini";

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != 0 ? std::atoi(v) : fallback;
}

// What the drill's log lines said of one run: for each step, the last round finished.
struct RunLog {
  std::map<std::string, int> last;
  std::string step;     // the last step the drill logged
  bool closing = false;  // the game was on its way down
  bool closed = false;  // the game went all the way down (memory report written)
};

RunLog read_log(const std::string& path) {
  RunLog r;
  std::ifstream f(path);
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("io_mem_done: nfreemem", 0) == 0) r.closed = true;
    const std::string head = "save drill: ";
    if (line.rfind(head, 0) != 0) continue;
    std::string rest = line.substr(head.size());
    size_t sp = rest.rfind(' ');
    if (sp == std::string::npos) continue;
    r.step = rest.substr(0, sp);
    r.last[r.step] = std::atoi(rest.c_str() + sp + 1);
    r.closing |= r.step == "closing";
  }
  return r;
}

int get(const RunLog& r, const char* step, int fallback = -1) {
  auto it = r.last.find(step);
  return it == r.last.end() ? fallback : it->second;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-kill-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
  }
  void TearDown() override {
    if (chdir(cwd_) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
    if (!HasFailure()) fs::remove_all(home_);
  }

  // Starts the game with the drill from round first; the child's pid.
  pid_t start(int first, int rounds = 4) {
    std::string drill = std::string(SAVE_DRILL_ENV) + "=" + kPlayed + "," + std::to_string(first) + "," +
                        std::to_string(rounds);
    std::vector<std::string> env = {"VINDRAL_HOME=" + home_, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    drill, "ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e != nullptr; e++) {
      std::string s = *e;
      if (s.rfind("VINDRAL_HOME=", 0) != 0 && s.rfind("SDL_", 0) != 0 && s.rfind("ASAN_OPTIONS=", 0) != 0 &&
          s.rfind(SAVE_DRILL_ENV, 0) != 0)
        env.push_back(s);
    }
    std::vector<std::string> args = {VINDRAL_DRILL_GAME, "-window", "800x600", "-debug", "1"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
  }

  // Every file the game keeps, read back in the game directory with the game's readers.
  void check_files(const RunLog& run, int kill_no) {
    const bool closed = run.closed;
    ASSERT_EQ(chdir(home_.c_str()), 0);
    SCOPED_TRACE("after kill " + std::to_string(kill_no));
    box_set_dir("puzzles");

    // Every box on disk reads whole; none of the shipped ones has gone.
    std::set<std::string> boxes;
    for (const auto& e : fs::directory_iterator("puzzles")) {
      std::string name = e.path().filename().string();
      if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".pzl") != 0) continue;
      name.resize(name.size() - 4);
      int32_t id[PUZZLE_ID_WORDS];
      puzzle_desc d;
      EXPECT_EQ(box_read(name.c_str(), id, &d, 0), 1) << "box " << name;
      boxes.insert(name);
    }
    EXPECT_EQ(boxes.size(), samples_ + (box_done_ >= 0 ? 1u : 0u));

    // The drill's box: the last one written, or the one under way.
    int32_t id[PUZZLE_ID_WORDS];
    puzzle_desc d;
    if (box_done_ >= 0) {
      ASSERT_EQ(box_read(SAVE_DRILL_BOX, id, &d, BOX_PART_PICTURE), 1);
      int done = std::max(box_done_, get(run, "box")), writing = get(run, "writing box");
      EXPECT_TRUE(d.music_param == done || d.music_param == writing)
          << "box of round " << d.music_param << ", finished " << done << ", under way " << writing;
      seen_box_ = d.music_param;
    }
    box_delete_temp();

    // The saved game: the pieces of the last save, or of the one under way.
    if (saved_ >= 0) {
      ASSERT_EQ(box_read(kPlayed, id, &d, 0), 1);
      ASSERT_EQ(cut_cache_read(kPlayed, id), 1);
      table_set_size(800, 600);  // places are kept from the middle of the game's table
      save_header h;
      ASSERT_EQ(save_read(kPlayed, id, &h), 1);
      int x = pieces()[0].x, done = std::max(saved_, get(run, "saved")), saving = get(run, "saving");
      EXPECT_TRUE(x == save_drill_piece_x(done) || (saving >= 0 && x == save_drill_piece_x(saving)))
          << "first piece at " << x << ", saved round " << done << ", under way " << saving;
      seen_saved_ = saving >= 0 && x == save_drill_piece_x(saving) ? saving : done;
      piece_table_free();
      shape_table_free();
      table_set_size(0, 0);
    }

    // The gallery: the last one saved, or the one under way.
    if (gallery_done_ >= 0) {
      ASSERT_EQ(gallery_load(GALLERY_FILE), 1);
      int done = std::max(gallery_done_, get(run, "gallery")), writing = get(run, "writing gallery");
      int count = gallery_slot(0)->count;
      EXPECT_TRUE(count == done || count == writing)
          << "gallery of round " << count << ", saved " << done << ", under way " << writing;
      seen_gallery_ = count;
      gallery_free();
    }

    // The shelf: every listed box has its place; once a whole close has saved
    // it, it is the list of that close or the whole list of the next one.
    std::set<std::string> listed;
    for (int n = 0;; n++) {
      char key[16], name[300];
      std::snprintf(key, sizeof key, "%i", n);
      if (ini_get_text(kConfig, "BOXNAMES", key, name, sizeof name) <= 0) break;
      int x, y;
      EXPECT_EQ(ini_get_int2(kConfig, "BOXPOSS", key, &x, &y), 1) << "place of " << name;
      listed.insert(name);
    }
    if (closed) {
      listed_at_close_ = listed;
    } else if (shelf_saved_) {
      EXPECT_TRUE(listed == listed_at_close_ || listed == boxes) << "the shelf is torn: " << listed.size()
                                                                  << " boxes listed";
    }

    // The settings: what the last close wrote is still there.
    if (shelf_saved_) {
      int w = 0, h = 0, ghost = -1;
      EXPECT_EQ(ini_get_int2(kConfig, "MAIN", "OldScreenSize", &w, &h), 1);
      EXPECT_EQ(ini_get_int(kConfig, "PLAYROOM", "GhostVisible", &ghost), 1);
      EXPECT_TRUE(ghost == 0 || ghost == 1);
    }
    ASSERT_EQ(chdir(cwd_), 0);
  }

  // What the files held after a run is the "old good" state of the next: the
  // last save finished, or the one under way when it got there in time.
  void advance(const RunLog& run) {
    box_done_ = std::max(get(run, "box", box_done_), seen_box_);
    saved_ = std::max(get(run, "saved", saved_), seen_saved_);
    gallery_done_ = std::max(get(run, "gallery", gallery_done_), seen_gallery_);
    if (run.closed) shelf_saved_ = true;
  }

  std::string home_;
  char cwd_[4096];
  size_t samples_ = 0;
  int box_done_ = -1, saved_ = -1;
  int gallery_done_ = -1;
  int seen_box_ = -1, seen_saved_ = -1, seen_gallery_ = -1;  // the rounds the files held at the last check
  bool shelf_saved_ = false;
  std::set<std::string> listed_at_close_;
};

TEST_F(KillTest, AGameKilledWhileSavingKeepsEveryFileWhole) {
  const int kills = env_int("VINDRAL_KILLS", 200);
  const unsigned seed = static_cast<unsigned>(env_int("VINDRAL_KILL_SEED", 20261212));
  std::mt19937 rng(seed);
  // Runs of one or two rounds, so that the kills strike the closing (shelf,
  // settings) about as often as the rounds' saves.
  std::uniform_int_distribution<int> moment_ms(0, 900), rounds(1, 2);
  RecordProperty("seed", static_cast<int>(seed));

  // A first run all the way through: the samples on the shelf, a first save of everything.
  int round = 0;
  pid_t pid = start(round);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  RunLog run = read_log(home_ + "/application.log");
  ASSERT_TRUE(run.closed);
  for (const auto& e : fs::directory_iterator(home_ + "/puzzles")) samples_ += e.path().extension() == ".pzl";
  samples_ -= 1;  // the drill's own box
  advance(run);
  ASSERT_GE(saved_, 0);
  ASSERT_GE(gallery_done_, 0);
  check_files(run, 0);
  round = get(run, "closing") + 1;

  int killed = 0, runs = 0;
  std::map<std::string, int> moments;
  while (killed < kills && !HasFatalFailure()) {
    pid = start(round, rounds(rng));
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment_ms(rng)));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    runs++;
    run = read_log(home_ + "/application.log");
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      killed++;
      // Where the kill struck: in a save ("writing box", "saving", "writing gallery"),
      // between them, while closing (the shelf and the settings), or while starting.
      moments[run.closing ? "closing" : run.step.empty() ? "starting" : "after " + run.step]++;
    } else {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    check_files(run, killed);
    if (HasFailure()) break;
    advance(run);
    int last = round;
    for (const auto& [step, n] : run.last) last = std::max(last, n);
    round = last + 1;
  }
  EXPECT_GE(killed, kills) << "after " << runs << " runs";
  std::string where;
  for (const auto& [m, n] : moments) where += " " + m + ": " + std::to_string(n) + ";";
  std::printf("%i kills in %i runs;%s\n", killed, runs, where.c_str());

  // The game that comes up after all that plays on and closes cleanly.
  pid = start(round);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  run = read_log(home_ + "/application.log");
  EXPECT_TRUE(run.closed);
  EXPECT_EQ(get(run, "saved"), round + 3);
  std::string log;
  {
    std::ifstream f(home_ + "/application.log");
    std::stringstream s;
    s << f.rdbuf();
    log = s.str();
  }
  EXPECT_EQ(log.find("ngetmem!=nfreemem"), std::string::npos);
}

}  // namespace
