// The desktop every room stands on: the wooden table tiled across the screen
// (or a snapshot of it with a picture faded in), and the title strip along
// the top with the logo, the room's name, the game's name and the spot that
// minimises the game. Events no window takes come to the desktop last.
#pragma once
#include "io/event.h"

struct IMG;

// Height of the title strip.
constexpr int DESKTOP_TITLE_HEIGHT = 20;

// Renders the background strip from "img/background.jpg", registers the logo
// and places the minimise spot in the top-right corner (start-up).
void desktop_init();
// Frees the background strip and the snapshot.
void desktop_done();
// Renders the table again in the player's colour (the background colour was
// changed) and repaints the whole screen; nothing before desktop_init.
void desktop_rebuild();
// The room name shown after the logo (kept, not copied; null for none).
void desktop_set_room_name(const char* text);
// Draws the snapshot (use_snapshot) or the tiled table, then the title strip.
void desktop_draw(int use_snapshot);
// Makes the snapshot: the table with the rectangle (x, y, width, height) of
// the picture (a screen-format image) faded in at half strength in its centre.
void desktop_make_snapshot(const IMG* picture, int x, int y, int width, int height);
// Frees the snapshot.
void desktop_free_snapshot();
// Handles an event no window took: the minimise spot's highlight, and a left
// click on it minimises the game. Does nothing while a modal window is up.
void desktop_fallback(const io_event* event);
// The minimise spot, on the screen.
void desktop_hot_spot(int* x, int* y, int* width, int* height);
