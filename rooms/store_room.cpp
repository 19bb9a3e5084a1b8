// The store room: its desktop window with the shelf, the main panel (or the
// simple interface's panel), the tools window and the information window,
// the mouse and keys on the shelf, and the commands of the panels.
#include "rooms/store_room.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/ini.h"
#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/picture.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "gift/gift.h"
#include "io/app.h"
#include "io/diskio.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/shell.h"
#include "io/text.h"
#include "io/video.h"
#include "options/colour_panel.h"
#include "options/credits.h"
#include "options/help.h"
#include "options/options.h"
#include "puzzle/playroom.h"
#include "puzzle/save.h"
#include "rooms/box.h"
#include "rooms/create_room.h"
#include "rooms/gallery.h"
#include "rooms/picture_choice.h"
#include "rooms/preview.h"
#include "rooms/shelf.h"
#include "rooms/store_room_probe.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/tooltip.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr const char* kConfig = "sfiles/config.ini";
constexpr const char* kSection = "STOREROOM";
constexpr const char* kWallpaperFile = "sfiles/a.tmp";
// While an edited box replaces the old one: the temporary name the old box's
// files wait under, and the box's own name, one per line.
constexpr const char* kReplaceNote = "sfiles/breplace.txt";
// Messages of a refused change of the player's files.
constexpr int kNotDeleted = 750, kNotReset = 751;

// Texts of the room.
constexpr int kRoomText = 100, kSimpleRoomText = 190;
constexpr int kToolsTitle = 120;
constexpr int kWebText = 51;
constexpr int kAskDeleteOne = 140, kAskDeleteMany = 141;
constexpr int kAskResetOne = 145, kAskResetMany = 146;
constexpr int kAskRename = 156;
constexpr int kAskPlayAgain = 202;
constexpr int kInfoName = 130, kInfoSize = 131, kInfoDone = 132, kInfoPresent = 133, kInfoTime = 134,
              kInfoDate = 135;
// The first steps, shown while nothing is chosen until the player first opens a box.
constexpr int kFirstStepsText = 700;
// What each button of the command strips and the tools does, said by its tip.
constexpr int kTips[][2] = {{STORE_OPEN, 701},         {STORE_CREATE, 702},       {STORE_PRESENT, 703},
                            {STORE_GALLERY, 704},      {STORE_HELP, 705},         {STORE_EXIT, 706},
                            {STORE_EDIT, 707},         {STORE_DELETE, 708},       {STORE_FINISHED, 709},
                            {STORE_RENAME, 710},       {STORE_CREDITS, 711},      {STORE_RESET, 712},
                            {STORE_WEB, 713},          {STORE_COLOUR, 714},       {STORE_OPTIONS, 715},
                            {STORE_SIMPLE_OPEN, 716},  {STORE_SIMPLE_LEAVE, 717}, {STORE_SIMPLE_HELP, 718},
                            {STORE_SIMPLE_EXIT, 719}};

// The tools window: two rows of buttons, widths in units of 75 pixels from the language file.
constexpr int kToolsUnit = 75, kToolsWidthText = 55, kToolsHeight = 90, kToolsButtonHeight = 24;
constexpr int kToolsRowY[2] = {18, 42};
// Below the two rows, the whole width: the options dialog.
constexpr int kToolsOptionsY = 66;
constexpr int kToolsLabels[2][4] = {{STORE_EDIT, STORE_DELETE, STORE_FINISHED, STORE_RESET},
                                    {STORE_RENAME, STORE_CREDITS, STORE_COLOUR, STORE_WEB}};
constexpr int kToolsWidths[2][4] = {{56, 57, 58, 59}, {60, 61, 63, 62}};
constexpr int kMainLabels[] = {STORE_OPEN,    STORE_CREATE, STORE_PRESENT,
                               STORE_GALLERY, STORE_HELP,   STORE_EXIT};
constexpr int kSimpleLabels[] = {STORE_SIMPLE_OPEN, STORE_SIMPLE_LEAVE, STORE_SIMPLE_HELP, STORE_SIMPLE_EXIT};

// A picture no larger than this, cut into no more than this many pieces, makes a small present.
constexpr int kPresentWidth = 620, kPresentHeight = 400, kPresentPieces = 25;
// The information panel's least width and lines; margins of the windows' first places.
constexpr int kInfoMinWidth = 260, kInfoLines = 3;
constexpr int kMargin = 20, kPanelTop = 32, kStripBottom = 16;
// Where the puzzles directory is written when it is not the usual one.
constexpr int kDirX = 5, kDirY = 25;
constexpr int kMaxButtons = 24;
constexpr int kInfoTextSize = 2048;
constexpr int kPending = 4;

struct Button {
  int window;
  int label;
};

struct State {
  int window = -1;
  int main_panel = -1, simple_panel = -1, info_panel = -1, tools = -1;
  Button buttons[kMaxButtons];
  int button_count = 0;
  int simple = 0;  // "GiftIFace": only the four big commands
  // The last press on the shelf, to tell a double click.
  bool pressed = false;
  uint32_t press_time = 0;
  int press_x = 0, press_y = 0;
  bool band_ctrl = false;  // Ctrl was held when the band began
  // Boxes handed over before the room had seen its first tick, or while a
  // modal window was up, wait here, so that a message about them can be shown.
  bool live = false;
  char pending[kPending][IO_PATH_SIZE] = {};
  int pending_count = 0;
  char info[kInfoTextSize] = "";
  int tip = -1;
  int first_steps = 0;  // "FirstSteps": the player has not opened a box yet
};
State g;

// --- small helpers -------------------------------------------------------------------

void message(int text) { msgbox_text(text, MSGBOX_ACCEPT); }

int ask(const char* text) { return msgbox_run(text, MSGBOX_ACCEPT | MSGBOX_REFUSE); }

// A question with the box's name in it.
int ask_about(int text, const char* name) {
  char q[1024];
  const char* args[] = {name};
  lt_fill(lt_get(text), args, 1, q, sizeof q);
  return ask(q);
}

int selected_count() {
  int n = 0;
  for (box* b = shelf_top(); b != nullptr; b = b->below) n += b->selected ? 1 : 0;
  return n;
}

box* first_selected() {
  for (box* b = shelf_top(); b != nullptr; b = b->below)
    if (b->selected) return b;
  return nullptr;
}

// The one chosen box a command needs; null (the player told why) for none or several.
box* one_selected() {
  int n = selected_count();
  if (n != 1) {
    message(n == 0 ? STORE_MSG_NONE : STORE_MSG_SEVERAL);
    return nullptr;
  }
  return first_selected();
}

void clear_selection() {
  for (box* b = shelf_top(); b != nullptr; b = b->below) b->selected = 0;
}

box* find_exact(const char* name) {
  for (box* b = shelf_top(); b != nullptr; b = b->below)
    if (std::strcmp(b->name, name) == 0) return b;
  return nullptr;
}

int button_label(int window) {
  for (int i = 0; i < g.button_count; i++)
    if (g.buttons[i].window == window) return g.buttons[i].label;
  return 0;
}

void remember_button(int window, int label) {
  if (g.button_count >= kMaxButtons) io_fatal("store_room_init: buttons[] is full");
  g.buttons[g.button_count++] = {window, label};
}

// --- the information window --------------------------------------------------------

void append(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void append(char* out, size_t size, const char* format, ...) {
  size_t used = std::strlen(out);
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(out + used, size - used, format, args);
  va_end(args);
}

void info_text(const box* b, char* out, size_t size) {
  out[0] = 0;
  if (b->desc.is_link) {
    append(out, size, "%s", b->text != nullptr ? b->text : "");
    return;
  }
  append(out, size, "%s: %s\n%s: %ix%i %s: %i%%", lt_get(kInfoName), b->title, lt_get(kInfoSize),
         b->desc.pic_width, b->desc.pic_height, lt_get(kInfoDone), b->progress);
  if (b->desc.pic_width <= kPresentWidth && b->desc.pic_height <= kPresentHeight &&
      b->desc.piece_count <= kPresentPieces)
    append(out, size, " %s: %s", lt_get(kInfoPresent), "s");
  if (b->progress > 0) append(out, size, "\n%s: %s", lt_get(kInfoTime), b->progress_time);
  if (b->progress_date[0] != 0) append(out, size, " %s: %s", lt_get(kInfoDate), b->progress_date);
}

// The room's panels whole on the screen, below the title strip and clear of one
// another; the command strip has its way, then the tools, then the information.
void settle_panels() {
  if (g.info_panel < 0) return;
  const int panels[] = {g.main_panel, g.simple_panel, g.tools, g.info_panel};
  window_settle("shelf", panels, 4, DESKTOP_TITLE_HEIGHT, nullptr, 0);
}

void show_info(const box* b) {
  if (b != nullptr)
    info_text(b, g.info, sizeof g.info);
  else
    std::snprintf(g.info, sizeof g.info, "%s", g.first_steps ? lt_get(kFirstStepsText) : "");
  if (g.info_panel < 0) return;
  textpanel_set_text(g.info_panel, g.info);
  settle_panels();  // the text may have grown it off the screen or over the tools
}

// Exactly one chosen box shows its information; otherwise the window is empty.
void info_from_selection() { show_info(selected_count() == 1 ? first_selected() : nullptr); }

// --- opening and the other commands ------------------------------------------------

// A link box opens the maker's web page it names.
void open_link(const box* b) {
  char address[2048];
  lt_web_address(address, sizeof address, nullptr);
  size_t n = std::strlen(address);
  // The address text ends at its first line break or control character.
  for (const char* p = b->address != nullptr ? b->address : ""; *p != 0 && n + 1 < sizeof address; p++) {
    if (static_cast<unsigned char>(*p) < 32) break;
    address[n++] = *p;
  }
  address[n] = 0;
  io_shell_open(address);
}

void open_box(box* b) {
  if (b->desc.is_link) {
    open_link(b);
    return;
  }
  // A finished puzzle may start again from a fresh shuffle, or be looked at as it is.
  if (b->progress >= 100 && ask(lt_get(kAskPlayAgain))) box_reset_progress(b);
  b->is_new = 0;
  b->dirty = 1;
  g.first_steps = 0;  // the way is found
  char name[BOX_FILE_MAX + 1];
  std::snprintf(name, sizeof name, "%s", b->name);
  g.pressed = false;
  if (!playroom_open(name)) message(STORE_MSG_NOT_OPENED);
}

void command_open() {
  box* b = one_selected();
  if (b != nullptr) open_box(b);
}

void command_edit() {
  box* b = one_selected();
  if (b == nullptr) return;
  if (b->desc.is_link) {
    message(STORE_MSG_LINK);
    return;
  }
  if (b->desc.no_help) {
    message(STORE_MSG_SECRET);
    return;
  }
  if (b->desc.pic_width > screen.width - 20 || b->desc.pic_height > screen.height - 80) {
    message(STORE_MSG_TOO_LARGE);
    return;
  }
  b->is_new = 0;
  b->dirty = 1;
  char name[BOX_FILE_MAX + 1];
  std::snprintf(name, sizeof name, "%s", b->name);
  createroom_enter(name);
}

void command_delete() {
  int n = selected_count();
  if (n == 0) {
    message(STORE_MSG_NOTHING_TO_DELETE);
    return;
  }
  int yes = n == 1 ? ask_about(kAskDeleteOne, first_selected()->title) : ask(lt_get(kAskDeleteMany));
  if (!yes) return;
  box* b = shelf_top();
  bool refused = false;
  while (b != nullptr) {
    box* next = b->below;
    if (b->selected && box_delete_files(b->name))
      box_free(b);
    else if (b->selected)
      refused = true;
    b = next;
  }
  info_from_selection();
  if (refused) message(kNotDeleted);
}

void command_reset() {
  int n = selected_count();
  if (n == 0) {
    message(STORE_MSG_NONE);
    return;
  }
  if (n == 1 && first_selected()->desc.is_link) {
    message(STORE_MSG_LINK);
    return;
  }
  int yes = n == 1 ? ask_about(kAskResetOne, first_selected()->title) : ask(lt_get(kAskResetMany));
  if (!yes) return;
  bool refused = false;
  for (box* b = shelf_top(); b != nullptr; b = b->below)
    if (b->selected && !b->desc.is_link && !box_reset_progress(b)) refused = true;
  info_from_selection();
  if (refused) message(kNotReset);
}

// The finished picture as the desktop wallpaper: decoded from the box, written
// as a BMP and handed to the desktop.
void set_wallpaper(const box* b) {
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc desc;
  bool ok = box_read(b->name, id, &desc, BOX_PART_PICTURE) && pic_load_jpg(BOX_PICTURE_FILE);
  box_delete_temp();
  ok = ok && pic_save_bmp(kWallpaperFile);
  pic_free();
  ok = ok && io_set_wallpaper(kWallpaperFile, io_app_startup()->title);
  io_remove(kWallpaperFile);
  if (!ok) message(STORE_MSG_NO_WALLPAPER);
}

void command_finished() {
  box* b = one_selected();
  if (b == nullptr) return;
  if (b->desc.is_link) {
    message(STORE_MSG_LINK);
    return;
  }
  if (b->progress < 100) {
    message(STORE_MSG_NOT_FINISHED);
    return;
  }
  switch (picture_choice_run(b->preview)) {
    case PICTURE_CHOICE_GALLERY:
      gallery_add_picture(b->name);
      break;
    case PICTURE_CHOICE_WALLPAPER:
      set_wallpaper(b);
      break;
    default:
      break;
  }
}

// A box file name that needs no cleaning and is not the one set aside for replacements.
bool plain_file_name(const char* name) {
  char clean[BOX_FILE_MAX + 1];
  return std::strlen(name) <= static_cast<size_t>(BOX_FILE_MAX) &&
         io_clean_filename(clean, sizeof clean, name) && std::strcmp(clean, name) == 0 &&
         std::strcmp(name, STORE_REPLACE_NAME) != 0;
}

// A name the player typed (the game's text), as a box file may be called: 1
// with the file name (UTF-8) in out when nothing had to be left out of it
// (spaces at the ends aside).
int usable_name(const char* typed, char* out, int size) {
  const char* b = typed;
  const char* e = typed + std::strlen(typed);
  while (b < e && *b == ' ') b++;
  while (e > b && e[-1] == ' ') e--;
  if (e - b > BOX_NAME_MAX || !box_file_name(typed, out, size)) return 0;
  char whole[4 * BOX_FILE_MAX];
  io_text_to_utf8(b, static_cast<int>(e - b), whole, sizeof whole);
  return std::strcmp(out, whole) == 0 && plain_file_name(out) ? 1 : 0;
}

// 1 when a box of that name would be another box's: on the shelf (any letter
// case) or a file of exactly that name in the puzzles directory.
bool name_taken(const char* name, const box* self) {
  box* other = box_find(name);
  if (other != nullptr && other != self) return true;
  if (self != nullptr && std::strcmp(name, self->name) == 0) return false;
  char path[IO_PATH_SIZE];
  return box_path(name, path, sizeof path) && io_exists(path);
}

// Asks until the name is usable and free for self (null for a new box). name
// comes in as the game's text to offer and goes out as the file name; 1 then.
int ask_name(int title, char* name, int size, const box* self) {
  char typed[BOX_NAME_MAX + 1];
  std::snprintf(typed, sizeof typed, "%s", name);
  for (;;) {
    if (!inputbox_run(lt_get(title), typed, sizeof typed, 0)) return 0;
    // A name left as it stands keeps its file, whatever of it the game could not show.
    if (self != nullptr && std::strcmp(typed, self->title) == 0) {
      std::snprintf(name, static_cast<size_t>(size), "%s", self->name);
      return 1;
    }
    char clean[BOX_FILE_MAX + 1];
    if (!usable_name(typed, clean, sizeof clean)) {
      message(STORE_MSG_BAD_NAME);
      // What could be kept of it is offered again.
      if (box_file_name(typed, clean, sizeof clean)) box_title(clean, typed, sizeof typed);
      continue;
    }
    if (name_taken(clean, self)) {
      message(STORE_MSG_NAME_TAKEN);
      continue;
    }
    if (std::strlen(clean) >= static_cast<size_t>(size)) return 0;
    std::snprintf(name, static_cast<size_t>(size), "%s", clean);
    return 1;
  }
}

void command_rename() {
  box* b = one_selected();
  if (b == nullptr) return;
  if (b->desc.is_link) {
    message(STORE_MSG_LINK);
    return;
  }
  char name[BOX_FILE_MAX + 1];
  std::snprintf(name, sizeof name, "%s", b->title);
  if (!ask_name(kAskRename, name, sizeof name, b) || std::strcmp(name, b->name) == 0) return;
  // The files move from the box's own name on disk, never from one rebuilt from its title.
  if (!box_rename_files(b->name, name)) {
    message(STORE_MSG_NOT_RENAMED);
    return;
  }
  std::snprintf(b->name, sizeof b->name, "%s", name);
  box_title(b->name, b->title, sizeof b->title);
  b->dirty = 1;
  show_info(b);
}

void command_present() {
  box* b = one_selected();
  if (b == nullptr) return;
  if (b->desc.is_link) {
    message(STORE_MSG_LINK);
    return;
  }
  char path[IO_PATH_SIZE];
  if (box_path(b->name, path, sizeof path)) gift_command(b->name, path);
}

void command_leave_simple() {
  g.simple = 0;
  store_room_enter();
}

// --- the shelf under the mouse -----------------------------------------------------

void lift_selected() {
  for (box* b = shelf_top(); b != nullptr; b = b->below) {
    if (!b->selected) continue;
    b->lifted = 1;
    b->drag_x = b->x;
    b->drag_y = b->y;
  }
}

void put_down() {
  for (box* b = shelf_top(); b != nullptr; b = b->below) {
    if (!b->lifted) continue;
    box_place(b, b->drag_x, b->drag_y);
    b->lifted = 0;
  }
}

void press(int x, int y, bool ctrl) {
  box* hit = box_at(x, y);
  show_info(hit);
  uint32_t now = io_now();
  bool twice = g.pressed && now - g.press_time <= static_cast<uint32_t>(STORE_DOUBLE_CLICK_MS) &&
               std::abs(x - g.press_x) < STORE_DOUBLE_CLICK_DISTANCE &&
               std::abs(y - g.press_y) < STORE_DOUBLE_CLICK_DISTANCE;
  if (twice) {
    g.pressed = false;  // a third press starts anew
    if (hit != nullptr) {
      open_box(hit);
      return;
    }
  } else {
    g.pressed = true;
    g.press_time = now;
    g.press_x = x;
    g.press_y = y;
  }
  if (hit != nullptr) {
    if (ctrl) {
      hit->selected = !hit->selected;
      if (hit->selected) box_raise(hit);
      info_from_selection();
      return;
    }
    if (!hit->selected) {
      clear_selection();
      hit->selected = 1;
      box_raise(hit);
      info_from_selection();
    }
    lift_selected();
    window_capture_mouse(g.window);
    return;
  }
  if (!ctrl) {
    clear_selection();
    info_from_selection();
  }
  g.band_ctrl = ctrl;
  window_start_band(g.window);
}

void band_end(const int32_t* r) {
  if (!g.band_ctrl) clear_selection();
  // Boxes that become chosen come to the top, keeping their order among themselves.
  const int n = shelf_count();
  box** chosen = n > 0 ? static_cast<box**>(io_mem_alloc(sizeof(box*) * static_cast<size_t>(n))) : nullptr;
  int count = 0;
  for (box* b = shelf_top(); b != nullptr; b = b->below) {
    int cx = b->x + b->width / 2, cy = b->y + b->height / 2;
    if (cx < r[0] || cx >= r[0] + r[2] || cy < r[1] || cy >= r[1] + r[3]) continue;
    b->selected = !b->selected;
    if (b->selected && count < n) chosen[count++] = b;
  }
  for (int i = count - 1; i >= 0; i--) box_raise(chosen[i]);
  io_mem_free(chosen);
  info_from_selection();
}

void draw_room() {
  shelf_track_changes();
  desktop_draw(0);
  const char* dir = box_dir();
  if (strcasecmp(dir, "puzzles") != 0) {
    text_set_font(&font_small, 0xFFFFFF, 0x000000);
    text_draw(dir, kDirX, kDirY);
  }
  shelf_draw(0);
}

void save_windows() {
  wnd_place_save(g.main_panel, kSection, "CPMainWin");
  wnd_place_save(g.simple_panel, kSection, "CPGiftWin");
  wnd_place_save(g.info_panel, kSection, "InfoWin");
  wnd_place_save(g.tools, kSection, "ToolsWin");
  ini_set_bool(kConfig, "MAIN", "GiftIFace", g.simple);
  ini_set_bool(kConfig, "MAIN", "FirstSteps", g.first_steps);
}

// The tip of the command strip's or the tools' button under the mouse, while
// the shelf alone is up.
void track_tip() {
  int button = -1, text = 0;
  if (!window_in_modal() && window_get_focus() < 0 && window_get_background() == g.window) {
    const int mx = io_mouse_x(), my = io_mouse_y();
    for (int i = 0; i < g.button_count && button < 0; i++) {
      int b = g.buttons[i].window, panel = window_get_parent(b);
      if (!window_is_shown(b) || !window_is_shown(panel) || window_is_rolled(panel)) continue;
      int x, y, w, h;
      window_get_screen_rect(b, &x, &y, &w, &h);
      if (mx < x || mx >= x + w || my < y || my >= y + h) continue;
      for (const auto& t : kTips)
        if (t[0] == g.buttons[i].label) text = t[1];
      if (text != 0) button = b;
    }
  }
  tooltip_track(g.tip, button, button >= 0 ? lt_get(text) : nullptr, io_now());
}

int store_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      draw_room();
      return 0;
    case WE_DRAG_PAINT:
      shelf_draw(1);
      return 0;
    case EV_TICK:
      g.live = true;
      track_tip();
      if (g.pending_count > 0 && !window_in_modal()) {
        char path[IO_PATH_SIZE];
        std::snprintf(path, sizeof path, "%s", g.pending[0]);
        std::memmove(g.pending[0], g.pending[1], sizeof g.pending[0] * static_cast<size_t>(kPending - 1));
        g.pending_count--;
        store_room_import(path);
      }
      return 0;
    case EV_MOUSE_DOWN: {
      if (e->c & MB_CAPTURE) return 1;  // another button while carrying
      // The title strip's minimise spot is the desktop's, even over a box.
      int hx, hy, hw, hh;
      desktop_hot_spot(&hx, &hy, &hw, &hh);
      if (e->a >= hx && e->a < hx + hw && e->b >= hy && e->b < hy + hh) return 0;
      if (e->c & MB_LEFT) press(static_cast<int>(e->a), static_cast<int>(e->b), (e->c & MB_CTRL) != 0);
      return 1;
    }
    case EV_MOUSE_UP:
      if ((e->c & MB_CAPTURE) && (e->c & MB_LEFT)) window_release_mouse();
      return 1;
    case WE_DRAG_MOVE:
      for (box* b = shelf_top(); b != nullptr; b = b->below) {
        if (!b->lifted) continue;
        b->drag_x += static_cast<int>(e->a);
        b->drag_y += static_cast<int>(e->b);
      }
      return 1;
    case WE_DRAG_END:
      put_down();
      return 1;
    case WE_BAND_END:
      band_end(reinterpret_cast<const int32_t*>(e->c));
      return 1;
    case EV_KEY_DOWN:
      if (e->a == KEY_DELETE) {
        store_room_command(STORE_DELETE);
        return 1;
      }
      if (e->a == KEY_ENTER) {
        store_room_command(STORE_OPEN);
        return 1;
      }
      return 0;
    case WE_BUTTON: {
      int label = button_label(static_cast<int>(e->a));
      if (label == 0) return 0;
      tooltip_hide(g.tip);
      store_room_command(label);
      return 1;
    }
    case WE_DESTROY:
      save_windows();
      shelf_save();
      help_close();
      return 0;
    default:
      return 0;
  }
}

// The tools window: paper under its buttons, which fill it when every width is there.
int tools_proc(int index, io_event* e) {
  if (e->type != EV_FRAME) return 0;
  ge_draw_frame(GE_FRAME_INACTIVE | GE_FRAME_TOP, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                static_cast<int>(e->b) - CAPTION_HEIGHT);
  return 0;
}

int make_strip(const int* labels, int count) {
  int strip = strip_create(g.window, 0, 0);
  for (int i = 0; i < count; i++) remember_button(strip_add(strip, lt_get(labels[i]), 0), labels[i]);
  strip_finish(strip);
  int w, h;
  window_get_size(strip, &w, &h);
  window_move(strip, (screen.width - w) / 2, screen.height - h - kStripBottom);
  return strip;
}

void make_tools() {
  const int width = kToolsUnit * lt_get_num(kToolsWidthText);
  g.tools =
      window_register(g.window, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON,
                      screen.width - width - kMargin, kPanelTop, width, kToolsHeight, tools_proc, nullptr);
  window_set_title(g.tools, lt_get(kToolsTitle));
  for (int row = 0; row < 2; row++) {
    int widths[4], count = 0;
    for (int i = 0; i < 4; i++) {
      widths[i] = kToolsUnit * lt_get_num(kToolsWidths[row][i]);
      count += widths[i] > 0 ? 1 : 0;
    }
    int x = 0, placed = 0;
    for (int i = 0; i < 4; i++) {
      if (widths[i] <= 0) continue;
      // Joined to the caption above, to the row below, and to each other.
      int frame = GE_FRAME_TOP | GE_FRAME_BOTTOM | (placed > 0 ? GE_FRAME_LEFT : 0) |
                  (placed < count - 1 ? GE_FRAME_RIGHT : 0);
      int label = kToolsLabels[row][i];
      int b = button_register(g.tools, BS_PUSH | BS_TEXT | BS_FRAME, x, kToolsRowY[row], widths[i],
                              kToolsButtonHeight, 0, lt_get(label), frame, 0);
      button_set_target(b, g.window);
      remember_button(b, label);
      x += widths[i];
      placed++;
    }
  }
  int b = button_register(g.tools, BS_PUSH | BS_TEXT | BS_FRAME, 0, kToolsOptionsY, width, kToolsButtonHeight,
                          0, lt_get(STORE_OPTIONS), GE_FRAME_TOP, 0);
  button_set_target(b, g.window);
  remember_button(b, STORE_OPTIONS);
}

// New boxes are put where the title strip and the room's windows leave room.
void keep_out_windows() {
  int rects[SHELF_KEEP_OUT][4] = {{0, 0, screen.width, DESKTOP_TITLE_HEIGHT}};
  int n = 1;
  const int simple[] = {g.simple_panel};
  const int full[] = {g.main_panel, g.tools, g.info_panel};
  const int* windows = g.simple ? simple : full;
  int count = g.simple ? 1 : 3;
  for (int i = 0; i < count && n < SHELF_KEEP_OUT; i++, n++)
    window_get_screen_rect(windows[i], &rects[n][0], &rects[n][1], &rects[n][2], &rects[n][3]);
  shelf_set_keep_out(rects, n);
}

// --- taking boxes in ---------------------------------------------------------------

bool ends_with_pzl(const char* s) {
  size_t n = std::strlen(s);
  return n > 4 && strcasecmp(s + n - 4, ".pzl") == 0;
}

// Loads a box that lies in the puzzles directory; a box of that name already
// on the shelf gives way to it, keeping its place and choice.
box* take_in(const char* name) {
  box* old = find_exact(name);
  box* b = box_load(name);
  if (b == nullptr) return nullptr;
  if (old != nullptr) {
    box_place(b, old->x, old->y);
    box_free(old);
  }
  return b;
}

// A free name for a box coming from elsewhere: its own, or with a number added.
bool free_name(const char* wanted, char* out, int size) {
  for (int n = 1; n < 1000; n++) {
    char name[BOX_FILE_MAX + 1];
    if (n == 1) {
      std::snprintf(name, sizeof name, "%s", wanted);
    } else {
      char suffix[16];
      int len = std::snprintf(suffix, sizeof suffix, " %i", n);
      int keep = std::min(static_cast<int>(std::strlen(wanted)), BOX_FILE_MAX - len);
      // Never cut inside a UTF-8 character.
      while (keep > 0 && keep < static_cast<int>(std::strlen(wanted)) &&
             (static_cast<unsigned char>(wanted[keep]) & 0xC0) == 0x80)
        keep--;
      std::snprintf(name, sizeof name, "%.*s%s", keep, wanted, suffix);
    }
    if (!name_taken(name, nullptr) && std::strcmp(name, STORE_REPLACE_NAME) != 0) {
      std::snprintf(out, static_cast<size_t>(size), "%s", name);
      return true;
    }
  }
  return false;
}

// A box the sender put into the puzzles directory, named with or without ".pzl".
box* import_name(const char* text) {
  size_t n = std::strlen(text);
  if (ends_with_pzl(text)) n -= 4;
  if (n == 0 || n > static_cast<size_t>(BOX_FILE_MAX)) return nullptr;
  char name[BOX_FILE_MAX + 1];
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(n), text);
  if (!plain_file_name(name)) return nullptr;
  return take_in(name);
}

// A box file elsewhere, given by its absolute path: copied in under its own
// name (or a free one like it), never with a path in the name it gets.
box* import_file(const char* path) {
  if (path[0] != '/' || !ends_with_pzl(path) || !io_exists(path)) return nullptr;
  const char* base = std::strrchr(path, '/') + 1;
  char wanted[IO_PATH_SIZE], clean[BOX_FILE_MAX + 1], name[BOX_FILE_MAX + 1];
  std::snprintf(wanted, sizeof wanted, "%.*s", static_cast<int>(std::strlen(base) - 4), base);
  if (!io_clean_filename(clean, sizeof clean, wanted)) std::snprintf(clean, sizeof clean, "%s", "Puzzle");
  // Already in the puzzles directory: nothing to copy.
  char dir_real[PATH_MAX], file_dir[IO_PATH_SIZE];
  std::snprintf(file_dir, sizeof file_dir, "%.*s", static_cast<int>(base - 1 - path), path);
  if (realpath(box_dir(), dir_real) != nullptr && std::strcmp(dir_real, file_dir) == 0 &&
      std::strcmp(clean, wanted) == 0)
    return take_in(clean);
  char target[IO_PATH_SIZE];
  if (!free_name(clean, name, sizeof name) || !box_path(name, target, sizeof target) ||
      !io_copy(path, target))
    return nullptr;
  box* b = box_load(name);
  if (b == nullptr) io_remove(target);  // not a box after all: nothing of it stays
  return b;
}

}  // namespace

// --- the room --------------------------------------------------------------------------

namespace {

// 1 when the box of that name is a whole box file (the writer puts one in
// place only once it is complete).
bool whole_box(const char* name) {
  int32_t id[PUZZLE_ID_WORDS];
  puzzle_desc desc;
  char path[IO_PATH_SIZE];
  return box_path(name, path, sizeof path) && io_exists(path) && box_read(name, id, &desc, 0);
}

// Finishes a replacement the game was stopped in. The old box's files step
// aside with the box file first, so the old box file waiting aside while a
// whole box stands under the name means the new box was written: the old
// files that waited aside go, as the replacement meant. Otherwise every file
// that waited aside comes back to the box's name; nothing else is touched.
void finish_replacement() {
  char aside[BOX_FILE_MAX + 2], name[BOX_FILE_MAX + 2], path[IO_PATH_SIZE];
  if (!box_note_read(kReplaceNote, aside, name, sizeof aside)) {
    io_remove(kReplaceNote);
    return;
  }
  bool ok = std::strncmp(aside, STORE_REPLACE_NAME, std::strlen(STORE_REPLACE_NAME)) == 0 &&
            box_path(name, path, sizeof path) && box_path(aside, path, sizeof path);
  // The note stays until nothing waits aside: a refusal now is tried again at the next start.
  bool done = !ok;
  if (ok && whole_box(name)) {
    done = box_delete_files(aside) != 0;
  } else if (ok) {
    log_message("store_room_init: %s is put back after an unfinished change\n", name);
    done = box_put_back_files(aside, name) != 0;
  }
  if (done) io_remove(kReplaceNote);
}

// 1 when a file of the set-aside box is still there.
bool aside_left(const char* aside) {
  char path[IO_PATH_SIZE];
  for (auto fn : {box_path, save_path, cut_cache_path, box_preview_path})
    if (fn(aside, path, sizeof path) && io_exists(path)) return true;
  return false;
}

// Notes the names of a replacement before the old box steps aside; 1 when the
// note reached the disk.
int note_replacement(const char* aside, const char* name) {
  return box_note_write(kReplaceNote, aside, name);
}

}  // namespace

void store_room_init() {
  g = State{};
  g.window = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, store_proc, nullptr);
  g.main_panel = make_strip(kMainLabels, static_cast<int>(sizeof kMainLabels / sizeof kMainLabels[0]));
  g.simple_panel =
      make_strip(kSimpleLabels, static_cast<int>(sizeof kSimpleLabels / sizeof kSimpleLabels[0]));
  make_tools();
  g.info_panel = textpanel_create(g.window, kInfoMinWidth, kInfoLines);
  int tw, th;
  window_get_size(g.tools, &tw, &th);
  window_move(g.info_panel, screen.width - tw - kMargin, kPanelTop + th + kMargin);
  wnd_place_load(g.main_panel, kSection, "CPMainWin", PLACE_POSITION);
  wnd_place_load(g.simple_panel, kSection, "CPGiftWin", PLACE_POSITION);
  wnd_place_load(g.info_panel, kSection, "InfoWin", PLACE_POSITION | PLACE_ROLLED);
  wnd_place_load(g.tools, kSection, "ToolsWin", PLACE_POSITION | PLACE_ROLLED);
  ini_get_bool(kConfig, "MAIN", "GiftIFace", &g.simple);
  g.simple = g.simple ? 1 : 0;
  // A player's first start has no settings yet; one who has played has the key.
  g.first_steps = io_exists(kConfig) ? 0 : 1;
  ini_get_bool(kConfig, "MAIN", "FirstSteps", &g.first_steps);
  g.first_steps = g.first_steps ? 1 : 0;
  picture_choice_create();
  g.tip = tooltip_create(g.window);
  settle_panels();
  keep_out_windows();
  box_finish_changes();
  finish_replacement();
  shelf_load();
}

void store_room_enter() {
  desktop_set_room_name(lt_get(g.simple ? kSimpleRoomText : kRoomText));
  window_show(g.simple_panel, g.simple);
  window_show(g.main_panel, !g.simple);
  window_show(g.tools, !g.simple);
  window_show(g.info_panel, !g.simple);
  tooltip_hide(g.tip);
  info_from_selection();
  window_focus(g.window);
}

void store_room_done() { g = State{}; }

void store_room_command(int label) {
  switch (label) {
    case STORE_OPEN:
    case STORE_SIMPLE_OPEN:
      command_open();
      break;
    case STORE_CREATE:
      createroom_enter(nullptr);
      break;
    case STORE_PRESENT:
      command_present();
      break;
    case STORE_GALLERY:
      gallery_enter();
      break;
    case STORE_HELP:
      help_show(0);
      break;
    case STORE_SIMPLE_HELP:
      help_show(10);
      break;
    case STORE_EXIT:
    case STORE_SIMPLE_EXIT:
      io_kernel_result_set(1);
      break;
    case STORE_SIMPLE_LEAVE:
      command_leave_simple();
      break;
    case STORE_EDIT:
      command_edit();
      break;
    case STORE_DELETE:
      command_delete();
      break;
    case STORE_FINISHED:
      command_finished();
      break;
    case STORE_RESET:
      command_reset();
      break;
    case STORE_RENAME:
      command_rename();
      break;
    case STORE_CREDITS:
      credits_show();
      break;
    case STORE_COLOUR:
      // A colour chosen renders the table anew and repaints the screen.
      colour_panel_run();
      break;
    case STORE_OPTIONS:
      options_dialog();
      break;
    case STORE_WEB: {
      char address[2048];
      lt_web_address(address, sizeof address, nullptr);
      io_shell_open(address);
      break;
    }
    default:
      break;
  }
}

void store_room_import(const char* path) {
  if (path == nullptr || path[0] == 0) return;
  if (!g.live || window_in_modal()) {
    if (g.pending_count < kPending) std::snprintf(g.pending[g.pending_count++], IO_PATH_SIZE, "%s", path);
    return;
  }
  keep_out_windows();
  box* b = std::strchr(path, '/') == nullptr ? import_name(path) : import_file(path);
  if (b == nullptr) {
    log_message("store_room_import: %s is not a usable box\n", path);
    message(STORE_MSG_NOT_IMPORTED);
    return;
  }
  clear_selection();
  b->selected = 1;
  box_raise(b);
  info_from_selection();
}

void store_room_puzzle_done(const char* name) {
  box* b = name != nullptr ? find_exact(name) : nullptr;
  if (b != nullptr) {
    b->is_new = 0;
    box_refresh_progress(b);
    // A secret picture, once solved, is shown from now on.
    if (b->progress >= 100 && b->desc.no_help) {
      char path[IO_PATH_SIZE];
      if (box_path(b->name, path, sizeof path) && box_set_field(path, 8, 0)) {
        b->desc.no_help = 0;
        box_refresh_progress(b);
      }
    }
  }
  store_room_enter();
}

int store_room_ask_name(int title_text, char* name, int size) {
  return ask_name(title_text, name, size, nullptr);
}

int store_room_create_box(const char* name, const puzzle_desc* desc) {
  int32_t id[PUZZLE_ID_WORDS];
  box_new_identity(id);
  if (name_taken(name, nullptr) || !box_write(name, id, desc)) return 0;
  keep_out_windows();
  box* b = box_load(name);
  if (b == nullptr) {
    box_delete_files(name);
    return 0;
  }
  clear_selection();
  b->selected = 1;
  info_from_selection();
  return 1;
}

int store_room_replace_box(const char* name, const puzzle_desc* desc) {
  box* old = find_exact(name);
  if (old == nullptr) return 0;
  // The old box's files step aside under the temporary name while the new one is written.
  char aside[BOX_NAME_MAX + 1];
  std::snprintf(aside, sizeof aside, "%s", STORE_REPLACE_NAME);
  for (int n = 2; name_taken(aside, nullptr) && n < 100; n++)
    std::snprintf(aside, sizeof aside, "%s%i", STORE_REPLACE_NAME, n);
  // A game stopped from here on finds the note at its next start.
  if (name_taken(aside, nullptr) || !note_replacement(aside, name)) return 0;
  if (!box_rename_files(name, aside)) {
    io_remove(kReplaceNote);
    return 0;
  }
  int32_t id[PUZZLE_ID_WORDS];
  box_new_identity(id);
  box* b = box_write(name, id, desc) ? box_load(name) : nullptr;
  if (b == nullptr) {
    // Only the new box file is this replacement's own; the old files come back beside nothing else.
    char path[IO_PATH_SIZE];
    // What cannot come back now, the note brings back at the next start.
    if (box_path(name, path, sizeof path) && io_remove(path) && box_put_back_files(aside, name))
      io_remove(kReplaceNote);
    return 0;
  }
  box_place(b, old->x, old->y);
  b->selected = old->selected;
  b->is_new = 0;
  box_free(old);
  // The old files that could not go now go at the next start.
  if (box_delete_files(aside) && !aside_left(aside)) io_remove(kReplaceNote);
  info_from_selection();
  return 1;
}

int store_room_window() { return g.window; }
int store_room_main_panel() { return g.main_panel; }
int store_room_simple_panel() { return g.simple_panel; }
int store_room_info_window() { return g.info_panel; }
int store_room_tools_window() { return g.tools; }
int store_room_tip_window() { return g.tip; }

int store_room_button(int label) {
  for (int i = 0; i < g.button_count; i++)
    if (g.buttons[i].label == label) return g.buttons[i].window;
  return -1;
}

const char* store_room_info_text() { return g.info; }
