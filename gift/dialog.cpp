// The present dialog and the store room's present command: a modal window
// with the present's name and message, the surprise option and three ways out
// (e-mail, save, cancel); then the build, and the mail.
#include "io/dialog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/skin.h"
#include "gfx/text.h"
#include "gift/gift.h"
#include "gift/gift_probe.h"
#include "io/app.h"
#include "io/dialog_file.h"
#include "io/files.h"
#include "io/log.h"
#include "io/mail.h"
#include "io/text.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/lang.h"
#include "ui/msgbox.h"
#include "ui/panel.h"
#include "ui/window.h"

namespace {

constexpr int kWidth = 361, kHeight = 271;
constexpr int kBoxFrame = GE_FRAME_INACTIVE | GE_FRAME_TOP | GE_FRAME_BOTTOM;  // 25: joins caption and bar
constexpr int kFrameRoom = 42;                                                 // caption and bar around it
constexpr int kOptionX = 10, kOptionY = 223, kOptionIcon = 2;
constexpr int kOptionStyle = BS_TOGGLE | BS_TEXT | BS_NOTIFY | BS_ICON;  // 586
constexpr int kNameLabelY = 23, kMessageLabelY = 73, kLabelX = 10;

// Language texts.
constexpr int kTextTitle = 170, kTextName = 171, kTextMessage = 172, kTextOption = 173;
constexpr int kTextMail = 174, kTextSave = 175, kTextCancel = 176, kTextDefaultMessage = 177;
constexpr int kTextMailFailed = 185, kTextBuildFailed = 186, kTextSaved = 187;
constexpr int kTextMailBody = 50, kTextAddress = 51, kTextLink = 72;
constexpr int kTextPresentTexts = 65;  // 65 ... 71: the player's texts 0 ... 6
// The save dialog's filter: presents are programs, and programs here have no extension.
constexpr char kFilter[] = "Program File\0*\0";

struct State {
  gift_hooks hooks{};
  int window = -1, bar = -1, mail = -1, save = -1, cancel = -1, option = -1;
  char name[GIFT_TEXT_SIZE] = "";
  char message[GIFT_TEXT_SIZE] = "";
  const char* box_name = "";
  char* out_path = nullptr;
  int out_size = 0;
  io_edit_field fields[3] = {{EDIT_FIELD, 10, 43, 341, 22, nullptr, GIFT_TEXT_SIZE, 0},
                             {EDIT_MULTILINE, 10, 93, 341, 118, nullptr, GIFT_TEXT_SIZE, 0},
                             {}};
};
State g;

void draw_label(int index, int text, int y) {
  char label[256];
  std::snprintf(label, sizeof label, "%s:", lt_get(text));
  text_set_font(&font_medium, ge_color(GE_MSG_BOX_TEXT), ge_color(GE_MSG_BOX_TEXT_SHADOW));
  text_set_layout(TEXT_LEFT, 0);
  window_draw_text(index, label, kLabelX, y);
}

// The default file name from the name as it stands in its field now.
void default_name(char* out, int size) {
  const char* typed = edit_count() > 0 ? edit_text(0) : g.name;
  gift_default_name(typed, g.box_name, out, size);
}

void on_save() {
  char path[IO_PATH_SIZE], title[IO_PATH_SIZE];
  default_name(path, sizeof path);
  if (!io_save_dialog(path, sizeof path, title, sizeof title, kFilter)) return;
  std::snprintf(g.out_path, static_cast<size_t>(g.out_size), "%s", path);
  window_end_modal(GIFT_SAVE, 1);
}

// A mailed present is built in a folder of its own (made by the command), so
// only its file name is chosen here.
void on_mail() {
  default_name(g.out_path, g.out_size);
  window_end_modal(GIFT_MAIL, 1);
}

int dialog_proc(int index, io_event* e) {
  switch (e->type) {
    case EV_FRAME:
      ge_draw_frame(kBoxFrame, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                    static_cast<int>(e->b) - kFrameRoom);
      edit_frames_draw(g.fields);
      draw_label(index, kTextName, kNameLabelY);
      draw_label(index, kTextMessage, kMessageLabelY);
      return 0;
    case EV_KEY_DOWN:
      if (e->a == KEY_ESC) {
        window_end_modal(GIFT_CANCEL, 0);
        return 1;
      }
      return 0;
    case WE_BUTTON:
      if (e->a == g.save) on_save();
      if (e->a == g.mail && button_is_enabled(g.mail)) on_mail();
      if (e->a == g.cancel) window_end_modal(GIFT_CANCEL, 0);
      return 1;
    default:
      return 0;
  }
}

// Language text 50 with the web address (text 51) where its "%s" stands.
void mail_body(char* out, int size) {
  const char* args[] = {lt_get(kTextAddress)};
  lt_fill(lt_get(kTextMailBody), args, 1, out, size);
}

// Makes a new folder for a present to be mailed ("sfiles/mail-XXXXXX") and
// puts the file name into it: the path in out, the folder in folder.
bool mail_folder(const char* file, char* folder, int folder_size, char* out, int out_size) {
  char made[] = "sfiles/mail-XXXXXX";
  if (mkdtemp(made) == nullptr) return false;
  char path[IO_PATH_SIZE];
  if (std::snprintf(path, sizeof path, "%s/%s", made, file) >= static_cast<int>(sizeof path)) {
    rmdir(made);
    return false;
  }
  std::snprintf(folder, static_cast<size_t>(folder_size), "%s", made);
  std::snprintf(out, static_cast<size_t>(out_size), "%s", path);
  return true;
}

}  // namespace

int gift_secret_copy(const char* box_path, char* copy, int size) {
  if (!io_temp_name("ooo", copy, size)) return false;
  bool ok = io_copy(box_path, copy) != 0;
  // The option's value also stands in the box's word at offset 8.
  FILE* f = ok ? io_fopen(copy, "r+b") : nullptr;
  ok = f != nullptr;
  if (ok) {
    const uint8_t one[4] = {1, 0, 0, 0};
    ok = std::fseek(f, 8, SEEK_SET) == 0 && std::fwrite(one, 1, 4, f) == 4;
    ok = std::fclose(f) == 0 && ok;
  }
  if (ok && g.hooks.set_box_field != nullptr) ok = g.hooks.set_box_field(copy, GIFT_SECRET_TAG, 1) != 0;
  if (!ok) io_remove(copy);
  return ok ? 1 : 0;
}

void gift_set_hooks(const gift_hooks* hooks) { g.hooks = hooks != nullptr ? *hooks : gift_hooks{}; }

void gift_dialog_create() {
  gift_hooks hooks = g.hooks;
  g = State{};
  g.hooks = hooks;
  g.window = window_register(-1, TWS_MODAL | TWS_CAPTION, 0, 0, kWidth, kHeight, dialog_proc, nullptr);
  window_set_title(g.window, lt_get(kTextTitle));
  g.bar = buttonbar_create(g.window);
  g.mail = buttonbar_add(g.bar, 2, 0, lt_get(kTextMail), 0, 0, -1);
  g.save = buttonbar_add(g.bar, 1, 0, lt_get(kTextSave), 0, 0, -1);
  g.cancel = buttonbar_add(g.bar, 0, 0, lt_get(kTextCancel), 0, 0, -1);
  buttonbar_layout(g.bar);
  g.option = button_register(g.window, kOptionStyle, kOptionX, kOptionY, 0, 0, kOptionIcon,
                             lt_get(kTextOption), 0, 0);
}

int gift_dialog(const char* box_name, char* out_path, int size, int* option) {
  g.box_name = box_name != nullptr ? box_name : "";
  g.out_path = out_path;
  g.out_size = size;
  out_path[0] = 0;
  g.fields[0].text = g.name;
  g.fields[0].size = sizeof g.name;
  g.fields[1].text = g.message;
  g.fields[1].size = sizeof g.message;
  button_set_state(g.option, 1);
  button_enable(g.mail, io_mail_available());
  int result = window_focus_modal(g.window, g.fields);
  *option = button_get_state(g.option);
  if (result != GIFT_MAIL && result != GIFT_SAVE) return GIFT_CANCEL;
  return result;
}

void gift_command(const char* box_name, const char* box_path) {
  io_text_from_utf8(box_name, g.name, sizeof g.name);  // the box's file name, as the game's text
  std::snprintf(g.message, sizeof g.message, "%s", lt_get(kTextDefaultMessage));
  char out[IO_PATH_SIZE], folder[IO_PATH_SIZE] = "";
  int option = 0;
  int how = gift_dialog(box_name, out, sizeof out, &option);
  if (how == GIFT_CANCEL) return;
  // A present to be mailed is made in a new folder of its own: whatever name
  // was typed, it can never stand in the place of one of the game's files.
  if (how == GIFT_MAIL && !mail_folder(out, folder, sizeof folder, out, sizeof out)) {
    log_message("gift_command: no folder for the present to be mailed\n");
    msgbox_text(kTextBuildFailed, MSGBOX_ACCEPT);
    return;
  }
  io_set_cursor(1);
  char copy[IO_PATH_SIZE] = "";
  const char* packed = box_path;
  if (option) {
    // A surprise that cannot be kept is no present to send.
    if (!gift_secret_copy(box_path, copy, sizeof copy)) {
      log_message("gift_command: no surprise copy of %s\n", box_path);
      if (folder[0] != 0) rmdir(folder);
      io_set_cursor(0);
      msgbox_text(kTextBuildFailed, MSGBOX_ACCEPT);
      return;
    }
    packed = copy;
  }
  const char* texts[GIFT_GIVEN_TEXTS];
  for (int i = 0; i < GIFT_GIVEN_TEXTS; i++) texts[i] = lt_get(kTextPresentTexts + i);
  int built = gift_build(out, packed, g.name, g.message, lt_get(kTextLink), lt_get_charset(), texts);
  if (copy[0] != 0) io_remove(copy);
  io_set_cursor(0);
  if (!built) {
    // Nothing was made (the build leaves no half present behind): the player hears why.
    if (folder[0] != 0) rmdir(folder);
    msgbox_text(kTextBuildFailed, MSGBOX_ACCEPT);
    return;
  }
  if (how != GIFT_MAIL) {
    // The save dialog is gone by now: the player is told where the file went.
    char where[IO_PATH_SIZE], text[IO_PATH_SIZE + 256];
    io_text_from_utf8(out, where, sizeof where);
    const char* args[] = {where};
    lt_fill(lt_get(kTextSaved), args, 1, text, sizeof text);
    msgbox_run(text, MSGBOX_ACCEPT);
    return;
  }
  char body[2 * GIFT_TEXT_SIZE];
  mail_body(body, sizeof body);
  if (!io_mail_send(g.name, body, out)) {
    log_message("gift_command: %s\n", io_mail_result());
    msgbox_text(kTextMailFailed, MSGBOX_ACCEPT);
  }
  io_remove(out);
  rmdir(folder);
}

int gift_dialog_window() { return g.window; }
int gift_mail_button() { return g.mail; }
int gift_save_button() { return g.save; }
int gift_cancel_button() { return g.cancel; }
int gift_option_button() { return g.option; }
