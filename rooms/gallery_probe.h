// Probes of rooms/gallery.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "rooms/gallery.h"

// The new-picture frame.
gallery_record* gallery_temp();
// The text of the information window.
const char* gallery_info_text();
// The room's windows and buttons.
int gallery_window();
int gallery_temp_window();
int gallery_info_window();
int gallery_save_button();
int gallery_leave_button();
int gallery_put_button();
int gallery_take_button();
