// SDL_mixer, opened with dlopen when the first sound or tune needs it rather
// than linked: the mixer brings FluidSynth and its decoders with it, and a
// game that stays quiet never maps any of them.
#pragma once
#include <SDL_mixer.h>

// Every mixer call the platform layer makes.
// clang-format off
#define IO_MIXER_CALLS(X) \
  X(Mix_OpenAudio) X(Mix_Init) X(Mix_Quit) X(Mix_CloseAudio) X(Mix_AllocateChannels) \
  X(Mix_LoadWAV_RW) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Playing) \
  X(Mix_SetSoundFonts) X(Mix_LoadMUS) X(Mix_LoadMUSType_RW) X(Mix_FreeMusic) X(Mix_PlayMusic) \
  X(Mix_HaltMusic) X(Mix_PlayingMusic) X(Mix_HookMusicFinished)
#define IO_MIXER_FIELD(name) decltype(&::name) name;
// clang-format on

struct io_mixer_calls {
  IO_MIXER_CALLS(IO_MIXER_FIELD)
};

// Opens the mixer library once and finds its calls; 1 when all were found
// (later calls give the first answer).
int io_mixer_open();
// The mixer's calls; only to be used once io_mixer_open has said 1.
const io_mixer_calls& io_mixer();
