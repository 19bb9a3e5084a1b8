// The shipped skin settings: every colour the game reads is there in a form it
// accepts, and the text colours stand out from what they are drawn on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Splits each line at its first '=' with no trimming, so "Key = 1" is stored under "Key ". Blank
// lines and lines starting with ';' are skipped. Keys before any section go under "", and a
// repeated key keeps its last value.
Ini read_ini(const std::string& path) {
  Ini ini;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Without a ']' the find gives npos, and the section becomes the rest of the line.
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return ini;
}

// Three integers in "%i" syntax and nothing else.
bool three_ints(const std::string& v, int* a, int* b, int* c) {
  int used = 0;
  // %n records how many characters were consumed. Matching that count against the length rejects
  // trailing text, so "30 70 48" passes while "30 70 48 " and "30,70,48" fail. %i also takes
  // "0x1E" as 30 and "010" as 8.
  return std::sscanf(v.c_str(), "%i %i %i%n", a, b, c, &used) == 3 && used == static_cast<int>(v.size());
}

// The keys [COLORS] must hold. Together with the count check below, the section must contain
// exactly these 36 and nothing else.
const char* const kColours[36] = {
    "Bevel_LT", "Bevel_T", "Bevel_RT", "Bevel_L", "Bevel_R", "Bevel_LB", "Bevel_B", "Bevel_RB",
    "ButtonTextActive", "ButtonTextInactive", "ButtonTextHover", "ButtonTextShadow", "TrackbarText",
    "TrackbarTextShadow", "WindowTitleText", "WindowTitleTextShadow", "EditBoxText", "EditBoxBackground",
    "MsgBoxText", "MsgBoxTextShadow", "PreviewOutlineActive", "PreviewOutlineInactive",
    "PreviewNumberOfPiecesText", "PreviewNumberOfPiecesTextShadow", "PreviewBottomText",
    "PreviewBottomTextShadow", "PreviewSurprise", "RoomTitleBar", "RoomTitleBarText",
    "RoomTitleBarTextShadow", "Selection", "CreateDesk", "CreateDeskOutline", "CreateDeskPresentSize",
    "CreateCurvePreview", "GalleryOutline"};

class Skin : public ::testing::Test {
 protected:
  // Parsed once for the whole suite and shared by every test through the static pointer.
  static void SetUpTestSuite() { ini = new Ini(read_ini(std::string(VINDRAL_SOURCE_DIR) + "/assets/pack/skin.ini")); }
  static void TearDownTestSuite() { delete ini; }
  static Ini* ini;

  // Relative luminance of a skin colour as the web contrast rules define it.
  static double luminance(const char* key) {
    int c[3];
    // A value that is not three integers, such as "transparent", yields -1 instead of a luminance.
    if (!three_ints((*ini)["COLORS"][key], &c[0], &c[1], &c[2])) return -1;
    double l[3];
    for (int i = 0; i < 3; i++) {
      double s = c[i] / 255.0;
      // Each channel is linearised from 0..255. For example, 255 gives 1.0 and 10 gives about
      // 0.003 on the straight segment below the threshold.
      l[i] = s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
  }
  static double contrast(const char* a, const char* b) {
    double x = luminance(a), y = luminance(b);
    // The ratio runs from 1 for equal colours up to 21 for white on black, since (1 + 0.05) / (0 +
    // 0.05) = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
  }
};
Ini* Skin::ini = nullptr;

TEST_F(Skin, EveryColourIsThreeBytesOrTransparent) {
  auto& colours = (*ini)["COLORS"];
  // Exactly 36 entries: a key outside the list raises the count and fails here.
  EXPECT_EQ(colours.size(), 36u) << "no colour the game does not read";
  for (const char* key : kColours) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(colours.count(key)) << "missing colours end the game at start";
    const std::string& v = colours[key];
    // "transparent" is the only value accepted that is not numeric.
    if (v == "transparent") continue;
    int r, g, b;
    ASSERT_TRUE(three_ints(v, &r, &g, &b)) << v;
    for (int c : {r, g, b}) EXPECT_TRUE(c >= 0 && c <= 255) << v;
  }
}

TEST_F(Skin, BackgroundAndGalleryValuesAreInRange) {
  int h, s, l;
  ASSERT_TRUE(three_ints((*ini)["BACKGROUND"]["Color"], &h, &s, &l));
  // Hue lies in 0..360, saturation in 0..100 and lightness in -100..100. The gallery textures
  // below use the same ranges.
  EXPECT_TRUE(h >= 0 && h <= 360 && s >= 0 && s <= 100 && l >= -100 && l <= 100);
  for (const char* key : {"GradientTop", "GradientBottom"}) {
    double g = 0;
    ASSERT_EQ(std::sscanf((*ini)["BACKGROUND"][key].c_str(), "%lf", &g), 1) << key;
    // Both gradient factors must lie strictly between 0.5 and 2.0.
    EXPECT_TRUE(g > 0.5 && g < 2.0) << key << " " << g;
  }
  for (int n = 0; n < 4; n++) {
    std::string key = "Texture" + std::to_string(n);
    ASSERT_TRUE(three_ints((*ini)["GALLERY"][key], &h, &s, &l)) << key;
    EXPECT_TRUE(h >= 0 && h <= 360 && s >= 0 && s <= 100 && l >= -100 && l <= 100) << key;
  }
}

TEST_F(Skin, TextsStandOutFromWhatTheyAreDrawnOn) {
  const struct {
    const char *text, *ground;
  } pairs[] = {
      {"RoomTitleBarText", "RoomTitleBar"},
      {"EditBoxText", "EditBoxBackground"},
      {"PreviewBottomText", "PreviewBottomTextShadow"},  // also the present dialog's ground
      {"PreviewNumberOfPiecesText", "PreviewNumberOfPiecesTextShadow"},
      {"WindowTitleText", "WindowTitleTextShadow"},
      {"ButtonTextActive", "ButtonTextShadow"},
      {"MsgBoxText", "MsgBoxTextShadow"},
      {"TrackbarText", "TrackbarTextShadow"},
  };
  // Every text must reach a ratio of at least 4.5 against its ground.
  for (const auto& p : pairs) EXPECT_GE(contrast(p.text, p.ground), 4.5) << p.text << " on " << p.ground;
  EXPECT_LT(contrast("ButtonTextInactive", "ButtonTextShadow"), contrast("ButtonTextActive", "ButtonTextShadow"))
      << "a disabled caption reads fainter than an enabled one";
}

}  // namespace
