// Tips: a short text in the skin's text panel that says what a button does,
// shown when the mouse has rested on the button for a moment. One tip at a
// time; the room that owns it says each tick which button is under the mouse.
#pragma once
#include <cstdint>

// How long the mouse rests on a button before its tip shows.
constexpr uint32_t TOOLTIP_DELAY_MS = 600;

// The tip window on a room (hidden until a tip shows); made once, after the
// room's other windows so that it lies above them.
int tooltip_create(int room);
// The button under the mouse now (-1 for none) and its tip: the tip shows once
// the same button has been under the mouse for TOOLTIP_DELAY_MS, below the
// button (above it where the screen ends) and wholly on the screen.
void tooltip_track(int tip, int button, const char* text, uint32_t now);
// Takes the tip down; it comes back only after the mouse went to another button.
void tooltip_hide(int tip);
