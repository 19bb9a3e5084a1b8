// The options dialog, laid out in the dialog units of its old template (a unit
// is a quarter of the average character width across, an eighth of the
// character height down, 6 x 13 pixels for the old dialog font) below a
// caption bar. The window is made the first time it is shown in a run and
// kept, like every window of the game; its lists are filled afresh each time.
#include "options/options.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "data/cache.h"
#include "data/ini.h"
#include "gfx/draw.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app.h"
#include "io/fbmouse.h"
#include "io/log.h"
#include "io/mem.h"
#include "io/shell.h"
#include "options/colour_panel.h"
#include "options/droplist.h"
#include "options/mlfiles.h"
#include "options/options_probe.h"
#include "puzzle/table.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/lang.h"
#include "ui/window.h"

namespace {

constexpr const char* kConfig = "sfiles/config.ini";
constexpr const char* kSkin = "sfiles/skin.ini";
constexpr const char* kFieldPicture = "img/colors.img";   // the colour field
constexpr const char* kMousePicture = "img/fbmouse.img";  // the force-feedback mouse
constexpr const char* kDefaultHelp = "vindral.html";      // "English" stands for it
constexpr const char* kLanguagePage = "languages/";       // below the game's web address
constexpr int kCheckIcon = 2;                             // check box, 3 when ticked
constexpr int kPanelFrame = GE_FRAME_INACTIVE | GE_FRAME_TOP;
constexpr const char* kUpdateLabel = "Update Languages";
constexpr int kLabelMargin = 10;  // free room each side of a button's label
constexpr const char* kScaleKey = "ScreenScale";
constexpr int kMostScale = 4;

// Dialog units to pixels, rounded as the old dialogs did.
constexpr int du_x(int x) { return (x * 6 + 2) / 4; }
constexpr int du_y(int y) { return (y * 13 + 4) / 8; }

// A rectangle of the template in dialog units.
struct Rect {
  int x, y, w, h;
};
constexpr Rect kOk = {140, 7, 50, 14};
constexpr Rect kCancel = {139, 25, 50, 14};
constexpr Rect kDefault = {139, 43, 50, 14};
constexpr Rect kLanguages = {7, 18, 121, 138};  // height with the list dropped
constexpr Rect kHelps = {7, 47, 121, 75};
constexpr Rect kUpdate = {105, 282, 85, 14};
constexpr Rect kField = {7, 77, 121, 80};
constexpr Rect kPreview = {139, 62, 50, 14};
constexpr Rect kLine = {7, 213, 183, 1};
constexpr Rect kNotes = {7, 217, 183, 60};
constexpr Rect kFeedback = {35, 167, 155, 10};
constexpr Rect kMouse = {7, 161, 21, 20};
// Easy snapping has a row of its own below the mouse, and the screen scale
// one below that: the notes and the button under them move down by those rows.
constexpr Rect kEasySnap = {35, 181, 155, 10};
constexpr Rect kScale = {76, 195, 114, 66};  // height with the list dropped
constexpr int kDialogW = 197, kDialogH = 303;

struct Label {
  int x, y;
  const char* text;
};
constexpr Label kLabels[] = {
    {7, 7, "User Interface Language: *"},
    {7, 36, "Help Language: *"},
    {7, 66, "Background Color:"},
    {7, 198, "Screen scale: *"},
};
// The scale list: the screen's own choice, or a whole number of window
// pixels for each pixel of the game across and down.
constexpr const char* kScaleAuto = "Automatic";
constexpr const char* kScaleLabels[] = {"1 x", "2 x", "3 x", "4 x"};
constexpr const char* kNotesText =
    "Notes:\nChanges marked with an asterisk (*) will take effect the next time you start Vindral.\n\n"
    "If your language is not in the list, click on the Update Languages button to visit our web site and "
    "to download the latest language pack.";

// Window coordinates of a template rectangle: below the caption bar.
int px(int x) { return du_x(x); }
int py(int y) { return CAPTION_HEIGHT + du_y(y); }

struct State {
  int window = -1;
  int ok = -1, cancel = -1, defaults = -1, update = -1, feedback = -1, easy_snap = -1;
  int languages = -1, helps = -1, scale = -1;
  int field = -1, mouse = -1;  // file-cache indices of the two pictures
  int hue = OPTIONS_DEFAULT_HUE, saturation = OPTIONS_DEFAULT_SATURATION,
      lightness = OPTIONS_DEFAULT_LIGHTNESS;
};
State g;

// The two pictures; a game without them is broken.
void find_pictures() {
  int before = cache_must_exist(0);
  g.field = cache_register_image(kFieldPicture);
  g.mouse = cache_register_image(kMousePicture);
  cache_must_exist(before);
  if (g.field < 0 || g.mouse < 0) io_fatal("_options_init: hbitmaps not found\n");
}

void fill(int x, int y, int w, int h, int32_t color) {
  ge_set_fill(color);
  ge_fill_rect(x, y, w, h);
}

void paint(int index, int width, int height) {
  int sx, sy;
  window_get_screen_pos(index, &sx, &sy);
  ge_draw_frame(kPanelFrame, 0, CAPTION_HEIGHT, width, height - CAPTION_HEIGHT);

  text_set_font(&font_small, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  for (const Label& l : kLabels) window_draw_text(index, l.text, px(l.x), py(l.y));
  text_set_layout(TEXT_LEFT, du_x(kNotes.w));
  window_draw_text(index, kNotesText, px(kNotes.x), py(kNotes.y));

  // The colour field in a sunken box, and the chosen colour beside it.
  int fw = 0, fh = 0;
  img_file_get_size(g.field, &fw, &fh);
  ge_draw_bevel(px(kField.x) - 1, py(kField.y) - 1, fw + 2, fh + 2);
  window_draw_image_file(index, g.field, px(kField.x), py(kField.y));
  const int pw = du_x(kPreview.w), ph = du_y(kPreview.h);
  ge_draw_bevel(px(kPreview.x), py(kPreview.y), pw, ph);
  fill(sx + px(kPreview.x) + 1, sy + py(kPreview.y) + 1, pw - 2, ph - 2,
       options_preview_colour(g.hue, g.saturation, g.lightness));

  // An etched line above the notes.
  const int lx = sx + px(kLine.x), ly = sy + py(kLine.y), lw = du_x(kLine.w);
  fill(lx, ly, lw, 1, ge_color(GE_BEVEL_T));
  fill(lx, ly + 1, lw, 1, ge_color(GE_BEVEL_B));

  window_draw_image_file(index, g.mouse, px(kMouse.x), py(kMouse.y));
}

bool in_field(int x, int y) {
  x -= px(kField.x);
  y -= py(kField.y);
  return x >= 0 && y >= 0 && x < du_x(kField.w) && y < du_y(kField.h);
}

void pick_at(int index, int x, int y) {
  options_pick(x - px(kField.x), y - py(kField.y), &g.hue, &g.saturation);
  g.lightness = 0;
  window_invalidate_rect(index, px(kPreview.x), py(kPreview.y), du_x(kPreview.w), du_y(kPreview.h));
}

void select_value(int list, const char* value) {
  int found = 0;  // "English" (no file) for an empty value; the first entry when nothing matches
  for (int i = 0; i < droplist_count(list); i++) {
    const char* v = droplist_value(list, i);
    if (value[0] == 0 ? v[0] == 0 : strcasecmp(v, value) == 0) {
      found = i;
      break;
    }
  }
  droplist_select(list, found);
}

// Fills a list with "English" and the files of "sfiles/ml" with the extension,
// each shown by its name without the extension. A help file's value keeps the
// game's ".hlp" name (its page is the ".html" file of that name).
void fill_list(int list, const char* ext, const char* value_ext, const char* skip) {
  droplist_clear(list);
  droplist_add(list, "English", "");
  ml_list* files = ml_find(ext);
  const size_t ext_len = std::strlen(ext);
  for (int i = 0; i < files->count; i++) {
    const char* name = files->names[i];
    if (skip != nullptr && strcasecmp(name, skip) == 0) continue;
    const size_t base = std::strlen(name) - ext_len;
    char label[DROPLIST_LABEL_SIZE], value[DROPLIST_VALUE_SIZE];
    std::snprintf(label, sizeof label, "%.*s", static_cast<int>(base), name);
    if (std::snprintf(value, sizeof value, "%.*s%s", static_cast<int>(base), name, value_ext) >=
        static_cast<int>(sizeof value))
      continue;  // a name too long to be stored whole is not offered
    droplist_add(list, label, value);
  }
  io_mem_free(files);
}

// The table's own colour, the skin's, so that OK with the colour untouched
// leaves the table as it was; without one in the skin, the dialog's old default.
void default_colour() {
  g.hue = OPTIONS_DEFAULT_HUE;
  g.saturation = OPTIONS_DEFAULT_SATURATION;
  g.lightness = OPTIONS_DEFAULT_LIGHTNESS;
  char text[64];
  int hsl[3];
  if (ini_get_text(kSkin, "BACKGROUND", "Color", text, sizeof text) && ini_parse_ints(text, hsl, 3) == 3) {
    g.hue = hsl[0];
    g.saturation = hsl[1];
    g.lightness = hsl[2];
  }
}

void read_settings() {
  char value[DROPLIST_VALUE_SIZE] = "";
  fill_list(g.languages, ".ini", ".ini", nullptr);
  ini_get_text(kConfig, "MAIN", "UserInterface", value, sizeof value);
  select_value(g.languages, value);
  value[0] = 0;
  fill_list(g.helps, ".html", ".hlp", kDefaultHelp);
  ini_get_text(kConfig, "MAIN", "HelpFile", value, sizeof value);
  select_value(g.helps, value);

  default_colour();
  char text[64];
  int hsl[3];
  if (ini_get_text(kConfig, "MAIN", "BackGround", text, sizeof text) && ini_parse_ints(text, hsl, 3) == 3) {
    g.hue = hsl[0];
    g.saturation = hsl[1];
    g.lightness = hsl[2];
  }
  button_set_state(g.feedback, options_feedback_enabled());
  const app_startup* start = io_app_startup();
  button_enable(g.feedback, start != nullptr && (start->flags & APP_FBMOUSE) ? 1 : 0);
  button_set_state(g.easy_snap, options_easy_snapping());
  droplist_clear(g.scale);
  droplist_add(g.scale, kScaleAuto, "0");
  for (int n = 1; n <= kMostScale; n++) droplist_add(g.scale, kScaleLabels[n - 1], std::to_string(n).c_str());
  select_value(g.scale, std::to_string(options_screen_scale()).c_str());
}

void restore_defaults() {
  select_value(g.languages, "");
  select_value(g.helps, "");
  default_colour();
  button_set_state(g.feedback, 1);
  button_set_state(g.easy_snap, 0);
  select_value(g.scale, "0");
  window_invalidate(g.window);
}

void write_settings() {
  char old_colour[64] = "";
  ini_get_text(kConfig, "MAIN", "BackGround", old_colour, sizeof old_colour);
  const int old_feedback = options_feedback_enabled();

  ini_set_text(kConfig, "MAIN", "UserInterface",
               droplist_value(g.languages, droplist_selection(g.languages)));
  ini_set_text(kConfig, "MAIN", "HelpFile", droplist_value(g.helps, droplist_selection(g.helps)));
  char colour[64];
  std::snprintf(colour, sizeof colour, "%i %i %i", g.hue, g.saturation, g.lightness);
  ini_set_text(kConfig, "MAIN", "BackGround", colour);
  const int feedback = button_get_state(g.feedback) ? 1 : 0;
  ini_set_text(kConfig, "MAIN", "FeedBackSupport", feedback ? "1" : "0");
  ini_set_text(kConfig, "MAIN", TABLE_EASY_SNAP_KEY, button_get_state(g.easy_snap) ? "1" : "0");
  ini_set_text(kConfig, "MAIN", kScaleKey, droplist_value(g.scale, droplist_selection(g.scale)));
  ini_flush(kConfig);

  if (std::strcmp(old_colour, colour) != 0) desktop_rebuild();
  if (feedback != old_feedback) io_fb_enable(feedback);
}

void open_language_page() {
  char address[1024];
  lt_web_address(address, sizeof address, kLanguagePage);
  io_shell_open(address);
}

int dialog_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      paint(index, static_cast<int>(e->a), static_cast<int>(e->b));
      return 0;
    case EV_MOUSE_DOWN: {
      if (e->c & MB_CAPTURE) return 1;
      const int x = static_cast<int>(e->a), y = static_cast<int>(e->b);
      if (!(e->c & MB_LEFT) || !in_field(x, y)) return 0;
      pick_at(index, x, y);
      window_capture_mouse(index);  // the colour follows the mouse while the button is held
      return 1;
    }
    case EV_MOUSE_UP:
      if (e->c & MB_CAPTURE) window_release_mouse();
      return 1;
    case WE_DRAG_MOVE: {
      const auto* at = reinterpret_cast<const int32_t*>(e->c);
      if (in_field(at[0], at[1])) pick_at(index, at[0], at[1]);
      return 1;
    }
    case WE_BUTTON:
      if (e->a == g.ok) {
        write_settings();
        window_end_modal(1, 0);
      } else if (e->a == g.cancel) {
        window_end_modal(0, 0);
      } else if (e->a == g.defaults) {
        restore_defaults();
      } else if (e->a == g.update) {
        open_language_page();
      }
      return 1;
    case WE_DESTROY:
      g.window = -1;  // the window table is being emptied
      return 0;
    default:
      return 0;
  }
}

int push_button(int parent, const Rect& r, const char* text, int hot_key) {
  return button_register(parent, BS_PUSH | BS_TEXT | BS_FRAME, px(r.x), py(r.y), du_x(r.w), du_y(r.h), 0,
                         text, 0, hot_key);
}

void make_window() {
  find_pictures();
  g.window = window_register(-1, TWS_MODAL | TWS_CAPTION, 0, 0, du_x(kDialogW),
                             CAPTION_HEIGHT + du_y(kDialogH), dialog_proc, nullptr);
  window_set_title(g.window, "Vindral Options");
  g.ok = push_button(g.window, kOk, "OK", KEY_ENTER);
  g.cancel = push_button(g.window, kCancel, "Cancel", KEY_ESC);
  g.defaults = push_button(g.window, kDefault, "Default", 0);
  // The game's button font is wider than the old dialog font: this label gets
  // the room it needs, growing leftwards from the button's right edge.
  int tw = 0, th = 0;
  text_set_font(&font_medium, 0, COLOR_NONE);
  text_measure(kUpdateLabel, &tw, &th);
  const int uw = tw + 2 * kLabelMargin > du_x(kUpdate.w) ? tw + 2 * kLabelMargin : du_x(kUpdate.w);
  g.update = button_register(g.window, BS_PUSH | BS_TEXT | BS_FRAME, px(kUpdate.x + kUpdate.w) - uw,
                             py(kUpdate.y), uw, du_y(kUpdate.h), 0, kUpdateLabel, 0, 0);
  g.feedback =
      button_register(g.window, BS_TOGGLE | BS_ICON | BS_TEXT, px(kFeedback.x), py(kFeedback.y),
                      du_x(kFeedback.w), du_y(kFeedback.h), kCheckIcon, "FeedBack Mouse Support", 0, 0);
  g.easy_snap = button_register(g.window, BS_TOGGLE | BS_ICON | BS_TEXT, px(kEasySnap.x), py(kEasySnap.y),
                                du_x(kEasySnap.w), du_y(kEasySnap.h), kCheckIcon, "Easy snapping", 0, 0);
  // The lists last: a dropped list lies over the controls registered before it.
  const int rows_help = (du_y(kHelps.h) - DROPLIST_HEIGHT) / DROPLIST_ROW;
  const int rows_language = (du_y(kLanguages.h) - DROPLIST_HEIGHT) / DROPLIST_ROW;
  const int rows_scale = (du_y(kScale.h) - DROPLIST_HEIGHT) / DROPLIST_ROW;
  g.scale = droplist_create(g.window, px(kScale.x), py(kScale.y), du_x(kScale.w), rows_scale);
  g.helps = droplist_create(g.window, px(kHelps.x), py(kHelps.y), du_x(kHelps.w), rows_help);
  g.languages =
      droplist_create(g.window, px(kLanguages.x), py(kLanguages.y), du_x(kLanguages.w), rows_language);
}

}  // namespace

void options_init() {
  find_pictures();
  colour_panel_create();
}

int options_dialog() {
  if (g.window < 0) make_window();
  find_pictures();
  read_settings();
  int result = window_focus_modal(g.window, nullptr);
  droplist_open(g.languages, 0);
  droplist_open(g.helps, 0);
  droplist_open(g.scale, 0);
  window_release_mouse();
  return result == 1 ? 1 : 0;
}

int options_feedback_enabled() {
  char value[8];
  return !(ini_get_text(kConfig, "MAIN", "FeedBackSupport", value, sizeof value) &&
           std::strcmp(value, "0") == 0);
}

int options_screen_scale() {
  int n = 0;
  return ini_get_int(kConfig, "MAIN", kScaleKey, &n) && n >= 1 && n <= kMostScale ? n : 0;
}

int options_easy_snapping() {
  int on = 0;
  return ini_get_int(kConfig, "MAIN", TABLE_EASY_SNAP_KEY, &on) && on != 0 ? 1 : 0;
}

int options_control(int id) {
  if (g.window < 0) return -1;
  switch (id) {
    case OPTIONS_OK:
      return g.ok;
    case OPTIONS_CANCEL:
      return g.cancel;
    case OPTIONS_DEFAULT:
      return g.defaults;
    case OPTIONS_UPDATE:
      return g.update;
    case OPTIONS_FEEDBACK:
      return g.feedback;
    case OPTIONS_EASY_SNAP:
      return g.easy_snap;
    case OPTIONS_LANGUAGE:
      return g.languages;
    case OPTIONS_HELP:
      return g.helps;
    case OPTIONS_SCALE:
      return g.scale;
    default:
      return -1;
  }
}

void options_control_rect(int id, int* x, int* y, int* width, int* height) {
  const int control = options_control(id);
  if (control >= 0) {
    window_get_screen_pos(control, x, y);
    window_get_size(control, width, height);
    return;
  }
  Rect r = {0, 0, 0, 0};
  if (id == OPTIONS_FIELD) r = kField;
  if (id == OPTIONS_PREVIEW) r = kPreview;
  if (id == OPTIONS_MOUSE) r = kMouse;
  int sx = 0, sy = 0;
  if (g.window >= 0) window_get_screen_pos(g.window, &sx, &sy);
  *x = sx + px(r.x);
  *y = sy + py(r.y);
  *width = du_x(r.w);
  *height = du_y(r.h);
}

void options_get_colour(int* hue, int* saturation, int* lightness) {
  *hue = g.hue;
  *saturation = g.saturation;
  *lightness = g.lightness;
}

void options_pick(int x, int y, int* hue, int* saturation) {
  int h = 2 * x;
  if (h < 0) h = 0;
  if (h > 358) h = 360;
  int s = (128 - y) * 100 / 128;
  if (s < 1) s = 1;
  if (s > 99) s = 99;
  *hue = h;
  *saturation = s;
}

int32_t options_preview_colour(int hue, int saturation, int lightness) {
  const float S = static_cast<float>(saturation) / 100.0f;
  const float L = static_cast<float>(lightness + 100) / 200.0f;
  auto byte = [](float v) {
    int b = static_cast<int>(v * 255.0f);
    return b < 0 ? 0 : (b > 255 ? 255 : b);
  };
  if (S == 0.0f) {
    int grey = byte(L);
    return grey << 16 | grey << 8 | grey;
  }
  const float m2 = L > 0.5f ? L + S - L * S : L * (1.0f + S);
  const float m1 = 2.0f * L - m2;
  auto channel = [m1, m2](float h) {
    if (h > 360.0f) h -= 360.0f;
    if (h < 0.0f) h += 360.0f;
    if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
    if (h < 180.0f) return m2;
    if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
    return m1;
  };
  const float h = static_cast<float>(hue);
  return byte(channel(h + 120.0f)) << 16 | byte(channel(h)) << 8 | byte(channel(h - 120.0f));
}
