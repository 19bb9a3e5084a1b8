// The thumb's place and the value follow each other through the track's
// scale. The arithmetic is exact (whole numbers, truncated) so that the end
// of the track is always the end of the range.
#include "ui/slider.h"

#include <algorithm>
#include <cstdint>

#include "gfx/draw.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/event.h"
#include "io/fbmouse.h"
#include "io/mem.h"
#include "ui/button.h"
#include "ui/window.h"

namespace {

// Skin elements of the left arrow button, the right arrow button and the thumb.
constexpr int kElementLeft = 24;
constexpr int kElementRight = 26;
constexpr int kElementThumb = 28;
// The thumb and the bar lie this far below the slider's top edge.
constexpr int kTrackTop = 8;
// Frame flags of the track's ground between the two end pieces.
constexpr int kGroundFrame = GE_FRAME_INACTIVE | GE_FRAME_FILL_ONLY;

// The data of a slider window. value stays within minimum..maximum. thumb_x is the thumb's centre,
// kept between track_start and track_end. The arrow buttons are child windows of the slider.
struct Slider {
  int flags = 0;
  int frame_style = 0;
  int thumb_visible = 1;
  int minimum = 0, maximum = 0;
  int value = 0;
  int page_step = 1;
  int track_start = SLIDER_TRACK_INSET;
  int track_end = 0;
  int thumb_x = 0;
  int left_button = -1, right_button = -1;
};

// Shared by every slider: the title font and colours from slider_set_font, and the thumb's size,
// re-read on each slider_create.
struct State {
  const font* font_face = nullptr;
  int32_t color = 0, shadow = COLOR_NONE;
  int thumb_width = 0, thumb_height = 0;
};
State g;

Slider& rec(int index) { return *static_cast<Slider*>(window_get_data(index)); }

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Maps the value onto the track with truncation. Example: track 10..110, range 0..10, value 3
// gives 10 + 100*3/10 = 40. An empty range or track puts the thumb at the start.
int thumb_from_value(const Slider& s) {
  int64_t range = s.maximum - s.minimum, track = s.track_end - s.track_start;
  if (range <= 0 || track <= 0) return s.track_start;
  int x = s.track_start + static_cast<int>(track * (s.value - s.minimum) / range);
  return clamp(x, s.track_start, std::max(s.track_start, s.track_end));
}

// The inverse mapping, truncated. Example: with the same track, a thumb at 45 gives 35*10/100 = 3,
// and a thumb at 110 gives exactly the maximum.
int value_from_thumb(const Slider& s) {
  int64_t range = s.maximum - s.minimum, track = s.track_end - s.track_start;
  if (range <= 0 || track <= 0) return s.minimum;
  int v = s.minimum + static_cast<int>((s.thumb_x - s.track_start) * range / track);
  return clamp(v, s.minimum, s.maximum);
}

int thumb_left(const Slider& s) { return s.thumb_x - g.thumb_width / 2; }

// Called before and after a move so both the old and the new thumb area repaint.
void invalidate_thumb(int index) {
  const Slider& s = rec(index);
  window_invalidate_rect(index, thumb_left(s), kTrackTop, g.thumb_width, g.thumb_height);
}

// Only sliders created with SLIDER_NOTIFY tell their parent; the event carries the slider's index
// and its value.
void notify(int index) {
  const Slider& s = rec(index);
  if (!(s.flags & SLIDER_NOTIFY)) return;
  io_event e{WE_SLIDER, index, s.value, 0};
  post_event(window_get_parent(index), &e);
}

void step(int index, int d) {
  Slider& s = rec(index);
  int old = s.value;
  // The old area is marked first, while thumb_x still holds the old place.
  invalidate_thumb(index);
  s.value = clamp(s.value + d, s.minimum, s.maximum);
  // Already at an end: the thumb stays put and the parent is not told.
  if (s.value == old) return;
  s.thumb_x = thumb_from_value(s);
  invalidate_thumb(index);
  notify(index);
}

void paint(int index, int width) {
  const Slider& s = rec(index);
  if (s.flags & SLIDER_FRAMES) {
    ge_draw_frame(s.frame_style | GE_FRAME_RIGHT, 0, 0, SLIDER_HEIGHT, SLIDER_HEIGHT);
    ge_draw_frame(kGroundFrame, SLIDER_HEIGHT, 0, width - 2 * SLIDER_HEIGHT, SLIDER_HEIGHT);
    ge_draw_frame(s.frame_style | GE_FRAME_LEFT, width - SLIDER_HEIGHT, 0, SLIDER_HEIGHT, SLIDER_HEIGHT);
  }
  ge_draw_bar(0, kTrackTop, width);
  if (s.thumb_visible) ge_draw_element(kElementThumb, thumb_left(s), kTrackTop);
  const char* title = window_get_title(index);
  if (title != nullptr && g.font_face != nullptr) {
    text_set_font(g.font_face, g.color, g.shadow);
    int tw = 0, th = 0;
    text_measure(title, &tw, &th);
    // The title is centred over the middle of the track, at the slider's top.
    window_draw_text(index, title, (s.track_start + s.track_end) / 2 - tw / 2, 0);
  }
}

int mouse_down(int index, const io_event& e) {
  Slider& s = rec(index);
  int x = static_cast<int>(e.a), y = static_cast<int>(e.b);
  // Only the left button counts, and only on rows strictly inside the thumb's band.
  if (!(e.c & MB_LEFT) || !(y > kTrackTop && y < g.thumb_height + kTrackTop)) return 0;
  int left = thumb_left(s), right = left + g.thumb_width;
  // A press on the thumb confines the mouse to the slider's screen rectangle and captures it,
  // which starts the drag events handled below.
  if (x >= left && x <= right) {
    int sx = 0, sy = 0, w = 0, h = 0;
    window_get_screen_pos(index, &sx, &sy);
    window_get_size(index, &w, &h);
    io_fb_bound(sx, sy, w, h);
    io_fb_bound_start();
    window_capture_mouse(index);
    return 1;
  }
  // A press on the track left of the thumb pages down by page_step, and one right of it (below)
  // pages up.
  if (x >= s.track_start && x < left) {
    step(index, -s.page_step);
    return 1;
  }
  if (x > right && x <= s.track_end) {
    step(index, s.page_step);
    return 1;
  }
  return 0;
}

int slider_proc(int index, io_event* e) {
  Slider& s = rec(index);
  switch (e->type) {
    case EV_FRAME:
      paint(index, static_cast<int>(e->a));
      return 0;
    case EV_MOUSE_DOWN:
      return mouse_down(index, *e);
    case EV_MOUSE_UP:
      if ((e->c & MB_LEFT) && (e->c & MB_CAPTURE)) window_release_mouse();
      return 0;
    case WE_DRAG_END:
      // However the drag ended (the button let go, a key, the game losing
      // the focus), the mouse's walls come down with it.
      io_fb_bound_stop();
      return 0;
    case WE_DRAG_MOVE: {
      // The drag event's c points at the pointer's position, x first.
      const int32_t* at = reinterpret_cast<const int32_t*>(e->c);
      invalidate_thumb(index);
      // The thumb follows the mouse to any pixel on the track, and the value is then derived from
      // it. The thumb is not snapped to a value's place.
      s.thumb_x = clamp(at[0], s.track_start, std::max(s.track_start, s.track_end));
      invalidate_thumb(index);
      s.value = value_from_thumb(s);
      // A drag always tells the parent, changed or not.
      notify(index);
      return 0;
    }
    case WE_BUTTON:
      // The arrow buttons move by one unit, not a page.
      if (e->a == s.left_button) {
        step(index, -1);
        return 1;
      }
      if (e->a == s.right_button) {
        step(index, 1);
        return 1;
      }
      return 0;
    case WE_DESTROY:
      io_mem_free(&s);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int slider_create(int parent, int flags, int x, int y, int width, int frame_style) {
  // The thumb's size is read into shared state that every slider's drawing and hit tests use.
  ge_element_size(kElementThumb, &g.thumb_width, &g.thumb_height);
  Slider* s = static_cast<Slider*>(io_mem_alloc(sizeof(Slider)));
  *s = Slider{};
  s->flags = flags;
  s->frame_style = frame_style;
  s->track_end = width - SLIDER_TRACK_INSET;
  int index = window_register(parent, TWS_CHILD, x, y, width, SLIDER_HEIGHT, slider_proc, s);
  s->left_button = button_register(index, BS_PUSH | BS_ICON, 0, 0, SLIDER_HEIGHT, SLIDER_HEIGHT, kElementLeft,
                                   nullptr, 0, 0);
  s->right_button = button_register(index, BS_PUSH | BS_ICON, width - SLIDER_HEIGHT, 0, SLIDER_HEIGHT,
                                    SLIDER_HEIGHT, kElementRight, nullptr, 0, 0);
  // Gives the new slider the range 0..10, which also sets its page step to 1 and places the thumb.
  slider_set_range(index, 0, 10);
  return index;
}

void slider_set_font(const font* f, int32_t color, int32_t shadow_color) {
  g.font_face = f;
  g.color = color;
  g.shadow = shadow_color;
}

void slider_set_range(int index, int min, int max) {
  Slider& s = rec(index);
  s.minimum = min;
  // A max below min is raised to min, leaving a one-value range.
  s.maximum = std::max(min, max);
  // A page is a tenth of the range, at least 1. Example: 0..255 gives 25.
  s.page_step = std::max((s.maximum - s.minimum) / 10, 1);
  s.value = clamp(s.value, s.minimum, s.maximum);
  s.thumb_x = thumb_from_value(s);
  window_invalidate(index);
}

void slider_get_range(int index, int* min, int* max) {
  *min = rec(index).minimum;
  *max = rec(index).maximum;
}

void slider_set_value(int index, int value) {
  Slider& s = rec(index);
  // Clamps the value and moves the thumb without notifying the parent.
  s.value = clamp(value, s.minimum, s.maximum);
  s.thumb_x = thumb_from_value(s);
  window_invalidate(index);
}

int slider_get_value(int index) { return rec(index).value; }
int slider_get_thumb_x(int index) { return rec(index).thumb_x; }
