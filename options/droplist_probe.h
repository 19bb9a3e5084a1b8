// Probes of options/droplist.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "options/droplist.h"

// Label and value of an item; "" for an item outside the list.
const char* droplist_label(int list, int item);
// 1 while the list is dropped.
int droplist_is_open(int list);
// The screen point in the middle of an item's row in the dropped list, the
// list scrolled to show it; (-1, -1) while the list is closed.
void droplist_item_point(int list, int item, int* x, int* y);
