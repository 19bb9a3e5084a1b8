// The create room. Its windows are made once at start-up and only shown while
// the room is current. While a new puzzle is made the room holds the chosen
// picture (the current picture of the picture module) and a preview of it at
// the puzzle's size; while a box is changed the preview is the box's own
// picture and the picture stays in the box's working file. The grid of the
// puzzle's cut lines is rebuilt with every change of a setting.
#include "rooms/create_room.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "gfx/shadow.h"
#include "gfx/skin.h"
#include "io/app.h"
#include "io/dialog_file.h"
#include "io/files.h"
#include "io/gdi.h"
#include "io/log.h"
#include "io/midi.h"
#include "io/video.h"
#include "options/help.h"
#include "puzzle/curve.h"
#include "rooms/box.h"
#include "rooms/create_room_probe.h"
#include "rooms/store_room.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/panel.h"
#include "ui/slider.h"
#include "ui/window.h"

namespace {

constexpr const char* kSection = "CREATEROOM";
constexpr int kPlaceParts = PLACE_POSITION | PLACE_ROLLED;

// Language texts.
constexpr int kTextRoom = 400, kTextEditRoom = 500;
constexpr int kTextAskName = 401, kTextNotMade = 402, kTextNotSaved = 403;
constexpr int kTextName = 410, kTextPieces = 411, kTextSize = 412, kTextScreen = 413;
constexpr int kTextPictureTitle = 420, kTextChoose = 421, kTextPictureSize = 423, kTextFit = 424;
constexpr int kTextUnreadable = 430, kTextTooSmall = 431;
constexpr int kTextPiecesTitle = 440, kTextRandom = 441, kTextPieceSize = 442, kTextJitter = 443;
constexpr int kTextOptionsTitle = 450, kTextRotate = 452, kTextNoHelp = 453, kTextMusic = 454, kTextRepeat = 455,
              kTextPlay = 456, kTextStop = 457;
constexpr int kTextBadMidi = 460;
constexpr int kTextNotOpened = STORE_MSG_NOT_OPENED;

// Help topics: the room while making, while changing, and the three tool windows.
constexpr int kHelpRoom = 400, kHelpEditRoom = 500;
constexpr int kHelpPicture = 4497, kHelpPieces = 4498, kHelpOptions = 4499;

// Skin elements: the strip's accept, back and help, the tool windows' help,
// the radio dot and the check box.
constexpr int kIconAccept = 45, kIconBack = 43, kIconHelp = 41, kIconSmallHelp = 14;
constexpr int kIconRadio = 0, kIconCheck = 2;

// The desk leaves 20 pixels beside it and 80 above and below together.
constexpr int kDeskMarginW = 20, kDeskMarginH = 80, kDeskY = 28;
// The strip of the room's commands, from the bottom-right corner of the screen.
constexpr int kStripRight = 150, kStripBottom = 40;

// Tool windows: sizes, first places and the rows of their controls.
constexpr int kInfoMinWidth = 200, kInfoLines = 3;
constexpr int kInfoX = 20, kInfoY = 300;
constexpr int kPictureW = 180, kPictureH = 116, kPictureCompactH = 60;
constexpr int kPictureX = 20, kPictureY = 50;
constexpr int kPiecesW = 180, kPiecesH = 220;
constexpr int kPiecesX = 250, kPiecesY = 50;
constexpr int kOptionsW = 120, kOptionsH = 156;
constexpr int kOptionsX = 500, kOptionsY = 50;
constexpr int kRowH = 24;
constexpr int kRow1 = 18, kRow2 = 42, kRow3 = 74;
constexpr int kEdgeW = 90, kEdgeY = 106;
constexpr int kToggleY[4] = {18, 42, 66, 90};
constexpr int kPlayY = 114, kPlayW = 60;
// The edge curve on its radio button runs from (30, 14) to (70, 14).
constexpr int kCurveX0 = 30, kCurveX1 = 70, kCurveY = 14;

// Ranges of the pieces window.
constexpr int kJitterMax = 40;
constexpr int kDefaultPieceSize = 32, kDefaultJitter = 0, kDefaultEdge = 1;

constexpr int kNameSize = BOX_FILE_MAX + 1;
constexpr int kInfoSize = 1024;
constexpr const char* kMidiFilter = "Midi Files\0*.mid;*.midi\0\0";

struct State {
  // Windows.
  int window = -1, strip = -1, info = -1, picture = -1, pieces = -1, options = -1;
  std::array<int, CREATE_CONTROLS> controls{};
  // What is being made.
  puzzle_desc desc{};
  int edit = 0;
  char name[kNameSize] = "";   // the file name of the box being changed
  char title[kNameSize] = "";  // the puzzle's name as shown, in the game's text
  IMG* preview = nullptr;
  bool have_picture = false;  // the picture module holds the chosen picture
  bool have_layout = false;
  int source_w = 0, source_h = 0;
  int fitted_w = 0, fitted_h = 0;
  char mode = 'w';
  char path[IO_PATH_SIZE] = "";
  char picture_folder[IO_PATH_SIZE] = "";
  char music_folder[IO_PATH_SIZE] = "";
  int music_param = 0;  // kept from visit to visit
  char info_text[kInfoSize] = "";
  // The desk.
  int desk_x = 0, desk_y = 0, desk_w = 0, desk_h = 0;
  shadow* desk_shadow = nullptr;
};
State g;

int control(int c) { return g.controls[static_cast<size_t>(c)]; }

void message(int text) { msgbox_text(text, MSGBOX_ACCEPT); }

void invalidate_desk() { window_invalidate_rect(g.window, g.desk_x - 1, g.desk_y - 1, g.desk_w + 2, g.desk_h + 2); }

// --- what the room holds ---------------------------------------------------------

void free_preview() {
  img_free(g.preview);
  g.preview = nullptr;
}

void free_layout() {
  if (g.have_layout) layout_free();
  g.have_layout = false;
}

void free_picture() {
  if (g.have_picture) pic_free();
  g.have_picture = false;
}

void release_all() {
  free_preview();
  free_layout();
  free_picture();
  g.desc = puzzle_desc{};
  g.info_text[0] = 0;
}

// --- the information panel ----------------------------------------------------------

// The grid and the text about the puzzle as it stands.
void rebuild_info() {
  free_layout();
  g.info_text[0] = 0;
  puzzle_desc& d = g.desc;
  if (g.preview != nullptr && d.piece_size >= LAYOUT_MIN_PIECE_SIZE && d.pic_width >= d.piece_size &&
      d.pic_height >= d.piece_size) {
    layout_build(&d);
    g.have_layout = true;
    int n = std::snprintf(g.info_text, sizeof g.info_text, "%s: %s\n%s: %i, %s: %ix%i", lt_get(kTextName),
                          g.title, lt_get(kTextPieces), d.piece_count, lt_get(kTextSize), d.pic_width,
                          d.pic_height);
    int w = d.pic_width, h = d.pic_height;
    if (n > 0 && n < static_cast<int>(sizeof g.info_text) - 1 && choose_resolution(&w, &h)) {
      g.info_text[n++] = '\n';
      char width[16], height[16];
      std::snprintf(width, sizeof width, "%i", w);
      std::snprintf(height, sizeof height, "%i", h);
      const char* args[] = {width, height};
      lt_fill(lt_get(kTextScreen), args, 2, g.info_text + n, static_cast<int>(sizeof g.info_text) - n);
    }
  }
  textpanel_set_text(g.info, g.info_text);
  invalidate_desk();
}

// --- the tool windows' states ---------------------------------------------------------

void set_music_controls(int enabled) {
  for (int c : {CREATE_PLAY, CREATE_STOP, CREATE_REPEAT}) button_enable(control(c), enabled);
}

void picture_window_full(bool full) {
  window_show(control(CREATE_SIZE), full);
  window_show(control(CREATE_FIT), full);
  window_set_size(g.picture, kPictureW, full ? kPictureH : kPictureCompactH);
  // The help icon rides on the bottom edge (iconbar_layout reads the unrolled size).
  int bar = window_get_parent(control(CREATE_PICTURE_HELP));
  iconbar_layout(bar);
  window_invalidate(g.picture);
}

// Nothing chosen: only the compact picture window.
// The tool windows whole on the screen below the title strip, clear of the
// room's commands and of one another's captions, and beside the preview
// wherever the desk leaves them room.
void settle_panels() {
  const int panels[] = {g.strip, g.picture, g.pieces, g.options, g.info};
  window_rect clear[1];
  int clear_count = 0;
  if (g.preview != nullptr)
    clear[clear_count++] = {g.desk_x + (g.desk_w - g.preview->width) / 2,
                            g.desk_y + (g.desk_h - g.preview->height) / 2, g.preview->width, g.preview->height};
  window_settle("create", panels, 5, DESKTOP_TITLE_HEIGHT, clear, clear_count);
}

void show_no_picture() {
  picture_window_full(false);
  window_show(g.picture, 1);
  window_show(g.info, 0);
  window_show(g.pieces, 0);
  window_show(g.options, 0);
  settle_panels();
}

void show_tools(bool picture_window) {
  if (picture_window) picture_window_full(true);
  window_show(g.picture, picture_window);
  window_show(g.info, 1);
  window_show(g.pieces, 1);
  window_show(g.options, 1);
  settle_panels();
}

// The piece-size slider's range follows the picture: 10 ... half its shorter side.
void piece_range() {
  int most = std::max(LAYOUT_MIN_PIECE_SIZE, std::min(g.desc.pic_width, g.desc.pic_height) / 2);
  g.desc.piece_size = std::clamp(g.desc.piece_size, LAYOUT_MIN_PIECE_SIZE, most);
  slider_set_range(control(CREATE_PIECE_SIZE), LAYOUT_MIN_PIECE_SIZE, most);
  slider_set_value(control(CREATE_PIECE_SIZE), g.desc.piece_size);
}

// The piece controls and the option toggles show the description.
void controls_from_desc() {
  piece_range();
  slider_set_range(control(CREATE_JITTER), 0, kJitterMax);
  g.desc.jitter = std::clamp(g.desc.jitter, 0, kJitterMax);
  slider_set_value(control(CREATE_JITTER), g.desc.jitter);
  if (g.desc.edge_type < 0 || g.desc.edge_type >= CURVE_COUNT) g.desc.edge_type = kDefaultEdge;
  radio_set(control(CREATE_EDGE_FIRST), g.desc.edge_type);
  button_set_state(control(CREATE_ROTATE), g.desc.rotate);
  button_set_state(control(CREATE_NO_HELP), g.desc.no_help);
  button_set_state(control(CREATE_MUSIC), g.desc.has_music);
  button_set_state(control(CREATE_REPEAT), g.music_param);
  set_music_controls(g.desc.has_music);
}

// The option toggles into the description.
void desc_from_toggles() {
  g.desc.rotate = button_get_state(control(CREATE_ROTATE)) ? 1 : 0;
  g.desc.no_help = button_get_state(control(CREATE_NO_HELP)) ? 1 : 0;
  g.desc.has_music = button_get_state(control(CREATE_MUSIC)) ? 1 : 0;
  g.desc.music_param = g.music_param;
}

// --- the picture ------------------------------------------------------------------------

// The preview at the description's size, from the current picture.
void rebuild_preview() {
  free_preview();
  const img_view* source = pic_current();
  if (source == nullptr || g.desc.pic_width <= 0 || g.desc.pic_height <= 0) return;
  g.preview = img_new(g.desc.pic_width, g.desc.pic_height, IMG_SCREEN);
  img_view dst;
  img_view_init(&dst, g.preview, 0, 0);
  img_resample(&dst, source, RESAMPLE_NEAREST);
}

// The size follows the slider in its mode, keeping the picture's proportions.
void size_from_slider(int value) {
  int64_t sw = g.source_w, sh = g.source_h;
  if (g.mode == 'w') {
    g.desc.pic_width = value;
    g.desc.pic_height = static_cast<int32_t>(std::max<int64_t>(1, value * sh / sw));
  } else {
    g.desc.pic_height = value;
    g.desc.pic_width = static_cast<int32_t>(std::max<int64_t>(1, value * sw / sh));
  }
  rebuild_preview();
  piece_range();
  rebuild_info();
}

void fit_to_desk() {
  slider_set_value(control(CREATE_SIZE), g.mode == 'w' ? g.fitted_w : g.fitted_h);
  size_from_slider(slider_get_value(control(CREATE_SIZE)));
}

// A picture the room cannot take: the player is told, and nothing is left of it.
void refuse_picture(int text) {
  io_set_cursor(0);
  message(text);
  show_no_picture();
  rebuild_info();
  window_invalidate(g.window);
}

void load_picture(const char* path) {
  // 1. Whatever was on the desk goes.
  io_set_cursor(1);
  io_midi_stop();
  release_all();
  g.name[0] = 0;
  g.title[0] = 0;
  // 2. The picture: its size is checked before it is decoded.
  int w = 0, h = 0;
  if (!pic_read_header(path, &w, &h, nullptr) ||
      static_cast<long long>(w) * static_cast<long long>(h) > CREATE_MAX_PIXELS) {
    log_message("createroom: the picture %s is unreadable or too large (%ix%i)\n", path, w, h);
    refuse_picture(kTextUnreadable);
    return;
  }
  if (!pic_load(path)) {
    refuse_picture(kTextUnreadable);
    return;
  }
  g.have_picture = true;
  pic_get_size(&w, &h);
  // 3. Fitted into the desk, keeping its proportions.
  int64_t fw = w, fh = h;
  if (w > g.desk_w || h > g.desk_h) {
    if (static_cast<int64_t>(g.desk_w) * h <= static_cast<int64_t>(g.desk_h) * w) {
      fw = g.desk_w;
      fh = static_cast<int64_t>(h) * g.desk_w / w;
    } else {
      fh = g.desk_h;
      fw = static_cast<int64_t>(w) * g.desk_h / h;
    }
  }
  // A picture too small to cut, or one so long and thin that fitting it to the desk makes it so.
  if (w < CREATE_MIN_SIDE || h < CREATE_MIN_SIDE || fw < CREATE_MIN_SIDE || fh < CREATE_MIN_SIDE) {
    free_picture();
    refuse_picture(kTextTooSmall);
    return;
  }
  std::snprintf(g.path, sizeof g.path, "%s", path);
  g.source_w = w;
  g.source_h = h;
  g.fitted_w = static_cast<int>(fw);
  g.fitted_h = static_cast<int>(fh);
  // 4. The size slider sets the longer side; at its least the shorter one is 40.
  int slider = control(CREATE_SIZE);
  if (h < w) {
    g.mode = 'w';
    slider_set_range(slider, static_cast<int>(int64_t{CREATE_MIN_SIDE} * w / h), g.fitted_w);
    slider_set_value(slider, g.fitted_w);
  } else {
    g.mode = 'h';
    slider_set_range(slider, static_cast<int>(int64_t{CREATE_MIN_SIDE} * h / w), g.fitted_h);
    slider_set_value(slider, g.fitted_h);
  }
  g.desc.pic_width = g.fitted_w;
  g.desc.pic_height = g.fitted_h;
  // 5. The preview.
  rebuild_preview();
  // 6. The name from the file, the settings from the start.
  const char* base = std::strrchr(path, '/');
  base = base != nullptr ? base + 1 : path;
  // The picture's file name is bytes from the disk; the player sees and edits it as the game's text.
  char stem[IO_PATH_SIZE];
  std::snprintf(stem, sizeof stem, "%s", base);
  char* dot = std::strrchr(stem, '.');
  if (dot != nullptr) *dot = 0;
  box_title(stem, g.title, sizeof g.title);
  g.desc.piece_size = kDefaultPieceSize;
  g.desc.jitter = kDefaultJitter;
  g.desc.edge_type = kDefaultEdge;
  controls_from_desc();
  show_tools(true);
  rebuild_info();
  window_invalidate(g.window);
  io_set_cursor(0);
}

void choose_picture() {
  char path[IO_PATH_SIZE], title[IO_PATH_SIZE];
  if (g.picture_folder[0] == 0) io_special_folder(IO_FOLDER_PICTURES, g.picture_folder, sizeof g.picture_folder);
  std::snprintf(path, sizeof path, "%s", g.picture_folder);
  if (!io_open_dialog(path, sizeof path, title, sizeof title, pic_filters())) return;
  // The folder is remembered whatever the picture turns out to be.
  const char* slash = std::strrchr(path, '/');
  if (slash != nullptr)
    std::snprintf(g.picture_folder, sizeof g.picture_folder, "%.*s", static_cast<int>(slash - path), path);
  load_picture(path);
}

// --- pieces --------------------------------------------------------------------------

int random_in(int slider) {
  int lo, hi;
  slider_get_range(slider, &lo, &hi);
  return hi > lo ? lo + std::rand() % (hi - lo) : lo;
}

void random_settings() {
  g.desc.piece_size = random_in(control(CREATE_PIECE_SIZE));
  g.desc.jitter = random_in(control(CREATE_JITTER));
  g.desc.edge_type = std::rand() % CURVE_COUNT;
  slider_set_value(control(CREATE_PIECE_SIZE), g.desc.piece_size);
  slider_set_value(control(CREATE_JITTER), g.desc.jitter);
  radio_set(control(CREATE_EDGE_FIRST), g.desc.edge_type);
  rebuild_info();
}

// Each edge-shape button shows the curve it chooses.
void paint_edge(int index) {
  int x, y, w, h;
  window_get_screen_rect(index, &x, &y, &w, &h);
  int n = index - control(CREATE_EDGE_FIRST);
  ge_set_pen(PEN_SOLID, ge_color(GE_CREATE_CURVE_PREVIEW) & 0xFFFFFF);
  curve_draw(n, x + kCurveX0, y + kCurveY, x + kCurveX1, y + kCurveY);
}

// --- music ---------------------------------------------------------------------------

// The music toggle went on: a MIDI file is asked for and checked.
void music_on() {
  char path[IO_PATH_SIZE], title[IO_PATH_SIZE];
  if (g.music_folder[0] == 0) io_special_folder(IO_FOLDER_MUSIC, g.music_folder, sizeof g.music_folder);
  std::snprintf(path, sizeof path, "%s", g.music_folder);
  bool ok = io_open_dialog(path, sizeof path, title, sizeof title, kMidiFilter) != 0;
  if (ok) {
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr)
      std::snprintf(g.music_folder, sizeof g.music_folder, "%.*s", static_cast<int>(slash - path), path);
    if (!io_midi_test(path) || !io_copy(path, BOX_MUSIC_FILE)) {
      message(kTextBadMidi);
      ok = false;
    }
  }
  button_set_state(control(CREATE_MUSIC), ok);
  g.desc.has_music = ok ? 1 : 0;
  set_music_controls(ok);
}

void music_off() {
  io_midi_stop();
  g.desc.has_music = 0;
  set_music_controls(0);
}

// --- leaving -------------------------------------------------------------------------

void leave() {
  io_midi_stop();
  release_all();
  g.edit = 0;
  g.name[0] = 0;
  g.title[0] = 0;
  box_delete_temp();
  textpanel_set_text(g.info, "");
  store_room_enter();
}

void accept_new() {
  desc_from_toggles();
  char name[BOX_FILE_MAX + 1];
  std::snprintf(name, sizeof name, "%s", g.title);
  if (!store_room_ask_name(kTextAskName, name, sizeof name)) return;
  io_set_cursor(1);
  // A picture that could not be scaled is not saved at the wrong size.
  bool ok =
      pic_resize(g.desc.pic_width, g.desc.pic_height, 1) != 0 && pic_save_jpg(BOX_PICTURE_FILE, 80) != 0;
  free_picture();
  if (!g.desc.has_music) io_remove(BOX_MUSIC_FILE);
  ok = ok && store_room_create_box(name, &g.desc);
  io_set_cursor(0);
  if (!ok) message(kTextNotMade);
  leave();
}

void accept_edit() {
  desc_from_toggles();
  io_midi_stop();
  io_set_cursor(1);
  int ok = store_room_replace_box(g.name, &g.desc);
  io_set_cursor(0);
  if (!ok) message(kTextNotSaved);
  leave();
}

void accept() {
  if (g.preview == nullptr) {
    leave();
  } else if (g.edit) {
    accept_edit();
  } else {
    accept_new();
  }
}

// --- window procedures -----------------------------------------------------------------

void draw_room() {
  desktop_draw(0);
  shadow_draw(g.desk_shadow, 0, g.desk_x, g.desk_y);
  ge_set_fill(ge_color(GE_CREATE_DESK));
  ge_fill_rect(g.desk_x, g.desk_y, g.desk_w, g.desk_h);
  ge_set_pen(PEN_SOLID, ge_color(GE_CREATE_DESK_OUTLINE) & 0xFFFFFF);
  ge_rectangle(g.desk_x - 1, g.desk_y - 1, g.desk_w + 2, g.desk_h + 2);
  if (g.preview == nullptr) return;
  int x = g.desk_x + (g.desk_w - g.preview->width) / 2, y = g.desk_y + (g.desk_h - g.preview->height) / 2;
  img_draw(g.preview, x, y);
  if (g.have_layout) layout_outline_draw(x, y);
}

void save_places() {
  wnd_place_save(g.info, kSection, "InfoWin");
  wnd_place_save(g.picture, kSection, "ImageWin");
  wnd_place_save(g.pieces, kSection, "PieceWin");
  wnd_place_save(g.options, kSection, "MiscWin");
}

int room_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      draw_room();
      return 0;
    case WE_BUTTON:
      if (e->a == control(CREATE_ACCEPT)) {
        accept();
      } else if (e->a == control(CREATE_BACK)) {
        leave();
      } else if (e->a == control(CREATE_HELP)) {
        help_show(g.edit ? kHelpEditRoom : kHelpRoom);
      } else {
        return 0;
      }
      return 1;
    case WE_DESTROY:
      if (io_midi_playing()) io_midi_stop();
      release_all();
      shadow_free(g.desk_shadow);
      g.desk_shadow = nullptr;
      save_places();
      return 0;
    default:
      return 0;
  }
}

// The paper under a tool window's controls.
int paper(io_event* e) {
  if (e->type != EV_FRAME) return 0;
  ge_draw_frame(GE_FRAME_INACTIVE | GE_FRAME_TOP, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                static_cast<int>(e->b) - CAPTION_HEIGHT);
  return 0;
}

int picture_proc(int index, io_event* e) {
  if (e->type == WE_BUTTON) {
    if (e->a == control(CREATE_CHOOSE)) {
      choose_picture();
    } else if (e->a == control(CREATE_FIT)) {
      if (g.have_picture) fit_to_desk();
    } else if (e->a == control(CREATE_PICTURE_HELP)) {
      help_show(kHelpPicture);
    } else {
      return 0;
    }
    return 1;
  }
  if (e->type == WE_SLIDER && e->a == control(CREATE_SIZE)) {
    if (g.have_picture) size_from_slider(static_cast<int>(e->b));
    return 1;
  }
  return paper(e);
}

int pieces_proc(int index, io_event* e) {
  if (e->type == WE_BUTTON) {
    int first = control(CREATE_EDGE_FIRST);
    if (e->a == control(CREATE_RANDOM)) {
      random_settings();
    } else if (e->a == control(CREATE_PIECES_HELP)) {
      help_show(kHelpPieces);
    } else if (e->a >= first && e->a < first + CURVE_COUNT) {
      g.desc.edge_type = radio_get(first);
      rebuild_info();
    } else {
      return 0;
    }
    return 1;
  }
  if (e->type == WE_SLIDER) {
    if (e->a == control(CREATE_PIECE_SIZE)) {
      g.desc.piece_size = static_cast<int32_t>(e->b);
    } else if (e->a == control(CREATE_JITTER)) {
      g.desc.jitter = static_cast<int32_t>(e->b);
    } else {
      return 0;
    }
    rebuild_info();
    return 1;
  }
  return paper(e);
}

int options_proc(int index, io_event* e) {
  if (e->type != WE_BUTTON) return paper(e);
  if (e->a == control(CREATE_MUSIC)) {
    if (e->b)
      music_on();
    else
      music_off();
  } else if (e->a == control(CREATE_REPEAT)) {
    g.music_param = e->b ? 1 : 0;
    io_midi_set_loop(g.music_param);
  } else if (e->a == control(CREATE_PLAY)) {
    if (g.desc.has_music) io_midi_play(BOX_MUSIC_FILE, g.music_param);
  } else if (e->a == control(CREATE_STOP)) {
    io_midi_stop();
  } else if (e->a == control(CREATE_ROTATE) || e->a == control(CREATE_NO_HELP)) {
    desc_from_toggles();
  } else if (e->a == control(CREATE_OPTIONS_HELP)) {
    help_show(kHelpOptions);
  } else {
    return 0;
  }
  return 1;
}

// --- making the windows ------------------------------------------------------------------

int tool_window(int width, int height, int title, window_proc proc) {
  int w = window_register(g.window, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON, 0, 0, width, height,
                          proc, nullptr);
  window_set_title(w, lt_get(title));
  return w;
}

int push(int parent, int x, int y, int width, int text, int frame) {
  return button_register(parent, BS_PUSH | BS_TEXT | BS_FRAME, x, y, width, kRowH, 0, lt_get(text), frame, 0);
}

int toggle(int parent, int y, int text) {
  return button_register(parent, BS_TOGGLE | BS_ICON | BS_TEXT | BS_NOTIFY, 0, y, kOptionsW, kRowH, kIconCheck,
                         lt_get(text), 0, 0);
}

int slider(int parent, int y, int title) {
  int s = slider_create(parent, SLIDER_NOTIFY | SLIDER_FRAMES, 0, y, kPictureW, GE_FRAME_TOP | GE_FRAME_BOTTOM);
  window_set_title(s, lt_get(title));
  return s;
}

int help_icon(int parent) {
  int bar = iconbar_create(parent);
  int b = iconbar_add(bar, kIconSmallHelp);
  iconbar_layout(bar);
  return b;
}

void make_picture_window() {
  g.picture = tool_window(kPictureW, kPictureH, kTextPictureTitle, picture_proc);
  const int joined = GE_FRAME_TOP | GE_FRAME_BOTTOM;
  g.controls[CREATE_CHOOSE] = push(g.picture, 0, kRow1, kPictureW, kTextChoose, joined);
  g.controls[CREATE_SIZE] = slider(g.picture, kRow2, kTextPictureSize);
  g.controls[CREATE_FIT] = push(g.picture, 0, kRow3, kPictureW, kTextFit, joined);
  g.controls[CREATE_PICTURE_HELP] = help_icon(g.picture);
}

void make_pieces_window() {
  g.pieces = tool_window(kPiecesW, kPiecesH, kTextPiecesTitle, pieces_proc);
  g.controls[CREATE_RANDOM] = push(g.pieces, 0, kRow1, kPiecesW, kTextRandom, GE_FRAME_TOP | GE_FRAME_BOTTOM);
  g.controls[CREATE_PIECE_SIZE] = slider(g.pieces, kRow2, kTextPieceSize);
  g.controls[CREATE_JITTER] = slider(g.pieces, kRow3, kTextJitter);
  for (int n = 0; n < CURVE_COUNT; n++) {
    int style = BS_RADIO | BS_ICON | BS_NOTIFY | (n == 0 ? BS_RGFIRST : 0) | (n == CURVE_COUNT - 1 ? BS_RGLAST : 0);
    g.controls[static_cast<size_t>(CREATE_EDGE_FIRST + n)] = button_register_painted(
        g.pieces, style, (n % 2) * kEdgeW, kEdgeY + (n / 2) * kRowH, kEdgeW, kRowH, kIconRadio, paint_edge, 0, 0);
  }
  g.controls[CREATE_PIECES_HELP] = help_icon(g.pieces);
}

void make_options_window() {
  g.options = tool_window(kOptionsW, kOptionsH, kTextOptionsTitle, options_proc);
  g.controls[CREATE_ROTATE] = toggle(g.options, kToggleY[0], kTextRotate);
  g.controls[CREATE_NO_HELP] = toggle(g.options, kToggleY[1], kTextNoHelp);
  g.controls[CREATE_MUSIC] = toggle(g.options, kToggleY[2], kTextMusic);
  g.controls[CREATE_REPEAT] = toggle(g.options, kToggleY[3], kTextRepeat);
  g.controls[CREATE_PLAY] = push(g.options, 0, kPlayY, kPlayW, kTextPlay, GE_FRAME_TOP | GE_FRAME_RIGHT);
  g.controls[CREATE_STOP] = push(g.options, kPlayW, kPlayY, kPlayW, kTextStop, GE_FRAME_TOP | GE_FRAME_LEFT);
  g.controls[CREATE_OPTIONS_HELP] = help_icon(g.options);
}

}  // namespace

// --- the room --------------------------------------------------------------------------

void createroom_init() {
  g = State{};
  g.controls.fill(-1);
  g.desk_w = screen.width - kDeskMarginW;
  g.desk_h = screen.height - kDeskMarginH;
  g.desk_x = (screen.width - g.desk_w) / 2;
  g.desk_y = kDeskY;
  g.desk_shadow = shadow_new(SHADOW_RECT | SHADOW_SMALL, g.desk_w, g.desk_h, 0);
  g.window = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, room_proc, nullptr);
  // The room's commands along the bottom right: accept, back, help.
  g.strip = strip_create(g.window, screen.width - kStripRight, screen.height - kStripBottom);
  g.controls[CREATE_ACCEPT] = strip_add(g.strip, nullptr, kIconAccept);
  g.controls[CREATE_BACK] = strip_add(g.strip, nullptr, kIconBack);
  g.controls[CREATE_HELP] = strip_add(g.strip, nullptr, kIconHelp);
  strip_finish(g.strip);
  g.info = textpanel_create(g.window, kInfoMinWidth, kInfoLines);
  make_picture_window();
  make_pieces_window();
  make_options_window();
  window_move(g.info, kInfoX, kInfoY);
  window_move(g.picture, kPictureX, kPictureY);
  window_move(g.pieces, kPiecesX, kPiecesY);
  window_move(g.options, kOptionsX, kOptionsY);
  wnd_place_load(g.info, kSection, "InfoWin", kPlaceParts);
  wnd_place_load(g.picture, kSection, "ImageWin", kPlaceParts);
  wnd_place_load(g.pieces, kSection, "PieceWin", kPlaceParts);
  wnd_place_load(g.options, kSection, "MiscWin", kPlaceParts);
  show_no_picture();
}

void createroom_done() {
  shadow_free(g.desk_shadow);  // only when the windows never heard of the end
  g = State{};
  g.controls.fill(-1);
}

int createroom_enter(const char* box_name) {
  io_midi_stop();
  release_all();
  g.edit = 0;
  g.name[0] = 0;
  g.title[0] = 0;
  g.path[0] = 0;
  if (box_name == nullptr) {
    // 1. A new puzzle: only the compact picture window.
    controls_from_desc();
    show_no_picture();
    rebuild_info();
  } else {
    // 2. A box to change: its settings on the controls, its picture on the desk.
    int32_t id[PUZZLE_ID_WORDS];
    puzzle_desc d{};
    int parts = BOX_PART_PICTURE | BOX_PART_TEXT | BOX_PART_MUSIC | BOX_PART_ADDRESS;
    IMG* preview = box_read(box_name, id, &d, parts) ? pic_load_img(BOX_PICTURE_FILE) : nullptr;
    if (preview == nullptr || preview->width != d.pic_width || preview->height != d.pic_height) {
      log_message("createroom_enter: cannot read the box %s\n", box_name);
      img_free(preview);
      box_delete_temp();
      message(kTextNotOpened);
      return 0;
    }
    g.edit = 1;
    g.preview = preview;
    g.desc = d;
    g.music_param = d.music_param ? 1 : 0;
    std::snprintf(g.name, sizeof g.name, "%s", box_name);
    box_title(box_name, g.title, sizeof g.title);
    controls_from_desc();
    show_tools(false);
    rebuild_info();
  }
  // 3. The title strip names the room; the room takes the screen.
  desktop_set_room_name(lt_get(g.edit ? kTextEditRoom : kTextRoom));
  window_focus(g.window);
  window_invalidate(g.window);
  return 1;
}

int createroom_open_picture(const char* path) {
  int background = window_get_background();
  if (window_in_modal() || (background != store_room_window() && background != g.window)) return 0;
  char copy[IO_PATH_SIZE];
  std::snprintf(copy, sizeof copy, "%s", path);
  createroom_enter(nullptr);
  load_picture(copy);
  return 1;
}

int createroom_window() { return g.window; }
int createroom_info_window() { return g.info; }
int createroom_picture_window() { return g.picture; }
int createroom_pieces_window() { return g.pieces; }
int createroom_options_window() { return g.options; }
int createroom_control(int c) { return c >= 0 && c < CREATE_CONTROLS ? control(c) : -1; }
const puzzle_desc* createroom_desc() { return &g.desc; }
const IMG* createroom_preview() { return g.preview; }
const char* createroom_info_text() { return g.info_text; }
void createroom_desk(int* x, int* y, int* width, int* height) {
  *x = g.desk_x;
  *y = g.desk_y;
  *width = g.desk_w;
  *height = g.desk_h;
}
char createroom_size_mode() { return g.mode; }
int createroom_editing() { return g.edit; }
