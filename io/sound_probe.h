// Probes of io/sound.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/sound.h"

// 1 while a wave sounds.
int io_sound_playing();
