// SDL_mixer over SDL's audio device. One mixer channel carries the wave
// sounds, the music stream carries MIDI.
#include "io/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "io/log.h"
#include "io/midi.h"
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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    log_message("io_audio_open: no sound device (%s); sound is off\n", SDL_GetError());
    g.failed = true;
    return 0;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) != 0) {
    log_message("io_audio_open: no sound device (%s); sound is off\n", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    g.failed = true;
    return 0;
  }
  Mix_Init(MIX_INIT_MID);
  Mix_AllocateChannels(1);
  g.open = true;
  log_message("io_audio_open: sound on %s\n", SDL_GetCurrentAudioDriver());
  return 1;
}

void io_audio_close() {
  io_midi_stop();
  io_play_sound(nullptr, 0);
  if (g.open) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
  }
  g = State{};
}
