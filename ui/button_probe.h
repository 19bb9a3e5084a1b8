// Probes of ui/button.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "ui/button.h"

// 1 while the mouse is over the enabled button.
int button_is_hovered(int index);
