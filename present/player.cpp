// The present's player: the play room alone, with the one puzzle a present
// carries. The loader unpacks the present into a private directory and starts
// the player with that directory; it becomes the player's game directory. The
// skin, fonts, curves and texts come from the data pack appended to this
// program's own image, copied out into that directory at start.
//
// The script ("index.ini", deciphered by the loader) names the window, gives
// the texts the player shows (the message shown when the puzzle is complete
// among them) and the link offered by a banner at the bottom of the screen.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/ini.h"
#include "gfx/draw.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "gift/present.h"
#include "io/app.h"
#include "io/cmdline.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/paths.h"
#include "io/shell.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/model.h"
#include "puzzle/playroom.h"
#include "puzzle/table.h"
#include "rooms/box.h"
#include "start/start.h"
#include "ui/framework.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {

constexpr const char* kScript = "index.ini";
constexpr const char* kLinkFile = "link.dat";
constexpr const char* kPack = "data.pck";
constexpr const char* kLang = "sfiles/lang.ini";
// The box is read from the present's directory under this name.
constexpr const char* kBoxName = "puzzle";
constexpr const char* kDefaultTitle = "A puzzle for you";
constexpr const char* kClassName = "VINDRALPRESENTPLAYER";
constexpr int kTextSize = 2048;
constexpr int kLinkSize = 1024;
constexpr int kCmdlineSize = 1024;

// The script's texts 0 ... 6 and the language texts they stand in for.
enum : int {
  kScriptPicture = 0,
  kScriptMinimize,
  kScriptExit,
  kScriptDone,
  kScriptOk,
  kScriptMore,
  kScriptBuilding
};
struct Mapping {
  int script_text;
  int lang_text;
};
constexpr Mapping kTextMap[] = {
    {kScriptPicture, 212},   // the panel's picture button
    {kScriptPicture, 220},   // the picture window's title
    {kScriptMinimize, 213},  // the panel's fourth button minimises the player
    {kScriptExit, 214},      // the last one ends it
    {kScriptDone, 230},      // the message when every piece is in place
    {kScriptBuilding, CUT_PROGRESS_TEXT},
};
// The title strip names the present.
constexpr int kLangRoomName = 200;

// The banner: the link's text on a dark band along the bottom of the table.
constexpr int kBannerHeight = 30;
constexpr int kBannerMargin = 40;

struct State {
  char title[256] = "";
  char more[kTextSize] = "";
  char link[kLinkSize] = "";
  int after_solving = 0;
  int32_t alt_colour = 0xFFFFFF;
  int banner = -1;
  bool opened = false;
  bool solved = false;
  bool solve_at_once = false;  // tests: the puzzle puts itself together
  char cmdline[kCmdlineSize] = "";
};
State g;

void show_error(const char* text) {
  log_message("present: %s\n", text);
  io_message("%s", text);
}

// The data pack rides behind the player's own image; it is copied out once.
bool unpack_data() {
  FILE* self = io_fopen("/proc/self/exe", "rb");
  if (self == nullptr) return false;
  long size = io_file_size(self);
  long end = gift_image_end(self, size);
  bool ok = end > 0 && end < size && std::fseek(self, end, SEEK_SET) == 0;
  if (ok) {
    FILE* out = io_fopen(kPack, "wb");
    ok = out != nullptr && io_copy_stream(out, self, size - end);
    if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  }
  io_fclose(self);
  return ok;
}

// A script text in the form the language file keeps it: "\n" stays two
// characters; for the finish message every "%" is doubled, so a message can
// never be taken for the placeholders of the game's own text.
void script_text(int n, bool escape_percent, char* out, int size) {
  char key[4], value[kTextSize] = "";
  std::snprintf(key, sizeof key, "%i", n);
  ini_get_text(kScript, "LTEXT", key, value, sizeof value);
  int k = 0;
  for (const char* p = value; *p != 0 && k < size - 2; p++) {
    if (*p == '%' && escape_percent) out[k++] = '%';
    out[k++] = *p;
  }
  out[k] = 0;
}

// The script's texts go into the player's copy of the language file.
void apply_texts() {
  char text[kTextSize], key[16];
  for (const Mapping& m : kTextMap) {
    script_text(m.script_text, m.lang_text == 230, text, sizeof text);
    if (text[0] == 0) continue;
    std::snprintf(key, sizeof key, "%i", m.lang_text);
    ini_set_text(kLang, "TEXTS", key, text);
  }
  std::snprintf(key, sizeof key, "%i", kLangRoomName);
  ini_set_text(kLang, "TEXTS", key, g.title);
  int charset = 0;
  if (ini_get_int(kScript, "LTEXT", "Charset", &charset)) ini_set_int(kLang, "MAIN", "CharSet", charset);
}

// Only web addresses are opened: a present must never start a program.
bool web_address(const char* text) {
  return std::strncmp(text, "https://", 8) == 0 || std::strncmp(text, "http://", 7) == 0;
}

void read_script() {
  std::snprintf(g.title, sizeof g.title, "%s", kDefaultTitle);
  char name[256] = "";
  if (ini_get_text(kScript, "MAIN", "Name", name, sizeof name) > 0)
    std::snprintf(g.title, sizeof g.title, "%s", name);
  script_text(kScriptMore, false, g.more, sizeof g.more);
  ini_get_int(kScript, "LINK", "EnableAfterSolving", &g.after_solving);
  uint32_t colour = 0;
  if (ini_get_colour(kScript, "ALT", "Color", &colour)) g.alt_colour = static_cast<int32_t>(colour);
  // The link: the present's own link entry, else the script's address.
  char* link = io_read_text(kLinkFile);
  if (link != nullptr) {
    std::snprintf(g.link, sizeof g.link, "%s", link);
    io_mem_free(link);
  } else {
    ini_get_text(kScript, "LINK", "Url", g.link, sizeof g.link);
  }
  if (!web_address(g.link)) g.link[0] = 0;
}

// --- the banner -------------------------------------------------------------------

bool banner_wanted() { return g.link[0] != 0 && g.more[0] != 0 && (!g.after_solving || g.solved); }

int banner_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME: {
      int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
      // The band in the colour of the title strip (fills are drawn in screen coordinates).
      int x, y;
      window_get_screen_pos(index, &x, &y);
      ge_set_fill(ge_color(GE_ROOM_TITLE_BAR));
      ge_fill_rect(x, y, w, h);
      text_set_font(&font_medium, g.alt_colour, 0x000000);
      text_set_layout(TEXT_CENTER, w);
      int tw, th;
      text_measure(g.more, &tw, &th);
      window_draw_text(index, g.more, 0, (h - th) / 2);
      return 0;
    }
    case EV_MOUSE_DOWN:
      if (g.link[0] != 0) io_shell_open(g.link);
      return 1;
    default:
      return 0;
  }
}

void make_banner() {
  char more[kTextSize];
  // The banner shows its text on one line: a "\n" of the script becomes a space.
  std::snprintf(more, sizeof more, "%s", g.more);
  for (char* p = more; *p != 0; p++)
    if (p[0] == '\\' && p[1] == 'n') p[0] = ' ', p[1] = ' ';
  std::snprintf(g.more, sizeof g.more, "%s", more);
  int w = screen.width - 2 * kBannerMargin;
  g.banner = window_register(playroom_window(), TWS_CHILD, kBannerMargin, screen.height - kBannerHeight - 8,
                             w, kBannerHeight, banner_proc, nullptr);
  window_show(g.banner, banner_wanted());
}

// --- tests: a puzzle that puts itself together ---------------------------------------

// Every piece goes to its place in the picture, centred on the table, and
// joins one group; then the puzzle is finished as a last drop finishes it.
void solve_all() {
  int n = piece_count();
  if (n <= 0) return;
  piece* t = pieces();
  int w, h;
  table_get_size(&w, &h);
  int x0 = w / 2 - puzzle_current()->pic_width / 2, y0 = h / 2 - puzzle_current()->pic_height / 2;
  for (int i = 0; i < n; i++) {
    t[i].angle = 0;
    t[i].x = x0 + t[i].pic_x;
    t[i].y = y0 + t[i].pic_y;
    t[i].group = 0;
  }
  pieces_settle();
  window_invalidate(playroom_window());
  playroom_finished(n);
}

// --- the player's kernel -----------------------------------------------------------

int read_box(const char* name, int32_t id[PUZZLE_ID_WORDS], puzzle_desc* desc) {
  return box_read(name, id, desc, BOX_PART_PICTURE | BOX_PART_MUSIC | BOX_PART_KEEP_PICTURE);
}

// The panel's fourth button minimises the player instead of opening help.
int minimise(int request) {
  io_app_minimize();
  return 1;
}

// Closing the puzzle ends the present.
void closed(const char* name) { io_close_app(); }

const playroom_hooks kHooks = {read_box, closed, minimise, box_take_picture};

// The player's own hook: the play room reads, closes and helps its way.
void own_seams() { playroom_set_hooks(&kHooks); }

// The play room alone, the finish message speaking for the present, and the banner.
void rooms() {
  window_set_title(msgbox_window(), g.title);
  playroom_init();
  make_banner();
}

const start_program kPlayer = {"present",
                               ".",
                               {{"hooks", own_seams},
                                {nullptr, nullptr},
                                {"texts", apply_texts},
                                {nullptr, nullptr},
                                {nullptr, nullptr},
                                {"rooms", rooms},
                                {"rooms", playroom_done}}};

void player_init() { start_up(&kPlayer, false); }

void player_done() { start_down(&kPlayer); }

// The puzzle opens on the first tick, once the window shows.
void on_tick() {
  if (!g.opened) {
    g.opened = true;
    if (!playroom_open(kBoxName)) {
      show_error("The puzzle in this present cannot be opened.");
      io_close_app();
      return;
    }
    if (g.banner >= 0) window_raise(g.banner);
    return;
  }
  if (!playroom_is_open() || window_in_modal()) return;
  if (g.solve_at_once && !g.solved && connected_percent() < 100) {
    g.solve_at_once = false;
    solve_all();
    return;
  }
  if (!g.solved && connected_percent() == 100) {
    g.solved = true;
    log_message("present: the puzzle is complete\n");
    window_show(g.banner, banner_wanted());
  }
}

void player_event(io_event* event) {
  if (event->type == EV_TEXT) return;  // no boxes are handed to a present
  framework_dispatch(event);
  if (event->type == EV_TICK) on_tick();
}

// Opens the present from its directory with the switches given after it; 0
// when it cannot start (the reason has been told).
int player_open(int argc, char** argv) {
  if (argc < 2 || argv[1][0] != '/') {
    std::fprintf(stderr, "This is the player of a puzzle present: run the present itself.\n");
    return 0;
  }
  // The present's directory is the player's whole world.
  setenv("VINDRAL_HOME", argv[1], 1);
  if (std::getenv("VINDRAL_DATA_DIR") == nullptr) setenv("VINDRAL_DATA_DIR", argv[1], 1);
  if (!io_paths_init() || chdir(io_game_dir()) != 0) {
    std::fprintf(stderr, "The present cannot use its directory \"%s\".\n", argv[1]);
    return 0;
  }
  size_t used = 0;
  for (int i = 2; i < argc; i++) {
    int n = std::snprintf(g.cmdline + used, sizeof g.cmdline - used, "%s%s", i > 2 ? " " : "", argv[i]);
    if (n < 0 || used + static_cast<size_t>(n) >= sizeof g.cmdline) break;
    used += static_cast<size_t>(n);
  }
  const char* solve = std::getenv("VINDRAL_PRESENT_SOLVE");
  g.solve_at_once = solve != nullptr && solve[0] == '1';
  if (!unpack_data() && !io_exists(kPack)) {
    char shipped[IO_PATH_SIZE];
    io_shipped_path(kPack, shipped, sizeof shipped);
    if (!io_exists(shipped)) {
      std::fprintf(stderr, "The present's player is damaged: its pictures are missing.\n");
      return 0;
    }
  }
  read_script();

  static app_startup record;
  record.title = g.title;
  record.class_name = kClassName;
  record.flags = APP_LBUTTON_DOWN | APP_RBUTTON_DOWN | APP_LBUTTON_UP | APP_RBUTTON_UP | APP_KEY_DOWN |
                 APP_KEY_UP | APP_CHAR | APP_FULLSCREEN;
  record.bits_per_pixel = 24;
  char size[64];
  int w = 0, h = 0;
  if (cmdline_get_text(g.cmdline, "-window", size, sizeof size) && std::sscanf(size, "%dx%d", &w, &h) == 2 &&
      w >= 320 && h >= 240 && w <= 16384 && h <= 16384) {
    record.width = w;
    record.height = h;
  }
  record.video_driver = 0;  // the game's: the window surface, or -videodriver 1 the renderer
  int value = 0;
  if (cmdline_get_int(g.cmdline, "-videodriver", &value)) record.video_driver = static_cast<uint32_t>(value);
  int scale = 0;  // the game's rule: -scale N, else chosen by the screen's size
  if (cmdline_get_int(g.cmdline, "-scale", &scale) && scale > 0) record.scale = scale;
  record.frame_period = 33;
  int debug = 0;
  if (cmdline_get_int(g.cmdline, "-debug", &debug)) record.debug_mode = static_cast<uint32_t>(debug);
  static const io_kernel_entry kernel = {player_init, player_done, player_event};
  return io_app_open(&record, &kernel);
}

}  // namespace

#if defined(__wasi__)
// The page starts the player once the present's files are in place in its
// directory, with the screen size it wants; the browser's animation frames
// run the loop from there (web_step). 1 when the player is up.
extern "C" __attribute__((export_name("web_start"))) int web_start(int width, int height, int debug) {
  char dir[] = "/present", program[] = "player", window[] = "-window", debug_switch[] = "-debug";
  char size[32], level[8];
  std::snprintf(size, sizeof size, "%dx%d", width, height);
  std::snprintf(level, sizeof level, "%d", debug);
  char* argv[] = {program, dir, window, size, debug_switch, level};
  return player_open(6, argv);
}

// What the page may ask of the puzzle: 0 the pieces, 1 percent connected, 2
// finished, 3 the edge of a piece on the table, 4 the topmost piece drawn at
// screen (i >> 16, i & 0xFFFF) or -1, 5 a message is up; of piece i: 10 its
// group, 11 and 12 its table position, 13 and 14 its place in the picture,
// 15 its angle, 16 ... 19 its drawn box on the screen (left, top, right,
// bottom). -1 for anything else.
extern "C" __attribute__((export_name("web_query"))) int web_query(int what, int i) {
  if (what == 2) return g.solved ? 1 : 0;
  if (what == 5) return window_get_modal() == msgbox_window() ? 1 : 0;
  if (!playroom_is_open()) return -1;
  if (what == 0) return piece_count();
  if (what == 1) return connected_percent();
  if (what == 3) return puzzle_current()->piece_size;
  if (what == 4) {
    const piece* p = pick_piece_at(i >> 16, i & 0xFFFF);
    return p != nullptr ? static_cast<int>(p - pieces()) : -1;
  }
  if (i < 0 || i >= piece_count()) return -1;
  const piece& p = pieces()[i];
  switch (what) {
    case 10:
      return p.group;
    case 11:
      return p.x;
    case 12:
      return p.y;
    case 13:
      return p.pic_x;
    case 14:
      return p.pic_y;
    case 15:
      return p.angle;
    case 16:
    case 17:
    case 18:
    case 19:
      return p.rect[what - 16];
    default:
      return -1;
  }
}

// The text of the message that is up, as the game wrote it; "" when none is.
extern "C" __attribute__((export_name("web_message_text"))) const char* web_message_text() {
  return msgbox_current_text();
}
#else
int main(int argc, char** argv) {
  if (!player_open(argc, argv)) return argc < 2 || argv[1][0] != '/' ? 2 : 1;
  return io_app_run();
}
#endif
