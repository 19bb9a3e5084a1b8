// The game's own readers over the data the build made: every member is in
// data.pck where the game looks for it, and the texts and colours come out of
// the game's settings reader as the design asks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "data/ini.h"
#include "data/ini_probe.h"
#include "data/pack.h"

namespace {

const std::string kSource = VINDRAL_SOURCE_DIR;

TEST(PackedData, EveryMemberIsInThePack) {
  // dp_open must return 1. The assert stops the test before any lookup runs against a pack that
  // failed to open.
  ASSERT_EQ(dp_open((std::string(VINDRAL_BINARY_DIR) + "/kernel/data.pck").c_str()), 1);
  const char* members[] = {
      "english.ini",       "skin.ini",          "connect.wav",       "img/active.img",       "img/inactive.img",
      "img/font12.img",    "img/font12.glyphs", "img/font15.img",    "img/font15.glyphs",    "img/font20.img",
      "img/font20.glyphs", "img/background.jpg", "img/intro.jpg",    "img/zave_rovo.img",    "img/connected.img",
      "img/colors.img",    "img/gallery/floor.jpg", "img/gallery/ceiling.jpg", "img/gallery/wall.jpg",
      "img/cursor.img",    "img/icon.img",      "img/fbmouse.img"};
  for (const char* m : members) {
    // A negative index means the member is absent. The next check reports it under its own name.
    int i = dp_get_index(m, 0);
    EXPECT_GE(i, 0) << m;
    if (i >= 0) {
      // The size is only queried for a found member, so a missing member gives one failure and is
      // never queried with a negative index.
      EXPECT_GT(dp_get_size(i), 0u) << m;
    }
  }
  // There are eight curves, c_0.crv to c_7.crv. Each size must be a whole multiple of 8, so a
  // 64-byte curve passes and a 60-byte one fails.
  for (int c = 0; c < 8; c++) {
    std::string name = "curves/c_" + std::to_string(c) + ".crv";
    int i = dp_get_index(name.c_str(), 0);
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(dp_get_size(i) % 8, 0u) << name;
  }
  dp_done();
}

TEST(PackedData, EveryListedTextReadsThroughTheSettingsReader) {
  const std::string lang = kSource + "/assets/pack/english.ini";
  int version = 0, charset = -1;
  EXPECT_TRUE(ini_get_int(lang.c_str(), "MAIN", "Version", &version));
  EXPECT_GE(version, 1);
  EXPECT_TRUE(ini_get_int(lang.c_str(), "MAIN", "CharSet", &charset));
  EXPECT_EQ(charset, 0);
  // Each non-blank line not starting with '#' holds a text number and an optional kind. For "120
  // number", key "120" in [TEXTS] must be non-empty and must also parse as an integer.
  std::ifstream list(kSource + "/tools/lang_numbers.txt");
  std::string line;
  int read = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n = -1;
    std::string kind;
    s >> n >> kind;
    char text[2048] = "";
    // A zero or negative result from the reader, for a missing or empty text, fails with the
    // text's number.
    EXPECT_GT(ini_get_text(lang.c_str(), "TEXTS", std::to_string(n).c_str(), text, sizeof text), 0) << "text " << n;
    if (kind == "number") {
      int v = -1;
      EXPECT_TRUE(ini_get_int(lang.c_str(), "TEXTS", std::to_string(n).c_str(), &v)) << "text " << n;
    }
    read++;
  }
  // Guards against a missing or empty list file, where the loop would run zero times and pass.
  EXPECT_GT(read, 100);
}

TEST(PackedData, SkinValuesReadThroughTheSettingsReader) {
  const std::string skin = kSource + "/assets/pack/skin.ini";
  const char* keys[] = {"Bevel_LT", "Bevel_RB", "ButtonTextActive", "MsgBoxText", "RoomTitleBar", "GalleryOutline"};
  for (const char* key : keys) {
    uint32_t c = 0;
    EXPECT_TRUE(ini_get_colour(skin.c_str(), "COLORS", key, &c)) << key;
  }
  uint32_t title = 0;
  // The section and key are in lower case here, so the reader must match them without regard to
  // case.
  ASSERT_TRUE(ini_get_colour(skin.c_str(), "colors", "roomtitlebar", &title));
  // Packed as red << 16 | green << 8 | blue: 30 = 0x1E, 70 = 0x46, 48 = 0x30.
  EXPECT_EQ(title, 0x1E4630u) << "30 70 48";
  int h = -1, s = -1, l = -1;
  // The pointers go in as h, l, s. Under the reader's order noted at the line's end, the file's
  // second value lands in s and its third in l. This is the hue, saturation, lightness order the
  // skin test reads directly.
  EXPECT_TRUE(ini_get_int3(skin.c_str(), "BACKGROUND", "Color", &h, &l, &s));  // a, b, c = x, z, y
  EXPECT_EQ(h, 30);
  EXPECT_EQ(s, 48);
  EXPECT_EQ(l, -8);
  double top = 0;
  EXPECT_TRUE(ini_get_double(skin.c_str(), "BACKGROUND", "GradientTop", &top));
  EXPECT_DOUBLE_EQ(top, 0.9);
  for (int n = 0; n < 4; n++) {
    char text[64] = "";
    EXPECT_GT(ini_get_text(skin.c_str(), "GALLERY", ("Texture" + std::to_string(n)).c_str(), text, sizeof text), 0);
  }
}

}  // namespace
