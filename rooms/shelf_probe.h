// Probes of rooms/shelf.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "rooms/shelf.h"

// The bottom box, or null.
box* shelf_bottom();
// Sets the routine told after every file of a box moved (box_move_fn).
void box_set_move_watch(box_move_fn watch);
