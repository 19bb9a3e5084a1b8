// The standard panels in the running game: the message box answered by its
// buttons and keys, the text-input box bringing typed text back, the progress
// window painting in the middle of long work, the desktop's minimise spot,
// and the geometry of bars, menus, strips and text panels.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "gfx/draw.h"
#include "gfx/img.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app_probe.h"
#include "io/video.h"
#include "tests/ui/modal.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/desktop_probe.h"
#include "ui/edit.h"
#include "ui/edit_probe.h"
#include "ui/msgbox.h"
#include "ui/msgbox_probe.h"
#include "ui/panel.h"
#include "ui/panel_probe.h"

namespace {

using modal::Step;

class Panels : public modal::Game {
 protected:
  // Where to click a window so that its own procedure gets the press.
  static Step click_on(int (*window)()) {
    return [window] {
      int x, y;
      modal::centre_of(window(), &x, &y);
      modal::click(x, y);
    };
  }
  static Step key(int sym, int mod = 0) {
    return [sym, mod] { modal::press(sym, mod); };
  }
};

TEST_F(Panels, MessageBoxAnswersByButtonAndByKey) {
  const struct {
    int flags;
    Step answer;
    int result;
    const char* what;
  } cases[] = {
      {MSGBOX_ACCEPT | MSGBOX_REFUSE, key(SDLK_RETURN), 1, "Enter"},
      {MSGBOX_ACCEPT | MSGBOX_REFUSE, key(SDLK_ESCAPE), 0, "Esc"},
      {MSGBOX_ACCEPT, key(SDLK_ESCAPE), 0, "Esc with only the accept button"},
      {0x08, key(SDLK_RETURN), 1, "Enter with only the refuse button"},
      {MSGBOX_ACCEPT | MSGBOX_REFUSE, key(SDLK_KP_ENTER), 1, "Enter on the keypad"},
      {MSGBOX_ACCEPT | MSGBOX_REFUSE, click_on(msgbox_accept_button), 1, "the accept button"},
      {0x04 | 0x02, click_on(msgbox_refuse_button), 0, "the refuse button"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Step> steps = idle(3);
    steps.push_back([&] {
      EXPECT_EQ(window_get_modal(), msgbox_window());
      EXPECT_EQ(window_is_shown(msgbox_accept_button()), (c.flags & 5) ? 1 : 0);
      EXPECT_EQ(window_is_shown(msgbox_refuse_button()), (c.flags & 10) ? 1 : 0);
    });
    steps.push_back(c.answer);
    script(steps);
    EXPECT_EQ(msgbox_run("Start this puzzle again?", c.flags), c.result);
    EXPECT_EQ(window_in_modal(), 0);
  }
  // A key that means nothing to the box, and a click beside it, change nothing.
  script({key(SDLK_F5), key(SDLK_q), [] { modal::click(5, 300); }, idle(1)[0],
          [] { EXPECT_EQ(window_in_modal(), 1); }, key(SDLK_ESCAPE)});
  EXPECT_EQ(msgbox_run("Nothing yet", MSGBOX_ACCEPT), 0);
  // A language text by number.
  script({key(SDLK_RETURN)});
  EXPECT_EQ(msgbox_text(16, MSGBOX_ACCEPT), 1);
}

TEST_F(Panels, MessageBoxGrowsOnlyForTextsTallerThan97Pixels) {
  // font_small lines are 14 pixels, and the shadow adds one.
  const struct {
    const char* text;
    int height;
  } cases[] = {
      {"one line", 150},
      {"1\n2\n3\n4\n5\n6", 150},           // 85 pixels
      {"1\n2\n3\n4\n5\n6\n7", 151},        // 99
      {"1\n2\n3\n4\n5\n6\n7\n8\n9", 179},  // 127
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    script({[&] { window_get_size(msgbox_window(), &w, &h); }, key(SDLK_RETURN)});
    msgbox_run(c.text, MSGBOX_ACCEPT);
    EXPECT_EQ(w, MSGBOX_WIDTH) << c.text;
    EXPECT_EQ(h, c.height) << c.text;
    // The bar follows the bottom edge; the box stays centred.
    int x, y;
    window_get_pos(window_get_parent(msgbox_accept_button()), &x, &y);
    EXPECT_EQ(y, h - BUTTONBAR_HEIGHT);
    window_get_pos(msgbox_window(), &x, &y);
    EXPECT_EQ(y, (screen.height - h) / 2);
  }
}

TEST_F(Panels, TextInputBoxBringsTypedTextBack) {
  char name[32] = "New puzzle";
  // The old name is selected at first, so typing replaces it.
  script({[] { modal::type("Autumn lake"); }, key(SDLK_RETURN)});
  EXPECT_EQ(inputbox_run("Name", name, sizeof name, 0), 1);
  EXPECT_STREQ(name, "Autumn lake");
  EXPECT_EQ(edit_count(), 0);

  // Cancel leaves the buffer as it was, by key and by button.
  for (Step cancel : {key(SDLK_ESCAPE), click_on(inputbox_cancel_button)}) {
    script({[] { modal::type("Winter"); }, cancel});
    EXPECT_EQ(inputbox_run("Name", name, sizeof name, 0), 0);
    EXPECT_STREQ(name, "Autumn lake");
  }
  // OK by its button takes the text too; the title is the one asked for.
  script({[] {
            EXPECT_STREQ(window_get_title(inputbox_window()), "Rename");
            modal::press(SDLK_END);
            modal::type(" 2");
          },
          click_on(inputbox_ok_button)});
  EXPECT_EQ(inputbox_run("Rename", name, sizeof name, 0), 1);
  EXPECT_STREQ(name, "Autumn lake 2");
}

TEST_F(Panels, TextInputBoxKeepsWithinTheBuffer) {
  // A buffer of 25 takes 24 characters, however many are typed or pasted.
  char buffer[25] = "";
  script({[] { modal::type("abcdefghijklmnopqrstuvwxyz0123456789"); }, key(SDLK_RETURN)});
  EXPECT_EQ(inputbox_run("Name", buffer, sizeof buffer, 0), 1);
  EXPECT_STREQ(buffer, "abcdefghijklmnopqrstuvwx");

  // A huge clipboard with bytes that are no text pastes what fits, nothing more.
  std::string junk(200000, 'x');
  junk[10] = '\xff';
  junk[11] = '\x01';
  junk[20] = '\n';
  SDL_SetClipboardText(junk.c_str());
  char small[8] = "ab";
  script({key(SDLK_END), key(SDLK_v, KMOD_LCTRL), key(SDLK_RETURN)});
  EXPECT_EQ(inputbox_run("Name", small, sizeof small, 0), 1);
  EXPECT_STREQ(small, "abxxxxx");
}

TEST_F(Panels, MultiLineInputKeepsLineBreaks) {
  char text[64] = "first line\nsecond";
  script({[] { EXPECT_EQ(edit_line_count(0), 2); }, key(SDLK_END, KMOD_LCTRL),  // to the end of the text
          key(SDLK_RETURN),  // a line break, not the end of the box
          [] {
            modal::type("third");
            EXPECT_EQ(window_in_modal(), 1);
          },
          [] { EXPECT_EQ(edit_line_count(0), 3); }, click_on(inputbox_ok_button)});
  EXPECT_EQ(inputbox_run("Notes", text, sizeof text, 1), 1);
  EXPECT_STREQ(text, "first line\nsecond\nthird");
  // Ctrl+Enter answers the box from a multi-line field.
  script({[] { modal::type("x"); }, key(SDLK_RETURN, KMOD_LCTRL)});
  EXPECT_EQ(inputbox_run("Notes", text, sizeof text, 1), 1);
  EXPECT_STREQ(text, "x");
}

TEST_F(Panels, FramesAndTicksGoOnWhileABoxWaits) {
  const int before = io_game_time();
  std::vector<Step> steps;
  for (int i = 0; i < 10; i++) steps.push_back([] { io_clock_advance(33); });
  steps.push_back(key(SDLK_RETURN));
  script(steps);
  msgbox_run("Waiting", MSGBOX_ACCEPT);
  EXPECT_GE(io_game_time() - before, 9 * 33);
}

TEST_F(Panels, AWindowMovedUnderTheBoxIsRedrawn) {
  int table = window_register(
      -1, TWS_DESKTOP, 0, 0, 0, 0,
      [](int, io_event* e) {
        if (e->type == EV_FRAME) desktop_draw(0);
        return 0;
      },
      nullptr);
  window_focus(table);
  int panel = textpanel_create(table, 300, 1);
  window_move(panel, 20, 40);
  harness::step();
  const uint32_t caption_colour = harness::pixel(200, 45);
  ASSERT_NE(harness::pixel(620, 485), caption_colour);
  script({[&] { window_move(panel, 440, 480); }, idle(3)[0],
          [&] {
            EXPECT_EQ(harness::pixel(620, 485), caption_colour);
            EXPECT_NE(harness::pixel(200, 45), caption_colour);
          },
          key(SDLK_RETURN)});
  msgbox_run("Moving things", MSGBOX_ACCEPT);
}

TEST_F(Panels, ClosingTheGameUnderABoxEndsItAsCancelled) {
  char name[16] = "kept";
  script({[] { modal::type("typed"); },
          [] {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
          }});
  EXPECT_EQ(inputbox_run("Name", name, sizeof name, 0), 0);
  EXPECT_STREQ(name, "kept");
  EXPECT_EQ(window_in_modal(), 0);
  EXPECT_EQ(io_dialog_is_open(), 0);
  harness::step();  // the close goes on
  EXPECT_FALSE(harness::running());
}

TEST_F(Panels, ASecondModalWindowIsAProgrammingError) {
  script({[] {
            EXPECT_EXIT(msgbox_run("again", MSGBOX_ACCEPT), testing::ExitedWithCode(1),
                        "window_focus_modal: only one modal");
          },
          key(SDLK_RETURN)});
  EXPECT_EQ(msgbox_run("first", MSGBOX_ACCEPT), 1);
  EXPECT_EXIT(io_dialog_end(0, 0), testing::ExitedWithCode(1), "io_dialog_end: \\?\\?\\?");
  EXPECT_EXIT(io_dialog_invalidate(0, 0, 1, 1), testing::ExitedWithCode(1),
              "io_dialog_invalidate: \\?\\?\\?");
}

TEST_F(Panels, ProgressWindowPaintsDuringLongWork) {
  const int window = progress_window();
  int x, y;
  window_get_screen_pos(window, &x, &y);
  EXPECT_EQ(x, (screen.width - PROGRESS_WIDTH) / 2);
  EXPECT_EQ(y, (screen.height - PROGRESS_HEIGHT) / 2);
  auto cell = [&](int i) { return harness::pixel(x + 10 + 6 * i + 3, y + 53 + 9); };
  progress_begin(10);
  EXPECT_EQ(window_get_focus(), window);
  progress_step("Cutting", 0);
  const uint32_t empty = cell(0);
  // No loop runs between the steps: each step shows itself.
  progress_step("Cutting", 5);
  EXPECT_NE(cell(0), empty);
  EXPECT_NE(cell(29), empty);
  EXPECT_EQ(cell(30), empty);
  const uint32_t full = cell(0);
  // A value above the total shows all 60 cells.
  progress_step("Shuffling", 25);
  EXPECT_EQ(progress_value(), 10);
  EXPECT_EQ(cell(59), full);
  progress_end();
  EXPECT_EQ(window_get_focus(), -1);
  // A total of nothing shows no cells rather than dividing by it.
  progress_begin(0);
  progress_step("Nothing to do", 3);
  EXPECT_EQ(cell(0), empty);
  progress_end();
}

TEST_F(Panels, MinimiseSpotLightsUpAndMinimisesOnAPlainClick) {
  int x, y, w, h;
  desktop_hot_spot(&x, &y, &w, &h);
  EXPECT_EQ(x, screen.width - w);
  EXPECT_EQ(y, 0);
  EXPECT_GT(w, 0);
  harness::mouse_move(x + w / 2, y + h / 2);
  harness::step();
  EXPECT_EQ(desktop_hot_spot_hover(), 1);
  const int before = io_app_minimize_count();
  // With Ctrl held the click does nothing; the right button neither.
  SDL_SetModState(KMOD_LCTRL);
  harness::mouse_down(x + 2, y + 2);
  harness::mouse_up(x + 2, y + 2);
  harness::step();
  SDL_SetModState(KMOD_NONE);
  harness::mouse_down(x + 2, y + 2, 2);
  harness::mouse_up(x + 2, y + 2, 2);
  harness::step();
  EXPECT_EQ(io_app_minimize_count(), before);
  harness::mouse_down(x + 2, y + 2);
  harness::mouse_up(x + 2, y + 2);
  harness::step();
  EXPECT_EQ(io_app_minimize_count(), before + 1);
  // The edge is half-open; off the spot the light goes out.
  harness::mouse_move(x - 1, y + 2);
  harness::step();
  EXPECT_EQ(desktop_hot_spot_hover(), 0);
  // While a modal window is up the spot is not there.
  script({[&] { modal::click(x + 2, y + 2); }, idle(1)[0], key(SDLK_RETURN)});
  msgbox_run("Busy", MSGBOX_ACCEPT);
  EXPECT_EQ(io_app_minimize_count(), before + 1);
}

TEST_F(Panels, DesktopSnapshotFadesThePictureInAtHalfStrength) {
  IMG* picture = img_new(40, 30, IMG_SCREEN);
  img_fill(picture, 0xFFFFFF);
  desktop_make_snapshot(picture, 0, 0, 40, 30);
  ASSERT_EQ(desktop_has_snapshot(), 1);
  int table = window_register(
      -1, TWS_DESKTOP, 0, 0, 0, 0,
      [](int, io_event* e) {
        if (e->type == EV_FRAME) desktop_draw(1);
        return 0;
      },
      nullptr);
  window_focus(table);
  harness::step();
  // The middle of the screen is half way between the table and white.
  desktop_free_snapshot();
  window_invalidate(table);
  const uint32_t faded = harness::pixel(400, 300);
  harness::step();
  const uint32_t wood = harness::pixel(400, 300);
  for (int shift : {0, 8, 16}) {
    int t = (wood >> shift) & 0xFF, f = (faded >> shift) & 0xFF;
    EXPECT_NEAR(f, t + (255 - t) / 2, 2) << shift;
  }
  img_free(picture);
}

int g_pressed = -1;

// A parent that paints itself magenta and notes the button pressed.
int magenta_proc(int, io_event* e) {
  if (e->type == WE_BUTTON) g_pressed = static_cast<int>(e->a);
  if (e->type == EV_FRAME) {
    int x, y;
    ge_get_origin(&x, &y);
    ge_set_fill(0xFF00FF);
    ge_fill_rect(x, y, static_cast<int>(e->a), static_cast<int>(e->b));
  }
  return 0;
}

TEST_F(Panels, ButtonBarLinesSlotsUpFromTheRight) {
  int parent = window_register(-1, TWS_TOPLEVEL, 0, 0, 400, 200, magenta_proc, nullptr);
  window_focus(parent);
  int bar = buttonbar_create(parent);
  int zero = buttonbar_add(bar, 0, 0, "Exit", 0, 0, -1);
  int one = buttonbar_add(bar, 1, 0, nullptr, 45, 0, 60);
  int one_alt = buttonbar_add(bar, 1, 1, "Other", 0, 0, 40);
  buttonbar_layout(bar);
  int x, y, w, h;
  window_get_pos(bar, &x, &y);
  window_get_size(bar, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 200 - BUTTONBAR_HEIGHT);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, BUTTONBAR_HEIGHT);
  // Slot 0 is rightmost, 24 pixels from the edge; an alternate stands where its primary does.
  const int slot0 = 400 - 24 - 90, slot1 = slot0 - 60;
  window_get_pos(zero, &x, &y);
  EXPECT_EQ(x, slot0);
  window_get_pos(one, &x, &y);
  EXPECT_EQ(x, slot1);
  window_get_pos(one_alt, &x, &y);
  EXPECT_EQ(x, slot1);
  window_get_size(one, &w, &h);
  EXPECT_EQ(h, BUTTONBAR_HEIGHT);

  // Presses go to the bar's parent.
  window_show(one_alt, 0);
  harness::mouse_move(slot0 + 45, 190);
  harness::mouse_down(slot0 + 45, 190);
  harness::mouse_up(slot0 + 45, 190);
  harness::step();
  EXPECT_EQ(g_pressed, zero);

  // Slot 1 showing only its (narrower) alternate: the left filler ends at
  // that button, so the strip between it and slot 0 stays the parent's.
  window_show(one, 0);
  window_show(one_alt, 1);
  harness::step();
  EXPECT_NE(harness::pixel(100, 190), 0xFF00FFu);
  EXPECT_EQ(harness::pixel(slot1 + 50, 190), 0xFF00FFu);
  // Nothing shown: one frame over the whole bar.
  for (int b : {zero, one_alt}) window_show(b, 0);
  harness::step();
  EXPECT_NE(harness::pixel(slot1 + 50, 190), 0xFF00FFu);
  EXPECT_EXIT(buttonbar_add(bar, BUTTONBAR_SLOTS, 0, "x", 0, 0, -1), testing::ExitedWithCode(1),
              "buttonbar_add: slot 8");
}

TEST_F(Panels, MenusStripsIconBarsAndTextPanelsTakeTheirSizes) {
  int parent = window_register(-1, TWS_TOPLEVEL, 0, 0, 500, 300, nullptr, nullptr);
  window_focus(parent);
  // A menu of narrow buttons is 71 wide; the last button has the rounded bottom.
  int menu = menu_create(parent);
  int first = menu_add(menu, "A", 0, 0);
  int last = menu_add(menu, "B", 'B', 0);
  menu_finish(menu);
  int w, h, x, y;
  window_get_size(menu, &w, &h);
  EXPECT_EQ(w, 71);
  EXPECT_EQ(h, CAPTION_HEIGHT + 2 * MENU_ITEM_HEIGHT);
  for (int b : {first, last}) {
    window_get_size(b, &w, &h);
    EXPECT_EQ(w, 71);
    EXPECT_EQ(h, MENU_ITEM_HEIGHT);
  }
  window_get_pos(last, &x, &y);
  EXPECT_EQ(y, CAPTION_HEIGHT + MENU_ITEM_HEIGHT);
  // A wide item makes the menu as wide as it.
  int wide_menu = menu_create(parent);
  int wide = menu_add(wide_menu, "A rather long menu entry", 0, 0);
  int natural, nh;
  window_get_size(wide, &natural, &nh);
  menu_finish(wide_menu);
  window_get_size(wide_menu, &w, &h);
  EXPECT_EQ(w, natural);
  EXPECT_GT(w, 71);

  // A strip of joined buttons is as wide as they are.
  int strip = strip_create(parent, 10, 20);
  int s1 = strip_add(strip, "One", 0);
  int s2 = strip_add(strip, nullptr, 41);
  strip_finish(strip);
  int w1, w2;
  window_get_size(s1, &w1, &h);
  window_get_size(s2, &w2, &h);
  window_get_size(strip, &w, &h);
  EXPECT_EQ(w, w1 + w2);
  EXPECT_EQ(h, STRIP_HEIGHT);
  window_get_pos(s2, &x, &y);
  EXPECT_EQ(x, w1);

  // The icon bar runs from x = 24 along the bottom.
  int icons = iconbar_create(parent);
  int i1 = iconbar_add(icons, 14);
  iconbar_layout(icons);
  window_get_pos(icons, &x, &y);
  window_get_size(icons, &w, &h);
  EXPECT_EQ(y, 300 - ICONBAR_HEIGHT);
  EXPECT_EQ(w, 500);
  window_get_pos(i1, &x, &y);
  EXPECT_EQ(x, 24);

  // A text panel never shrinks below its minimum; a longer text makes it grow.
  int panel = textpanel_create(parent, 150, 2);
  const int min_h = 2 * font_text.line_spacing + font_text.shadow_offset;
  window_get_size(panel, &w, &h);
  EXPECT_EQ(w, 150 + 20);
  EXPECT_EQ(h, min_h + 28);
  EXPECT_STREQ(window_get_title(panel), "Information");
  textpanel_set_text(panel, "x");
  window_get_size(panel, &w, &h);
  EXPECT_EQ(w, 170);
  EXPECT_EQ(h, min_h + 28);
  textpanel_set_text(panel, "1\n2\n3\n4\n5");
  window_get_size(panel, &w, &h);
  EXPECT_GT(h, min_h + 28);
}

TEST_F(Panels, HelpersOfTheRooms) {
  const struct {
    int w, h, ok, rw, rh;
  } sizes[] = {
      {780, 520, 1, 800, 600}, {781, 520, 1, 1024, 768},    {620, 400, 1, 640, 480},
      {620, 401, 1, 800, 600}, {1580, 1120, 1, 1600, 1200}, {1581, 10, 0, 1581, 10},
  };
  for (const auto& s : sizes) {
    int w = s.w, h = s.h;
    EXPECT_EQ(choose_resolution(&w, &h), s.ok) << s.w << "x" << s.h;
    EXPECT_EQ(w, s.rw);
    EXPECT_EQ(h, s.rh);
  }

  int parent = window_register(-1, TWS_TOPLEVEL, 0, 0, 500, 400, nullptr, nullptr);
  int child = window_register(parent, TWS_CHILD, 30, 100, 200, 100, nullptr, nullptr);
  window_resize_keep_bottom(child, 220, 150);
  int x, y, w, h;
  window_get_pos(child, &x, &y);
  window_get_size(child, &w, &h);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(w, 220);
  EXPECT_EQ(h, 150);
  window_resize_keep_bottom(child, 220, 400);  // never above the top
  window_get_pos(child, &x, &y);
  EXPECT_EQ(y, 0);

  {
    std::ofstream("whole.txt") << "line one\nline two";
    std::ofstream("empty.txt");
  }
  char* text = file_read_all("whole.txt");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "line one\nline two");
  io_mem_free(text);
  EXPECT_EQ(file_read_all("empty.txt"), nullptr);
  EXPECT_EQ(file_read_all("missing.txt"), nullptr);
  EXPECT_EQ(picture_file_ok("whole.txt"), 0);
  EXPECT_EQ(picture_file_ok("missing.jpg"), 0);
  ASSERT_TRUE(harness::save_bmp("shot.bmp"));
  EXPECT_EQ(picture_file_ok("shot.bmp"), 1);
}

}  // namespace
