// The sound device, shared by the wave sounds and the music. It opens on the
// first sound, so a game that stays quiet never touches the device, and a
// missing device only costs a log line: sound and music then stay silent.
#pragma once

// Opens the device and the mixer when not yet done; 1 when sound can play.
int io_audio_open();
// Stops everything and closes the device; the next sound opens it again.
void io_audio_close();
