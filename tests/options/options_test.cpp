// The options dialog and the background colour panel, driven as a player would:
// the lists of "sfiles/ml", the colour field, the check box, Default, OK and
// Cancel, and what ends up in "sfiles/config.ini" and on the table.
#include "options/options.h"
#include "options/options_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "data/ini.h"
#include "gfx/skin.h"
#include "io/dialog_probe.h"
#include "io/mem_probe.h"
#include "io/video.h"
#include "options/colour_panel.h"
#include "options/colour_panel_probe.h"
#include "options/droplist.h"
#include "options/droplist_probe.h"
#include "options/mlfiles.h"
#include "options/splash.h"
#include "options/splash_probe.h"
#include "tests/options/fixture.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/window.h"

namespace {

// The same file the tests write as home(kConfig), so the ini calls and the dialog read what a test
// put in the player's game directory.
constexpr const char* kConfig = "sfiles/config.ini";

// Reads one key of MAIN into a buffer that starts empty and returns it as a string, so a key that
// reads as nothing compares equal to "".
std::string setting(const char* key) {
  char value[256] = "";
  ini_get_text(kConfig, "MAIN", key, value, sizeof value);
  return value;
}

// The table drawn under everything, so a new colour shows on the screen.
int table_proc(int, io_event* e) {
  if (e->type == EV_FRAME) desktop_draw(0);
  return 0;
}

// The skin's colour of the table: hue, saturation, lightness.
std::vector<int> skin_colour() {
  char text[64] = "";
  int hsl[3] = {};
  ini_get_text("sfiles/skin.ini", "BACKGROUND", "Color", text, sizeof text);
  // Three numbers must be parsed; EXPECT rather than ASSERT lets a bad value still return, with
  // the zeros of the initializer in the missing places.
  EXPECT_EQ(ini_parse_ints(text, hsl, 3), 3);
  return {hsl[0], hsl[1], hsl[2]};
}

// Returned as a vector so it compares directly with skin_colour() or a literal such as {120, 80,
// 0}.
std::vector<int> dialog_colour() {
  int hue, saturation, lightness;
  options_get_colour(&hue, &saturation, &lightness);
  return {hue, saturation, lightness};
}

// The rect is top-left plus size, so half the size is added; with integer division x = 100, w = 31
// gives 115.
void centre(int id, int* x, int* y) {
  int w, h;
  options_control_rect(id, x, y, &w, &h);
  *x += w / 2;
  *y += h / 2;
}

// Moves, presses and releases at the centre of the control's rect.
void click_control(int id) {
  int x, y;
  centre(id, &x, &y);
  opt::click(x, y);
}

// Opens a list and clicks the item with that label.
void choose(int id, const std::string& label) {
  int list = options_control(id);
  click_control(id);
  // One pass lets the list open and lay out its items before droplist_item_point asks where they
  // are.
  harness::step();
  for (int i = 0; i < droplist_count(list); i++) {
    if (label != droplist_label(list, i)) continue;
    int x, y;
    droplist_item_point(list, i, &x, &y);
    opt::click(x, y);
    // Only the first item with a matching label is clicked.
    return;
  }
  // With no match the list stays open and the test goes on, so later expectations report the rest.
  ADD_FAILURE() << "no item " << label;
}

// Labels in item order, so comparisons check both the set and the sorting.
std::vector<std::string> labels(int id) {
  std::vector<std::string> all;
  int list = options_control(id);
  for (int i = 0; i < droplist_count(list); i++) all.push_back(droplist_label(list, i));
  return all;
}

std::string selected(int id) {
  int list = options_control(id);
  return droplist_label(list, droplist_selection(list));
}

// Every Options test calls start() itself, so files shipped with ship() must be written before it
// and files under home() after it.
class Options : public opt::Game {
 protected:
  void start() {
    ASSERT_TRUE(harness::start());
    // A desktop window whose procedure redraws the table each frame, so a changed background
    // colour reaches the screen pixels the tests read.
    table_ = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, table_proc, nullptr);
    window_focus(table_);
    window_unfocus();  // nothing of a room over the table
    // A few passes so the table is drawn before any pixel is read.
    harness::advance(5);
  }
  int table_ = -1;
};

// A plain TEST: the pick and preview rules are checked without starting the game.
TEST(OptionsRules, TheColourFieldAndThePreviewFollowTheirRules) {
  const struct {
    int x, y, hue, saturation;
  } picks[] = {
      {0, 64, 0, 50},   {-3, 64, 0, 50},  {179, 64, 358, 50}, {180, 64, 360, 50}, {250, 64, 360, 50},
      {90, 0, 180, 99}, {90, 1, 180, 99}, {90, 127, 180, 1},  {90, 129, 180, 1},
  };
  // x is held between 0 and 180 and doubled into a hue (179 gives 358, 250 gives 360); y 0 and 1
  // give saturation 99, y 64 gives 50, y 127 and 129 give 1.
  for (const auto& p : picks) {
    int hue = -1, saturation = -1;
    options_pick(p.x, p.y, &hue, &saturation);
    EXPECT_EQ(hue, p.hue) << p.x;
    EXPECT_EQ(saturation, p.saturation) << p.y;
  }
  const struct {
    int hue, saturation, lightness;
    int32_t rgb;
  } colours[] = {
      {0, 100, 0, 0xFF0000},  {120, 100, 0, 0x00FF00}, {240, 100, 0, 0x0000FF}, {360, 100, 0, 0xFF0000},
      {209, 42, 0, 0x4981B5}, {30, 0, 0, 0x7F7F7F},    {0, 100, 100, 0xFFFFFF}, {0, 100, -100, 0x000000},
  };
  // Hue 360 wraps to the colour of 0, saturation 0 gives grey 0x7F7F7F, and lightness 100 or -100
  // gives white or black whatever the hue.
  for (const auto& c : colours)
    EXPECT_EQ(options_preview_colour(c.hue, c.saturation, c.lightness), c.rgb)
        << c.hue << " " << c.saturation;
}

TEST_F(Options, FeedbackIsOffOnlyForAPlainZero) {
  start();
  const struct {
    const char* value;
    int enabled;
  } cases[] = {{nullptr, 1}, {"0", 0}, {"1", 1}, {"no", 1}, {"", 1}, {"00", 1}};
  // The null value is the missing case, as the message's label shows; only the exact text "0"
  // turns feedback off.
  for (const auto& c : cases) {
    ini_set_text(kConfig, "MAIN", "FeedBackSupport", c.value);
    EXPECT_EQ(options_feedback_enabled(), c.enabled) << (c.value != nullptr ? c.value : "(missing)");
  }
}

// deutsch is listed once though it is in both places, readme.txt and the directory named
// folder.ini are left out, and English is always added; the help list offers deutsch only because
// deutsch.html exists.
TEST_F(Options, ListsOfferTheFilesOfBothPlacesAndCancelWritesNothing) {
  ship("sfiles/ml/italiano.ini", "[MAIN]\nAuthor=Lucia\n");
  ship("sfiles/ml/deutsch.ini", "[MAIN]\nAuthor=shipped\n");
  start();
  opt::write(home("sfiles/ml/deutsch.ini"), "[MAIN]\nAuthor=Hans\n");
  opt::write(home("sfiles/ml/Francais.ini"), "[MAIN]\n");
  opt::write(home("sfiles/ml/readme.txt"), "not a language");
  opt::fs::create_directories(home("sfiles/ml/folder.ini"));
  opt::write(home("sfiles/ml/deutsch.html"), "<h1 id=\"context-0\">Hilfe</h1>");
  opt::write(
      home(kConfig),
      "[MAIN]\nUserInterface=francais.ini\nHelpFile=deutsch.hlp\nBackGround=120 80 0\nScreenScale=3\n");
  // Snapshot for a byte-for-byte check that Cancel wrote nothing, not even after Default and the
  // box click.
  const std::string before = opt::read(home(kConfig));

  // Set by the last step, proving the script got that far, since Cancel returns 0 either way.
  bool checked = false;
  script(opt::Game::join({idle(3),
                          {[&] {
                            EXPECT_EQ(
                                labels(OPTIONS_LANGUAGE),
                                (std::vector<std::string>{"deutsch", "English", "Francais", "italiano"}));
                            // The config names francais.ini while the file is Francais.ini, and
                            // the list still selects it.
                            EXPECT_EQ(selected(OPTIONS_LANGUAGE), "Francais");
                            EXPECT_EQ(labels(OPTIONS_HELP), (std::vector<std::string>{"deutsch", "English"}));
                            EXPECT_EQ(selected(OPTIONS_HELP), "deutsch");
                            EXPECT_EQ(dialog_colour(), (std::vector<int>{120, 80, 0}));
                            EXPECT_EQ(labels(OPTIONS_SCALE),
                                      (std::vector<std::string>{"1 x", "2 x", "3 x", "4 x", "Automatic"}));
                            EXPECT_EQ(selected(OPTIONS_SCALE), "3 x");
                            // No force-feedback mouse here: the box shows the setting but cannot change.
                            EXPECT_EQ(button_get_state(options_control(OPTIONS_FEEDBACK)), 1);
                            EXPECT_EQ(button_is_enabled(options_control(OPTIONS_FEEDBACK)), 0);
                            // A click on the disabled box must not change the setting written
                            // later.
                            click_control(OPTIONS_FEEDBACK);
                            click_control(OPTIONS_DEFAULT);
                          }},
                          idle(3),
                          {[&] {
                            EXPECT_EQ(selected(OPTIONS_LANGUAGE), "English");
                            EXPECT_EQ(selected(OPTIONS_HELP), "English");
                            EXPECT_EQ(dialog_colour(), skin_colour()) << "the table's own colour";
                            EXPECT_EQ(selected(OPTIONS_SCALE), "Automatic");
                            checked = true;
                            opt::press(SDLK_ESCAPE);
                          }}}));
  // Escape cancels: the dialog returns 0.
  EXPECT_EQ(options_dialog(), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(opt::read(home(kConfig)), before);
}

TEST_F(Options, OkWritesEveryChoiceAndRepaintsTheTable) {
  ship_feedback_mouse();
  start();
  // The flag comes from the libfbmouse.so shipped into the data directory; without it the feedback
  // box stays disabled.
  ASSERT_TRUE(io_app_startup()->flags & APP_FBMOUSE);
  opt::write(home("sfiles/ml/deutsch.ini"), "[MAIN]\n");
  opt::write(home("sfiles/ml/deutsch.html"), "<h1 id=\"context-0\">Hilfe</h1>");
  opt::write(home(kConfig), "[MAIN]\nFeedBackSupport=no\n");
  const uint32_t table_before = harness::pixel(400, 590);

  // Filled by the first step and read by later ones through the by-reference captures.
  int fx, fy, fw, fh, px, py;
  script(opt::Game::join(
      {idle(3),
       {[&] {
          options_control_rect(OPTIONS_FIELD, &fx, &fy, &fw, &fh);
          centre(OPTIONS_PREVIEW, &px, &py);
          // The colour the dialog starts from, in the preview; "no" leaves the mouse on.
          const std::vector<int> skin = skin_colour();
          EXPECT_EQ(harness::pixel(px, py),
                    static_cast<uint32_t>(options_preview_colour(skin[0], skin[1], skin[2])));
          EXPECT_EQ(button_get_state(options_control(OPTIONS_FEEDBACK)), 1);
          EXPECT_EQ(button_is_enabled(options_control(OPTIONS_FEEDBACK)), 1);
          click_control(OPTIONS_FEEDBACK);
          EXPECT_EQ(button_get_state(options_control(OPTIONS_EASY_SNAP)), 0);  // off until chosen
          click_control(OPTIONS_EASY_SNAP);
          // Each list choice gets a pass of its own, so one list is open per pass.
          choose(OPTIONS_LANGUAGE, "deutsch");
        },
        [&] { choose(OPTIONS_HELP, "deutsch"); },
        [&] { choose(OPTIONS_SCALE, "2 x"); },
        // The left edge of the field's top row, then dragged to its right edge.
        [&] { harness::mouse_move(fx, fy); }, [&] { harness::mouse_down(fx, fy); },
        [&] {
          int hue, saturation, lightness;
          options_get_colour(&hue, &saturation, &lightness);
          EXPECT_EQ(hue, 0);
          // The top-left corner of the field gives hue 0, saturation 99, as the pick rules say for
          // x 0, y 0.
          EXPECT_EQ(saturation, 99);
          // The drag ends on the field's bottom-right pixel, which gives hue 360, saturation 1.
          harness::mouse_move(fx + fw - 1, fy + fh - 1, true);
        },
        [&] { harness::mouse_up(fx + fw - 1, fy + fh - 1); }},
       idle(3),
       {[&] {
         EXPECT_EQ(harness::pixel(px, py), static_cast<uint32_t>(options_preview_colour(360, 1, 0)));
         harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/options.bmp");
         opt::press(SDLK_RETURN);
       }}}));
  // Created before the dialog runs, since the screenshot is saved from inside its modal loop.
  opt::fs::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  EXPECT_EQ(options_dialog(), 1);
  EXPECT_EQ(setting("UserInterface"), "deutsch.ini");
  EXPECT_EQ(setting("HelpFile"), "deutsch.hlp");
  EXPECT_EQ(setting("BackGround"), "360 1 0");
  // "no" counted as on, so clicking the box turned it off and OK writes a plain "0".
  EXPECT_EQ(setting("FeedBackSupport"), "0");
  EXPECT_EQ(setting("EasySnapping"), "1");
  EXPECT_EQ(options_easy_snapping(), 1);
  EXPECT_EQ(setting("ScreenScale"), "2");  // for the next start
  EXPECT_EQ(options_screen_scale(), 2);
  // Passes for the repaint after OK, so the table pixel shows the new colour.
  harness::advance(3);
  EXPECT_NE(harness::pixel(400, 590), table_before) << "the table keeps its old colour";
}

TEST_F(Options, OkWithTheColourUntouchedLeavesTheTableAsItWas) {
  start();
  const uint32_t before = harness::pixel(400, 590);
  // One empty pass for the dialog to come up, then Enter for OK.
  script({nullptr, [] { opt::press(SDLK_RETURN); }});
  EXPECT_EQ(options_dialog(), 1);
  const std::vector<int> skin = skin_colour();
  // OK with the colour untouched writes the skin's colour as three numbers joined by spaces.
  EXPECT_EQ(setting("BackGround"),
            std::to_string(skin[0]) + " " + std::to_string(skin[1]) + " " + std::to_string(skin[2]));
  harness::advance(3);
  EXPECT_EQ(harness::pixel(400, 590), before);
}

TEST_F(Options, TheDroppedListTakesTheClickThatClosesIt) {
  start();
  opt::write(home("sfiles/ml/deutsch.ini"), "[MAIN]\n");
  script({[] { click_control(OPTIONS_LANGUAGE); },
          [] { EXPECT_EQ(droplist_is_open(options_control(OPTIONS_LANGUAGE)), 1); },
          // Cancel lies beside the dropped list: the click only closes the list.
          [] { click_control(OPTIONS_CANCEL); },
          [] {
            EXPECT_EQ(droplist_is_open(options_control(OPTIONS_LANGUAGE)), 0);
            // The closing click chose nothing and did not reach Cancel, so English is still
            // selected.
            EXPECT_EQ(selected(OPTIONS_LANGUAGE), "English");
            // Up and Enter choose the item above: sorted, "deutsch" comes first.
            click_control(OPTIONS_LANGUAGE);
            opt::press(SDLK_UP);
            opt::press(SDLK_RETURN);
          },
          [] {
            EXPECT_EQ(selected(OPTIONS_LANGUAGE), "deutsch");
            EXPECT_EQ(droplist_is_open(options_control(OPTIONS_LANGUAGE)), 0);
            click_control(OPTIONS_CANCEL);
          }});
  // The second Cancel click, with the list closed, ends the dialog.
  EXPECT_EQ(options_dialog(), 0);
}

TEST_F(Options, ALongListScrollsAndKeepsItsItems) {
  start();
  // 80 names from lang100 to lang179, more than the list takes.
  for (int i = 0; i < 80; i++)
    opt::write(home("sfiles/ml/lang" + std::to_string(100 + i) + ".ini"), "[MAIN]\n");
  opt::fs::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  int x = -1, y = -1;
  script({[] { click_control(OPTIONS_LANGUAGE); }, nullptr,
          [&] {
            int list = options_control(OPTIONS_LANGUAGE);
            // Too many files: the first ones by name are offered, English besides.
            EXPECT_EQ(droplist_count(list), ML_MAX_FILES + 1);
            // The kept files are the first by name, so the last label is lang followed by 100 plus
            // ML_MAX_FILES minus one.
            EXPECT_EQ(droplist_label(list, droplist_count(list) - 1),
                      "lang" + std::to_string(100 + ML_MAX_FILES - 1));
            for (int i = 0; i < droplist_count(list); i++)
              if (std::string(droplist_label(list, i)) == "lang150") droplist_item_point(list, i, &x, &y);
            harness::mouse_move(x, y);
          },
          nullptr, nullptr,
          [&] {
            // The list scrolled down to the item, which lights up under the mouse.
            harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/options_list.bmp");
            EXPECT_EQ(harness::pixel(x + 60, y), static_cast<uint32_t>(ge_color(GE_SELECTION)));
            opt::click(x, y);
          },
          [] {
            EXPECT_EQ(selected(OPTIONS_LANGUAGE), "lang150");
            int list = options_control(OPTIONS_LANGUAGE);
            // Adds until droplist_add returns a negative value; the list stops at
            // DROPLIST_MAX_ITEMS and the selection stays put.
            while (droplist_add(list, "more", "more.ini") >= 0) {
            }
            EXPECT_EQ(droplist_count(list), DROPLIST_MAX_ITEMS);
            EXPECT_EQ(selected(OPTIONS_LANGUAGE), "lang150");
            opt::press(SDLK_ESCAPE);
          }});
  EXPECT_EQ(options_dialog(), 0);
}

TEST_F(Options, UpdateLanguagesOpensTheLanguagePage) {
  start();
  script({[] { click_control(OPTIONS_UPDATE); }, [] { opt::press(SDLK_ESCAPE); }});
  EXPECT_EQ(options_dialog(), 0);
  // Exactly one call with one argument: the button opens the page and nothing else.
  EXPECT_EQ(opened(), "https://www.vindral.example/languages/\n-- xdg-open\n");
}

class ColourPanel : public Options {
 protected:
  // Field coordinates are relative to the panel window, so its screen position is added.
  void field_click(int x, int y) {
    int wx, wy;
    window_get_screen_pos(colour_panel_window(), &wx, &wy);
    opt::click(wx + x, wy + y);
  }
};

TEST_F(ColourPanel, AClickOnTheFieldIsTheNewColourOfTheTable) {
  start();
  const uint32_t before = harness::pixel(400, 590);
  script({nullptr, [this] { field_click(COLOUR_FIELD_X + 60, COLOUR_FIELD_Y); }});
  EXPECT_EQ(colour_panel_run(), 1);
  // x 60 on the top row gives hue 120 (twice x, as in the dialog's field) with saturation 100.
  EXPECT_EQ(setting("BackGround"), "120 100 0");
  harness::advance(3);
  EXPECT_NE(harness::pixel(400, 590), before);

  // The bottom row, far right.
  script({nullptr,
          [this] { field_click(COLOUR_FIELD_X + COLOUR_FIELD_W - 1, COLOUR_FIELD_Y + COLOUR_FIELD_H - 1); }});
  EXPECT_EQ(colour_panel_run(), 1);
  EXPECT_EQ(setting("BackGround"), "358 0 0");
}

TEST_F(ColourPanel, DefaultTakesTheSkinsColourAndCancelChangesNothing) {
  start();
  // A colour unlike the skin's, so a Cancel that changed anything would show.
  ini_set_text(kConfig, "MAIN", "BackGround", "10 20 30");
  // A click beside the field does nothing; Cancel (Esc) ends the panel.
  script({nullptr, [this] { field_click(COLOUR_FIELD_X - 3, COLOUR_FIELD_Y + 5); }, nullptr,
          [] { opt::press(SDLK_ESCAPE); }});
  EXPECT_EQ(colour_panel_run(), 0);
  EXPECT_EQ(setting("BackGround"), "10 20 30");

  script({nullptr, [] {
            int x, y;
            window_get_screen_pos(colour_panel_default_button(), &x, &y);
            opt::click(x + 5, y + 5);
          }});
  EXPECT_EQ(colour_panel_run(), 1);
  char skin[64] = "";
  ini_get_text("sfiles/skin.ini", "BACKGROUND", "Color", skin, sizeof skin);
  // Default writes the skin's Color text exactly as the skin file holds it.
  EXPECT_EQ(setting("BackGround"), skin);
}

// "-options" at start: the dialog comes in the game window before the game.
class StartOptions : public opt::Game {
 protected:
  // The hook is a plain function pointer, so the texts live in a function-local static; SetUp
  // clears it for each test.
  static void seen(const char* text) { texts().push_back(text); }
  static std::vector<std::string>& texts() {
    static std::vector<std::string> all;
    return all;
  }
  void SetUp() override {
    texts().clear();
    splash_set_hook(seen);
  }
  void TearDown() override { splash_set_hook(nullptr); }
};

TEST_F(StartOptions, OkWritesTheChoicesAndTheGameComesUp) {
  // Set before start, since the dialog opens while the game starts.
  script({nullptr,
          [] {
            EXPECT_TRUE(texts().empty()) << "the splash waits for the dialog";
            EXPECT_FALSE(splash_is_open());
            int x, y;
            int w, h;
            options_control_rect(OPTIONS_FIELD, &x, &y, &w, &h);
            // x 30 and y 64 give hue 60, saturation 50, by the same pick rules.
            opt::click(x + 30, y + 64);
          },
          [] { opt::press(SDLK_RETURN); }});
  ASSERT_TRUE(harness::start({"-window", "800x600", "-options", "YES"}));
  // Dropped so the script drives no later modal window.
  io_dialog_set_script(nullptr, nullptr);
  EXPECT_EQ(setting("BackGround"), "60 50 0");
  EXPECT_EQ(setting("UserInterface"), "");
  EXPECT_EQ(setting("FeedBackSupport"), "1");
  ASSERT_FALSE(texts().empty());
  // The splash ran only after the dialog, through to the last room.
  EXPECT_EQ(texts().back(), "Initializing Play Room");
  EXPECT_FALSE(splash_is_open());
}

TEST_F(StartOptions, CancelEndsTheProgramBeforeTheGame) {
  script({nullptr, [] { opt::press(SDLK_ESCAPE); }});
  // Cancel makes the start fail: nothing runs, no splash text is seen and every allocated block
  // has been freed.
  EXPECT_FALSE(harness::start({"-window", "800x600", "-options", "1"}));
  EXPECT_FALSE(harness::running());
  EXPECT_TRUE(texts().empty());
  EXPECT_EQ(io_mem_get_count(), io_mem_free_count());
}

}  // namespace
