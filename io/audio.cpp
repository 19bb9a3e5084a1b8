// SDL_mixer over SDL's audio device. One mixer channel carries the wave
// sounds, the music stream carries MIDI. The mixer library itself is opened
// with the device, on the first sound or tune.
#include "io/audio.h"

#include <SDL.h>

#include "io/log.h"
#include "io/midi.h"
#include "io/mixer.h"
#include "io/sound.h"

namespace {

struct State {
  bool open = false;
  bool failed = false;  // tried once and failed: no more tries until closed
};
State g;

}  // namespace

int io_audio_open() {
  if (g.open) return 1;
  if (g.failed) return 0;
  if (!io_mixer_open()) {
    g.failed = true;
    return 0;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    log_message("io_audio_open: no sound device (%s); sound is off\n", SDL_GetError());
    g.failed = true;
    return 0;
  }
  if (io_mixer().Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) != 0) {
    log_message("io_audio_open: no sound device (%s); sound is off\n", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    g.failed = true;
    return 0;
  }
  io_mixer().Mix_Init(MIX_INIT_MID);
  io_mixer().Mix_AllocateChannels(1);
  g.open = true;
  log_message("io_audio_open: sound on %s\n", SDL_GetCurrentAudioDriver());
  return 1;
}

void io_audio_close() {
  io_midi_stop();
  io_play_sound(nullptr, 0);
  if (g.open) {
    io_mixer().Mix_HaltChannel(-1);
    io_mixer().Mix_HaltMusic();
    io_mixer().Mix_CloseAudio();
    io_mixer().Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
  }
  g = State{};
}
