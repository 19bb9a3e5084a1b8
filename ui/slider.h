// The slider: a horizontal track 32 pixels high with a thumb that is dragged
// or paged, a step button at each end and an optional title above the track
// (the window title). Value changes the player makes reach the parent as
// posted WE_SLIDER events.
#pragma once
#include <cstdint>

struct font;

// Slider flags.
enum : int {
  SLIDER_NOTIFY = 1,  // post WE_SLIDER to the parent when the player changes the value
  SLIDER_FRAMES = 2,  // draw the end frames and the track's ground
};

// Height of every slider, and the room each end keeps for its step button.
constexpr int SLIDER_HEIGHT = 32;
constexpr int SLIDER_TRACK_INSET = 44;

// A slider width pixels wide (more than 88) on parent, range 0..10.
int slider_create(int parent, int flags, int x, int y, int width, int frame_style);
// Font and colours of slider titles.
void slider_set_font(const font* f, int32_t color, int32_t shadow_color);
// The range (max above min); the value is kept inside it. Page steps are a tenth of it.
void slider_set_range(int index, int min, int max);
void slider_get_range(int index, int* min, int* max);
// Sets the value without telling the parent.
void slider_set_value(int index, int value);
int slider_get_value(int index);
