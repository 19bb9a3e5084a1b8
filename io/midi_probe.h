// Probes of io/midi.h: what the tests read and set inside it beyond its interface.
// The game never includes this header; the functions live in the module.
#pragma once
#include "io/midi.h"

// How many times the piece playing has been started again by its loop.
int io_midi_loops();
