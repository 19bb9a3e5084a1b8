// Probes of rooms/picture_choice.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "rooms/picture_choice.h"

// The window and its two choices.
int picture_choice_window();
int picture_choice_option(int choice);
