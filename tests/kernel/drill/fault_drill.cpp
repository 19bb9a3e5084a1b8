// The fault drill: every operation that changes the player's files, run on a
// game directory of its own with each of its calls failed in turn (each errno
// asked for) and the process ended at each call, then the game started again
// on the same directory. After each run every box that was there is still
// whole with its saved game, or the operation is complete; no working or
// half-written file outlives the restart; the game comes up with the shelf;
// and a refused operation was told to the player with a message.
//
// Every run is a process of its own (forked from a parent that never starts
// the game): the operation, then the restart that checks. The parent compares
// the files before and after.
//
//   vindral_fault_drill [--full] [operation ...]
//
// Saving a present makes thousands of calls (the present carries the player
// program): it runs only when named.
//
// Bounded (the default): ENOSPC at every call and the process ended before
// every call. --full: ENOSPC, EIO, EACCES and EROFS, and the end both before
// and after every call. Prints a table line for each operation and every loss;
// exits 1 when there was one.
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gfx/img.h"
#include "gift/gift.h"
#include "gift/gift_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "io/files.h"
#include "puzzle/model.h"
#include "puzzle/playroom.h"
#include "puzzle/playroom_probe.h"
#include "puzzle/save.h"
#include "rooms/box.h"
#include "rooms/create_room.h"
#include "rooms/create_room_probe.h"
#include "rooms/gallery.h"
#include "rooms/gallery_probe.h"
#include "rooms/shelf.h"
#include "rooms/store_room.h"
#include "rooms/store_room_probe.h"
#include "tests/harness/harness.h"
#include "tests/io/scratch.h"
#include "tests/kernel/drill/faultfs.h"
#include "tests/rooms/fixture.h"
#include "tests/ui/modal.h"
#include "ui/msgbox.h"
#include "ui/msgbox_probe.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // path in the game directory -> bytes

// --- what the game is asked and says ---------------------------------------------

// Answers every modal window: a question gets yes, the name box the name the
// operation wants. What each message box said is kept.
struct Modals {
  std::string name;               // typed into the name box
  std::vector<std::string> said;  // the message boxes' texts after the fault
  int current = -1;
  bool naming = false;
  static void run(int pass, void* user) {
    auto* m = static_cast<Modals*>(user);
    io_clock_advance(1);
    if (pass == 0) {
      int w = window_get_modal();
      m->naming = w >= 0 && w == inputbox_window();
      // Only what comes after the fault tells of it; the questions before it do not.
      if (!m->naming && w != gift_dialog_window() && fault_hit()) m->said.push_back(msgbox_current_text());
    }
    if (window_get_modal() >= 0 && window_get_modal() == gift_dialog_window()) {
      if (pass == 3) {
        int x, y;
        modal::centre_of(gift_save_button(), &x, &y);
        modal::click(x, y);
      }
    } else if (m->naming) {
      if (pass == 3) modal::press(SDLK_a, KMOD_LCTRL);
      if (pass == 4) modal::press(SDLK_DELETE);
      if (pass == 5) modal::type(m->name);
      if (pass == 7) modal::press(SDLK_RETURN);
    } else if (pass == 3) {
      modal::press(SDLK_RETURN);
    }
    if (pass > 600 && window_in_modal()) window_end_modal(0, 0);
  }
};
Modals modals;

// --- the game in a child process --------------------------------------------------

bool start_game(const std::string& home) {
  if (!harness::start({"-window", "800x600"}, home)) return false;
  harness::advance(66);
  modals = Modals{};
  io_dialog_set_script(&Modals::run, &modals);
  return true;
}

void frames(int n) { harness::advance(34 * n); }

void choose_only(const char* name) {
  for (box* b = shelf_top(); b != nullptr; b = b->below) {
    b->selected = std::strcmp(b->name, name) == 0;
    b->dirty = 1;
  }
}

// Puts a picture (and a description) where the create room leaves its working files.
void working_files(int w, int h, const char* text) {
  rooms_test::write_jpeg(BOX_PICTURE_FILE, w, h);
  scratch::write(BOX_TEXT_FILE, text);
}

puzzle_desc desc_of(int w, int h) {
  puzzle_desc d{};
  d.piece_size = 40;
  d.edge_type = 1;
  d.pic_width = w;
  d.pic_height = h;
  d.piece_count = (w / 40) * (h / 40);
  d.has_text = 1;
  return d;
}

// Opens a box on the table as the shelf does, moves a piece, and leaves (the game is saved).
void play(const char* name, int x) {
  choose_only(name);
  store_room_command(STORE_OPEN);
  if (!playroom_is_open()) return;
  frames(2);
  if (piece_count() > 0) {
    pieces()[0].x = x;
    pieces()[0].y = 60;
  }
  io_event e = {WE_BUTTON, playroom_button(PLAYROOM_BACK), 0, 0};
  playroom_proc(playroom_window(), &e);
  frames(2);
}

// Presses a window's button with the mouse.
void click(int window) {
  int x, y;
  modal::centre_of(window, &x, &y);
  harness::advance(STORE_DOUBLE_CLICK_MS + 20);
  harness::mouse_move(x, y);
  harness::mouse_down(x, y);
  harness::mouse_up(x, y);
  harness::step();
  frames(1);
}

// Hangs a small picture in a slot of the gallery.
void hang(int slot, uint32_t colour) {
  gallery_record* r = gallery_slot(slot);
  if (r->picture == nullptr) r->picture = img_new(24, 16, IMG_SCREEN);
  img_fill(r->picture, colour);
  r->count = 12 + slot;
  std::snprintf(r->name, sizeof r->name, "Slot %i", slot);
}

// --- the operations ------------------------------------------------------------------

constexpr const char* kImported = "Harbour Import";
constexpr const char* kPresent = "For Ann";

struct Op {
  const char* name;
  std::function<void()> before;  // in the game, not counted
  std::function<void()> run;     // in the game, counted and faulted
  // Judges the files after the restart: "" when every box is whole as before,
  // "done" when the operation is complete, else the loss.
  std::function<std::string(const Files& was, const Files& is, const std::set<std::string>& shelf)> judge;
  bool quiet = false;       // a refusal need not be told (the game closing, the autosave's next beat)
  bool killed = false;      // the game is killed right after it (what the autosave is for)
  bool named_only = false;  // thousands of calls: run only when named
};

std::string outside;  // a directory beside the game directories: what comes from elsewhere
std::string gifts;    // where presents are saved (one for each worker)
std::string temp;     // the system's temporary folder as the game sees it (one for each worker)

// The folders of one worker, in the environment the game reads.
void use_dirs(const std::string& root, const std::string& suffix) {
  gifts = root + "/gifts" + suffix;
  temp = root + "/tmp" + suffix;
  fs::create_directories(gifts);
  fs::create_directories(temp);
  setenv("TMPDIR", temp.c_str(), 1);
  setenv("VINDRAL_DIALOG_ANSWERS", (root + "/answers" + suffix).c_str(), 1);
}

bool same(const Files& a, const Files& b, const std::string& p) {
  auto i = a.find(p), j = b.find(p);
  if (i == a.end() || j == b.end()) return i == a.end() && j == b.end();
  return i->second == j->second;
}
bool has(const Files& f, const std::string& p) { return f.count(p) != 0; }
std::string pzl(const std::string& n) { return "puzzles/" + n + ".pzl"; }
std::string qsv(const std::string& n) { return "sfiles/qs/" + n + ".qsv"; }
std::string at(const Files& f, const std::string& p) {
  auto i = f.find(p);
  return i == f.end() ? std::string("\x01missing") : i->second;
}

// A box whole as it was: its file and its saved game unchanged, and on the shelf.
bool whole(const Files& was, const Files& is, const std::set<std::string>& shelf, const std::string& n) {
  if (!has(was, pzl(n))) return !has(is, pzl(n)) && !shelf.count(n);  // a box that was not there is not there
  return same(was, is, pzl(n)) && same(was, is, qsv(n)) && shelf.count(n) != 0;
}

// Every box of the start but the one named is whole; else the loss.
std::string others_whole(const Files& was, const Files& is, const std::set<std::string>& shelf,
                         const std::string& but = "") {
  for (auto& [p, bytes] : was) {
    if (p.rfind("puzzles/", 0) != 0 || p.size() < 12 || p.substr(p.size() - 4) != ".pzl") continue;
    std::string n = p.substr(8, p.size() - 12);
    if (n != but && !whole(was, is, shelf, n)) return "the box " + n + ", not the operation's, is not whole";
  }
  return "";
}

// The judge of an operation on one box: whole, done (as told), or lost.
using Done = std::function<bool(const Files& was, const Files& is, const std::set<std::string>& shelf)>;
auto on_box(const std::string& n, Done done) {
  return [n, done](const Files& was, const Files& is, const std::set<std::string>& shelf) -> std::string {
    std::string o = others_whole(was, is, shelf, n);
    if (!o.empty()) return o;
    if (done(was, is, shelf)) return "done";
    if (whole(was, is, shelf, n)) return "";
    return "the box " + n + " is neither whole nor done";
  };
}

void rename_to(const char* name) {
  modals.name = name;
  store_room_command(STORE_RENAME);
}

std::vector<Op> operations() {
  std::vector<Op> ops;
  ops.push_back({"make a box",
                 [] {
                   store_room_command(STORE_CREATE);
                   createroom_open_picture((outside + "/picture.jpg").c_str());
                   modals.name = "Gamma";
                   frames(2);
                 },
                 [] { click(createroom_control(CREATE_ACCEPT)); },
                 on_box("Gamma", [](const Files&, const Files&, const std::set<std::string>& shelf) {
                   return shelf.count("Gamma") != 0;
                 })});
  ops.push_back({"edit and replace a box",
                 [] {
                   choose_only("Alpha");
                   store_room_command(STORE_EDIT);
                   frames(2);
                 },
                 [] { click(createroom_control(CREATE_ACCEPT)); },
                 on_box("Alpha", [](const Files& was, const Files& is, const std::set<std::string>& shelf) {
                   return shelf.count("Alpha") && has(is, pzl("Alpha")) && !same(was, is, pzl("Alpha"));
                 })});
  for (const char* to : {"Gamma", "ALPHA"}) {
    std::string name = to;
    ops.push_back(
        {std::strcmp(to, "ALPHA") == 0 ? "rename a box (letter case only)" : "rename a box",
         [] { choose_only("Alpha"); }, [name] { rename_to(name.c_str()); },
         [name](const Files& was, const Files& is, const std::set<std::string>& shelf) -> std::string {
           std::string o = others_whole(was, is, shelf, "Alpha");
           if (!o.empty()) return o;
           if (!has(is, pzl("Alpha")) && at(is, pzl(name)) == at(was, pzl("Alpha")) &&
               at(is, qsv(name)) == at(was, qsv("Alpha")) && shelf.count(name) && !shelf.count("Alpha"))
             return "done";
           if (whole(was, is, shelf, "Alpha") && !has(is, pzl(name))) return "";
           return "Alpha is neither whole nor renamed";
         }});
  }
  ops.push_back({"delete a box", [] { choose_only("Alpha"); }, [] { store_room_command(STORE_DELETE); },
                 on_box("Alpha", [](const Files&, const Files& is, const std::set<std::string>& shelf) {
                   for (auto& [p, bytes] : is)
                     if (p.find("/Alpha.") != std::string::npos) return false;
                   return !shelf.count("Alpha");
                 })});
  ops.push_back({"reset a box", [] { choose_only("Alpha"); }, [] { store_room_command(STORE_RESET); },
                 on_box("Alpha", [](const Files& was, const Files& is, const std::set<std::string>& shelf) {
                   return same(was, is, pzl("Alpha")) && !has(is, qsv("Alpha")) && shelf.count("Alpha");
                 })});
  ops.push_back({"import a dropped box", nullptr,
                 [] { store_room_import((outside + "/" + kImported + ".pzl").c_str()); },
                 on_box(kImported, [](const Files&, const Files& is, const std::set<std::string>& shelf) {
                   return shelf.count(kImported) &&
                          at(is, pzl(kImported)) == scratch::read(outside + "/" + kImported + ".pzl");
                 })});
  ops.push_back({"save a new game", nullptr, [] { play("Beta", 123); },
                 on_box("Beta", [](const Files& was, const Files& is, const std::set<std::string>& shelf) {
                   return same(was, is, pzl("Beta")) && has(is, qsv("Beta")) && shelf.count("Beta");
                 })});
  ops.push_back({"resume and save a game", nullptr, [] { play("Alpha", 321); },
                 on_box("Alpha", [](const Files& was, const Files& is, const std::set<std::string>& shelf) {
                   return same(was, is, pzl("Alpha")) && has(is, qsv("Alpha")) &&
                          !same(was, is, qsv("Alpha")) && shelf.count("Alpha");
                 })});
  ops.push_back({"the autosave",
                 [] {
                   playroom_open("Alpha");
                   frames(2);
                   if (piece_count() > 0) pieces()[0].x = 222;
                   io_clock_advance(PLAYROOM_AUTOSAVE_MS);
                 },
                 [] { frames(2); },
                 on_box("Alpha",
                        [](const Files& was, const Files& is, const std::set<std::string>& shelf) {
                          return same(was, is, pzl("Alpha")) && has(is, qsv("Alpha")) &&
                                 !same(was, is, qsv("Alpha")) && shelf.count("Alpha");
                        }),
                 true, true});
  ops.push_back({"save the gallery",
                 [] {
                   store_room_command(STORE_GALLERY);
                   frames(2);
                   hang(1, 0x305070);
                 },
                 [] { click(gallery_save_button()); },
                 [](const Files& was, const Files& is, const std::set<std::string>& shelf) -> std::string {
                   std::string o = others_whole(was, is, shelf);
                   if (!o.empty()) return o;
                   if (same(was, is, GALLERY_FILE)) return "";
                   return has(is, GALLERY_FILE) ? "done" : "the gallery is gone";
                 }});
  ops.push_back({"save a present to a file",
                 [] {
                   choose_only("Alpha");
                   scratch::write(std::getenv("VINDRAL_DIALOG_ANSWERS"), gifts + "/" + kPresent + "\n");
                 },
                 [] { store_room_command(STORE_PRESENT); },
                 [](const Files& was, const Files& is, const std::set<std::string>& shelf) -> std::string {
                   std::string o = others_whole(was, is, shelf);
                   if (!o.empty()) return o;
                   std::string present = scratch::read(gifts + "/" + kPresent);
                   if (!fs::exists(gifts + "/" + kPresent)) return "";
                   return present.size() > at(was, pzl("Alpha")).size() ? "done" : "the present is cut short";
                 },
                 false, false, true});
  ops.push_back({"close the game (shelf, settings, window places)",
                 [] {
                   box* b = box_find("Beta");
                   if (b != nullptr) box_place(b, b->x + 37, b->y + 21);
                 },
                 [] { harness::stop(true); },
                 [](const Files& was, const Files& is, const std::set<std::string>& shelf) -> std::string {
                   std::string o = others_whole(was, is, shelf);
                   if (!o.empty()) return o;
                   std::string c = at(is, "sfiles/config.ini");
                   if (c.find("[BOXNAMES]") == std::string::npos) return "the settings lost the shelf";
                   return c != at(was, "sfiles/config.ini") ? "done" : "";
                 },
                 true});
  return ops;
}

// --- one run -------------------------------------------------------------------------

// The files of a game directory.
Files files_of(const std::string& dir) {
  Files f;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) f[fs::relative(it->path(), dir).string()] = scratch::read(it->path().string());
  return f;
}

// Files no start may leave behind: half-written copies and working files.
std::string strays(const Files& is) {
  static const char* kWorking[] = {"sfiles/bimage.tmp",   "sfiles/bdesc.tmp",    "sfiles/bmidi.mid",
                                   "sfiles/baddress.tmp", "sfiles/breplace.txt", "sfiles/a.tmp"};
  for (auto& [p, bytes] : is) {
    bool stray =
        (p.size() > 4 && p.substr(p.size() - 4) == ".new") || p.find(STORE_REPLACE_NAME) != std::string::npos;
    for (const char* w : kWorking) stray |= p == w;
    if (stray) return "the file " + p + " outlived the restart";
  }
  return "";
}

// Anything left outside the game directory besides what was there and a
// present; the present and the temporary folder are emptied for the next run.
std::string outside_left() {
  std::error_code ec;
  std::string left;
  for (auto& e : fs::directory_iterator(outside, ec)) {
    std::string name = e.path().filename().string();
    if (name != "picture.jpg" && name != std::string(kImported) + ".pzl") left = e.path().string();
  }
  for (const std::string& dir : {gifts, temp})
    for (auto& e : fs::directory_iterator(dir, ec)) {
      if (dir != gifts || e.path().filename() != kPresent) left = e.path().string();
      fs::remove_all(e.path(), ec);
    }
  return left.empty() ? "" : "the file " + left + " was left outside the game directory";
}

// Runs f in a child process; its exit status.
int in_child(const std::function<int()>& f) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) _exit(f());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

struct Result {
  int status = 0;
  int calls = 0;
  bool hit = false;
  std::vector<std::string> said;
  std::string what, trace;
};

// The operation in a child with the fault armed; what it said comes back in a file.
Result run_op(const Op& op, const std::string& home, int at_call, int kind, int err) {
  std::string report = home + ".report";
  Result r;
  r.status = in_child([&] {
    if (!start_game(home)) return 2;
    if (op.before) op.before();
    fault_arm(at_call, kind, err);
    op.run();
    fault_disarm();
    FILE* f = std::fopen(report.c_str(), "w");
    std::fprintf(f, "%i %i\n%s\n", fault_calls(), fault_hit(), fault_what());
    for (auto& s : modals.said) std::fprintf(f, "said %s\n", s.c_str());
    std::fprintf(f, "%s", fault_trace());
    std::fclose(f);
    if (op.killed) _exit(0);
    io_dialog_set_script(nullptr, nullptr);
    harness::stop(true);
    return 0;
  });
  std::string text = scratch::read(report);
  std::remove(report.c_str());
  int hit = 0;
  std::sscanf(text.c_str(), "%i %i", &r.calls, &hit);
  r.hit = hit != 0;
  std::vector<std::string> lines;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  for (size_t i = 1; i < lines.size(); i++) {
    if (i == 1)
      r.what = lines[i];
    else if (lines[i].rfind("said ", 0) == 0)
      r.said.push_back(lines[i].substr(5));
    else
      r.trace += lines[i] + "\n";
  }
  return r;
}

// What a restart found on a directory of these files: the problem ("" for
// none), the shelf's names, and the files the start left. The start is the
// same for the same files, so each set of files is started once.
struct Restarted {
  std::string problem;
  std::set<std::string> shelf;
  Files after;
};
std::map<Files, Restarted> restarts;

std::string restart_once(const std::string& home, std::set<std::string>* shelf);

const Restarted& restart(const std::string& home) {
  Files before = files_of(home);
  auto known = restarts.find(before);
  if (known == restarts.end()) {
    Restarted r;
    r.problem = restart_once(home, &r.shelf);
    r.after = files_of(home);
    known = restarts.emplace(std::move(before), std::move(r)).first;
  }
  return known->second;
}

// The restart: the shelf's names come back, or the problem when the game did not come up with its shelf.
std::string restart_once(const std::string& home, std::set<std::string>* shelf) {
  std::string report = home + ".shelf";
  int status = in_child([&] {
    if (!start_game(home)) return 2;
    FILE* f = std::fopen(report.c_str(), "w");
    if (window_get_background() != store_room_window()) std::fprintf(f, "!the shelf is not shown\n");
    for (auto& s : modals.said) std::fprintf(f, "!the start said: %s\n", s.c_str());
    for (box* b = shelf_top(); b != nullptr; b = b->below) {
      std::fprintf(f, "%s\n", b->name);
      save_header h;
      char path[IO_PATH_SIZE];
      if (save_path(b->name, path, sizeof path) && io_exists(path) &&
          !save_read_header(b->name, b->identity, &h))
        std::fprintf(f, "!the saved game of %s does not read\n", b->name);
    }
    if (io_exists(GALLERY_FILE) && !gallery_load(GALLERY_FILE))
      std::fprintf(f, "!the gallery does not read\n");
    gallery_free();
    std::fclose(f);
    // What the start left is what is judged: the game need not close.
    _exit(0);
  });
  std::string text = scratch::read(report);
  std::remove(report.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the game did not start again";
  std::string problem;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    std::string l = text.substr(from, end - from);
    from = end == std::string::npos ? text.size() : end + 1;
    if (!l.empty() && l[0] == '!')
      problem = l.substr(1);
    else if (!l.empty())
      shelf->insert(l);
  }
  return problem;
}

// The game directory every run starts from: two boxes made by the game, one
// of them played (a saved game and a cut cache), the shelf saved; and beside
// it a picture and a box file from elsewhere.
bool make_start(const std::string& home) {
  for (const char* d : {"sfiles/temp", "sfiles/qs", "puzzles"}) fs::create_directories(home + "/" + d);
  fs::create_directories(outside);
  int status = in_child([&] {
    if (!start_game(home)) return 2;
    puzzle_desc d = desc_of(240, 160);
    for (const char* name : {"Alpha", "Beta", kImported}) {
      working_files(240, 160, name);
      if (!store_room_create_box(name, &d)) return 3;
    }
    play("Alpha", 200);
    gallery_load(GALLERY_FILE);
    hang(0, 0x806040);
    if (!gallery_save(GALLERY_FILE)) return 4;
    gallery_free();
    rooms_test::write_jpeg((outside + "/picture.jpg").c_str(), 320, 200);
    harness::stop(true);
    return 0;
  });
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  // The third box leaves the game for elsewhere, to be dropped on it again.
  std::error_code ec;
  fs::rename(home + "/" + pzl(kImported), outside + "/" + kImported + ".pzl", ec);
  for (const char* p : {"sfiles/temp/", "sfiles/qs/"})
    for (const char* ext : {".prw", ".tmp", ".qsv"}) fs::remove(home + "/" + p + kImported + ext, ec);
  return !ec;
}

struct Fault {
  int kind, err;
  const char* name;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VINDRAL_DATA_DIR", VINDRAL_BINARY_DIR "/kernel", 0);
  bool full = false;
  std::vector<std::string> only;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--full") == 0)
      full = true;
    else
      only.push_back(argv[i]);
  }
  const char* jobs_text = std::getenv("VINDRAL_DRILL_JOBS");
  const int jobs = jobs_text != nullptr && std::atoi(jobs_text) > 0 ? std::atoi(jobs_text) : 2;
  std::vector<Fault> faults = {{FAULT_ERRNO, ENOSPC, "ENOSPC"}, {FAULT_EXIT_BEFORE, 0, "end before"}};
  if (full) {
    faults.push_back({FAULT_ERRNO, EIO, "EIO"});
    faults.push_back({FAULT_ERRNO, EACCES, "EACCES"});
    faults.push_back({FAULT_ERRNO, EROFS, "EROFS"});
    faults.push_back({FAULT_EXIT_AFTER, 0, "end after"});
  }
  // In memory where the system offers it: the game syncs every file it writes.
  char tmpl[64];
  std::snprintf(tmpl, sizeof tmpl, "%s/vindral-faults-XXXXXX",
                access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  if (mkdtemp(tmpl) == nullptr) return 2;
  const std::string root = tmpl;
  outside = root + "/elsewhere";
  const std::string start = root + "/start";
  if (!make_start(start)) {
    std::fprintf(stderr, "fault drill: the starting game directory could not be made\n");
    return 2;
  }
  // The system's temporary folder is one of the drill's own, to see what is left there.
  use_dirs(root, "");
  const Files first = files_of(start);
  const std::string outside_first = scratch::read(outside + "/" + kImported + ".pzl");
  int losses = 0, runs_all = 0;
  std::printf("| operation | calls | runs | losses |\n|---|---|---|---|\n");
  for (const Op& op : operations()) {
    if (only.empty() ? op.named_only : std::find(only.begin(), only.end(), op.name) == only.end()) continue;
    const std::string home = root + "/run";
    auto fresh = [&] {
      fs::remove_all(home);
      fs::copy(start, home, fs::copy_options::recursive);
    };
    int op_losses = 0, runs = 0;
    auto loss = [&](const std::string& what, const std::string& fault, const Result& r) {
      op_losses++;
      std::printf("LOSS: %s, %s: %s\n", op.name, fault.c_str(), what.c_str());
      if (std::getenv("VINDRAL_DRILL_TRACE") != nullptr) std::printf("%s", r.trace.c_str());
    };
    // Once with no fault: how many calls, and the operation must be done.
    fresh();
    Result plain = run_op(op, home, 0, FAULT_COUNT, 0);
    const Restarted& done = restart(home);
    std::string problem = done.problem;
    std::string verdict = problem.empty() ? op.judge(first, done.after, done.shelf) : problem;
    outside_left();
    if (verdict != "done")
      loss("without a fault the operation is not done (" + verdict + ")", "no fault", plain);
    if (std::getenv("VINDRAL_DRILL_TRACE") != nullptr) std::printf("%s:\n%s", op.name, plain.trace.c_str());
    // The faulted runs, shared among the workers: each a process of its own
    // with its own game directory, its losses written to a file of its own.
    std::vector<pid_t> workers;
    for (int w = 0; w < jobs; w++) {
      std::fflush(stdout);
      pid_t pid = fork();
      if (pid != 0) {
        workers.push_back(pid);
        continue;
      }
      const std::string mine = home + "-" + std::to_string(w);
      use_dirs(root, "-" + std::to_string(w));
      FILE* out = std::fopen((mine + ".losses").c_str(), "w");
      int found = 0, index = 0;
      for (int n = 1; n <= plain.calls; n++) {
        for (const Fault& f : faults) {
          if (index++ % jobs != w) continue;
          fs::remove_all(mine);
          fs::copy(start, mine, fs::copy_options::recursive);
          std::string fault = std::string(f.name) + " at call " + std::to_string(n);
          Result r = run_op(op, mine, n, f.kind, f.err);
          bool ended = WIFEXITED(r.status) && WEXITSTATUS(r.status) == FAULT_EXIT_CODE;
          problem = "";
          if (!WIFEXITED(r.status) || (WEXITSTATUS(r.status) != 0 && !ended))
            problem = "the game broke down (status " + std::to_string(r.status) + ")";
          const Restarted* again = problem.empty() ? &restart(mine) : nullptr;
          if (problem.empty()) problem = again->problem;
          if (problem.empty()) problem = strays(again->after);
          if (problem.empty()) verdict = op.judge(first, again->after, again->shelf);
          if (problem.empty() && verdict != "" && verdict != "done") problem = verdict;
          if (problem.empty() && scratch::read(outside + "/" + kImported + ".pzl") != outside_first)
            problem = "the box file elsewhere changed";
          if (problem.empty()) problem = outside_left();
          outside_left();
          if (problem.empty() && f.kind == FAULT_ERRNO && r.hit && verdict == "" && r.said.empty() &&
              !op.quiet)
            problem = "the operation failed and nothing was said";
          if (problem.empty()) continue;
          found++;
          std::fprintf(out, "LOSS: %s, %s: %s\n", op.name, fault.c_str(), problem.c_str());
          if (std::getenv("VINDRAL_DRILL_TRACE") != nullptr) std::fprintf(out, "%s", r.trace.c_str());
        }
      }
      std::fclose(out);
      fs::remove_all(mine);
      _exit(found > 0 ? 1 : 0);
    }
    for (pid_t pid : workers) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        op_losses++, std::printf("LOSS: %s: a worker broke down\n", op.name);
    }
    for (int w = 0; w < jobs; w++) {
      const std::string file = home + "-" + std::to_string(w) + ".losses";
      std::string text = scratch::read(file);
      std::remove(file.c_str());
      std::printf("%s", text.c_str());
      for (size_t at = text.find("LOSS: "); at != std::string::npos; at = text.find("LOSS: ", at + 1))
        op_losses++;
    }
    runs = plain.calls * static_cast<int>(faults.size());
    std::printf("| %s | %i | %i | %i |\n", op.name, plain.calls, runs, op_losses);
    std::fflush(stdout);
    losses += op_losses;
    runs_all += runs;
  }
  std::printf("fault drill: %i runs, %i losses\n", runs_all, losses);
  fs::remove_all(root);
  return losses == 0 ? 0 : 1;
}
