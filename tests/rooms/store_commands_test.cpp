// The store room's commands as the player gives them: the buttons and keys,
// the questions asked first, the messages for a wrong choice, and what each
// does to the boxes and their files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "data/ini.h"
#include "io/app.h"
#include "puzzle/playroom.h"
#include "rooms/picture_choice.h"
#include "rooms/picture_choice_probe.h"
#include "rooms/store_room_probe.h"
#include "tests/io/scratch.h"
#include "tests/rooms/shelf_fixture.h"

namespace {

using namespace shelf_test;

class Commands : public Shelf {
 protected:
  void SetUp() override {
    Shelf::SetUp();
    add_box({"Alpha", 320, 240});
    add_box({"Beta", 400, 300});
    add_box({"Link", 160, 60, 40, 0, 0, 1, "Our web page", "more.html"});
    config("[BOXNAMES]\n0=Link\n1=Beta\n2=Alpha\n[BOXPOSS]\n0=60 400\n1=200 100\n2=50 100\n");
    // Alpha has been played: a saved game and a cut cache.
    progress("Alpha", 40, 100);
    rooms_test::spill(path("sfiles/temp/Alpha.tmp"), rooms_test::bytes("TEMP and the cut pieces"));
  }
  void go() { start(); }
  void choose(const char* name, bool ctrl = false) {
    box* b = box_find(name);
    ASSERT_NE(b, nullptr) << name;
    int x, y;
    centre(b, &x, &y);
    click(x, y, ctrl);
  }
  // Presses a command's button.
  void button(int label) {
    int w = store_room_button(label);
    ASSERT_GE(w, 0) << label;
    int x, y;
    modal::centre_of(w, &x, &y);
    click(x, y);
  }
};

TEST_F(Commands, DeleteAsksFirstAndTakesEveryFileOfTheBox) {
  go();
  // Nothing chosen: the player is told, nothing happens.
  answers({yes()});
  key(SDLK_DELETE);
  ASSERT_EQ(asked().size(), 1u);
  EXPECT_EQ(asked()[0], text(STORE_MSG_NOTHING_TO_DELETE));
  EXPECT_EQ(shelf_count(), 3);

  // The question names the box; "no" keeps it.
  choose("Alpha");
  answers({no()});
  key(SDLK_DELETE);
  EXPECT_EQ(asked(), std::vector<std::string>{
                         "Delete the puzzle 'Alpha' for good? Its saved game and its picture go with it."});
  EXPECT_NE(box_find("Alpha"), nullptr);
  EXPECT_TRUE(exists("puzzles/Alpha.pzl"));

  answers({yes()});
  button(STORE_DELETE);
  EXPECT_EQ(box_find("Alpha"), nullptr);
  EXPECT_EQ(shelf_count(), 2);
  for (const char* f :
       {"puzzles/Alpha.pzl", "sfiles/temp/Alpha.prw", "sfiles/temp/Alpha.tmp", "sfiles/qs/Alpha.qsv"})
    EXPECT_FALSE(exists(f)) << f;
  EXPECT_TRUE(exists("puzzles/Beta.pzl"));
  EXPECT_STREQ(store_room_info_text(), "");

  // Several at once get the other question; gone, they stay gone after a restart.
  choose("Beta");
  choose("Link", true);
  answers({yes()});
  key(SDLK_DELETE);
  EXPECT_EQ(asked(), std::vector<std::string>{text(141)});
  EXPECT_EQ(shelf_count(), 0);
  restart(800, 600);
  EXPECT_EQ(shelf_count(), 0);
}

TEST_F(Commands, RenameAsksAgainUntilTheNameWillDo) {
  go();
  choose("Alpha");
  answers({type_name("con"), yes(),      // a device name is no file name
           type_name("../Evil"), yes(),  // nor a path
           type_name("   "), yes(),      // nor nothing
           type_name("beta"), yes(),     // another box's, in other letters
           type_name(" Harbour view ")});
  button(STORE_RENAME);
  EXPECT_EQ(asked(), (std::vector<std::string>{"? " + text(156), text(157), "? " + text(156), text(157),
                                               "? " + text(156), text(157), "? " + text(156), text(16),
                                               "? " + text(156)}));
  box* b = box_find("Harbour view");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(box_find("Alpha"), nullptr);
  EXPECT_TRUE(exists("puzzles/Harbour view.pzl"));
  EXPECT_TRUE(exists("sfiles/temp/Harbour view.prw"));
  EXPECT_TRUE(exists("sfiles/temp/Harbour view.tmp"));
  EXPECT_TRUE(exists("sfiles/qs/Harbour view.qsv"));
  EXPECT_FALSE(exists("puzzles/Alpha.pzl"));
  EXPECT_FALSE(exists("sfiles/qs/Alpha.qsv"));
  EXPECT_EQ(b->progress, 40);
  EXPECT_NE(std::strstr(store_room_info_text(), "Name: Harbour view"), nullptr);

  // Only the letters' case changes: allowed, and the files follow.
  answers({type_name("HARBOUR VIEW")});
  button(STORE_RENAME);
  EXPECT_STREQ(b->name, "HARBOUR VIEW");
  EXPECT_TRUE(exists("puzzles/HARBOUR VIEW.pzl"));
  EXPECT_FALSE(exists("puzzles/Harbour view.pzl"));
  EXPECT_TRUE(exists("sfiles/qs/HARBOUR VIEW.qsv"));

  // A file of that name that is not on the shelf is not overwritten either.
  std::filesystem::copy_file(path("puzzles/Beta.pzl"), path("puzzles/Stray.pzl"));
  answers({type_name("Stray"), yes(), press(SDLK_ESCAPE)});
  button(STORE_RENAME);
  EXPECT_EQ(asked().size(), 3u);
  EXPECT_STREQ(b->name, "HARBOUR VIEW");

  // The new name is on the shelf after a restart.
  restart(800, 600);
  EXPECT_NE(box_find("HARBOUR VIEW"), nullptr);
  EXPECT_EQ(box_find("HARBOUR VIEW")->progress, 40);
}

TEST_F(Commands, CommandsThatNeedOneBoxSayWhatIsWrong) {
  go();
  struct Case {
    int label;
    const char* choose;  // null: nothing chosen; "*": Alpha and Beta
    int message;
  };
  const Case cases[] = {
      {STORE_OPEN, nullptr, STORE_MSG_NONE},
      {STORE_OPEN, "*", STORE_MSG_SEVERAL},
      {STORE_RENAME, nullptr, STORE_MSG_NONE},
      {STORE_RENAME, "Link", STORE_MSG_LINK},
      {STORE_EDIT, "*", STORE_MSG_SEVERAL},
      {STORE_EDIT, "Link", STORE_MSG_LINK},
      {STORE_FINISHED, "Alpha", STORE_MSG_NOT_FINISHED},
      {STORE_FINISHED, "Link", STORE_MSG_LINK},
      {STORE_RESET, nullptr, STORE_MSG_NONE},
      {STORE_RESET, "Link", STORE_MSG_LINK},
      {STORE_PRESENT, nullptr, STORE_MSG_NONE},
  };
  for (const Case& c : cases) {
    click(700, 550);  // nothing chosen
    if (c.choose != nullptr && std::strcmp(c.choose, "*") == 0) {
      choose("Alpha");
      choose("Beta", true);
    } else if (c.choose != nullptr) {
      choose(c.choose);
    }
    answers({yes()});
    store_room_command(c.label);
    EXPECT_EQ(asked(), std::vector<std::string>{text(c.message)})
        << c.label << " " << (c.choose ? c.choose : "");
  }
  EXPECT_EQ(shelf_count(), 3);
}

TEST_F(Commands, ResetAsksAndClearsTheProgress) {
  go();
  box* a = box_find("Alpha");
  ASSERT_EQ(a->progress, 40);
  ASSERT_NE(a->sweep, nullptr);
  choose("Alpha");
  answers({no()});
  button(STORE_RESET);
  EXPECT_EQ(a->progress, 40);
  answers({yes()});
  button(STORE_RESET);
  EXPECT_EQ(asked(),
            std::vector<std::string>{
                "Start 'Alpha' again from the beginning? The pieces will be shuffled and the clock set back "
                "to zero."});
  EXPECT_EQ(a->progress, 0);
  EXPECT_EQ(a->sweep, nullptr);
  EXPECT_FALSE(exists("sfiles/qs/Alpha.qsv"));
  EXPECT_TRUE(exists("puzzles/Alpha.pzl"));
}

TEST_F(Commands, ExitEndsTheGame) {
  go();
  button(STORE_EXIT);
  EXPECT_FALSE(harness::running());
}

TEST_F(Commands, TheSimpleInterfaceShowsItsFourButtonsUntilLeft) {
  config("[MAIN]\nGiftIFace=yes\n");
  go();
  EXPECT_TRUE(window_is_shown(store_room_simple_panel()));
  EXPECT_FALSE(window_is_shown(store_room_main_panel()));
  EXPECT_FALSE(window_is_shown(store_room_tools_window()));
  EXPECT_FALSE(window_is_shown(store_room_info_window()));
  button(STORE_SIMPLE_LEAVE);
  EXPECT_FALSE(window_is_shown(store_room_simple_panel()));
  EXPECT_TRUE(window_is_shown(store_room_main_panel()));
  EXPECT_TRUE(window_is_shown(store_room_tools_window()));
  harness::stop(true);
  int on = -1;
  in_home([&] { ini_get_bool("sfiles/config.ini", "MAIN", "GiftIFace", &on); });
  EXPECT_EQ(on, 0);
}

TEST_F(Commands, ALanguageFileWithStrayConversionsAsksWithoutHarm) {
  go();
  // A translation whose questions carry conversions the game never fills.
  const char* stray = "'%s' %s%i%d%n%x%p%.999s%c weg? 100%%";
  rooms_test::spill(path("stray.ini"),
                    rooms_test::bytes(std::string("[MAIN]\nVersion=1\nCharSet=0\n[TEXTS]\n140=") + stray +
                                      "\n145=" + stray + "\n"));
  lt_init(path("stray.ini").c_str());
  choose("Alpha");
  answers({no(), no()});
  key(SDLK_DELETE);
  button(STORE_RESET);
  EXPECT_EQ(asked(), (std::vector<std::string>{"'Alpha'  weg? 100%", "'Alpha'  weg? 100%"}));
  EXPECT_TRUE(exists("puzzles/Alpha.pzl"));
  EXPECT_TRUE(exists("sfiles/qs/Alpha.qsv"));
}

// The desktop's programs, faked on a PATH of their own: each writes down how it was called.
class Desktop : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    std::filesystem::create_directories(path("bin"));
    for (const char* tool : {"xdg-open", "feh"})
      scratch::script(path(std::string("bin/") + tool), "for a in \"$@\"; do echo \"$a\"; done >> \"" +
                                                            path("calls") + "\"\necho \"-- " + tool +
                                                            "\" >> \"" + path("calls") + "\"");
    path_ = std::make_unique<scratch::Env>("PATH", path("bin").c_str());
    desktop_ = std::make_unique<scratch::Env>("XDG_CURRENT_DESKTOP", nullptr);
  }
  void TearDown() override {
    Commands::TearDown();
    path_.reset();
    desktop_.reset();
  }
  // What the programs were called with, once the one not waited for has written it.
  std::string calls(const std::string& until) {
    for (int i = 0; i < 300 && scratch::read(path("calls")).find(until) == std::string::npos; i++)
      usleep(10000);
    return scratch::read(path("calls"));
  }
  std::unique_ptr<scratch::Env> path_, desktop_;
};

TEST_F(Desktop, ALinkBoxAndTheWebsiteButtonOpenTheMakersPages) {
  go();
  choose("Link");
  EXPECT_STREQ(store_room_info_text(), "Our web page");
  key(SDLK_RETURN);
  EXPECT_EQ(calls("-- xdg-open"), "https://www.vindral.example/more.html\n-- xdg-open\n");
  EXPECT_EQ(playroom_is_open(), 0);
  std::filesystem::remove(path("calls"));
  button(STORE_WEB);
  EXPECT_EQ(calls("-- xdg-open"), "https://www.vindral.example/\n-- xdg-open\n");
}

TEST_F(Desktop, HelpOpensTheContentsOrTheShelfsTopic) {
  config("[MAIN]\nGiftIFace=1\n");
  go();
  // A topic is reached through a small page that sends the browser on.
  button(STORE_SIMPLE_HELP);
  std::string c = calls("-- xdg-open");
  EXPECT_EQ(c, path("sfiles/temp/help.html") + "\n-- xdg-open\n");
  EXPECT_NE(scratch::read(path("sfiles/temp/help.html")).find("vindral.html#context-10"), std::string::npos);
  button(STORE_SIMPLE_LEAVE);
  std::filesystem::remove(path("calls"));
  button(STORE_HELP);
  c = calls("-- xdg-open");
  EXPECT_NE(c.find("vindral.html\n-- xdg-open"), std::string::npos) << c;
}

TEST_F(Commands, TheToolsOpenTheOptionsTheColourAndTheCredits) {
  go();
  const struct {
    int label;
    const char* title;
  } cases[] = {{STORE_OPTIONS, "Vindral Options"}, {STORE_COLOUR, "Background Color"}, {STORE_CREDITS, ""}};
  for (const auto& c : cases) {
    answers({press(SDLK_ESCAPE)});
    button(c.label);
    EXPECT_EQ(asked(), std::vector<std::string>{c.title}) << c.label;
    EXPECT_EQ(window_get_background(), store_room_window());
  }
}

TEST_F(Desktop, AFinishedPictureBecomesTheWallpaper) {
  progress("Beta", 100, 1234, "Friday");
  go();
  choose("Beta");
  // The choice starts on the gallery; Cancel does nothing.
  answers({press(SDLK_ESCAPE)});
  button(STORE_FINISHED);
  EXPECT_EQ(asked(), std::vector<std::string>{text(105)});
  EXPECT_FALSE(exists("calls"));
  // The second choice, then OK.
  Answer wallpaper(3);
  wallpaper.push_back([] {
    int x, y;
    modal::centre_of(picture_choice_option(PICTURE_CHOICE_WALLPAPER), &x, &y);
    modal::click(x, y);
  });
  wallpaper.push_back(nullptr);
  wallpaper.push_back([] { modal::press(SDLK_RETURN); });
  answers({wallpaper});
  button(STORE_FINISHED);
  EXPECT_EQ(asked(), std::vector<std::string>{text(105)});
  std::string bmp = path("Vindral Fernway Edition.bmp");
  EXPECT_EQ(calls("-- feh"), "--bg-fill\n" + bmp + "\n-- feh\n");
  rooms_test::Bytes b = rooms_test::slurp(bmp);
  ASSERT_EQ(b.size(), 54u + 400 * 300 * 3);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(rooms_test::get(b, 18), 400);
  EXPECT_EQ(rooms_test::get(b, 22), 300);
  EXPECT_FALSE(exists("sfiles/a.tmp"));
  EXPECT_FALSE(exists("sfiles/bimage.tmp"));

  // No desktop takes it: the player hears so, and no picture is left in the game directory.
  std::filesystem::remove(bmp);
  scratch::script(path("bin/feh"), "exit 1");
  answers({wallpaper, yes()});
  button(STORE_FINISHED);
  EXPECT_EQ(asked(), (std::vector<std::string>{text(105), text(STORE_MSG_NO_WALLPAPER)}));
  EXPECT_FALSE(exists("Vindral Fernway Edition.bmp"));
  EXPECT_FALSE(exists("sfiles/a.tmp"));
}

TEST_F(Commands, TheChoicesOfAFinishedPictureShowWhole) {
  go();
  int ww, wh;
  window_get_size(picture_choice_window(), &ww, &wh);
  for (int choice : {PICTURE_CHOICE_GALLERY, PICTURE_CHOICE_WALLPAPER}) {
    int b = picture_choice_option(choice), x, y, w, h;
    window_get_pos(b, &x, &y);
    window_get_size(b, &w, &h);
    EXPECT_LE(x + w, ww) << choice << ": " << window_get_title(b);
  }
}

}  // namespace

namespace {

// Box names on disk are UTF-8; the shelf shows them as the game's text and
// never turns what it shows back into a file name.
class Names : public Commands {
 protected:
  void SetUp() override {
    Shelf::SetUp();
    add_box(
        {"\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         320, 240});  // "Łódź": two letters Windows-1252 lacks
    add_box({"Lodz", 320, 240});
    add_box({"Caf\xE9", 320, 240});  // written by an older version: Windows-1252, no UTF-8
    config(
        "[BOXNAMES]\n0=\xC5\x81\xC3\xB3"
        "d\xC5\xBA\n1=Lodz\n2=Caf\xE9\n[BOXPOSS]\n0=20 100\n1=300 100\n2=20 350\n");
    progress("Caf\xE9", 25, 60);
  }
};

TEST_F(Names, ShownAsTheGamesTextFoundByTheirOwnNames) {
  const std::string lodz_utf8 =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";
  go();
  ASSERT_EQ(shelf_count(), 3);
  box* special = box_find(lodz_utf8.c_str());
  box* plain = box_find("Lodz");
  box* old = box_find("Caf\xE9");
  ASSERT_NE(special, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(old, nullptr);
  EXPECT_STREQ(special->title,
               "?\xF3"
               "d?");
  EXPECT_STREQ(plain->title, "Lodz");
  EXPECT_STREQ(old->title, "Caf\xE9");

  // Renamed with the name left as it shows: the box keeps its file.
  choose(lodz_utf8.c_str());
  EXPECT_NE(std::strstr(store_room_info_text(),
                        "Name: ?\xF3"
                        "d?"),
            nullptr);
  answers({yes()});
  button(STORE_RENAME);
  EXPECT_STREQ(special->name, lodz_utf8.c_str());
  EXPECT_TRUE(exists("puzzles/" + lodz_utf8 + ".pzl"));
  EXPECT_TRUE(exists("puzzles/Lodz.pzl"));

  // The older version's box takes a new name typed with accents: its file
  // becomes UTF-8 and every file of it follows from its real name.
  choose("Caf\xE9");
  answers({type_name("Caf\xC3\xA9 Cr\xC3\xA8me")});
  button(STORE_RENAME);
  EXPECT_STREQ(old->name, "Caf\xC3\xA9 Cr\xC3\xA8me");
  EXPECT_STREQ(old->title, "Caf\xE9 Cr\xE8me");
  EXPECT_TRUE(exists("puzzles/Caf\xC3\xA9 Cr\xC3\xA8me.pzl"));
  EXPECT_TRUE(exists("sfiles/qs/Caf\xC3\xA9 Cr\xC3\xA8me.qsv"));
  EXPECT_FALSE(exists("puzzles/Caf\xE9.pzl"));
  EXPECT_FALSE(exists("sfiles/qs/Caf\xE9.qsv"));
  EXPECT_EQ(old->progress, 25);
  EXPECT_NE(std::strstr(store_room_info_text(), "Name: Caf\xE9 Cr\xE8me"), nullptr);

  // A name beyond the game's letters is typed as "?": no file name, asked again.
  choose("Lodz");
  answers({type_name(lodz_utf8), yes(), no()});
  button(STORE_RENAME);
  EXPECT_EQ(asked().size(), 3u);
  EXPECT_EQ(asked()[1], text(STORE_MSG_BAD_NAME));
  EXPECT_STREQ(plain->name, "Lodz");

  // Deleting one of the two Lodz boxes leaves the other whole.
  choose(lodz_utf8.c_str());
  answers({yes()});
  button(STORE_DELETE);
  EXPECT_FALSE(exists("puzzles/" + lodz_utf8 + ".pzl"));
  EXPECT_TRUE(exists("puzzles/Lodz.pzl"));
  EXPECT_NE(box_find("Lodz"), nullptr);

  // After a restart the shelf finds them by the same names.
  restart(800, 600);
  EXPECT_EQ(shelf_count(), 2);
  ASSERT_NE(box_find("Caf\xC3\xA9 Cr\xC3\xA8me"), nullptr);
  EXPECT_STREQ(box_find("Caf\xC3\xA9 Cr\xC3\xA8me")->title, "Caf\xE9 Cr\xE8me");
}

}  // namespace
