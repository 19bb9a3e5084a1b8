// Language texts: the checks of [MAIN], the line-break escape, numeric texts
// and the web-address shortcut beside the game.
#include "ui/lang.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "io/mem.h"
#include "io/mem_probe.h"
#include "io/paths.h"
#include "tests/io/scratch.h"

namespace {

// Member initialisers run in declaration order, so dir_ exists before home_ and data_ build their
// paths from it, and blocks_ is counted before SetUp touches anything.
class Lang : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "game/sfiles");
    std::filesystem::create_directories(dir_ / "data");
    ASSERT_TRUE(io_paths_init());
  }
  // lt_done comes first so that every block the texts took is freed; live blocks (got minus freed)
  // must then match blocks_, or the language code left memory behind.
  void TearDown() override {
    lt_done();
    EXPECT_EQ(io_mem_get_count() - io_mem_free_count(), blocks_);
  }
  // Writes a language file into the game directory's sfiles.
  void language(const std::string& main, const std::string& texts) {
    scratch::write(dir_ / "game/sfiles/lang.ini", "[MAIN]\n" + main + "\n[TEXTS]\n" + texts);
  }
  std::string path() { return dir_ / "game/sfiles/lang.ini"; }

  scratch::Dir dir_;
  scratch::Env home_{"VINDRAL_HOME", (dir_ / "game").c_str()};
  scratch::Env data_{"VINDRAL_DATA_DIR", (dir_ / "data").c_str()};
  int blocks_ = io_mem_get_count() - io_mem_free_count();
};

// Dates come from the language's words, whatever locale the system has (or lacks).
TEST_F(Lang, DatesInTheLanguagesOwnWords) {
  // TZ is fixed to UTC and tzset applied so the timestamp falls on a known day; LC_ALL is German
  // only to show the words come from the file, not the locale.
  scratch::Env tz("TZ", "UTC");
  scratch::Env lc("LC_ALL", "de_DE.UTF-8");
  tzset();
  std::string words;
  const char* months[] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                          "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  const char* days[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  // Months are texts 600 to 611 and days 620 to 626 starting with Sunday, so this Tuesday reads
  // text 622.
  for (int i = 0; i < 12; i++) words += std::to_string(600 + i) + "=" + months[i] + "\n";
  for (int i = 0; i < 7; i++) words += std::to_string(620 + i) + "=" + days[i] + "\n";
  // 1772539200 / 86400 = 20515.5 days: day 20515 is 3 March 2026, and the half day puts it at
  // noon.
  const long long march_3_2026 = 1772539200;  // a Tuesday, at noon
  const struct {
    const char* form;
    const char* order;
    const char* date;
  } cases[] = {
      {"%s, %s. %s %s", "1", "Dienstag, 3. M\xE4rz 2026"},
      {"%s, %s %s, %s", "0", "Dienstag, M\xE4rz 3, 2026"},
      {"%s %s", "0", "Dienstag M\xE4rz"},  // a form with fewer places takes fewer words
  };
  for (const auto& c : cases) {
    // Text 630 is the form and 631 the order: with "1" the day number comes before the month ("3.
    // März"), with "0" after it ("März 3").
    language("Version=1\nCharSet=0", words + "630=" + c.form + "\n631=" + c.order + "\n");
    // The previous case's texts are released before the file is read again.
    lt_done();
    lt_init(path().c_str());
    char out[64];
    lt_date_text(march_3_2026, out, sizeof out);
    EXPECT_STREQ(out, c.date) << c.form;
    // Eight bytes hold seven characters and the terminator, so the date is cut to "Diensta".
    char tiny[8];
    lt_date_text(march_3_2026, tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny), std::string(c.date).substr(0, 7));
  }
}

TEST_F(Lang, TextsWithEscapesAndNumbers) {
  language("Version=1\nCharSet=238",
           "0=first\n"
           "1=Two\\nlines in C:\\new\n"
           "2=tab \\t stays, trailing backslash \\\n"
           "3=\n"
           "4=0x10\n5=010\n6= -42 apples\n7=apples\n"
           "799=last\n800=outside\n-1=outside\n");
  lt_init(path().c_str());
  EXPECT_EQ(lt_get_charset(), 238);
  EXPECT_STREQ(lt_get(0), "first");
  // Every \n becomes a line break, the one in "C:\new" too; \t and a trailing backslash stay as
  // written.
  EXPECT_STREQ(lt_get(1), "Two\nlines in C:\new");
  EXPECT_STREQ(lt_get(2), "tab \\t stays, trailing backslash \\");
  EXPECT_STREQ(lt_get(799), "last");
  // Numbers read with C prefixes (0x10 is 16, 010 is 8), skip a leading space and ignore words
  // after them.
  EXPECT_EQ(lt_get_num(4), 16);
  EXPECT_EQ(lt_get_num(5), 8);
  EXPECT_EQ(lt_get_num(6), -42);
  // An empty value leaves its slot empty; numbers outside the table are ignored.
  EXPECT_EXIT(lt_get(3), ::testing::ExitedWithCode(1), "lt_get: lti 3 is NULL");
  EXPECT_EXIT(lt_get(8), ::testing::ExitedWithCode(1), "lt_get: lti 8 is NULL");
  EXPECT_EXIT(lt_get(800), ::testing::ExitedWithCode(1), "lt_get: lti 800 is NULL");
  EXPECT_EXIT(lt_get(-1), ::testing::ExitedWithCode(1), "lt_get: lti -1 is NULL");
  // A text that does not start with a number fails here; an empty slot fails earlier, in lt_get.
  EXPECT_EXIT(lt_get_num(7), ::testing::ExitedWithCode(1), "lt_get_num: return value is invalid \\(7\\)");
  EXPECT_EXIT(lt_get_num(3), ::testing::ExitedWithCode(1), "lt_get: lti 3 is NULL");
}

TEST_F(Lang, MainSectionChecks) {
  struct Case {
    const char* main;
    const char* message;  // empty: accepted
  } cases[] = {
      {"CharSet=0", "lt_init: version not found \\(.*lang.ini\\)"},
      {"Version=new\nCharSet=0", "lt_init: version not found"},
      {"Version=0\nCharSet=0", "lt_init: old version of texts \\(.*lang.ini\\)"},
      {"Version=-3\nCharSet=0", "lt_init: old version of texts"},
      {"Version=1", "lt_init: charset not found \\(.*lang.ini\\)"},
      {"Version=1\nCharSet=", "lt_init: charset not found"},
      {"Version=1\nCharSet=0", ""},
      {"Version=7\nCharSet=-1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main);
    language(c.main, "0=zero\n");
    if (c.message[0] != 0) {
      // Messages are regular expressions, hence the escaped parentheses; some carry the file's
      // path.
      EXPECT_EXIT(lt_init(path().c_str()), ::testing::ExitedWithCode(1), c.message);
    } else {
      lt_init(path().c_str());
      EXPECT_STREQ(lt_get(0), "zero");
    }
  }
}

TEST_F(Lang, LoadReadsTheLanguageFileOfTheGameDirectory) {
  // Loading twice keeps one copy of each text.
  language("Version=1\nCharSet=0", "50=Visit %s today\n51=https://maker.example/\n72=https://gift.example/\n");
  // lt_load takes no path; the working directory and VINDRAL_HOME both point at game, where the
  // file was written.
  std::filesystem::current_path(dir_ / "game");
  lt_load();
  lt_load();
  EXPECT_STREQ(lt_get(50), "Visit %s today");
  char address[64];
  // The page is added to text 51; without a page the address stands alone, and a size of 10 keeps
  // 9 characters.
  lt_web_address(address, sizeof address, "faq.html");
  EXPECT_STREQ(address, "https://maker.example/faq.html");
  lt_web_address(address, sizeof address, nullptr);
  EXPECT_STREQ(address, "https://maker.example/");
  lt_web_address(address, 10, "faq.html");
  EXPECT_STREQ(address, "https://m");
}

// A link.url with an [InternetShortcut] section and a non-empty URL replaces texts 51 and 72 and
// fills text 50's %s; "%%" gives "%" and the unfilled %d and %s give nothing.
TEST_F(Lang, ShortcutReplacesTheWebAddress) {
  struct Case {
    const char* where;     // "game" or "data"
    const char* shortcut;  // the file's text
    const char* sentence;  // text 50 in the language file
    const char* t50;
    const char* t51;
  } cases[] = {
      {"data", "[InternetShortcut]\nURL=https://shop.example/\n", "Visit %s today",
       "Visit https://shop.example/ today", "https://shop.example/"},
      {"game", "[InternetShortcut]\r\nURL=https://own.example/\r\n", "100%% at %s, %d %s",
       "100% at https://own.example/,  ", "https://own.example/"},
      {"game", "[InternetShortcut]\nURL=\n", "Visit %s today", "Visit %s today", "https://maker.example/"},
      {"data", "[Other]\nURL=https://x.example/\n", "Visit %s today", "Visit %s today",
       "https://maker.example/"},
  };
  std::filesystem::current_path(dir_ / "game");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortcut);
    language("Version=1\nCharSet=0", std::string("50=") + c.sentence +
                                         "\n51=https://maker.example/\n72=https://maker.example/\n");
    // Both shortcut files go before each case, so only the one just written is found.
    std::filesystem::remove(dir_ / "game/link.url");
    std::filesystem::remove(dir_ / "data/link.url");
    scratch::write(dir_ / (std::string(c.where) + "/link.url"), c.shortcut);
    lt_load();
    EXPECT_STREQ(lt_get(50), c.t50);
    EXPECT_STREQ(lt_get(51), c.t51);
    EXPECT_STREQ(lt_get(72), c.t51);
  }
}

TEST_F(Lang, TheShippedEnglishTextsLoad) {
  // The shipped file must pass the same version and charset checks as the written ones.
  lt_init(VINDRAL_SOURCE_DIR "/assets/pack/english.ini");
  EXPECT_EQ(lt_get_charset(), 0);
  EXPECT_GE(lt_get_num(55), 0);
  EXPECT_NE(std::string(lt_get(50)).find("%s"), std::string::npos);
}

}  // namespace
