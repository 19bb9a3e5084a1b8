// The picture with the game's name, bordered black, white and black: as the
// splash while the game starts, with a status line telling what is being
// done, and as the about window, with a link to the credits and the game's
// web address on its plaque.
#pragma once

// Where the picture's status line and second line lie, and the plaque with
// the web address (from its top-left to its bottom-right corner), in the
// window's pixels.
constexpr int SPLASH_TEXT_X = 11, SPLASH_TEXT_Y = 320, SPLASH_LINE_Y = 358;
constexpr int ABOUT_WEB_LEFT = 355, ABOUT_WEB_TOP = 140, ABOUT_WEB_RIGHT = 495, ABOUT_WEB_BOTTOM = 187;
// Longest status text kept.
constexpr int SPLASH_TEXT_SIZE = 256;

// Opens the splash centred on the screen over a black game window and shows
// it at once; the game's title and version are kept for the about window too.
// Without a readable picture there is no splash (and no about window).
void splash_open(const char* title, int version);
// Shows a status line (up to 255 characters) at once.
void splash_set_text(const char* text);
// Keeps the splash up until min_ms have passed since it opened. The game
// window is looked after meanwhile and input waits in the queue. Under the
// tests' manual clock nothing could move the clock, so it does not wait.
void splash_wait(int min_ms);
// Closes the splash, frees its picture and repaints the whole screen.
void splash_close();
// 1 while the splash is up.
int splash_is_open();

