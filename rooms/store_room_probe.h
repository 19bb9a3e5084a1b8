// Probes of rooms/store_room.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "rooms/store_room.h"

// The main and simple panels, the information window and the tools window.
int store_room_main_panel();
int store_room_simple_panel();
int store_room_info_window();
int store_room_tools_window();
// The tip shown over the command strips and tools.
int store_room_tip_window();
// The button of a command label, -1 when the room has none.
int store_room_button(int label);
// The text the information window shows.
const char* store_room_info_text();
