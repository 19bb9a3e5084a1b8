// Probes of ui/button.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/button.h"

// 1 while the mouse is over the enabled button.
int button_is_hovered(int index);
