// Probes of io/sound.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "io/sound.h"

// 1 while a wave sounds.
int io_sound_playing();
