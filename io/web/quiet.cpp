// What a web page goes without for now: music, sounds, the force-feedback
// mouse and the help file. Each call answers as the desktop does when the
// device or the file is missing, so the game carries on unchanged.
#include "io/fbmouse.h"
#include "io/help.h"
#include "io/midi.h"
#include "io/sound.h"

int io_midi_play(const char* path, int loop) { return 0; }
void io_midi_stop() {}
int io_midi_playing() { return 0; }

void io_sound_set_cache(io_sound_lock_fn lock, io_sound_unlock_fn unlock) {}
int io_sound_play(int index) { return 0; }
void io_sound_stop() {}

void io_fb_enable(int on) {}
void io_fb_pop(int strength) {}
void io_fb_applause(int count) {}

int io_help(const char* file, int context, int command) { return 0; }
