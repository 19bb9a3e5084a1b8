// Probes of io/midi.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/midi.h"

// How many times the piece playing has been started again by its loop.
int io_midi_loops();
