// The English language file against the list of text numbers the game asks for.
#include "ui/lang.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ui/lang.h"

namespace {

// One line of the numbers list: the kind, the placeholders ("-" when there are none) and the rest
// of the line as its meaning.
struct Entry {
  std::string kind, placeholders, meaning;
};

std::map<int, Entry> read_list(const std::string& path) {
  std::map<int, Entry> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n = -1;
    Entry e;
    s >> n >> e.kind >> e.placeholders;
    // The meaning is whatever follows the placeholders, leading blank included.
    std::getline(s, e.meaning);
    // A repeated number keeps its last entry.
    out[n] = e;
  }
  return out;
}

// `main` holds the [MAIN] keys, `texts` the [TEXTS] entries by number, and `problems` the lines
// that could not be stored.
struct LangFile {
  std::map<std::string, std::string> main;
  std::map<int, std::string> texts;
  std::vector<std::string> problems;
};

LangFile read_lang(const std::string& path) {
  LangFile f;
  std::ifstream in(path);
  std::string line, section;
  int line_no = 0;
  while (std::getline(in, line)) {
    line_no++;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The section name lies between '[' and ']', so "[TEXTS]" gives "TEXTS".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (section == "MAIN") {
      f.main[key] = value;
    } else if (section == "TEXTS") {
      char* end = nullptr;
      long n = std::strtol(key.c_str(), &end, 10);
      // The key must be a whole decimal number: "12a" leaves `end` on 'a' and is rejected, as is
      // anything outside 0 to MAX_LANG_TEXTS - 1.
      if (*end != 0 || n < 0 || n >= MAX_LANG_TEXTS) {
        f.problems.push_back("line " + std::to_string(line_no) + ": key outside the table: " + key);
      } else if (f.texts.count(static_cast<int>(n))) {
        f.problems.push_back("line " + std::to_string(line_no) + ": text " + key + " twice");
      } else {
        f.texts[static_cast<int>(n)] = value;
      }
    }
  }
  return f;
}

// The printf conversions of a text in order, each as "%" and its letter
// ("%d" counts as "%i"); "%%" is not a conversion.
std::string conversions(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); i++) {
    if (t[i] != '%') continue;
    size_t j = i + 1;
    while (j < t.size() && std::strchr("-+ #0123456789.hlLzjt", t[j]) != nullptr) j++;
    // A '%' with nothing after its flags ends the scan with the marker appended.
    if (j >= t.size()) return out + "%<cut>";
    char c = t[j] == 'd' ? 'i' : t[j];
    // "%%" adds nothing, and `i = j` steps past both signs.
    if (c != '%') out += std::string("%") + c;
    i = j;
  }
  return out;
}

const std::string kSource = VINDRAL_SOURCE_DIR;

class EnglishTexts : public ::testing::Test {
 protected:
  // Reads both files once for the whole suite; every test of the fixture shares these two objects
  // until `TearDownTestSuite` frees them.
  static void SetUpTestSuite() {
    list = new std::map<int, Entry>(read_list(kSource + "/tools/lang_numbers.txt"));
    lang = new LangFile(read_lang(kSource + "/assets/pack/english.ini"));
  }
  static void TearDownTestSuite() {
    delete list;
    delete lang;
  }
  static std::map<int, Entry>* list;
  static LangFile* lang;
};
std::map<int, Entry>* EnglishTexts::list = nullptr;
LangFile* EnglishTexts::lang = nullptr;

TEST_F(EnglishTexts, HeaderSaysVersionAndBitmapCharset) {
  ASSERT_TRUE(lang->main.count("Version"));
  EXPECT_GE(std::atoi(lang->main["Version"].c_str()), 1);
  ASSERT_TRUE(lang->main.count("CharSet"));
  EXPECT_EQ(lang->main["CharSet"], "0");  // the bitmap fonts cover what the texts use
  EXPECT_FALSE(lang->main["Author"].empty());
  // Rejected keys and repeats found by `read_lang` fail here.
  for (const auto& p : lang->problems) ADD_FAILURE() << p;
}

TEST_F(EnglishTexts, TheListIsWellFormed) {
  ASSERT_GT(list->size(), 100u);
  for (const auto& [n, e] : *list) {
    EXPECT_TRUE(n >= 0 && n < MAX_LANG_TEXTS) << n;
    EXPECT_TRUE(e.kind == "text" || e.kind == "format" || e.kind == "number" || e.kind == "address")
        << n << " " << e.kind;
    if (e.kind == "format") {
      // The list's placeholders must already be in the form `conversions` gives back, so writing
      // "%d" there fails because it reads back as "%i".
      EXPECT_EQ(conversions(e.placeholders), e.placeholders) << n;
    } else {
      EXPECT_EQ(e.placeholders, "-") << n;
    }
    EXPECT_FALSE(e.meaning.empty()) << n;
  }
}

TEST_F(EnglishTexts, EveryListedNumberIsThereAndFitsItsKind) {
  for (const auto& [n, e] : *list) {
    SCOPED_TRACE("text " + std::to_string(n));
    auto it = lang->texts.find(n);
    ASSERT_NE(it, lang->texts.end()) << "missing";
    const std::string& t = it->second;
    ASSERT_FALSE(t.empty()) << "an empty text counts as missing";
    if (e.kind == "number") {
      char* end = nullptr;
      // Base 0 also takes "0x10" as 16 and "010" as 8.
      long v = std::strtol(t.c_str(), &end, 0);  // the "%i" syntax of lt_get_num
      EXPECT_EQ(*end, 0) << t;
      EXPECT_GE(v, 0);
    } else if (e.kind == "format") {
      EXPECT_EQ(conversions(t), e.placeholders) << t;
    } else if (e.kind == "address") {
      // The address must begin with the https prefix; `rfind` at 0 tests only the start.
      EXPECT_EQ(t.rfind("https://", 0), 0u) << t;
      EXPECT_EQ(t.back(), '/') << "page names are appended to it";
      EXPECT_EQ(t.find_first_of(" %"), std::string::npos) << t;
    } else {
      EXPECT_EQ(t.find('%'), std::string::npos) << "a plain text must not look like a format: " << t;
    }
  }
}

TEST_F(EnglishTexts, NoTextOutsideTheList) {
  for (const auto& [n, t] : lang->texts) EXPECT_TRUE(list->count(n)) << "text " << n << " is not listed";
}

TEST_F(EnglishTexts, TextsUseOnlyWhatTheBitmapFontsDraw) {
  for (const auto& [n, t] : lang->texts) {
    for (size_t i = 0; i < t.size(); i++) {
      unsigned char c = static_cast<unsigned char>(t[i]);
      // Only printable ASCII bytes, 32 to 126, may appear.
      EXPECT_TRUE(c >= 32 && c < 127) << "text " << n << " has byte " << int(c) << " at " << i;
      // a backslash is only ever the start of the line-break escape
      if (c == '\\') {
        // A backslash must be followed by 'n' inside the same text.
        EXPECT_TRUE(i + 1 < t.size() && t[i + 1] == 'n') << "text " << n;
      }
    }
    EXPECT_NE(t.front(), ' ') << "text " << n;
    EXPECT_NE(t.back(), ' ') << "text " << n;
  }
}

TEST(Conversions, ReadsFlagsAndSkipsPercentSigns) {
  // "%ix%i" gives two conversions and the trailing "%%" gives none.
  EXPECT_EQ(conversions("%s: %s\n%s: %ix%i %s: %i%%"), "%s%s%s%i%i%s%i");
  EXPECT_EQ(conversions("%02i:%d 100%%"), "%i%i");
  EXPECT_EQ(conversions("plain"), "");
  EXPECT_EQ(conversions("cut %"), "%<cut>");
}

}  // namespace
