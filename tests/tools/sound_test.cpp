// The connect sound the build makes: a WAVE file the game's mixer plays, short,
// loud enough without clipping, and starting and ending without a crack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads 1 to 4 bytes starting at 'at' as a little-endian value. The caller must keep at + bytes
// within the string.
uint32_t le(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

TEST(Sound, ConnectIsAShortCleanClick) {
  std::ifstream in(std::string(VINDRAL_BINARY_DIR) + "/assets/pack/connect.wav", std::ios::binary);
  std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // These offsets assume the 44-byte layout: a 16-byte fmt chunk, then the data chunk header at 36
  // and samples from 44.
  ASSERT_GE(f.size(), 44u);
  EXPECT_EQ(f.substr(0, 4), "RIFF");
  EXPECT_EQ(le(f, 4, 4), f.size() - 8);
  EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le(f, 20, 2), 1u) << "plain PCM";
  EXPECT_EQ(le(f, 22, 2), 1u) << "mono";
  const uint32_t rate = le(f, 24, 4);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(le(f, 34, 2), 16u);
  EXPECT_EQ(f.substr(36, 4), "data");
  const uint32_t bytes = le(f, 40, 4);
  // The data size plus 44 must equal the file size, so no other chunk may follow the samples.
  ASSERT_EQ(bytes + 44, f.size());

  std::vector<double> s;
  for (size_t at = 44; at + 2 <= f.size(); at += 2)
    s.push_back(static_cast<int16_t>(le(f, at, 2)) / 32768.0);
  // For example, 4410 samples at 44100 Hz last 100 ms.
  double ms = 1000.0 * s.size() / rate;
  EXPECT_TRUE(ms >= 40 && ms <= 250) << ms << " ms";

  double peak = 0, sum = 0, energy = 0, early = 0;
  for (size_t i = 0; i < s.size(); i++) {
    peak = std::max(peak, std::fabs(s[i]));
    sum += s[i];
    energy += s[i] * s[i];
    // rate / 40 is 1102 samples with integer division, which is the first 25 ms.
    if (i < rate / 40) early += s[i] * s[i];
  }
  EXPECT_TRUE(peak > 0.4 && peak < 0.95) << "peak " << peak;
  // The mean sample must stay near zero.
  EXPECT_LT(std::fabs(sum / s.size()), 0.01) << "no offset that would thump";
  EXPECT_GT(early / energy, 0.8) << "a click: most of it in the first 25 ms";
  // Both the first and last samples must be near silence.
  EXPECT_LT(std::fabs(s.front()), 0.01);
  EXPECT_LT(std::fabs(s.back()), 0.01);
}

}  // namespace
