// Probes of rooms/create_room.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "rooms/create_room.h"

// The room's windows and controls.
int createroom_window();
int createroom_info_window();
int createroom_picture_window();
int createroom_pieces_window();
int createroom_options_window();
int createroom_control(int control);
// The description being made, the preview on the desk (null for none), and
// the text of the information panel.
const puzzle_desc* createroom_desc();
const IMG* createroom_preview();
const char* createroom_info_text();
// The desk on the screen.
void createroom_desk(int* x, int* y, int* width, int* height);
// 'w' when the size slider sets the width, 'h' when it sets the height.
char createroom_size_mode();
// 1 while an existing box is being changed.
int createroom_editing();
