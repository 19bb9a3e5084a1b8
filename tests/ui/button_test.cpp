// Buttons through the game's event road: natural sizes, the kinds and how a
// press changes them, hover and its tick check, hot keys, disabled buttons,
// radio groups and their fatal messages.
#include "ui/button.h"
#include "ui/button_probe.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "gfx/skin.h"
#include "gfx/text.h"
#include "tests/ui/probe.h"
#include "ui/window.h"

namespace {

using Buttons = probe::Game;
using probe::seen;
using ::testing::ExitedWithCode;

// Returned as a vector so EXPECT_EQ compares width and height together and prints both.
std::vector<int> size_of(int index) {
  int w = 0, h = 0;
  window_get_size(index, &w, &h);
  return {w, h};
}

TEST_F(Buttons, ZeroSizeTakesTheNaturalSize) {
  text_set_font(&font_medium, ge_color(GE_BUTTON_TEXT_ACTIVE), ge_color(GE_BUTTON_TEXT_SHADOW));
  int tw = 0, th = 0;
  text_measure("Shuffle", &tw, &th);
  ASSERT_GT(tw, 20);
  // The natural height leaves out the shadow's offset below the glyphs.
  const int label_h = th - font_medium.shadow_offset;
  int ew = 0, eh = 0;
  // Element 2 is the toggle's icon, 18 wide.
  ge_element_size(2, &ew, &eh);
  ASSERT_EQ(ew, 18);

  // Every case registers with zero width and height. If "Shuffle" measured 50, the framed push
  // would be 65 wide and the icon-and-text toggle 18 + 5 + 50 + 5 = 78.
  const struct {
    int style, icon;
    std::vector<int> want;
  } cases[] = {
      {BS_PUSH | BS_TEXT | BS_FRAME, 0, {tw + 15, label_h}},  // framed push: 15 wider than its text
      {BS_PUSH | BS_TEXT, 0, {tw, label_h}},
      {BS_TOGGLE | BS_ICON | BS_TEXT, 2, {ew + 5 + tw + 5, std::max(eh, label_h)}},
      {BS_PUSH | BS_ICON, 20, {18, 18}},
      {BS_TOGGLE | BS_ICON | BS_FRAME, 2, {ew + 5, eh}},  // the frame pads push buttons only
  };
  for (const auto& c : cases)
    EXPECT_EQ(size_of(button_register(desktop, c.style, 0, 0, 0, 0, c.icon, "Shuffle", 0, 0)), c.want)
        << std::hex << c.style;
  // A size given is kept.
  EXPECT_EQ(size_of(button_register(desktop, BS_PUSH | BS_TEXT, 0, 0, 90, 0, 0, "Shuffle", 0, 0)),
            (std::vector<int>{90, label_h}));
}

TEST_F(Buttons, PressesChangeStateAndNotifyWithinTheSameDispatch) {
  int push = button_register(desktop, BS_PUSH | BS_ICON, 100, 100, 0, 0, 41, nullptr, 0, 0);
  int check = button_register(desktop, BS_TOGGLE | BS_ICON | BS_NOTIFY, 200, 100, 0, 0, 2, nullptr, 0, 0);
  int quiet = button_register(desktop, BS_TOGGLE | BS_ICON, 300, 100, 0, 0, 2, nullptr, 0, 0);

  button_set_state(push, 1);
  EXPECT_EQ(button_get_state(push), 0) << "a push button keeps no state";

  // The mouse moves first, so the button is under it before the press.
  move(105, 105);
  seen().clear();
  down(105, 105);
  // The press is posted and delivered before the press's dispatch returns.
  auto pressed = of(WE_BUTTON);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0].index, desktop);
  EXPECT_EQ(pressed[0].a, push);
  // The last value carries the state, which is always 0 for a push button.
  EXPECT_EQ(pressed[0].b, 0);
  EXPECT_TRUE(of(EV_MOUSE_DOWN).empty()) << "the button used the press";
  up(105, 105);

  // Two clicks toggle 0 to 1, then 1 to 0, and each notifies with the new state.
  for (int want : {1, 0}) {
    seen().clear();
    click(205, 105);
    EXPECT_EQ(button_get_state(check), want);
    ASSERT_EQ(of(WE_BUTTON).size(), 1u);
    EXPECT_EQ(of(WE_BUTTON)[0].b, want);
  }
  seen().clear();
  click(305, 105);
  EXPECT_EQ(button_get_state(quiet), 1);
  EXPECT_TRUE(of(WE_BUTTON).empty()) << "without BS_NOTIFY a toggle tells nobody";

  // The right button does not press; presses can go to another window.
  int target = add(desktop, TWS_CHILD, 500, 500, 10, 10);
  button_set_target(check, target);
  seen().clear();
  // A third argument of 2 clicks with the right button.
  click(205, 105, 2);
  EXPECT_TRUE(of(WE_BUTTON).empty());
  click(205, 105);
  ASSERT_EQ(of(WE_BUTTON).size(), 1u);
  EXPECT_EQ(of(WE_BUTTON)[0].index, target);
}

TEST_F(Buttons, DisabledButtonsNeitherHighlightNorPress) {
  // (110, 110) lies inside the button, at panel (50, 50) plus the panel's own (50, 50).
  int panel = add(desktop, TWS_CHILD | TWS_OUTSIDE_MOUSE, 50, 50, 300, 200);
  int b = button_register(panel, BS_PUSH | BS_ICON, 50, 50, 0, 0, 41, nullptr, 0, 0);
  button_enable(b, 0);
  move(110, 110);
  EXPECT_EQ(button_is_hovered(b), 0);
  io_event press{EV_MOUSE_DOWN, 110, 110, MB_LEFT};
  seen().clear();
  // window_dispatch returns 0 when no window used the event and 1 when one did.
  EXPECT_EQ(window_dispatch(&press), 0) << "the press goes on past the button";
  EXPECT_TRUE(of(WE_BUTTON).empty());
  auto panel_saw = of(WE_MOUSE_ELSEWHERE);
  ASSERT_FALSE(panel_saw.empty());
  EXPECT_EQ(panel_saw[0].index, panel);

  button_enable(b, 1);
  // The same event is sent again after enabling, and now the button takes it.
  EXPECT_EQ(window_dispatch(&press), 1);
  EXPECT_EQ(of(WE_BUTTON).size(), 1u);
}

TEST_F(Buttons, HoverFollowsTheMouseAndTheTickCheck) {
  int b = button_register(desktop, BS_PUSH | BS_ICON, 100, 100, 0, 0, 41, nullptr, 0, 0);
  move(110, 110);
  EXPECT_EQ(button_is_hovered(b), 1);
  move(10, 10);
  EXPECT_EQ(button_is_hovered(b), 0);
  move(110, 110);
  ASSERT_EQ(button_is_hovered(b), 1);
  // The button moves away from a still mouse: the next tick notices.
  window_set_pos(b, 300, 300);
  EXPECT_EQ(button_is_hovered(b), 1);
  tick();
  EXPECT_EQ(button_is_hovered(b), 0);
  // Covered by a window on top, it is not under the mouse either.
  window_set_pos(b, 100, 100);
  move(111, 111);
  ASSERT_EQ(button_is_hovered(b), 1);
  add(desktop, TWS_CHILD, 0, 0, 400, 400);
  // The mouse moves again after the cover is added, and hover is settled on that move.
  move(112, 112);
  EXPECT_EQ(button_is_hovered(b), 0);
}

TEST_F(Buttons, HotKeysPressShownButtonsOnly) {
  int b = button_register(desktop, BS_PUSH | BS_ICON, 100, 100, 0, 0, 41, nullptr, 0, 'P');
  seen().clear();
  // Q, Space, Return and Ctrl+P must not press a button whose hot key is 'P'. Only the plain P key
  // does.
  for (int key : {SDLK_q, SDLK_SPACE, SDLK_RETURN}) harness::key_down(key);
  harness::key_down(SDLK_p, KMOD_LCTRL);  // Ctrl+P is another key
  harness::step();
  EXPECT_TRUE(of(WE_BUTTON).empty());
  harness::key_down(SDLK_p);
  harness::step();
  ASSERT_EQ(of(WE_BUTTON).size(), 1u);
  EXPECT_EQ(of(WE_BUTTON)[0].a, b);
  // A hidden button ignores its hot key.
  window_show(b, 0);
  seen().clear();
  harness::key_down(SDLK_p);
  harness::step();
  EXPECT_TRUE(of(WE_BUTTON).empty());
}

TEST_F(Buttons, RadioGroupsSelectOneAtATime) {
  const int style = BS_RADIO | BS_ICON | BS_TEXT | BS_NOTIFY;
  // A group is the run of consecutive indices from BS_RGFIRST to BS_RGLAST. It is addressed
  // through its first index, and its value is a position in the run, with -1 for none.
  int first = button_register(desktop, style | BS_RGFIRST, 100, 100, 100, 20, 0, "Small", 0, 0);
  int middle = button_register(desktop, style, 100, 120, 100, 20, 0, "Medium", 0, 0);
  int last = button_register(desktop, style | BS_RGLAST, 100, 140, 100, 20, 0, "Large", 0, 0);
  ASSERT_EQ(middle, first + 1);
  ASSERT_EQ(last, first + 2);
  EXPECT_EQ(radio_get(first), -1);
  // Position 2 selects the last button of the group.
  radio_set(first, 2);
  EXPECT_EQ(radio_get(first), 2);
  EXPECT_EQ(button_get_state(last), 1);

  // A press selects the pressed button; pressing it again keeps it and still tells.
  for (int i = 0; i < 2; i++) {
    seen().clear();
    // (105, 125) falls in the middle button, which spans y 120 to 139.
    click(105, 125);
    EXPECT_EQ(radio_get(first), 1);
    EXPECT_EQ((std::vector<int>{button_get_state(first), button_get_state(middle), button_get_state(last)}),
              (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(of(WE_BUTTON).size(), 1u);
    EXPECT_EQ(of(WE_BUTTON)[0].b, 1);
  }
  radio_set(first, -1);
  // Neither -1 nor 3 changes the selection, so position 1 stays selected. Only radio_clear empties
  // the group.
  radio_set(first, 3);  // past the group: the window after it is no radio button
  EXPECT_EQ(radio_get(first), 1);
  radio_clear(first);
  EXPECT_EQ(radio_get(first), -1);

  // A second group starts fresh after the first has closed.
  int other = button_register(desktop, BS_RADIO | BS_RGFIRST | BS_RGLAST, 0, 0, 10, 10, 0, nullptr, 0, 0);
  radio_set(other, 0);
  EXPECT_EQ(radio_get(other), 0);
  EXPECT_EQ(radio_get(first), -1);
}

TEST_F(Buttons, RadioGroupMistakesAreFatal) {
  // EXPECT_EXIT runs each body in a child process. The child must exit with 1 and print the quoted
  // message: for a second BS_RGFIRST before BS_RGLAST, for a radio button outside any open group,
  // and for a BS_PHASES button whose text names an image that fails to load.
  EXPECT_EXIT(
      {
        button_register(desktop, BS_RADIO | BS_TEXT | BS_RGFIRST, 0, 0, 10, 10, 0, "One", 0, 0);
        button_register(desktop, BS_RADIO | BS_TEXT | BS_RGFIRST, 0, 0, 10, 10, 0, "Two", 0, 0);
      },
      ExitedWithCode(1), "button_register: next BS_RGFIRST for Two");
  EXPECT_EXIT(button_register(desktop, BS_RADIO | BS_TEXT, 0, 0, 10, 10, 0, "Solo", 0, 0), ExitedWithCode(1),
              "button_register: where is for Solo BS_RGFIRST\\?");
  EXPECT_EXIT(button_register(desktop, BS_PHASES, 0, 0, 0, 0, 0, "img/nothing", 0, 0), ExitedWithCode(1),
              "button.cpp: load_faze img/nothing");
}

// Global, because the captureless lambda below can only reach state outside itself through
// globals.
int g_painted = -1;

TEST_F(Buttons, PainterDrawsTheFace) {
  int b = button_register_painted(
      desktop, BS_PUSH | BS_FRAME, 100, 100, 60, 30, 0, [](int index) { g_painted = index; }, 0, 0);
  g_painted = -1;
  // One frame must call the painter with the button's own index.
  frame();
  EXPECT_EQ(g_painted, b);
}

}  // namespace
