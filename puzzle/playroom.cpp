// The play room. Its windows are made once: the play window (a desktop the
// pieces lie on), the sparkle overlay over it, the picture window with its
// zoom icons and the control panel. A puzzle is open from playroom_open to
// playroom_close; meanwhile the room owns the picture, the thumbnail, the ghost
// snapshot and the piece and shape tables. The timer counts from the opening
// and is summed into the saved game's header when the puzzle is finished or
// closed, whichever comes first.
#include "puzzle/playroom.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "data/cache.h"
#include "data/ini.h"
#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/picture.h"
#include "gfx/resample.h"
#include "gfx/skin.h"
#include "io/app.h"
#include "io/fbmouse.h"
#include "io/files.h"
#include "io/help.h"
#include "io/log.h"
#include "io/midi.h"
#include "io/text.h"
#include "io/tiles.h"
#include "io/video.h"
#include "puzzle/cut.h"
#include "puzzle/geometry.h"
#include "puzzle/playroom_probe.h"
#include "puzzle/render.h"
#include "puzzle/table.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr const char* kConfig = "sfiles/config.ini";
constexpr const char* kSection = "PLAYROOM";
// The box's other working files, never needed while playing.
constexpr const char* kBoxTextFile = "sfiles/bdesc.tmp";
constexpr const char* kBoxAddressFile = "sfiles/baddress.tmp";
constexpr const char* kDefaultHelp = "sfiles/ml/vindral.hlp";

// Language texts.
constexpr int kTextRoomName = 200;
constexpr int kTextBarred = 203;
constexpr int kTextCommands = 210;  // 210 ... 214, the panel's buttons
constexpr int kTextPictureTitle = 220;
constexpr int kTextFinished = 230;
constexpr int kTextSaveKept = 204;
constexpr int kTextNotSaved = 752;
// Help topic of the table.
constexpr int kHelpTopic = 200;

// Hot keys of the panel's buttons (R, G, none, none, Esc).
constexpr std::array<int, PLAYROOM_COMMANDS> kHotKeys = {'R', 'G', 0, 0, KEY_ESC};
// Keys of the play window itself.
constexpr int kKeyZoomIn = '+', kKeyZoomOut = '-', kKeyPicture = 'P';

// Where the panels stand until the player moves them.
constexpr int kPanelX = 20, kPanelY = 30;
constexpr int kPanelGap = 10;  // between the control panel and a picture window kept below it
constexpr int kPictureX = 20, kPictureY = 180, kPictureInitialSize = 100;
// The picture window: skin elements of the zoom icons, the frame between
// caption and icon bar, and where the thumbnail sits in its sunken box.
constexpr std::array<int, PLAYROOM_ZOOM_LEVELS> kZoomIcons = {4, 6, 8, 10, 12};
constexpr int kPictureFrame = GE_FRAME_INACTIVE | GE_FRAME_TOP | GE_FRAME_BOTTOM | GE_FRAME_HOLLOW;  // 89
constexpr int kThumbX = 5, kThumbY = 23;
constexpr int kThumbMinWidth = 128;
constexpr int kPictureExtraW = 10, kPictureExtraH = 46;
// The room a picture must leave around it on the screen: its pieces lie on
// the table below the title strip, with the panels beside them.
constexpr int kFitMarginW = 20, kFitMarginH = 80;

// The sparkle: a strip of 32 x 32 frames, each shown for two ticks.
constexpr const char* kSparkleImage = "img/connected.img";
constexpr int kSparkleSize = 32;
constexpr int kSparkleLastCounter = 15;
constexpr const char* kConnectSound = "connect.wav";

constexpr int kMessageSize = 1024;

struct State {
  playroom_hooks hooks{};
  // Windows.
  int play = -1, overlay = -1, panel = -1, picture = -1, iconbar = -1;
  std::array<int, PLAYROOM_COMMANDS> buttons{-1, -1, -1, -1, -1};
  std::array<int, PLAYROOM_ZOOM_LEVELS> zoom_buttons{-1, -1, -1, -1, -1};
  // The open puzzle.
  bool open = false;
  bool closing = false;  // finishing now shows no message (the game is going down)
  char name[IO_PATH_SIZE] = "";
  int32_t id[PUZZLE_ID_WORDS] = {};
  puzzle_desc desc{};
  bool scaled = false;
  bool keep_save = false;  // a saved game that could not be resumed stays where it is
  int columns = 0, rows = 0, margin_x = 0, margin_y = 0;
  IMG* image = nullptr;  // the picture, 24-bit
  IMG* thumbnail = nullptr;
  int ghost = 0;
  int zoom = 0;
  save_header header{};
  uint32_t start = 0;  // io_now() when the puzzle was opened
  // The game as last written: when, and a fingerprint of where everything lay.
  uint32_t autosaved = 0;
  uint64_t autosave_mark = 0;
  // The sparkle.
  int sparkle_file = -1;
  int sparkle = -1;
  int sparkle_x = 0, sparkle_y = 0;
};
State g;

// --- helpers ----------------------------------------------------------------------

void cut_begin(int total) { progress_begin(total); }
void cut_step(int text, int value) { progress_step(lt_get(text), value); }
void cut_end() { progress_end(); }
const cut_progress kCutProgress = {cut_begin, cut_step, cut_end};

const table_hooks kTableHooks = {sparkle_start, sparkle_stop, playroom_finished};

int32_t seconds_since_start() { return static_cast<int32_t>((io_now() - g.start) / 1000); }

// Every place, turn, group and the stacking order, folded into one number
// (FNV-1a): what the autosave compares to know whether anything moved.
uint64_t table_mark() {
  uint64_t h = 14695981039346656037ull;
  auto fold = [&h](int32_t v) {
    for (int k = 0; k < 4; k++) h = (h ^ static_cast<uint8_t>(v >> (8 * k))) * 1099511628211ull;
  };
  const piece* t = pieces();
  for (int i = 0; i < piece_count(); i++) {
    fold(t[i].x);
    fold(t[i].y);
    fold(t[i].angle);
    fold(t[i].group);
  }
  for (const piece* p = zorder_bottom(); p != nullptr; p = p->above) fold(static_cast<int32_t>(p - t));
  return h;
}

void autosave_reset() {
  g.autosaved = io_now();
  g.autosave_mark = table_mark();
}

// A game in play is written every PLAYROOM_AUTOSAVE_MS while anything has
// moved since it was last written, carried pieces where the player holds them
// (a resumed game puts them down there), so a crash or a power cut costs a
// player at most that much of a sitting. An idle table writes nothing.
void autosave() {
  if (!g.open || g.keep_save || io_now() - g.autosaved < PLAYROOM_AUTOSAVE_MS) return;
  g.autosaved = io_now();
  const uint64_t mark = table_mark();
  if (mark == g.autosave_mark) return;
  save_header header = g.header;
  if (connected_percent() < 100) header.elapsed += seconds_since_start();
  header.percent = connected_percent();
  if (save_write(g.name, g.id, &header))
    g.autosave_mark = mark;
  else
    log_message("playroom: the game of %s could not be saved as it went\n", g.name);
}

bool help_barred() { return g.open && g.desc.no_help != 0 && connected_percent() < 100; }

// Commands that show the picture are refused while it is kept secret.
bool refused() {
  if (!help_barred()) return false;
  msgbox_text(kTextBarred, MSGBOX_ACCEPT);
  return true;
}

// --- picture window -------------------------------------------------------------

// The thumbnail of the pieces' area at the current zoom level.
void build_thumbnail() {
  img_free(g.thumbnail);
  g.thumbnail = nullptr;
  if (g.image == nullptr) return;
  int s = g.desc.piece_size;
  int b = s * g.columns, ch = s * g.rows;
  if (b <= 0 || ch <= 0) return;
  IMG* crop = img_new(b, ch, IMG_SCREEN);
  img_copy_rect(crop, 0, 0, g.image, g.margin_x, g.margin_y, b, ch);
  int t = b <= kThumbMinWidth ? kThumbMinWidth : (b - kThumbMinWidth) * g.zoom / 4 + kThumbMinWidth;
  int th = std::max(1, static_cast<int>(static_cast<int64_t>(ch) * t / b));
  g.thumbnail = img_new(t, th, IMG_SCREEN);
  img_resample(g.thumbnail, crop, 1);
  img_free(crop);
}

// Sizes the picture window to its thumbnail: keeping its bottom edge on a zoom
// change, in place when a puzzle opens (a window hanging off the left edge
// keeps its right edge instead).
void fit_picture_window(bool keep_bottom) {
  if (g.thumbnail == nullptr) return;
  int tw, th;
  img_get_size(g.thumbnail, &tw, &th);
  int w = tw + kPictureExtraW, h = th + kPictureExtraH;
  if (keep_bottom) {
    window_resize_keep_bottom(g.picture, w, h);
  } else {
    int x, y, ow, oh;
    window_get_pos(g.picture, &x, &y);
    window_get_size(g.picture, &ow, &oh);
    window_set_size(g.picture, w, h);
    if (x < 0) window_move(g.picture, x + ow - w, y);
  }
  iconbar_layout(g.iconbar);
  window_invalidate(g.picture);
}

// A picture window grown upwards (it keeps its bottom edge) would slide under
// the control panel above it and lose its top corner: it stands just below the
// panel instead, when it fits there; otherwise it comes in front of the panel.
void keep_picture_clear_of_panel() {
  if (!window_move_below(g.picture, g.panel, kPanelGap) && window_overlaps(g.picture, g.panel))
    window_raise(g.picture);
}

// Both panels whole on the screen below the title strip, the picture window
// clear of the control panel's caption (and of all of it where there is room).
void settle_panels() {
  const int panels[] = {g.panel, g.picture};
  window_settle("play", panels, 2, DESKTOP_TITLE_HEIGHT, nullptr, 0);
}

void set_zoom(int level) {
  level = std::clamp(level, 0, PLAYROOM_ZOOM_LEVELS - 1);
  if (level == g.zoom && g.thumbnail != nullptr) return;
  window_invalidate(g.picture);  // the old size
  g.zoom = level;
  build_thumbnail();
  fit_picture_window(true);
  keep_picture_clear_of_panel();
  settle_panels();
}

int picture_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME: {
      int w = static_cast<int>(e->a), h = static_cast<int>(e->b);
      ge_draw_frame(kPictureFrame, 0, CAPTION_HEIGHT, w, h - 2 * CAPTION_HEIGHT);
      if (g.thumbnail != nullptr) {
        int tw, th;
        img_get_size(g.thumbnail, &tw, &th);
        ge_draw_bevel(kThumbX - 1, kThumbY - 1, tw + 2, th + 2);
        window_draw_image(index, g.thumbnail, kThumbX, kThumbY);
      }
      return 0;
    }
    case WE_BUTTON:
      for (int k = 0; k < PLAYROOM_ZOOM_LEVELS; k++)
        if (e->a == g.zoom_buttons[static_cast<size_t>(k)]) {
          set_zoom(k);
          return 1;
        }
      return 0;
    case WE_DESTROY:
      img_free(g.thumbnail);
      g.thumbnail = nullptr;
      ini_set_int(kConfig, kSection, "PictureIZoom", g.zoom);
      return 0;
    default:
      return 0;
  }
}

void toggle_picture() {
  if (refused()) return;
  int shown = !window_is_shown(g.picture);
  window_show(g.picture, shown);
  if (shown) {
    window_raise(g.picture);
    settle_panels();
  }
}

void toggle_ghost() {
  if (refused()) return;
  g.ghost = !g.ghost;
  window_invalidate(g.play);
}

// --- sparkle overlay -------------------------------------------------------------

void sparkle_invalidate() { io_invalidate(g.sparkle_x, g.sparkle_y, kSparkleSize, kSparkleSize); }

int overlay_proc(int index, io_event* e) {
  if (e->type == EV_FRAME && g.sparkle >= 0 && g.sparkle_file >= 0) {
    int frame = g.sparkle / 2;
    window_draw_image_file_part(index, g.sparkle_file, g.sparkle_x, g.sparkle_y, kSparkleSize * frame, 0,
                                kSparkleSize, kSparkleSize);
  } else if (e->type == EV_TICK && g.sparkle >= 0) {
    // The last frame is wiped as well, or it would stay on the table.
    sparkle_invalidate();
    g.sparkle = g.sparkle >= kSparkleLastCounter ? -1 : g.sparkle + 1;
  }
  return 0;  // the mouse goes through to the table
}

// --- opening ------------------------------------------------------------------------

// Scales the picture down when its pieces do not fit the table; the
// description takes the new picture and piece size.
void fit_picture() {
  int w = g.desc.pic_width, h = g.desc.pic_height;
  puzzle_desc fitted;
  if (!playroom_fit(&g.desc, screen.width, screen.height, &fitted)) return;
  int nw = fitted.pic_width, nh = fitted.pic_height, ns = fitted.piece_size;
  IMG* scaled = img_new(nw, nh, IMG_SCREEN);
  img_resample(scaled, g.image, 1);
  img_free(g.image);
  g.image = scaled;
  g.desc = fitted;
  g.scaled = true;
  log_message("playroom_open: picture scaled from %ix%i to %ix%i, pieces of %i\n", w, h, nw, nh, ns);
}

// A loaded cut must be the cut of this picture: every piece's mask inside it.
bool cut_fits_picture() {
  if (piece_count() != g.columns * g.rows) return false;
  const piece_shape* shapes = shape_table();
  const piece* t = pieces();
  for (int i = 0; i < piece_count(); i++) {
    const piece_shape& sh = shapes[t[i].shape];
    if (sh.mask == nullptr) return false;
    int64_t x = static_cast<int64_t>(t[i].pic_x) + sh.mask_dx, y = static_cast<int64_t>(t[i].pic_y) + sh.mask_dy;
    if (x < 0 || y < 0 || x + sh.mask->width > g.desc.pic_width || y + sh.mask->height > g.desc.pic_height)
      return false;
  }
  return true;
}

void load_or_cut() {
  *puzzle_current() = g.desc;
  if (!g.scaled && cut_cache_read(g.name, g.id)) {
    if (cut_fits_picture()) {
      puzzle_current()->piece_count = g.desc.piece_count = piece_count();
      return;
    }
    log_message("playroom_open: the cut cache of %s does not fit its picture\n", g.name);
  }
  layout_build(&g.desc);
  cut_set_progress(&kCutProgress);
  cut_pieces();
  cut_set_progress(nullptr);
  layout_free();
  if (!g.scaled && !cut_cache_write(g.name, g.id)) log_message("playroom_open: no cut cache for %s\n", g.name);
}

// The areas a deal keeps clear of: the control panel always, and the picture
// window when the rest of the table has room for the pieces.
void set_deal_areas(bool dealing) {
  table_area areas[2];
  int n = 0;
  const int windows[2] = {g.panel, g.picture};
  for (int k = 0; k < 2; k++) {
    int w = windows[k];
    // The picture window of a secret picture goes away before play begins.
    if (w < 0 || !window_is_shown(w) || (dealing && w == g.picture && g.desc.no_help)) continue;
    int x, y, ww, hh;
    window_get_screen_rect(w, &x, &y, &ww, &hh);
    areas[n++] = {x, y, ww, hh, w == g.panel ? 1 : 0};
  }
  table_set_areas(areas, n);
}

// Deals a new game where the player can reach every piece.
void deal() {
  set_deal_areas(true);
  pieces_shuffle();
  table_set_areas(nullptr, 0);
}

// Selects the loose pieces; one hidden under a panel, over the title strip or
// past an edge comes out onto the free table, so none stays out of reach.
void loose_pieces() {
  select_loose();
  set_deal_areas(false);
  if (pieces_bring_out() > 0) window_invalidate(g.play);
  table_set_areas(nullptr, 0);
}

void release_puzzle() {
  img_free(g.thumbnail);
  g.thumbnail = nullptr;
  shape_table_free();
  piece_table_free();
  render_set_picture(nullptr);
  img_free(g.image);
  g.image = nullptr;
  desktop_free_snapshot();
  g.open = false;
}

// --- the play window ----------------------------------------------------------------

void command(int k) {
  switch (k) {
    case PLAYROOM_LOOSE:
      if (g.open) loose_pieces();
      break;
    case PLAYROOM_GHOST:
      toggle_ghost();
      break;
    case PLAYROOM_PICTURE:
      toggle_picture();
      break;
    case PLAYROOM_HELP:
      if (g.hooks.help != nullptr)
        g.hooks.help(kHelpTopic);
      else
        io_help(kDefaultHelp, kHelpTopic, HELP_CONTEXT);
      break;
    case PLAYROOM_BACK: {
      char name[IO_PATH_SIZE];
      std::snprintf(name, sizeof name, "%s", g.name);
      bool was_open = g.open;
      playroom_close();
      if (was_open && g.hooks.closed != nullptr) g.hooks.closed(name);
      break;
    }
    default:
      break;
  }
}

int key_down(int key) {
  switch (key) {
    case kKeyZoomIn:
    case kKeyZoomOut: {
      int level = g.zoom + (key == kKeyZoomIn ? 1 : -1);
      if (window_is_shown(g.picture) && level >= 0 && level < PLAYROOM_ZOOM_LEVELS) set_zoom(level);
      return 1;
    }
    case kKeyPicture:
    case KEY_TAB:
      toggle_picture();
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// --- start and end -------------------------------------------------------------------

int playroom_fit(const puzzle_desc* box, int width, int height, puzzle_desc* fitted) {
  *fitted = *box;
  int w = box->pic_width, h = box->pic_height, s = box->piece_size;
  if (w <= 0 || h <= 0 || s <= 0) return 0;
  int64_t aw = width - kFitMarginW, ah = height - kFitMarginH;
  int columns = w / s, rows = h / s;
  if (static_cast<int64_t>(s) * columns <= aw && static_cast<int64_t>(s) * rows <= ah) return 0;
  // f = min(aw / w, ah / h), kept as a fraction so that the exact side comes out exact.
  int64_t num = std::max<int64_t>(aw, 1), den = w;
  if (ah * w < aw * h) {
    num = std::max<int64_t>(ah, 1);
    den = h;
  }
  int64_t nw = std::max<int64_t>(1, w * num / den), nh = std::max<int64_t>(1, h * num / den);
  int64_t ns = std::max<int64_t>(LAYOUT_MIN_PIECE_SIZE, s * nw / w);
  if (nw / ns != columns || nh / ns != rows) {
    // The pieces must be those of the box whatever the screen: the picture is
    // scaled with the pieces instead, which keeps every column and row.
    nw = std::max<int64_t>(1, w * ns / s);
    nh = std::max<int64_t>(1, h * ns / s);
  }
  fitted->pic_width = static_cast<int32_t>(nw);
  fitted->pic_height = static_cast<int32_t>(nh);
  fitted->piece_size = static_cast<int32_t>(ns);
  return 1;
}

void playroom_set_hooks(const playroom_hooks* hooks) { g.hooks = hooks != nullptr ? *hooks : playroom_hooks{}; }

void playroom_init() {
  playroom_hooks hooks = g.hooks;
  g = State{};
  g.hooks = hooks;
  // 1. The table: render tables, the connect sound, the screen as the table.
  render_tables_init();
  table_reset();
  table_set_connect_sound(cache_register_raw(kConnectSound));
  table_set_size(screen.width, screen.height);
  table_set_hooks(&kTableHooks);
  // 2. The play window.
  g.play = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, playroom_proc, nullptr);
  table_set_window(g.play);
  // 3. The sparkle overlay over the whole table.
  g.sparkle_file = cache_register_image(kSparkleImage);
  g.overlay = window_register(g.play, TWS_CHILD | TWS_MOUSE_THROUGH, 0, 0, screen.width, screen.height,
                              overlay_proc, nullptr);
  // 4. The picture window with its zoom icons.
  g.picture = window_register(g.play, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON | TWS_CLOSE_BUTTON,
                              0, 0, kPictureInitialSize, kPictureInitialSize, picture_proc, nullptr);
  window_set_title(g.picture, lt_get(kTextPictureTitle));
  g.iconbar = iconbar_create(g.picture);
  for (int k = 0; k < PLAYROOM_ZOOM_LEVELS; k++)
    g.zoom_buttons[static_cast<size_t>(k)] = iconbar_add(g.iconbar, kZoomIcons[static_cast<size_t>(k)]);
  iconbar_layout(g.iconbar);
  int zoom = 0;
  ini_get_int(kConfig, kSection, "PictureIZoom", &zoom);
  g.zoom = std::clamp(zoom, 0, PLAYROOM_ZOOM_LEVELS - 1);
  // 5. The control panel, then both panels where the player left them.
  g.panel = menu_create(g.play);
  for (int k = 0; k < PLAYROOM_COMMANDS; k++)
    g.buttons[static_cast<size_t>(k)] = menu_add_text(g.panel, kTextCommands + k, kHotKeys[static_cast<size_t>(k)]);
  menu_finish(g.panel);
  window_move(g.panel, kPanelX, kPanelY);
  wnd_place_load(g.panel, kSection, "CPanelWin", PLACE_POSITION);
  window_move(g.picture, kPictureX, kPictureY);
  wnd_place_load(g.picture, kSection, "PictureWin", PLACE_POSITION | PLACE_SIZE | PLACE_SHOWN | PLACE_ROLLED);
  iconbar_layout(g.iconbar);
  settle_panels();
  // 6. The ghost as the player left it.
  int ghost = 0;
  ini_get_int(kConfig, kSection, "GhostVisible", &ghost);
  g.ghost = ghost != 0;
}

void playroom_done() {
  if (g.open) release_puzzle();  // only when the windows never heard of the end
  table_set_hooks(nullptr);
  table_reset();
  g = State{};
}

// --- opening and closing ------------------------------------------------------------

int playroom_open(const char* name) {
  if (g.open) playroom_close();
  io_set_cursor(1);
  int easy = 0;
  ini_get_int(kConfig, "MAIN", TABLE_EASY_SNAP_KEY, &easy);
  table_set_easy_snapping(easy);
  // 1. The box: identity, description, picture and music.
  std::snprintf(g.name, sizeof g.name, "%s", name != nullptr ? name : "");
  g.scaled = false;
  if (g.hooks.read_box == nullptr || !g.hooks.read_box(g.name, g.id, &g.desc)) {
    log_message("playroom_open: cannot read the box %s\n", g.name);
    io_set_cursor(0);
    return 0;
  }
  // 2. The picture, which must be the size the box says.
  g.image = g.hooks.take_picture != nullptr ? g.hooks.take_picture() : nullptr;
  if (g.image == nullptr) g.image = pic_load_img(PLAYROOM_PICTURE_FILE);
  if (g.image != nullptr && g.image->format != IMG_24BIT) {
    IMG* converted = img_new(g.image->width, g.image->height, IMG_24BIT);
    img_convert(converted, g.image);
    img_free(g.image);
    g.image = converted;
  }
  bool ok = g.image != nullptr && g.image->width == g.desc.pic_width && g.image->height == g.desc.pic_height &&
            g.desc.piece_size >= LAYOUT_MIN_PIECE_SIZE;
  // 3. Fitted to the screen; saved places are kept in the box's own piece size.
  int unit = g.desc.piece_size;
  if (ok) fit_picture();
  layout_metrics(&g.desc, &g.columns, &g.rows, &g.margin_x, &g.margin_y);
  ok = ok && g.columns > 0 && g.rows > 0 && static_cast<int64_t>(g.columns) * g.rows <= LAYOUT_MAX_PIECES;
  // 4. The box's working files, all but the music.
  io_remove(PLAYROOM_PICTURE_FILE);
  io_remove(kBoxTextFile);
  io_remove(kBoxAddressFile);
  if (!ok) {
    log_message("playroom_open: the picture of %s cannot be played\n", g.name);
    img_free(g.image);
    g.image = nullptr;
    io_remove(PLAYROOM_MUSIC_FILE);
    io_set_cursor(0);
    return 0;
  }
  // 5. The pieces, from the cut cache or cut now, with their picture places.
  load_or_cut();
  pieces_bind_shapes();
  g.open = true;
  render_set_picture(g.image);
  // The picture window's thumbnail first: a new deal keeps clear of the window.
  build_thumbnail();
  fit_picture_window(false);
  settle_panels();
  // 6. The game, resumed or new. A saved game that cannot be resumed here is
  // kept aside for the player, never overwritten.
  puzzle_set_unit(unit);
  char kept[IO_PATH_SIZE] = "";
  g.keep_save = false;
  if (!save_read(g.name, g.id, &g.header)) {
    char path[IO_PATH_SIZE];
    if (save_path(g.name, path, sizeof path) && io_exists(path) &&
        !save_keep_aside(g.name, kept, sizeof kept)) {
      std::snprintf(kept, sizeof kept, "%s", path);
      g.keep_save = true;  // it could not be moved: this game is not saved over it
    }
    deal();
    save_header_clear(&g.header);
  }
  g.header.count = piece_count();
  // 7. At rest on this table.
  pieces_settle();
  // 8. The ghost.
  int s = g.desc.piece_size;
  desktop_make_snapshot(g.image, g.margin_x, g.margin_y, s * g.columns, s * g.rows);
  // 9. The timer, and the game as it stands counts as written.
  g.start = io_now();
  autosave_reset();
  // 10. The box's music.
  if (g.desc.has_music) io_midi_play(PLAYROOM_MUSIC_FILE, g.desc.music_param);
  // 11. A secret picture stays hidden.
  if (g.desc.no_help && connected_percent() < 100) {
    window_show(g.picture, 0);
    g.ghost = 0;
  }
  // 12. The table takes the screen.
  sparkle_stop();
  desktop_set_room_name(lt_get(kTextRoomName));
  io_set_cursor(0);
  window_focus(g.play);
  window_invalidate(g.play);
  if (kept[0] != 0) {
    char text[kMessageSize];
    const char* args[] = {g.name, kept};
    lt_fill(lt_get(kTextSaveKept), args, 2, text, sizeof text);
    msgbox_run(text, MSGBOX_ACCEPT);
  }
  return 1;
}

void playroom_close() {
  if (!g.open) return;
  // 1. The music.
  if (io_midi_playing()) io_midi_stop();
  io_remove(PLAYROOM_MUSIC_FILE);
  // 2. Everything comes to rest.
  finish_turns();
  // 3-4. The thumbnail, and the timer into the header.
  img_free(g.thumbnail);
  g.thumbnail = nullptr;
  if (connected_percent() < 100) g.header.elapsed += seconds_since_start();
  // 5. The saved game.
  g.header.percent = connected_percent();
  if (g.keep_save)
    log_message("playroom_close: the game of %s is not saved over the one that could not be resumed\n",
                g.name);
  else if (!save_write(g.name, g.id, &g.header)) {
    log_message("playroom_close: the game of %s was not saved\n", g.name);
    msgbox_text(kTextNotSaved, MSGBOX_ACCEPT);
  }
  // 6. The tables, the picture and the ghost.
  sparkle_stop();
  release_puzzle();
}

// --- the play window ----------------------------------------------------------------

int playroom_proc(int window, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      pieces_prepare_frame();
      desktop_draw(g.ghost && g.open);
      pieces_draw_resting();
      return 0;
    case EV_TICK:
      if (g.open) {
        tick_pieces();
        autosave();
      }
      return 0;  // the sparkle overlay ticks too
    case EV_MOUSE_DOWN:
    case EV_MOUSE_UP:
    case EV_MOUSE_MOVE:
    case WE_DRAG_MOVE:
    case WE_DRAG_END:
    case WE_BAND_END:
      return g.open ? input_play(e->type, e->a, e->b, e->c) : 0;
    case EV_KEY_DOWN:
      return key_down(static_cast<int>(e->a));
    case WE_DESTROY:
      g.closing = true;
      playroom_close();
      g.closing = false;
      wnd_place_save(g.panel, kSection, "CPanelWin");
      wnd_place_save(g.picture, kSection, "PictureWin");
      ini_set_int(kConfig, kSection, "GhostVisible", g.ghost);
      return 0;
    case WE_DRAG_PAINT:
      if (g.open) pieces_draw_lifted();
      return 0;
    case WE_BUTTON:
      for (int k = 0; k < PLAYROOM_COMMANDS; k++)
        if (e->a == g.buttons[static_cast<size_t>(k)]) {
          command(k);
          return 1;
        }
      return 0;
    default:
      return 0;
  }
}

// --- sparkle ----------------------------------------------------------------------------

void sparkle_start(int x, int y) {
  if (g.sparkle >= 0) sparkle_invalidate();
  g.sparkle = 0;
  g.sparkle_x = x - kSparkleSize;
  g.sparkle_y = y - kSparkleSize;
  sparkle_invalidate();
}

void sparkle_stop() {
  if (g.sparkle >= 0) sparkle_invalidate();
  g.sparkle = -1;
}

int sparkle_counter() { return g.sparkle; }

// --- finishing ------------------------------------------------------------------------

void playroom_finish_text(char* out, int size) {
  char count[16], time[32];
  std::snprintf(count, sizeof count, "%i", g.header.count);
  play_time_text(g.header.elapsed, time, sizeof time);
  char title[IO_PATH_SIZE];
  io_text_from_utf8(g.name, title, sizeof title);  // the box's file name, as the game's text
  const char* args[] = {title, count, time};
  lt_fill(lt_get(kTextFinished), args, 3, out, size);
}

void playroom_finished(int count) {
  io_fb_applause(count);
  lt_date_text(static_cast<long long>(std::time(nullptr)), g.header.date, SAVE_DATE_SIZE);
  g.header.count = count;
  g.header.elapsed += seconds_since_start();
  if (g.closing) return;  // the game is going down: no message box now
  char text[kMessageSize];
  playroom_finish_text(text, sizeof text);
  msgbox_run(text, MSGBOX_ACCEPT | MSGBOX_CENTRED);
}

void play_time_text(int seconds, char* buffer, int size) { io_time_text(seconds, buffer, size); }

// --- what the room shows --------------------------------------------------------------

int playroom_is_open() { return g.open; }
const char* playroom_name() { return g.open ? g.name : ""; }
const save_header* playroom_header() { return &g.header; }
int playroom_elapsed() {
  return g.open && connected_percent() < 100 ? g.header.elapsed + seconds_since_start() : g.header.elapsed;
}
int playroom_help_barred() { return help_barred(); }
int playroom_ghost() { return g.ghost; }
int playroom_zoom() { return g.zoom; }
const IMG* playroom_thumbnail() { return g.thumbnail; }
int playroom_scaled() { return g.scaled; }
int playroom_window() { return g.play; }
int playroom_panel() { return g.panel; }
int playroom_picture_window() { return g.picture; }
int playroom_button(int command) {
  return command >= 0 && command < PLAYROOM_COMMANDS ? g.buttons[static_cast<size_t>(command)] : -1;
}
int playroom_zoom_button(int level) {
  return level >= 0 && level < PLAYROOM_ZOOM_LEVELS ? g.zoom_buttons[static_cast<size_t>(level)] : -1;
}
