// The present command in the running game: the dialog's fields and buttons,
// the present saved where the save dialog says, the surprise option, and
// sending by e-mail through a stand-in mail program (which writes down how it
// was called), with the message when sending fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/ini.h"
#include "gift/gift_probe.h"
#include "io/app.h"
#include "io/app_probe.h"
#include "io/dialog.h"
#include "io/dialog_probe.h"
#include "io/mem_probe.h"
#include "rooms/box.h"
#include "tests/gift/fixture.h"
#include "tests/harness/harness.h"
#include "tests/ui/modal.h"
#include "ui/button.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/msgbox_probe.h"
#include "ui/window.h"

using namespace gift_test;

namespace {

using Step = std::function<void()>;

// The answers of the modal windows to come, one list of steps each, a step
// per pass of its loop.
struct Answers {
  std::vector<std::vector<Step>> modals;
  int current = -1;
  static void run(int pass, void* user) {
    auto* a = static_cast<Answers*>(user);
    io_clock_advance(1);
    if (pass == 0) a->current++;
    if (a->current < 0 || a->current >= static_cast<int>(a->modals.size())) {
      ADD_FAILURE() << "a modal window nobody expected";
      window_end_modal(-2, 0);
      return;
    }
    const auto& steps = a->modals[static_cast<size_t>(a->current)];
    if (pass < static_cast<int>(steps.size())) {
      if (steps[static_cast<size_t>(pass)]) steps[static_cast<size_t>(pass)]();
    } else if (pass > static_cast<int>(steps.size()) + 500 && window_in_modal()) {
      ADD_FAILURE() << "the modal window outlived its answers";
      window_end_modal(-2, 0);
    }
  }
};

void press_button(int window) {
  int x, y;
  modal::centre_of(window, &x, &y);
  modal::click(x, y);
}

class Command : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindral-giftcmd-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ + "/bin");
    answers_env_ = std::make_unique<scratch::Env>("VINDRAL_DIALOG_ANSWERS", (dir_ + "/answers").c_str());
  }
  void TearDown() override {
    io_dialog_set_script(nullptr, nullptr);
    if (harness::running()) harness::stop();
    EXPECT_EQ(io_mem_get_count(), io_mem_free_count()) << "blocks left behind";
    path_env_.reset();
    answers_env_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A stand-in mail program that notes its arguments and exits with status.
  void mail_program(int status) {
    scratch::script(dir_ + "/bin/xdg-email", "for a in \"$@\"; do echo \"$a\"; done > \"" + dir_ +
                                                 "/calls\"\nexit " + std::to_string(status));
  }
  void start(bool with_mail) {
    // Only the stand-in is on the PATH: the machine's own mail program is never found.
    std::string path = with_mail ? dir_ + "/bin" : dir_ + "/nothing";
    path_env_ = std::make_unique<scratch::Env>("PATH", path.c_str());
    ASSERT_TRUE(harness::start());
    ASSERT_TRUE(box_path("Harbour at Dusk", box_, sizeof box_));
    ASSERT_TRUE(scratch::exists(harness::home() + "/" + box_)) << "the sample boxes are on the shelf";
  }
  void command(std::vector<std::vector<Step>> modals) {
    answers_.modals = std::move(modals);
    answers_.current = -1;
    io_dialog_set_script(&Answers::run, &answers_);
    gift_command("Harbour at Dusk", box_);
    io_dialog_set_script(nullptr, nullptr);
    EXPECT_EQ(answers_.current + 1, static_cast<int>(answers_.modals.size())) << "modal windows shown";
  }
  // The box packed in a present.
  Bytes packed_box(const std::string& present) {
    long start = static_cast<long>(slurp(VINDRAL_BINARY_DIR "/kernel/sfiles/loader.dat").size());
    Parsed p = parse(present, start);
    return p.count >= 3 ? p.data[2] : Bytes();
  }
  // The value of a four-byte description field of box bytes (-1 when missing).
  static int32_t field(const Bytes& b, int32_t tag) {
    auto get = [&](size_t at) {
      return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                  static_cast<uint32_t>(b[at + 3]) << 24);
    };
    for (size_t at = 24; at + 8 <= b.size();) {
      int32_t t = get(at), n = get(at + 4);
      if (t == tag && n == 4 && at + 12 <= b.size()) return get(at + 8);
      if (n < 0) break;
      at += 8 + static_cast<size_t>(n);
    }
    return -1;
  }

  std::string dir_;
  char box_[IO_PATH_SIZE] = "";
  Answers answers_;
  std::unique_ptr<scratch::Env> path_env_, answers_env_;
};

}  // namespace

TEST_F(Command, SavedWhereTheSaveDialogSaysWithTheBoxKeptASurprise) {
  start(false);
  scratch::write(dir_ + "/answers", dir_ + "/For Ann\n");
  bool mail_enabled = true, option_on = false;
  std::string name, title, saved_text;
  command({{nullptr, nullptr, nullptr, [&] {
              // The dialog as the player sees it, kept for a look.
              std::filesystem::create_directories(VINDRAL_BINARY_DIR "/screenshots");
              harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/present-dialog.bmp");
              mail_enabled = button_is_enabled(gift_mail_button());
              option_on = button_get_state(gift_option_button()) != 0;
              title = window_get_title(gift_dialog_window());
              press_button(gift_save_button());
            }},
           {nullptr, [&] {
              saved_text = msgbox_current_text();
              modal::press(SDLK_RETURN);
            }}});
  // The save dialog has gone: the player is told where the present is.
  EXPECT_EQ(saved_text, "Your present is ready. It was saved as:\n" + dir_ + "/For Ann");
  EXPECT_FALSE(mail_enabled) << "no mail program, no e-mail";
  EXPECT_TRUE(option_on) << "the option starts on";
  EXPECT_EQ(title, lt_get(170));
  std::string present = dir_ + "/For Ann";
  ASSERT_TRUE(scratch::exists(present));
  Bytes original = slurp(harness::home() + "/" + box_), box = packed_box(present);
  ASSERT_EQ(box.size(), original.size());
  EXPECT_EQ(box[8], 1) << "the option's value at offset 8";
  EXPECT_EQ(field(box, GIFT_SECRET_TAG), 1) << "the picture stays a surprise until finished";
  EXPECT_EQ(field(original, GIFT_SECRET_TAG), 0) << "the player's own box is unchanged";
  // The script names the present after the box and carries the default message.
  Parsed p = parse(present, static_cast<long>(slurp(VINDRAL_BINARY_DIR "/kernel/sfiles/loader.dat").size()));
  ASSERT_EQ(p.count, 5) << "the game's web address goes along as the link";
  std::string script = deciphered(p.data[3]);
  EXPECT_NE(script.find("Name=Harbour at Dusk\n"), std::string::npos);
  EXPECT_NE(script.find(std::string("3=") + lt_get(177) + "\n"), std::string::npos);
  EXPECT_NE(script.find(std::string("0=") + lt_get(65) + "\n"), std::string::npos);
}

TEST_F(Command, TheOptionOffPacksTheBoxAsItIsAndCancelPacksNothing) {
  start(false);
  scratch::write(dir_ + "/answers", dir_ + "/plain\n");
  command({{nullptr, [] { press_button(gift_option_button()); }, nullptr,
            [] { press_button(gift_save_button()); }},
           {nullptr, [] { modal::press(SDLK_RETURN); }}});
  EXPECT_EQ(packed_box(dir_ + "/plain"), slurp(harness::home() + "/" + box_));
  // Cancel, and Esc, leave no file anywhere.
  scratch::write(dir_ + "/answers", dir_ + "/never\n");
  command({{nullptr, [] { press_button(gift_cancel_button()); }}});
  command({{nullptr, [] { modal::press(SDLK_ESCAPE); }}});
  EXPECT_FALSE(scratch::exists(dir_ + "/never"));
  // A save dialog cancelled leaves the dialog up.
  scratch::write(dir_ + "/answers", "cancel\n");
  bool still_up = false;
  command({{nullptr, [] { press_button(gift_save_button()); }, nullptr,
            [&] {
              still_up = window_get_modal() == gift_dialog_window();
              press_button(gift_cancel_button());
            }}});
  EXPECT_TRUE(still_up);
}

TEST_F(Command, EMailTakesThePresentAsAttachmentAndTheFileGoes) {
  mail_program(0);
  start(true);
  command({{nullptr, [] { press_button(gift_mail_button()); }}});
  std::vector<std::string> calls;
  std::string text = scratch::read(dir_ + "/calls");
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    calls.push_back(text.substr(at, nl - at));
  std::string body = lt_get(50);
  body.replace(body.find("%s"), 2, lt_get(51));
  ASSERT_GE(calls.size(), 7u) << text;
  EXPECT_EQ(calls[1], "--subject");
  EXPECT_EQ(calls[2], "Harbour at Dusk");
  EXPECT_EQ(calls[3], "--body");
  EXPECT_EQ(calls[4], body);
  EXPECT_EQ(calls[5], "--attach");
  // The attachment is the mail service's own copy of the present, named like it.
  EXPECT_EQ(std::filesystem::path(calls[6]).filename(), "Harbour at Dusk");
  EXPECT_GT(packed_box(calls[6]).size(), 0u) << "a whole present";
  EXPECT_FALSE(scratch::exists(harness::home() + "/sfiles/Harbour at Dusk")) << "the present file is deleted";
}

TEST_F(Command, APresentMailedUnderTheNameOfAGameFileLeavesThatFileAlone) {
  mail_program(0);
  start(true);
  const std::string sfiles = harness::home() + "/sfiles/";
  scratch::write(sfiles + "gallery.dat", "the player's gallery");
  scratch::write(sfiles + "config.ini", "[MAIN]\nTableColor=1 2 3\n");
  const char* files[] = {"config.ini", "gallery.dat", "skin.ini", "lang.ini"};
  std::vector<std::string> before;
  for (const char* f : files) {
    ASSERT_TRUE(scratch::exists(sfiles + f)) << f;
    before.push_back(scratch::read(sfiles + f));
  }
  for (const char* name : files) {
    command({{nullptr, [name] { modal::type(name); }, nullptr, [] { press_button(gift_mail_button()); }}});
    for (size_t i = 0; i < before.size(); i++)
      EXPECT_EQ(scratch::read(sfiles + files[i]), before[i]) << files[i] << " after mailing " << name;
    // The present still carries the name typed.
    std::string calls = scratch::read(dir_ + "/calls");
    EXPECT_NE(calls.find(std::string("/") + name + "\n"), std::string::npos) << calls;
  }
  // The folders the presents were made in went with them.
  for (const auto& e : std::filesystem::directory_iterator(sfiles))
    EXPECT_EQ(e.path().filename().string().rfind("mail-", 0), std::string::npos) << e.path();
}

TEST_F(Command, AFailedSendingSaysSo) {
  mail_program(3);
  start(true);
  std::string shown;
  command({{nullptr, [] { press_button(gift_mail_button()); }}, {nullptr, [&] {
                                                                   shown = msgbox_current_text();
                                                                   modal::press(SDLK_RETURN);
                                                                 }}});
  EXPECT_EQ(shown, lt_get(185));
  EXPECT_FALSE(scratch::exists(harness::home() + "/sfiles/Harbour at Dusk"));
}

TEST_F(Command, APresentThatCannotBeMadeSaysSoAndLeavesNothing) {
  start(false);
  // The name chosen is a folder of the player's (the build cannot be put in its place).
  std::filesystem::create_directories(dir_ + "/taken");
  scratch::write(dir_ + "/taken/keep", "mine");
  scratch::write(dir_ + "/answers", dir_ + "/taken\n");
  std::string shown;
  command({{nullptr, nullptr, nullptr, [] { press_button(gift_save_button()); }},
           {nullptr, [&] {
              shown = msgbox_current_text();
              modal::press(SDLK_RETURN);
            }}});
  EXPECT_EQ(shown, lt_get(186));
  EXPECT_EQ(scratch::read(dir_ + "/taken/keep"), "mine");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3)
      << "bin, answers, taken: no scraps";
}
