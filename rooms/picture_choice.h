// The finished-picture choice: a small modal window that shows the picture of
// a solved puzzle and asks whether it goes into the gallery or onto the
// player's desktop as the wallpaper.
#pragma once

struct IMG;

// Answers of picture_choice_run.
enum : int { PICTURE_CHOICE_CANCEL = 0, PICTURE_CHOICE_GALLERY = 1, PICTURE_CHOICE_WALLPAPER = 2 };

// Makes the window (start-up).
void picture_choice_create();
// Asks about the picture whose shelf preview is given (may be null); the
// gallery is chosen at first. Returns one of PICTURE_CHOICE_*.
int picture_choice_run(const IMG* preview);
