// Probes of rooms/picture_choice.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "rooms/picture_choice.h"

// The window and its two choices.
int picture_choice_window();
int picture_choice_option(int choice);
