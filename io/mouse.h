// Holding the mouse inside a rectangle of the game window, hidden, as the
// gallery walk does while the player looks around.
#pragma once

// Hides the cursor, remembers where it was, keeps it inside the rectangle
// (window coordinates) and puts it at the rectangle's centre.
void io_mouse_confine(int x, int y, int w, int h);
// Puts the cursor at a window position.
void io_mouse_warp(int x, int y);
// Lets the cursor go, puts it back where it was and shows it.
void io_mouse_release();
