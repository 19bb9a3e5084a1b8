// Probes of ui/desktop.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/desktop.h"

// 1 while a snapshot exists.
int desktop_has_snapshot();
// 1 while the mouse is over the minimise spot.
int desktop_hot_spot_hover();
