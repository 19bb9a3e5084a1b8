// MIDI music: one piece at a time, optionally looping. The end of a piece
// reaches the game thread as an event of the shell's loop, which restarts a
// looping piece (io_midi_notify).
#pragma once

// Notification codes of io_midi_notify; only a successful end matters.
enum {
  MIDI_NOTIFY_SUCCESSFUL = 1,
  MIDI_NOTIFY_SUPERSEDED = 2,
  MIDI_NOTIFY_ABORTED = 4,
  MIDI_NOTIFY_FAILURE = 8
};

// Whether path is a MIDI file the game can play; stops any music first.
// Logs "test_midi open: ..." and returns 0 when not.
int io_midi_test(const char* path);
// Stops any music and plays path, from the start; with loop set it starts
// again whenever it ends. Logs "play_midi open: ..." or "play_midi play: ..."
// and returns 0 when it cannot.
int io_midi_play(const char* path, int loop);
// Changes the loop flag of the piece playing.
void io_midi_set_loop(int loop);
// Stops the music; no later end of play restarts it.
void io_midi_stop();
// The end-of-play notification: on a successful end a looping piece starts
// again and any other is closed; other codes change nothing.
void io_midi_notify(int code);
// 1 while music sounds.
int io_midi_playing();
// Routes the music's end from the mixer to the shell's loop (called when the
// window opens).
void io_midi_attach();
