// mksound: synthesises the game's sounds as 16-bit mono WAVE files.
//
//   mksound OUTDIR
//
// "connect.wav" is the snap of two pieces joining: a dry wooden click. It is
// made of a bright tick (a few milliseconds of filtered noise), the knock of
// the wood (two quickly damped resonances) and a soft low thump underneath,
// all shaped by short envelopes. The noise comes from a fixed generator, so
// every build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "mksound: %s\n", text.c_str());
  std::exit(1);
}

// A small deterministic noise source in -1..1.
struct Noise {
  uint32_t state = 0x5EED1234u;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
};

std::vector<double> connect_click() {
  const int n = kRate * 110 / 1000;  // 110 ms, most of it the fading knock
  std::vector<double> out(n, 0.0);
  Noise noise;
  double hp_prev_in = 0, hp_prev_out = 0, lp = 0;
  for (int i = 0; i < n; i++) {
    double t = static_cast<double>(i) / kRate;
    // tick: noise, high-passed so it is bright, gone after ~4 ms
    double white = noise.next();
    double hp = 0.86 * (hp_prev_out + white - hp_prev_in);
    hp_prev_in = white;
    hp_prev_out = hp;
    lp += 0.55 * (hp - lp);  // take the harshest top off again
    double tick = lp * std::exp(-t / 0.0011) * 0.9;
    // knock: two wooden resonances, the higher one dying first
    double knock = 0.55 * std::sin(2 * kPi * 1180.0 * t) * std::exp(-t / 0.012) +
                   0.30 * std::sin(2 * kPi * 2470.0 * t + 0.7) * std::exp(-t / 0.006) +
                   0.12 * std::sin(2 * kPi * 3710.0 * t + 1.9) * std::exp(-t / 0.003);
    // thump: the table under the pieces
    double thump = 0.35 * std::sin(2 * kPi * 190.0 * t) * std::exp(-t / 0.022);
    // a 0.3 ms attack keeps the first sample from jumping
    double attack = std::min(1.0, t / 0.0003);
    out[i] = attack * (tick + knock + thump);
  }
  // fade out the last 15 ms so the sound ends in silence
  const int fade = kRate * 15 / 1000;
  for (int i = 0; i < fade; i++) out[n - 1 - i] *= static_cast<double>(i) / fade;
  return out;
}

void put16(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; i++) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Scales the samples to a peak of `peak` (of full scale) and writes a PCM WAVE file.
void write_wave(const std::string& path, const std::vector<double>& samples, double peak) {
  double top = 0;
  for (double v : samples) top = std::max(top, std::fabs(v));
  if (top <= 0) fail("silent sound for " + path);
  std::string data;
  for (double v : samples) put16(data, static_cast<int>(std::lround(v / top * peak * 32767.0)));
  std::string f = "RIFF";
  put32(f, static_cast<uint32_t>(36 + data.size()));
  f += "WAVEfmt ";
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  f += "data";
  put32(f, static_cast<uint32_t>(data.size()));
  f += data;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(f.data(), static_cast<std::streamsize>(f.size())) || !out.flush()) fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: mksound OUTDIR");
  write_wave(std::string(argv[1]) + "/connect.wav", connect_click(), 0.7);
  return 0;
}
