// Soft drop shadows under windows, minimised windows and boxes on the shelf.
// Two pre-blurred nine-slice templates (rectangular and frame-shaped) are cut
// at start-up and tiled to any size; only an object smaller than a template
// gets a blurred image of its own.
#pragma once
#include <cstdint>
#include <cstdio>

struct IMG;

// Flags of a shadow object.
enum : int32_t {
  SHADOW_RECT = 2,   // rectangular outline, else the outline of the skinned frame
  SHADOW_SMALL = 4,  // has the small shadow (close, used normally)
  SHADOW_LARGE = 8,  // has the large shadow (further away, for a lifted window)
};

// Blur, offset and radius of the two sizes.
constexpr double SHADOW_SMALL_SIGMA = 2.0, SHADOW_LARGE_SIGMA = 5.0;
constexpr int SHADOW_SMALL_OFFSET = 2, SHADOW_LARGE_OFFSET = 6;
// Coverage under the outline before blurring.
constexpr int SHADOW_OPACITY = 145;
// Size of the one shadow shared by every minimised window.
constexpr int SHADOW_MINIMIZED_W = 138, SHADOW_MINIMIZED_H = 18;

// A shadow object; its byte form is the ten fields in this order.
struct shadow {
  int32_t flags;
  int32_t width;  // size of the object casting the shadow
  int32_t height;
  int32_t frame_style;  // frame flags of the outline when it is not rectangular
  IMG* large;           // own large shadow image, or null
  int32_t large_offset;
  int32_t large_radius;
  IMG* small;  // own small shadow image, or null
  int32_t small_offset;
  int32_t small_radius;
};

// Builds both templates (the skin must be up) and the shared minimised-window shadow.
void shadow_init();
// Frees the templates and the shared shadow.
void shadow_done();
// A new shadow object for an object of that size (flags SHADOW_*).
shadow* shadow_new(int flags, int width, int height, int frame_style);
// Resizes the object; its own images are rebuilt only when the size changes.
void shadow_resize(shadow* s, int width, int height);
// Frees the object and its images; null is ignored.
void shadow_free(shadow* s);
// Draws the small (large = 0) or large shadow of the object whose top-left is at screen (x, y).
void shadow_draw(const shadow* s, int large, int x, int y);
// The rectangle the object and its shadow cover, relative to the object's top-left.
void shadow_extent(const shadow* s, int large, int* left, int* top, int* width, int* height);
// The shadow every minimised window borrows.
shadow* shadow_minimized();
// Writes the object into a file (40 bytes, then its images); 1 on success.
int shadow_write(FILE* file, const shadow* s);
// Reads an object written by shadow_write; null for a damaged or absurd record.
shadow* shadow_read(FILE* file);
