// Process start. The arguments are joined into one text so that the switch
// readers search it as they always have ("-debug 1").
#include "kernel/startup.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/cmdline.h"
#include "io/fbmouse.h"
#include "io/instance.h"
#include "io/log.h"
#include "io/paths.h"
#include "kernel/kernel.h"
#include "kernel/make_present.h"
#include "kernel/startup_probe.h"
#include "options/options.h"

namespace {

constexpr int kCmdlineSize = 8192;
constexpr uint32_t kStartFlags = 0x99F0;

// Switches that take a value; their values are not box names.
constexpr const char* kValueSwitches[] = {"-options", "-videodriver", "-debug", "-path", "-window", "-scale"};

struct State {
  char cmdline[kCmdlineSize] = "";
  char box[1024] = "";
  int options = 0;  // "-options": the dialog comes before the game
};
State g;

void join_args(int argc, char** argv) {
  g.cmdline[0] = 0;
  g.box[0] = 0;
  size_t used = 0;
  for (int i = 1; i < argc; i++) {
    int n = std::snprintf(g.cmdline + used, kCmdlineSize - used, "%s%s", i > 1 ? " " : "", argv[i]);
    if (n < 0 || used + static_cast<size_t>(n) >= kCmdlineSize) break;
    used += static_cast<size_t>(n);
  }
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    bool value_switch = false;
    for (const char* sw : kValueSwitches) value_switch |= std::strcmp(a, sw) == 0;
    if (value_switch) {
      i++;
      continue;
    }
    if (a[0] == '-') {
      // A mistyped switch is not silently a box name, nor silently nothing.
      std::fprintf(stderr, "%s: unknown switch \"%s\" (vindral --help lists them)\n", APP_TITLE, a);
      continue;
    }
    if (g.box[0] != 0) continue;
    // The game changes into its own directory, so a name given relative to
    // where the player stood is made absolute first.
    char full[PATH_MAX];
    std::snprintf(g.box, sizeof g.box, "%s", realpath(a, full) != nullptr ? full : a);
  }
}

void print_help() {
  std::printf(
      "%s %i.%02i\n\n"
      "usage: vindral [box.pzl] [-window WxH] [-scale N] [-path DIR] [-debug N] [-videodriver N] [-options "
      "yes]\n\n"
      "  box.pzl          put this box on the shelf (a running game receives it)\n"
      "  -window WxH      play in a window of that size instead of full screen\n"
      "  -scale N         show every pixel of the game N x N times as large (default:\n"
      "                   the largest N that leaves at least 1600 x 900)\n"
      "  -path DIR        keep puzzles in DIR instead of \"puzzles\"\n"
      "  -debug N         log: 0 off, 1 application.log, 2 standard error, 3 silent\n"
      "  -videodriver N   1 renderer, any other number: window surface (default)\n"
      "  -options yes     show the options before starting\n\n"
      "vindral --make-present BOX.pzl OUT [--web] [--name TEXT] [--message TEXT] [--link URL] [--surprise]\n"
      "  writes a present of the box without opening a window: a program for Linux,\n"
      "  or with --web one web page that plays in any browser\n\n"
      "The game keeps its files in $VINDRAL_HOME, else $XDG_DATA_HOME/vindral.\n",
      APP_TITLE, APP_VERSION / 100, APP_VERSION % 100);
}

}  // namespace

const char* kernel_cmdline() { return g.cmdline; }
int kernel_options_asked() { return g.options; }
const char* kernel_cmdline_box() { return g.box; }

int app_parse_startup(app_startup* record, const char* cmdline) {
  *record = app_startup{};
  record->title = APP_TITLE;
  record->class_name = APP_CLASS_NAME;
  record->flags = kStartFlags;

  int options = 0;
  cmdline_get_bool(cmdline, "-options", &options);
  g.options = 0;

  if (!io_instance_claim(record->class_name)) {
    // No window yet: what this start has to say goes in a box on the desktop
    // the player started it from, or to standard error.
    io_set_have_display(io_display_expected());
    if (options) {
      io_message(
          "You must close %s before running Options. Or, run Options directly from the game, "
          "click on the Options button in the Tools panel.",
          record->title);
    }
    // The running game comes forward (and takes the box, if one was named).
    // One that does not answer still holds the player's files: a second game
    // writing the same shelf and saves beside it could tear them, so this
    // start ends. Only a game that has just gone lets this start carry on.
    int sent = io_instance_send(record->class_name, kernel_cmdline_box());
    if (sent > 0) return 0;
    if (sent < 0) {
      io_message("%s is already running but does not answer. Wait for it or close it, then start it again.",
                 record->title);
      return 0;
    }
    io_instance_claim(record->class_name);  // the name is free again: this game takes it
  }

  // The options dialog is drawn by the game's own window framework, so it
  // cannot come before the window: start-up brings up the window and the
  // framework, then shows it (kernel_start).
  g.options = options;

  if (io_fb_found()) record->flags |= APP_FBMOUSE;

  record->bits_per_pixel = 24;
  record->width = 0;
  record->height = 0;
  char size[64];
  int w = 0, h = 0;
  if (cmdline_get_text(cmdline, "-window", size, sizeof size) && std::sscanf(size, "%dx%d", &w, &h) == 2 &&
      w >= 320 && h >= 240 && w <= 16384 && h <= 16384) {
    record->width = w;
    record->height = h;
  }
  // The window surface shows only what changed and needs no OpenGL; the
  // renderer (1) stays to be chosen.
  record->video_driver = 0;
  int value = 0;
  if (cmdline_get_int(cmdline, "-videodriver", &value)) record->video_driver = static_cast<uint32_t>(value);
  // The scale: the command line's, else the options', else chosen by the screen.
  record->scale = options_screen_scale();
  if (cmdline_get_int(cmdline, "-scale", &value) && value > 0) record->scale = value;
  record->frame_period = 33;
  record->debug_mode = 0;
  if (cmdline_get_int(cmdline, "-debug", &value)) record->debug_mode = static_cast<uint32_t>(value);
  return 1;
}

int kernel_start(int argc, char** argv, int* exit_code) {
  *exit_code = 0;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0) {
      print_help();
      return 0;
    }
    if (std::strcmp(argv[i], "--make-present") == 0) {
      *exit_code = kernel_make_present(argc - i - 1, argv + i + 1);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %i.%02i\n", APP_TITLE, APP_VERSION / 100, APP_VERSION % 100);
      return 0;
    }
  }
  join_args(argc, argv);
  if (!io_paths_init() || chdir(io_game_dir()) != 0) {
    std::fprintf(stderr, "%s: cannot make the game directory \"%s\"\n", APP_TITLE, io_game_dir());
    *exit_code = 1;
    return 0;
  }
  static app_startup record;
  if (!app_parse_startup(&record, g.cmdline)) return 0;
  static const io_kernel_entry kernel = {kernel_init, kernel_done, kernel_event};
  if (!io_app_open(&record, &kernel)) {
    *exit_code = 1;
    return 0;
  }
  // Cancel in the start-up options dialog ends the program.
  if (g.options && !kernel_start_options()) {
    io_app_close();
    return 0;
  }
  // A box named on the command line arrives as if another start had sent it.
  if (g.box[0] != 0) io_dispatch_event(EV_TEXT, 0, reinterpret_cast<intptr_t>(g.box), 0);
  return 1;
}

void kernel_stop() { io_app_close(); }

int kernel_main(int argc, char** argv) {
  int code = 0;
  if (!kernel_start(argc, argv, &code)) return code;
  return io_app_run();
}
