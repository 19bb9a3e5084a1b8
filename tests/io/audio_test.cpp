// Wave sounds and MIDI music under SDL's dummy and disk audio drivers. The
// disk driver writes what the mixer made to a file, so a test can hear it.
// The small WAV and MIDI files are made here.
#include "io/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "io/app.h"
#include "io/app_probe.h"
#include "io/log.h"
#include "io/midi.h"
#include "io/midi_probe.h"
#include "io/sound.h"
#include "io/sound_probe.h"
#include "tests/io/scratch.h"

namespace {

void put16(std::string& s, int v) {
  s += static_cast<char>(v & 255);
  s += static_cast<char>((v >> 8) & 255);
}
void put32(std::string& s, uint32_t v) {
  put16(s, static_cast<int>(v & 0xFFFF));
  put16(s, static_cast<int>(v >> 16));
}
void put32be(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 255);
}

// A 16-bit mono tone of ms milliseconds.
std::string make_wave(int ms) {
  const int rate = 22050, n = rate * ms / 1000;
  std::string s = "RIFF";
  put32(s, static_cast<uint32_t>(36 + n * 2));
  s += "WAVEfmt ";
  put32(s, 16);
  put16(s, 1);
  put16(s, 1);
  put32(s, rate);
  put32(s, rate * 2);
  put16(s, 2);
  put16(s, 16);
  s += "data";
  put32(s, static_cast<uint32_t>(n * 2));
  for (int i = 0; i < n; i++) put16(s, static_cast<int>(12000 * std::sin(i * 2 * M_PI * 440 / rate)));
  return s;
}

// One short piano note (40 ticks at 480 a beat, 120 beats a minute), then all
// sound off, so the piece ends as soon as the synthesiser lets it.
std::string make_midi() {
  const unsigned char track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64, 0x28, 0x80, 0x3C,
                                 0x40, 0x00, 0xB0, 0x78, 0x00, 0x00, 0xFF, 0x2F, 0x00};
  std::string s = "MThd";
  put32be(s, 6);
  s += std::string("\0\0\0\1\1\xE0", 6);
  s += "MTrk";
  put32be(s, sizeof track);
  s.append(reinterpret_cast<const char*>(track), sizeof track);
  return s;
}

bool any_sound(const std::string& raw) {
  for (char c : raw)
    if (c != 0) return true;
  return false;
}

// Each test starts with the device closed, so it opens on the driver the test picks.
class Audio : public ::testing::Test {
 protected:
  Audio() { io_audio_close(); }
  ~Audio() override {
    io_audio_close();
    io_sound_set_cache(nullptr, nullptr);
    io_debug_init(LOG_OFF);
  }
  scratch::Dir dir_;
};

// The disk driver, writing to out.raw in the test's directory.
class DiskAudio : public Audio {
 protected:
  DiskAudio() : driver_("SDL_AUDIODRIVER", "disk"), file_("SDL_DISKAUDIOFILE", (dir_ / "out.raw").c_str()) {}
  std::string heard_after(int ms) {
    SDL_Delay(static_cast<uint32_t>(ms));
    return scratch::read(dir_ / "out.raw");
  }
  scratch::Env driver_, file_;
};

TEST_F(DiskAudio, AWaveFromMemorySounds) {
  std::string wave = make_wave(300);
  ASSERT_EQ(io_play_sound(wave.data(), wave.size()), 1);
  EXPECT_EQ(io_sound_playing(), 1);
  EXPECT_TRUE(any_sound(heard_after(200)));
  io_play_sound(nullptr, 0);
  EXPECT_EQ(io_sound_playing(), 0);
}

TEST_F(DiskAudio, MidiMusicSounds) {
  scratch::write("song.mid", make_midi());
  ASSERT_EQ(io_midi_play("song.mid", 0), 1);
  EXPECT_EQ(io_midi_playing(), 1);
  EXPECT_TRUE(any_sound(heard_after(300)));
  io_midi_stop();
  EXPECT_EQ(io_midi_playing(), 0);
}

TEST_F(Audio, WithoutASoundDeviceTheGameGoesOnSilently) {
  scratch::Env driver("SDL_AUDIODRIVER", "no-such-driver");
  ASSERT_EQ(io_debug_init(LOG_FILE), 1);
  scratch::write("song.mid", make_midi());
  std::string wave = make_wave(50);
  EXPECT_EQ(io_play_sound(wave.data(), wave.size()), 0);
  EXPECT_EQ(io_sound_playing(), 0);
  EXPECT_EQ(io_midi_play("song.mid", 1), 0);
  EXPECT_EQ(io_midi_playing(), 0);
  EXPECT_EQ(io_midi_test("song.mid"), 1);  // the music can still be chosen for a box
  io_midi_notify(MIDI_NOTIFY_SUCCESSFUL);
  io_sound_stop();
  std::string log = scratch::read("application.log");
  EXPECT_NE(log.find("no sound device"), std::string::npos) << log;
  EXPECT_NE(log.find("play_midi open: no sound device\n"), std::string::npos) << log;
}

TEST_F(Audio, DamagedWavesAreRefused) {
  std::string wave = make_wave(50);
  EXPECT_EQ(io_play_sound(wave.data(), 8), 0);
  std::string junk = "RIFF\x10\0\0\0JUNKJUNKJUNKJUNK";
  EXPECT_EQ(io_play_sound(junk.data(), junk.size()), 0);
  // Cut inside the data chunk's header, and cut after a few samples: the
  // headers promise more than there is, and neither is played.
  for (size_t keep : {size_t{40}, size_t{44 + 100}}) {
    std::string cut = wave.substr(0, keep);
    EXPECT_EQ(io_play_sound(cut.data(), cut.size()), 0) << keep;
    EXPECT_EQ(io_sound_playing(), 0) << keep;
  }
  EXPECT_EQ(io_play_sound(wave.data(), wave.size()), 1) << "the whole wave plays";
  EXPECT_EQ(io_play_sound(nullptr, 0), 0);
}

int g_locked[4], g_unlocked[4];
std::string g_wave;
const void* fake_lock(int index, size_t* size) {
  g_locked[index]++;
  *size = g_wave.size();
  return g_wave.data();
}
void fake_unlock(int index) { g_unlocked[index]++; }

TEST_F(Audio, TheWaveThatSoundsStaysLockedInTheCache) {
  EXPECT_EQ(io_sound_play(1), 0);  // no cache yet
  g_wave = make_wave(100);
  io_sound_set_cache(fake_lock, fake_unlock);
  EXPECT_EQ(io_sound_play(1), 1);
  EXPECT_EQ(g_locked[1], 1);
  EXPECT_EQ(g_unlocked[1], 0);
  EXPECT_EQ(io_sound_play(2), 1);
  EXPECT_EQ(g_unlocked[1], 1);
  EXPECT_EQ(g_unlocked[2], 0);
  io_sound_stop();
  EXPECT_EQ(g_unlocked[2], 1);
  io_sound_stop();
  EXPECT_EQ(g_unlocked[2], 1);
}

TEST_F(Audio, MidiTestAcceptsMidiFilesOnlyAndLogsWhy) {
  ASSERT_EQ(io_debug_init(LOG_FILE), 1);
  scratch::write("song.mid", make_midi());
  scratch::write("notes.txt", "not music at all");
  std::string cut = make_midi();
  cut[11] = 0;  // no tracks
  scratch::write("cut.mid", cut);
  scratch::write("short.mid", "MThd");
  EXPECT_EQ(io_midi_test("song.mid"), 1);
  EXPECT_EQ(io_midi_test("notes.txt"), 0);
  EXPECT_EQ(io_midi_test("cut.mid"), 0);
  EXPECT_EQ(io_midi_test("short.mid"), 0);
  EXPECT_EQ(io_midi_test("missing.mid"), 0);
  EXPECT_EQ(io_midi_play("notes.txt", 1), 0);
  EXPECT_EQ(io_midi_playing(), 0);
  std::string log = scratch::read("application.log");
  EXPECT_NE(log.find("test_midi open: not a MIDI file\n"), std::string::npos) << log;
  EXPECT_NE(log.find("play_midi open: "), std::string::npos) << log;
}

TEST_F(Audio, ALoopingPieceStartsAgainOnlyOnASuccessfulEnd) {
  scratch::write("song.mid", make_midi());
  ASSERT_EQ(io_midi_play("song.mid", 1), 1);
  io_midi_notify(MIDI_NOTIFY_ABORTED);
  EXPECT_EQ(io_midi_loops(), 0);
  io_midi_notify(MIDI_NOTIFY_SUCCESSFUL);
  EXPECT_EQ(io_midi_loops(), 1);
  EXPECT_EQ(io_midi_playing(), 1);
  io_midi_set_loop(0);
  io_midi_notify(MIDI_NOTIFY_SUCCESSFUL);  // without the loop the piece closes
  EXPECT_EQ(io_midi_playing(), 0);
  EXPECT_EQ(io_midi_loops(), 0);

  ASSERT_EQ(io_midi_play("song.mid", 1), 1);
  io_midi_stop();
  io_midi_notify(MIDI_NOTIFY_SUCCESSFUL);  // a stopped piece stays stopped
  EXPECT_EQ(io_midi_playing(), 0);
}

// The end of play travelling through the shell's loop, with a window open.
class MidiShell : public Audio {
 protected:
  MidiShell() {
    io_clock_manual(1);
    startup_ = app_startup{"Test", "TESTMIDICLASS", 0x99F0, 320, 240, 24, 1, 33, 0};
    static const io_kernel_entry kernel = {nullptr, nullptr, nullptr};
    opened_ = io_app_open(&startup_, &kernel) == 1;
    scratch::write("song.mid", make_midi());
  }
  ~MidiShell() override {
    if (opened_) io_app_close();
  }
  // Runs the loop until done() or the time is up.
  template <typename F>
  bool loop_until(F done, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      io_app_step(0);
      if (done()) return true;
      SDL_Delay(10);
    }
    return false;
  }
  // Waits for the piece to end without running the loop, so its end is still on its way.
  bool ended_unseen(int ms) {
    for (int waited = 0; waited < ms && io_midi_playing(); waited += 10) SDL_Delay(10);
    return !io_midi_playing();
  }
  app_startup startup_;
  bool opened_ = false;
};

TEST_F(MidiShell, TheLoopRestartsThePieceAtItsEnd) {
  ASSERT_TRUE(opened_);
  ASSERT_EQ(io_midi_play("song.mid", 1), 1);
  ASSERT_TRUE(loop_until([] { return io_midi_loops() >= 1; }, 8000));
  EXPECT_EQ(io_midi_playing(), 1);
}

TEST_F(MidiShell, AnEndArrivingAfterStopOrANewPieceChangesNothing) {
  ASSERT_TRUE(opened_);
  ASSERT_EQ(io_midi_play("song.mid", 1), 1);
  ASSERT_TRUE(ended_unseen(5000));
  io_midi_stop();
  loop_until([] { return false; }, 100);
  EXPECT_EQ(io_midi_playing(), 0);

  ASSERT_EQ(io_midi_play("song.mid", 1), 1);
  ASSERT_TRUE(ended_unseen(5000));
  ASSERT_EQ(io_midi_play("song.mid", 0), 1);  // a new piece: the old end must not touch it
  loop_until([] { return false; }, 50);
  EXPECT_EQ(io_midi_playing(), 1);
  EXPECT_EQ(io_midi_loops(), 0);
}

}  // namespace
