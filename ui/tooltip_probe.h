// Probes of ui/tooltip.h: what the tests read inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/tooltip.h"

// The text of the tip shown last.
const char* tooltip_text();
