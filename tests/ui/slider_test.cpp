// Sliders through the game's event road: page steps on the track, the step
// buttons, dragging the thumb under capture and when WE_SLIDER is posted.
#include "ui/slider.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gfx/skin.h"
#include "io/fbmouse.h"
#include "tests/ui/probe.h"
#include "ui/window.h"

namespace {

using probe::seen;

// A 300-pixel slider at (100, 100): the track runs from x = 144 to 356 on the
// screen, and the thumb lies between y = 108 and 132.
class Sliders : public probe::Game {
 protected:
  void SetUp() override {
    probe::Game::SetUp();
    slider = slider_create(desktop, SLIDER_NOTIFY | SLIDER_FRAMES, 100, 100, 300, 0);
  }
  // The values the parent was told of since the last clear.
  std::vector<int> told() const {
    std::vector<int> out;
    for (const auto& s : of(WE_SLIDER)) {
      EXPECT_EQ(s.index, desktop);
      EXPECT_EQ(s.a, slider);
      out.push_back(static_cast<int>(s.b));
    }
    return out;
  }
  int slider = -1;
};

TEST_F(Sliders, PageStepsAreATenthOfTheRangeAndAtLeastOne) {
  const struct {
    int min, max, start, want;
  } cases[] = {{0, 5, 0, 1}, {0, 100, 0, 10}, {0, 100, 95, 100}, {-20, 20, -20, -16}};
  for (const auto& c : cases) {
    slider_set_range(slider, c.min, c.max);
    slider_set_value(slider, c.start);
    seen().clear();
    click(100 + 255, 116);  // on the track, right of the thumb
    EXPECT_EQ(slider_get_value(slider), c.want) << c.min << ".." << c.max;
    EXPECT_EQ(told(), std::vector<int>{c.want});
  }
  // Left of the thumb pages down.
  slider_set_range(slider, 0, 100);
  slider_set_value(slider, 50);
  click(100 + 60, 116);
  EXPECT_EQ(slider_get_value(slider), 40);
}

TEST_F(Sliders, ClicksBesideTheTrackChangeNothing) {
  slider_set_range(slider, 0, 100);
  slider_set_value(slider, 50);
  seen().clear();
  // Between the left step button and the track, above the thumb's rows, on the right end.
  for (auto at : {std::pair<int, int>{100 + 38, 116}, {100 + 200, 104}, {100 + 260, 116}}) {
    click(at.first, at.second);
    EXPECT_EQ(slider_get_value(slider), 50) << at.first << "," << at.second;
  }
  EXPECT_TRUE(told().empty());
}

TEST_F(Sliders, StepButtonsMoveByOneWithinTheRange) {
  slider_set_value(slider, 9);
  seen().clear();
  click(100 + 300 - 10, 110);
  click(100 + 300 - 10, 110);  // already at the maximum: nothing to tell
  EXPECT_EQ(slider_get_value(slider), 10);
  click(110, 110);
  EXPECT_EQ(slider_get_value(slider), 9);
  EXPECT_EQ(told(), (std::vector<int>{10, 9}));
}

TEST_F(Sliders, SettingTheValueTellsNobody) {
  seen().clear();
  slider_set_value(slider, 7);
  slider_set_value(slider, 70);  // clamped
  tick();
  frame();
  EXPECT_EQ(slider_get_value(slider), 10);
  EXPECT_EQ(slider_get_thumb_x(slider), 300 - 44);
  EXPECT_TRUE(told().empty());
}

TEST_F(Sliders, DraggingTheThumbAlwaysTellsAndStopsAtTheTrackEnds) {
  slider_set_value(slider, 5);
  const int thumb = 100 + slider_get_thumb_x(slider);
  ASSERT_EQ(thumb, 100 + 44 + 106);
  move(thumb, 116);
  down(thumb, 116);
  ASSERT_EQ(window_capture_mode(), CAPTURE_DRAG);
  seen().clear();
  move(700, 300, 1);  // far beyond: clamped into the slider, then to the track
  EXPECT_EQ(slider_get_thumb_x(slider), 300 - 44);
  EXPECT_EQ(slider_get_value(slider), 10);
  move(398, 116, 1);  // a pixel back: the thumb stays at the end, and still the parent hears
  move(100 + 44 + 21, 116, 1);
  EXPECT_EQ(slider_get_value(slider), 0) << "21 pixels of 21.2 are not yet one step";
  move(0, 116, 1);
  EXPECT_EQ(slider_get_thumb_x(slider), 44);
  EXPECT_EQ(told(), (std::vector<int>{10, 10, 0, 0}));
  up(0, 116);
  EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);
  seen().clear();
  move(thumb, 116);
  EXPECT_TRUE(told().empty());
}

// The walls a force-feedback mouse puts around a dragged thumb come down
// however the drag ends: the button let go, a key, the game losing the focus.
TEST_F(Sliders, TheMousesWallsComeDownHoweverTheDragEnds) {
  void* lib = dlopen(VINDRAL_FAKE_FBMOUSE, RTLD_NOW);
  ASSERT_NE(lib, nullptr);
  auto log = reinterpret_cast<const char* (*)()>(dlsym(lib, "fake_fbmouse_log"));
  auto clear = reinterpret_cast<void (*)()>(dlsym(lib, "fake_fbmouse_clear"));
  ASSERT_EQ(io_fb_load(VINDRAL_FAKE_FBMOUSE), 1);
  io_fb_enable(1);
  const int thumb = 100 + slider_get_thumb_x(slider);
  const struct {
    const char* what;
    std::function<void()> end;
  } ends[] = {
      {"the button let go", [&] { up(thumb, 116); }},
      {"a key",
       [] {
         harness::key_down(SDLK_ESCAPE);
         harness::key_up(SDLK_ESCAPE);
         harness::step();
       }},
      {"the focus lost",
       [] {
         harness::window_event(SDL_WINDOWEVENT_FOCUS_LOST);
         harness::step();
       }},
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(e.what);
    move(thumb, 116);
    clear();
    down(thumb, 116);
    ASSERT_EQ(window_capture_mode(), CAPTURE_DRAG);
    std::string during = log();
    EXPECT_EQ(during.substr(during.find("bound_start")), "bound_start;");
    e.end();
    EXPECT_EQ(window_capture_mode(), CAPTURE_NONE);
    std::string after = log();
    EXPECT_EQ(after.substr(after.find("bound_start")), "bound_start;bound_stop;");
  }
  io_fb_unload();
  dlclose(lib);
}

}  // namespace
