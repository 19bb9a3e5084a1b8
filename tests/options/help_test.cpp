// Help requests of the rooms reach the browser (a fake xdg-open) at the page of
// the chosen help file and the anchor of the topic.
#include "options/help.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "data/ini.h"
#include "tests/options/fixture.h"

namespace {

class Help : public opt::Game {
 protected:
  void SetUp() override { ASSERT_TRUE(harness::start()); }
  // The page the browser was sent to: a topic goes by way of a small page of
  // the game's that forwards to page#anchor.
  std::string target() {
    std::string calls = opened();
    std::string first = calls.substr(0, calls.find('\n'));
    if (first.find("sfiles/temp/help.html") == std::string::npos) return first;
    std::string jump = opt::read(first);
    size_t at = jump.find("url=file://");
    return at == std::string::npos ? jump : jump.substr(at + 11, jump.find('"', at) - at - 11);
  }
};

TEST_F(Help, RequestsOpenTheirTopicInTheDefaultHelp) {
  const std::string page = data() + "/sfiles/ml/vindral.html";
  const struct {
    int request;
    std::string opens;
  } cases[] = {
      {0, page},
      {10, page + "#context-10"},
      {200, page + "#context-200"},
      {4398, page + "#context-302"},  // the second window: the same page here
      {4497, page + "#context-401"},
  };
  for (const auto& c : cases) {
    forget_opened();
    EXPECT_EQ(help_show(c.request), 1) << c.request;
    EXPECT_EQ(target(), c.opens) << c.request;
  }
}

TEST_F(Help, TheChosenHelpFileIsUsedOnlyWhenItIsThere) {
  opt::write(home("sfiles/ml/deutsch.html"), "<h1 id=\"context-200\">Das Spiel</h1>");
  const struct {
    const char* setting;
    const char* file;
  } cases[] = {
      {"deutsch.hlp", "deutsch.hlp"},
      {"missing.hlp", "vindral.hlp"},
      {"../ml/deutsch.hlp", "vindral.hlp"},  // a file name, never a path
      {"", "vindral.hlp"},
  };
  for (const auto& c : cases) {
    ini_set_text("sfiles/config.ini", "MAIN", "HelpFile", c.setting);
    char file[256];
    help_file(file, sizeof file);
    EXPECT_STREQ(file, c.file) << c.setting;
  }
  ini_set_text("sfiles/config.ini", "MAIN", "HelpFile", "deutsch.hlp");
  forget_opened();
  EXPECT_EQ(help_show(200), 1);
  EXPECT_EQ(target(), home("sfiles/ml/deutsch.html") + "#context-200");
  help_close();  // the browser is the player's: nothing to close, nothing opened
}

// A game directory named relative to where the game was started
// ($VINDRAL_HOME=games/test) stays that place after the game has moved into
// it: the player's own help file is found there, and the page that leads the
// browser to a topic is written there, not in a copy of the path inside it.
TEST_F(Help, ARelativeGameDirectoryIsTakenFromWhereTheGameStarted) {
  harness::stop();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(scratch_.c_str()), 0);
  const std::string game = scratch_ + "/games/test";
  opt::write(game + "/sfiles/ml/deutsch.html", "<h1 id=\"context-200\">Das Spiel</h1>");
  opt::write(game + "/sfiles/config.ini", "[MAIN]\nHelpFile=deutsch.hlp\n");
  const bool started = harness::start({"-window", "800x600"}, "games/test");
  if (started) {
    forget_opened();
    EXPECT_EQ(help_show(200), 1);
    const std::string calls = opened();
    const std::string first = calls.substr(0, calls.find('\n'));
    EXPECT_EQ(first, game + "/sfiles/temp/help.html") << "the topic's page, in the game directory";
    EXPECT_EQ(target(), game + "/sfiles/ml/deutsch.html#context-200");
  }
  harness::stop();
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_TRUE(started);
}

}  // namespace
