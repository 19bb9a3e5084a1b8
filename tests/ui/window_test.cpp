// The window manager through the game's event road: who sees paint, tick and
// input and in which order, the three capture modes, rolled captions,
// raising, the posted-event ring, modal windows and keeping windows on screen.
#include "ui/window.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include "data/ini.h"
#include "data/place.h"
#include "gfx/draw.h"
#include "gfx/skin.h"
#include "io/video.h"
#include "tests/ui/probe.h"
#include "ui/button.h"

namespace {

using probe::Seen;
using probe::seen;
using Ui = probe::Game;
using ::testing::ExitedWithCode;

TEST_F(Ui, WithoutARootInputIsNotTaken) {
  window_focus(add(-1, TWS_DESKTOP, 0, 0, 0, 0));
  // A fresh table: nothing is a root, so the kernel's fallback gets the event.
  window_done();
  window_init();
  io_event e{EV_MOUSE_DOWN, 5, 5, MB_LEFT};
  EXPECT_EQ(window_dispatch(&e), 0);
  io_event k{EV_KEY_DOWN, 'Q', 0, 0};
  EXPECT_EQ(window_dispatch(&k), 0);
}

TEST_F(Ui, PaintAndTickVisitBackgroundModalFocusBackToFront) {
  int a = add(desktop, TWS_CHILD, 10, 10, 100, 100);
  int a1 = add(a, TWS_CHILD, 5, 5, 20, 20);
  int b = add(desktop, TWS_CHILD, 50, 50, 100, 100);
  int top = add(-1, TWS_TOPLEVEL, 300, 300, 100, 100);
  int top1 = add(top, TWS_CHILD, 0, 0, 10, 10);
  int modal = add(-1, TWS_MODAL, 0, 0, 100, 50);
  window_focus(top);
  window_focus_modal(modal, nullptr);  // no host: the modal window stays up without blocking
  ASSERT_EQ(window_in_modal(), 1);

  frame();
  EXPECT_EQ(order(EV_FRAME), (std::vector<int>{desktop, a, a1, b, modal, top, top1}));
  for (const Seen& s : of(EV_FRAME)) {
    if (s.index != a) continue;
    EXPECT_EQ(s.a, 100);
    EXPECT_EQ(s.b, 100);
  }
  tick();
  EXPECT_EQ(order(EV_TICK), (std::vector<int>{desktop, a, a1, b, modal, top, top1}));

  // A painter that answers 1 ends its own tree's walk, not the others.
  seen().clear();
  probe::behaviours()[a].takes = {EV_FRAME};
  frame();
  EXPECT_EQ(order(EV_FRAME), (std::vector<int>{desktop, a, modal, top, top1}));

  // A hidden window's children are skipped, whatever their own flag says.
  seen().clear();
  probe::behaviours()[a].takes.clear();
  window_show(a, 0);
  frame();
  EXPECT_EQ(order(EV_FRAME), (std::vector<int>{desktop, b, modal, top, top1}));
  window_end_modal(0, 0);
}

TEST_F(Ui, InputGoesToOneRootFrontToBackChildrenFirst) {
  int a = add(desktop, TWS_CHILD | TWS_OUTSIDE_MOUSE, 10, 10, 100, 100);
  int a1 = add(a, TWS_CHILD, 5, 5, 20, 20);
  int b = add(desktop, TWS_CHILD, 50, 50, 100, 100);

  // The top sibling is offered the press first, relative to itself; the mouse
  // is then taken, so the window beneath hears of it only as elsewhere.
  seen().clear();
  click(60, 70);
  auto downs = of(EV_MOUSE_DOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].index, b);
  EXPECT_EQ(downs[0].a, 10);
  EXPECT_EQ(downs[0].b, 20);
  auto elsewhere = of(WE_MOUSE_ELSEWHERE);
  ASSERT_FALSE(elsewhere.empty());
  EXPECT_EQ(elsewhere[0].index, a);
  EXPECT_EQ(elsewhere[0].a, 60);
  EXPECT_EQ(elsewhere[0].b, 70);

  // Children before their parent; a window that takes the press ends the walk.
  probe::behaviours()[a1].takes = {EV_MOUSE_DOWN};
  EXPECT_EQ(hit(20, 20), a1);
  EXPECT_EQ(order(EV_MOUSE_DOWN), (std::vector<int>{a1}));
  // A hidden window's children are not hit.
  window_show(a, 0);
  EXPECT_EQ(hit(20, 20), desktop);

  // The focus root takes input from the background tree; the modal window from both.
  int top = add(-1, TWS_TOPLEVEL, 0, 0, 800, 600);
  window_focus(top);
  EXPECT_EQ(hit(60, 70), top);
  int modal = add(-1, TWS_MODAL, 0, 0, 100, 50);
  window_focus_modal(modal, nullptr);
  EXPECT_EQ(hit(60, 70), -1);
  EXPECT_EQ(order(WE_MOUSE_ELSEWHERE), std::vector<int>{});
  window_end_modal(0, 0);
  window_unfocus();
  EXPECT_EQ(hit(60, 70), b);

  // Keys no window wants are offered front to back and go by without harm.
  seen().clear();
  harness::key_down(SDLK_q);
  harness::key_down(SDLK_F7);
  harness::step();
  EXPECT_EQ(order(EV_KEY_DOWN), (std::vector<int>{b, desktop, b, desktop}));
  EXPECT_EQ(of(EV_KEY_DOWN)[2].a, KEY_F1 + 6);
}

TEST_F(Ui, DragCaptureClampsToTheWindowAndEndsOnRelease) {
  int w = add(desktop, TWS_CHILD, 100, 100, 50, 40);
  probe::behaviours()[w].on = [](int index, io_event* e) {
    if (e->type == EV_MOUSE_DOWN) window_capture_mouse(index);
    if (e->type == EV_MOUSE_UP && (e->c & MB_CAPTURE)) window_release_mouse();
  };
  probe::behaviours()[w].takes = {EV_MOUSE_DOWN};
  move(110, 110);
  down(110, 110);
  ASSERT_EQ(window_capture_mode(), CAPTURE_DRAG);

  seen().clear();
  move(300, 300, 1);
  move(0, 0, 1);
  move(0, 1, 1);  // still clamped to the same corner: nothing to tell
  move(120, 115, 1);
  auto drags = of(WE_DRAG_MOVE);
  ASSERT_EQ(drags.size(), 3u);
  const int want[3][4] = {{39, 29, 49, 39}, {-49, -39, 0, 0}, {20, 15, 20, 15}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(drags[i].a, want[i][0]) << i;
    EXPECT_EQ(drags[i].b, want[i][1]) << i;
    EXPECT_EQ(drags[i].data[0], want[i][2]) << i;
    EXPECT_EQ(drags[i].data[1], want[i][3]) << i;
  }
  // Only the captured window hears of moves.
  EXPECT_TRUE(of(EV_MOUSE_MOVE).empty());

  // After each paint the dragging window gets its own paint call.
  seen().clear();
  frame();
  ASSERT_EQ(of(WE_DRAG_PAINT).size(), 1u);
  EXPECT_EQ(of(WE_DRAG_PAINT)[0].a, 50);
  EXPECT_EQ(of(WE_DRAG_PAINT)[0].b, 40);

  // The release reaches the window with the capture bit and its screen position.
  seen().clear();
  up(120, 115);
  auto ups = of(EV_MOUSE_UP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].a, 120);
  EXPECT_EQ(ups[0].c, MB_LEFT | MB_CAPTURE);
  EXPECT_EQ(of(WE_DRAG_END).size(), 1u);
  EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);

  // A key press ends a drag too, and is not passed on.
  move(110, 110);
  down(110, 110);
  seen().clear();
  harness::key_down(SDLK_a);
  harness::step();
  EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);
  EXPECT_EQ(of(WE_DRAG_END).size(), 1u);
  EXPECT_TRUE(of(EV_KEY_DOWN).empty());
}

TEST_F(Ui, RubberBandIsNormalisedAndDrawnDotted) {
  probe::behaviours()[desktop].on = [](int, io_event* e) {
    if (e->type != EV_FRAME) return;
    ge_set_fill(0x102030);
    ge_fill_rect(0, 0, 800, 600);
  };
  int w = add(desktop, TWS_CHILD, 100, 100, 400, 300);
  probe::behaviours()[w].on = [](int index, io_event* e) {
    if (e->type == EV_MOUSE_DOWN) window_start_band(index);
  };
  probe::behaviours()[w].takes = {EV_MOUSE_DOWN};
  move(300, 300);
  down(300, 300);
  ASSERT_EQ(window_capture_mode(), CAPTURE_BAND);
  seen().clear();
  move(350, 330, 1);
  move(250, 280, 1);
  move(50, 280, 1);  // clamped to the window's left edge
  auto bands = of(WE_BAND_CHANGE);
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0].a, 50);
  EXPECT_EQ(bands[0].b, 30);
  EXPECT_EQ((std::vector<int32_t>(bands[0].data, bands[0].data + 4)),
            (std::vector<int32_t>{200, 200, 50, 30}));
  EXPECT_EQ((std::vector<int32_t>(bands[1].data, bands[1].data + 4)),
            (std::vector<int32_t>{150, 180, 50, 20}));
  EXPECT_EQ((std::vector<int32_t>(bands[2].data, bands[2].data + 4)),
            (std::vector<int32_t>{0, 180, 200, 20}));

  // The band shows in the selection colour, every other pixel.
  frame();
  const uint32_t gold = static_cast<uint32_t>(ge_color(GE_SELECTION));
  int lit = 0;
  for (int x = 100; x < 300; x++) lit += harness::pixel(x, 280) == gold;
  EXPECT_GT(lit, 60);
  EXPECT_LT(lit, 140);

  seen().clear();
  up(50, 280);
  auto ends = of(WE_BAND_END);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ((std::vector<int32_t>(ends[0].data, ends[0].data + 4)),
            (std::vector<int32_t>{100, 280, 200, 20}));
  EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);
  // Gone with the next frame.
  frame();
  lit = 0;
  for (int x = 100; x < 300; x++) lit += harness::pixel(x, 280) == gold;
  EXPECT_EQ(lit, 0);
}

TEST_F(Ui, CaptionDragMovesAndRaisesWithEitherButton) {
  int panel = add(desktop, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION, 100, 100, 200, 150);
  int other = add(desktop, TWS_CHILD, 150, 150, 200, 150);
  for (int button : {1, 2}) {
    window_set_pos(panel, 100, 100);
    window_raise(other);
    move(150, 105);
    seen().clear();
    down(150, 105, button);
    EXPECT_EQ(window_capture_mode(), CAPTURE_MOVE) << button;
    EXPECT_TRUE(of(EV_MOUSE_DOWN).empty()) << "the caption press is the window manager's";
    move(170, 125, button);
    move(900, 125, button);  // a moved window may leave the screen
    move(190, 145, button);
    up(190, 145, button);
    EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);
    int x = 0, y = 0;
    window_get_pos(panel, &x, &y);
    EXPECT_EQ(x, 140) << button;
    EXPECT_EQ(y, 140) << button;
    EXPECT_EQ(hit(200, 200), panel) << "raised above its sibling";
  }
}

TEST_F(Ui, RolledCaptionKeepsTheRightEdge) {
  int r = add(desktop, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON | TWS_CLOSE_BUTTON, 100, 50,
              400, 300);
  int inner = add(r, TWS_CHILD, 10, 30, 380, 200);
  auto rect = [&] {
    int x, y, w, h;
    window_get_screen_rect(r, &x, &y, &w, &h);
    return std::vector<int>{x, y, w, h};
  };
  auto pos = [&] {
    int x, y;
    window_get_pos(r, &x, &y);
    return std::vector<int>{x, y};
  };

  // The roll-up button sits 36 pixels from the right end of the caption.
  click(100 + 400 - 36 + 5, 55);
  ASSERT_EQ(window_is_rolled(r), 1);
  EXPECT_EQ(rect(), (std::vector<int>{362, 50, 138, 18}));
  EXPECT_EQ(pos(), (std::vector<int>{100, 50}));
  int w = 0, h = 0;
  window_get_size(r, &w, &h);
  EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{400, 300}));

  // Rolled: the caption and its unroll and close buttons only.
  seen().clear();
  frame();
  EXPECT_EQ(order(EV_FRAME), (std::vector<int>{desktop}));
  EXPECT_EQ(hit(400, 100), desktop) << "where the inner window still lies, it is not offered the press";

  // Moving and sizing while rolled speak of the unrolled window.
  window_move(r, 200, 60);
  EXPECT_EQ(rect(), (std::vector<int>{462, 60, 138, 18}));
  EXPECT_EQ(pos(), (std::vector<int>{200, 60}));

  // The unroll button takes the place of the roll-up button.
  click(462 + 102 + 5, 65);
  ASSERT_EQ(window_is_rolled(r), 0);
  EXPECT_EQ(rect(), (std::vector<int>{200, 60, 400, 300}));
  EXPECT_EQ(hit(220, 110), inner);

  window_set_rolled(r, 1);
  window_set_size(r, 300, 200);
  EXPECT_EQ(rect(), (std::vector<int>{462, 60, 138, 18}));
  window_set_rolled(r, 0);
  EXPECT_EQ(rect(), (std::vector<int>{300, 60, 300, 200}));

  // The close button hides the window.
  click(300 + 300 - 18 + 5, 65);
  EXPECT_EQ(window_is_shown(r), 0);
}

TEST_F(Ui, RolledWindowsRollBackAtTheSameSpotFromThePublishedExample) {
  int r = add(desktop, TWS_CHILD | TWS_CAPTION | TWS_ROLL_BUTTON, 100, 20, 400, 100);
  window_set_rolled(r, 1);
  int x, y, w, h;
  window_get_screen_rect(r, &x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, w, h}), (std::vector<int>{362, 138, 18}));
  window_set_rolled(r, 0);
  window_get_screen_rect(r, &x, &y, &w, &h);
  EXPECT_EQ((std::vector<int>{x, w, h}), (std::vector<int>{100, 400, 100}));
}

// A window pushed down below another (the play room's picture window under
// its control panel, the gallery's tool windows under a grown view) keeps its
// column, rolled or not, and gets the room to unroll within the screen.
TEST_F(Ui, PushedBelowAWindowARolledOneKeepsItsColumn) {
  struct Case {
    const char* what;
    bool rolled;
    int x, y, height;  // the lower window, 400 wide, by its unrolled position
    int to_y;          // where it ends, -1 for not moved
    int clear;         // what window_move_below says
  };
  const int style = TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON;
  // Above: 300 x 200 at (100, 100), its bottom edge at 300; the gap is 4.
  const Case cases[] = {
      {"unrolled, under the bottom edge", false, 150, 250, 250, 304, 1},
      {"rolled, its caption under the bottom edge", true, 0, 250, 250, 304, 1},
      {"rolled, only its unrolled body under the bottom edge", true, 200, 250, 250, 304, 1},
      {"rolled near the screen's foot: room left to unroll", true, 0, 260, 320, 280, 0},
      {"rolled, its body clear to the right", true, 420, 250, 250, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int above = add(desktop, style, 100, 100, 300, 200);
    int lower = add(desktop, style, c.x, c.y, 400, c.height);
    if (c.rolled) {
      click(c.x + 400 - 36 + 5, c.y + 5);  // the roll-up button
      ASSERT_EQ(window_is_rolled(lower), 1);
    }
    int column, sy, sw, sh;
    window_get_screen_rect(lower, &column, &sy, &sw, &sh);
    EXPECT_EQ(window_move_below(lower, above, 4), c.clear);
    int x, y, w, h;
    window_get_pos(lower, &x, &y);
    EXPECT_EQ(x, c.x) << "no step sideways";
    EXPECT_EQ(y, c.to_y < 0 ? c.y : c.to_y);
    window_get_screen_rect(lower, &sw, &sy, &w, &h);
    EXPECT_EQ(sw, column) << "the caption stays in its column";
    window_set_rolled(lower, 0);
    window_get_size(lower, &w, &h);
    EXPECT_LE(y + h, 600) << "unrolled, it fits on the screen";
    window_show(above, 0);
    window_show(lower, 0);
  }
}

TEST_F(Ui, LongTitlesStayInsideTheirCaption) {
  probe::behaviours()[desktop].on = [](int, io_event* e) {
    if (e->type != EV_FRAME) return;
    ge_set_fill(0x102030);
    ge_fill_rect(0, 0, 800, 600);
  };
  int r = add(desktop, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON | TWS_CLOSE_BUTTON, 100, 100,
              400, 200);
  window_set_title(r, "A title far too long for the caption of a rolled-up window");
  window_set_rolled(r, 1);
  frame();
  // Beyond the caption and its shadow the table shows, untouched by the title.
  int x, y, w, h;
  window_get_screen_rect(r, &x, &y, &w, &h);
  for (int px = x + w + 20; px < 800; px++)
    for (int py = y; py < y + h; py++) ASSERT_EQ(harness::pixel(px, py), 0x102030u) << px << "," << py;
  EXPECT_STREQ(window_get_title(r), "A title far too long for the caption of a rolled-up window");
}

TEST_F(Ui, ClickRaisesMovablePanelsEvenThroughTheirButtons) {
  int p1 = add(desktop, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION, 100, 100, 200, 200);
  int b1 = button_register(p1, BS_PUSH | BS_ICON, 10, 150, 0, 0, 41, nullptr, 0, 0);
  int p2 = add(desktop, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION, 200, 200, 200, 200);
  ASSERT_EQ(hit(250, 250), p2);

  // A press on the body of the lower panel raises it and is used up by that.
  seen().clear();
  click(120, 130);
  EXPECT_EQ(hit(250, 250), p1);

  window_raise(p2);
  ASSERT_EQ(hit(250, 250), p2);
  // A press on a button of the lower panel presses the button and raises the panel.
  seen().clear();
  click(115, 255);
  auto buttons = of(WE_BUTTON);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].index, p1);
  EXPECT_EQ(buttons[0].a, b1);
  EXPECT_EQ(hit(250, 250), p1);
}

TEST_F(Ui, RingHoldsSixtyThreeEventsAndDeliversThemInOrder) {
  int w = add(desktop, TWS_CHILD, 0, 0, 10, 10);
  io_event e{1000, 0, 0, 0};
  for (int i = 0; i < 63; i++) {
    e.a = i;
    post_event(w, &e);
  }
  EXPECT_EXIT(post_event(w, &e), ExitedWithCode(1), "twindow: post_event: fevents\\[\\] is full");
  // Events posted while the ring drains are delivered in the same drain.
  probe::behaviours()[w].on = [](int index, io_event* ev) {
    if (ev->type == 1000 && ev->a == 62) {
      io_event more{1001, 0, 0, 0};
      post_event(index, &more);
    }
  };
  seen().clear();
  tick();
  auto got = of(1000);
  ASSERT_EQ(got.size(), 63u);
  for (int i = 0; i < 63; i++) EXPECT_EQ(got[static_cast<size_t>(i)].a, i);
  EXPECT_EQ(of(1001).size(), 1u);
  // The ring is empty again and takes another 63 across its wrap.
  for (int i = 0; i < 63; i++) post_event(w, &e);
  seen().clear();
  tick();
  EXPECT_EQ(of(1000).size(), 63u);
}

// A modal host that runs the game's loop until the modal window ends.
struct Host {
  static inline int ended = 0, result = 0, x = 0, y = 0, invalidations = 0;
  static inline std::function<void()> during;
  static int run(int at_x, int at_y, io_edit_field*) {
    x = at_x;
    y = at_y;
    ended = 0;
    if (during) during();
    for (int i = 0; i < 1000 && !ended; i++) harness::advance(1);
    return result;
  }
  static void end(int r, int) {
    ended = 1;
    result = r;
  }
  static void invalidate(int, int, int, int) { invalidations++; }
};
const window_modal_host kHost = {Host::run, Host::end, Host::invalidate};

TEST_F(Ui, ModalWindowIsCentredBlocksAndRedirectsInvalidation) {
  window_set_modal_host(&kHost);
  int below = add(desktop, TWS_CHILD, 0, 0, 800, 600);
  int modal = add(-1, TWS_MODAL | TWS_CAPTION, 0, 0, 200, 100);
  int ok = button_register(modal, BS_PUSH | BS_ICON, 20, 50, 0, 0, 43, nullptr, 0, 0);
  probe::behaviours()[modal].on = [ok](int, io_event* e) {
    if (e->type == WE_BUTTON && e->a == ok) window_end_modal(7, 0);
  };
  Host::during = [&] {
    EXPECT_EQ(window_in_modal(), 1);
    seen().clear();
    click(10, 10);  // outside the modal window: the desktop tree hears nothing
    EXPECT_TRUE(of(EV_MOUSE_DOWN).empty());
    int before = Host::invalidations;
    window_invalidate(below);
    EXPECT_EQ(Host::invalidations, before + 1);
    EXPECT_EXIT(window_focus_modal(add(-1, TWS_MODAL, 0, 0, 10, 10), nullptr), ExitedWithCode(1),
                "window_focus_modal: only one modal");
    click(300 + 20 + 5, 250 + 50 + 5);  // the modal window's button ends it
  };
  EXPECT_EQ(window_focus_modal(modal, nullptr), 7);
  EXPECT_EQ(Host::x, 300);
  EXPECT_EQ(Host::y, 250);
  EXPECT_EQ(window_in_modal(), 0);
  int before = Host::invalidations;
  window_invalidate(below);
  EXPECT_EQ(Host::invalidations, before);
  window_set_modal_host(nullptr);
  Host::during = nullptr;
}

TEST_F(Ui, FatalMessagesOfTheWindowManager) {
  int child = add(desktop, TWS_CHILD, 0, 0, 10, 10);
  EXPECT_EXIT(window_focus(child), ExitedWithCode(1), "window_focus: invalid style");
  EXPECT_EXIT(window_focus_modal(child, nullptr), ExitedWithCode(1), "window_focus_modal: invalid style");
  EXPECT_EXIT(
      {
        for (int i = 0; i <= MAX_WINDOWS; i++) add(desktop, TWS_CHILD, 0, 0, 10, 10);
      },
      ExitedWithCode(1), "window_register: windows\\[\\] is full");
}

TEST_F(Ui, KeepOnScreenMovesByTheNearestCorner) {
  const struct {
    int x, y, w, h;
    int want_x, want_y;
  } cases[] = {
      {-200, 100, 100, 50, -36, 100},  // wholly left: right by its nearer right-hand corners
      {-36, 100, 100, 50, -36, 100},   // its right edge touches x = 64: left alone
      {300, -100, 100, 50, 300, -18},  // above
      {900, 700, 50, 50, 768, 568},    // beyond the bottom-right corner
      {100, 100, 50, 50, 100, 100},    // on screen
  };
  for (const auto& c : cases) {
    int w = add(desktop, TWS_CHILD, c.x, c.y, c.w, c.h);
    int child = add(w, TWS_CHILD, 5, 5, 10, 10);
    window_keep_on_screen(w);
    int x, y;
    window_get_pos(w, &x, &y);
    EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
    EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
    window_get_screen_pos(child, &x, &y);
    EXPECT_EQ(x, c.want_x + 5) << "the subtree follows";
  }
}

TEST_F(Ui, RestoredPlacementsAreKeptOnScreen) {
  int w = add(desktop, TWS_CHILD | TWS_CAPTION | TWS_ROLL_BUTTON, 100, 100, 100, 50);
  ini_set_text("sfiles/config.ini", "Test", "Panel", "-500 100 300 80 1 1");
  ASSERT_EQ(wnd_place_load(w, "Test", "Panel", PLACE_POSITION | PLACE_SIZE | PLACE_ROLLED), 1);
  EXPECT_EQ(window_is_rolled(w), 1);
  int x, y, width, height;
  window_get_screen_rect(w, &x, &y, &width, &height);
  EXPECT_EQ(x + width, 64) << "the rolled caption is brought back to the reachable area";
  wnd_place_save(w, "Test", "Panel");
  char text[64];
  ASSERT_TRUE(ini_get_text("sfiles/config.ini", "Test", "Panel", text, sizeof text));
  EXPECT_STREQ(text, "-236 100 300 80 1 1");
}

}  // namespace
