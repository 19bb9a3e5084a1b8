// MIDI music through SDL_mixer, synthesised by FluidSynth with a General MIDI
// soundfont. The mixer reports the end of a piece on its audio thread; the
// report travels to the game thread as an SDL user event carrying the number
// of the start it ends, so an end that arrives after the music was stopped or
// replaced changes nothing.
#include "io/midi.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/app.h"
#include "io/audio.h"
#include "io/log.h"
#include "io/midi_probe.h"
#include "io/mixer.h"

namespace {

constexpr int kPathSize = 1024;
// Soundfonts in the order tried: the one the game ships with, then the system's choice.
constexpr const char* kSoundfonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

struct State {
  Mix_Music* music = nullptr;  // the open piece, as the sequencer device was
  bool loop = false;
  int loops = 0;
  char path[kPathSize] = "";
  bool font_warned = false;
};
State g;

// Shared with the audio thread, so kept apart from the state record.
std::atomic<intptr_t> g_start{0};       // number of the latest start of any piece
std::atomic<bool> g_halting{false};     // our own halts are no end of play
std::atomic<uint32_t> g_event_type{0};  // the SDL user event of an ended piece

uint32_t event_type() {
  if (g_event_type == 0) {
    uint32_t t = SDL_RegisterEvents(1);
    if (t != static_cast<uint32_t>(-1)) g_event_type = t;
  }
  return g_event_type;
}

// Runs on the audio thread (or inside Mix_HaltMusic).
void SDLCALL music_finished() {
  if (g_halting || g_event_type == 0) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = g_event_type;
  e.user.code = MIDI_NOTIFY_SUCCESSFUL;
  e.user.data1 = reinterpret_cast<void*>(g_start.load());
  SDL_PushEvent(&e);
}

// The game thread's side of the end of play.
void on_music_event(const void* sdl_event) {
  const SDL_Event* e = static_cast<const SDL_Event*>(sdl_event);
  if (reinterpret_cast<intptr_t>(e->user.data1) != g_start) return;  // a stopped or replaced piece
  io_midi_notify(e->user.code);
}

void log_error(const char* operation, const char* text) {
  log_message("%s", operation);
  log_message(": ");
  log_message("%.1023s", text);
  log_message("\n");
}

// Points FluidSynth at a soundfont, unless the player chose one with SDL_SOUNDFONTS.
void choose_soundfont() {
  const char* own = std::getenv("SDL_SOUNDFONTS");
  if (own != nullptr && own[0] != 0) return;
  for (const char* font : kSoundfonts) {
    if (FILE* f = std::fopen(font, "rb")) {
      std::fclose(f);
      io_mixer().Mix_SetSoundFonts(font);
      return;
    }
  }
  if (!g.font_warned) log_message("io_midi: no General MIDI soundfont found; music may stay silent\n");
  g.font_warned = true;
}

uint32_t rd32be(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A standard MIDI file: the "MThd" header of at least six bytes with one track
// or more, followed by a track chunk.
bool looks_like_midi(const char* path, const char** why) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    *why = "cannot open the file";
    return false;
  }
  unsigned char head[14];
  unsigned char track[4];
  bool ok = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "MThd", 4) == 0;
  uint32_t len = ok ? rd32be(head + 4) : 0;
  int format = head[8] << 8 | head[9];
  int tracks = head[10] << 8 | head[11];
  ok = ok && len >= 6 && len < 1024 && format <= 2 && tracks >= 1;
  ok = ok && std::fseek(f, static_cast<long>(8 + len), SEEK_SET) == 0 &&
       std::fread(track, 1, sizeof track, f) == sizeof track && std::memcmp(track, "MTrk", 4) == 0;
  std::fclose(f);
  if (!ok) *why = "not a MIDI file";
  return ok;
}

void close_music() {
  if (g.music == nullptr) return;
  g_halting = true;
  io_mixer().Mix_HaltMusic();
  io_mixer().Mix_FreeMusic(g.music);
  g_halting = false;
  g.music = nullptr;
  g.loops = 0;
  g_start++;  // whatever end is still on its way belongs to no piece now
}

bool start_music() {
  g_start++;
  g_halting = true;
  int r = io_mixer().Mix_PlayMusic(g.music, 0);
  g_halting = false;
  return r == 0;
}

}  // namespace

int io_midi_test(const char* path) {
  close_music();
  const char* why = "";
  if (path == nullptr || !looks_like_midi(path, &why)) {
    log_error("test_midi open", path == nullptr ? "no file" : why);
    return 0;
  }
  // Without a sound device the file's form is all that can be checked.
  if (!io_audio_open()) return 1;
  choose_soundfont();
  SDL_RWops* rw = SDL_RWFromFile(path, "rb");
  Mix_Music* m = rw != nullptr ? io_mixer().Mix_LoadMUSType_RW(rw, MUS_MID, 1) : nullptr;
  if (m == nullptr) {
    log_error("test_midi open", Mix_GetError());
    return 0;
  }
  io_mixer().Mix_FreeMusic(m);
  return 1;
}

int io_midi_play(const char* path, int loop) {
  close_music();
  g.loop = loop != 0;
  std::snprintf(g.path, sizeof g.path, "%s", path != nullptr ? path : "");
  if (path == nullptr || path[0] == 0) {
    log_error("play_midi open", "no file");
    return 0;
  }
  if (!io_audio_open()) {
    log_error("play_midi open", "no sound device");
    return 0;
  }
  choose_soundfont();
  event_type();
  io_mixer().Mix_HookMusicFinished(music_finished);
  g.music = io_mixer().Mix_LoadMUS(path);
  if (g.music == nullptr) {
    log_error("play_midi open", Mix_GetError());
    return 0;
  }
  if (!start_music()) {
    log_error("play_midi play", Mix_GetError());
    close_music();
    return 0;
  }
  return 1;
}

void io_midi_set_loop(int loop) { g.loop = loop != 0; }

void io_midi_stop() { close_music(); }

void io_midi_notify(int code) {
  if (code != MIDI_NOTIFY_SUCCESSFUL || g.music == nullptr) return;
  if (!g.loop) {
    close_music();
    return;
  }
  if (!start_music()) {
    log_error("play_midi play", Mix_GetError());
    close_music();
    return;
  }
  g.loops++;
}

int io_midi_playing() { return g.music != nullptr && io_mixer().Mix_PlayingMusic() ? 1 : 0; }

int io_midi_loops() { return g.loops; }

void io_midi_attach() {
  uint32_t type = event_type();
  if (type != 0) io_app_add_handler(type, on_music_event);
}
