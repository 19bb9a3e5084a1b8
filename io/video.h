// The frame buffer and the two drivers that show it in the game window.
#pragma once
#include <cstdint>

// The frame buffer as drawing sees it. Rows are addressed top-down as
// buf + y * pitch; the memory itself is a bottom-up bitmap, so pitch is
// negative, and both are valid only between begin and end of a frame.
struct io_screen {
  int32_t width;
  int32_t height;
  int32_t bpp;
  int32_t bytes_per_pixel;
  int32_t pitch;
  uint8_t* buf;
};

// The one screen; read-only outside the video module.
extern const io_screen& screen;

// A table of operations; driver 1 presents through an SDL renderer, every
// other number through the SDL window surface. Both enlarge the frame by the
// whole-number scale, pixel for pixel.
struct io_video_driver {
  int (*init)();
  void (*done)();
  int (*open)(int bpp);
  int (*create_buffer)();
  void (*begin_paint)();
  void (*end_paint)(const int32_t (*rects)[4], int count);
  void (*flush)();
};

// Maximum rectangles shown in one frame; more are ignored.
constexpr int MAX_UPDATE_RECTS = 2048;

struct SDL_Window;

// Selects driver 1 (renderer) or any other (window surface), logs it and runs init.
void io_video_select(int driver);
// Gives the drivers the window they show into.
void io_video_set_window(SDL_Window* window);
// Gives the window its icon: width x height pixels of red, green, blue and
// alpha bytes (straight, not premultiplied), rows top first. No window, no icon.
void io_video_set_icon(const uint8_t* rgba, int width, int height);
// Runs the driver's open (the colour-depth check); 0 means the game must not start.
int io_video_open(int bpp);
// Each frame pixel is shown as scale x scale pixels of the window (1 when
// below 1); set before the frame buffer is made, back to 1 when it is closed.
void io_video_set_scale(int scale);
// The enlargement the frame is shown with.
int io_video_scale();
// Makes the frame buffer of the given size, cleared to black; returns 1.
int io_video_create(int width, int height, int bpp);
// Runs the driver's done and frees the frame buffer.
void io_video_close();
// Opens a frame: buf and pitch become valid; the update list empties.
void io_video_begin_paint();
// Adds a rectangle to show at the end of this frame.
void io_video_add_rect(int x, int y, int w, int h);
// Shows the listed rectangles and closes the frame.
void io_video_end_paint();
// Address of the top-left pixel and the top-down pitch, valid also between
// frames (tests and screenshots read the frame buffer this way).
uint8_t* io_video_pixels(int* pitch);
