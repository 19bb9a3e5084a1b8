// The options dialog: the interface and help languages (the language and help
// files of "sfiles/ml"), the colour of the table picked from a colour field,
// the force-feedback mouse, easy snapping and the screen scale. It is a modal window of the game's own, shown
// by "-options" before the game comes up and from the shelf's tools at any
// time; OK writes the choices to "sfiles/config.ini".
#pragma once
#include <cstdint>

// Control ids of the dialog, for the window of each (options_control).
enum : int {
  OPTIONS_OK = 1,
  OPTIONS_CANCEL = 2,
  OPTIONS_LANGUAGE = 101,  // drop-down list of the interface languages
  OPTIONS_HELP = 102,      // drop-down list of the help languages
  OPTIONS_FIELD = 103,     // the colour field
  OPTIONS_PREVIEW = 104,   // the chosen colour
  OPTIONS_DEFAULT = 105,
  OPTIONS_UPDATE = 106,    // "Update Languages": the language page on the web
  OPTIONS_FEEDBACK = 107,  // check box of the force-feedback mouse
  OPTIONS_MOUSE = 108,     // the picture of the force-feedback mouse
  OPTIONS_EASY_SNAP = 109, // check box of easy snapping
  OPTIONS_SCALE = 110,     // drop-down list of the screen scale, for the next start
};

// The colour the dialog starts from when the player never chose one, and
// "Default" restores: the skin's colour of the table ([BACKGROUND] "Color"),
// else this one.
constexpr int OPTIONS_DEFAULT_HUE = 209, OPTIONS_DEFAULT_SATURATION = 42, OPTIONS_DEFAULT_LIGHTNESS = 0;

// Start-up: finds the dialog's two pictures (a missing one ends the game) and
// makes the background colour panel.
void options_init();
// Runs the dialog until OK (1, the choices written) or Cancel (0, nothing
// written). A changed colour repaints the table, a changed force-feedback
// setting takes effect at once.
int options_dialog();
// 0 when [MAIN] "FeedBackSupport" is exactly "0", else 1 (a missing key too).
int options_feedback_enabled();
// The screen scale the player chose ([MAIN] "ScreenScale", 1 to 4), read at
// start; 0, the screen's own choice, when missing or out of range.
int options_screen_scale();
// 1 when the player chose easy snapping ([MAIN] "EasySnapping" non-zero); off by default.
int options_easy_snapping();

// The window of a button, the check box or a list by its id; -1 for the
// controls the dialog draws itself, and before it was first shown.
int options_control(int id);
// The colour field's rule: the pixel (x, y) of the field gives a hue of 2x
// (360 past 358) and a saturation of (128 - y) x 100 / 128 held to 1..99.
void options_pick(int x, int y, int* hue, int* saturation);
// The colour the preview shows, 0x00RRGGBB: hue, saturation / 100 and
// lightness (l + 100) / 200 turned from HSL into RGB.
int32_t options_preview_colour(int hue, int saturation, int lightness);
