// Every kind of panel on the desktop at once, as a player sees them: the
// title strip, a button bar, a toolbar strip, a floating menu, a text panel,
// an icon bar, the progress window, and in turn the text-input box with a
// typed name, the multi-line box with wrapped notes and a selection, and the
// message box asking a question. The three frames are saved in the build
// directory (screenshots/panels_input.bmp, panels_notes.bmp,
// panels_message.bmp) for a look by eye; the checks pin what must hold.
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/draw.h"
#include "gfx/skin.h"
#include "io/video.h"
#include "tests/ui/modal.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/edit.h"
#include "ui/edit_probe.h"
#include "ui/msgbox.h"
#include "ui/msgbox_probe.h"
#include "ui/panel.h"
#include "ui/panel_probe.h"

namespace {

uint32_t luminance(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); }

int desktop_proc(int, io_event* e) {
  if (e->type == EV_FRAME) desktop_draw(0);
  return 0;
}

// A tool panel: cream paper under its caption bar.
int paper_proc(int, io_event* e) {
  if (e->type == EV_FRAME)
    ge_draw_frame(GE_FRAME_INACTIVE | GE_FRAME_TOP, 0, CAPTION_HEIGHT, static_cast<int>(e->a),
                  static_cast<int>(e->b) - CAPTION_HEIGHT);
  return 0;
}

class PanelsLook : public modal::Game {};

TEST_F(PanelsLook, EveryPanelKindOnTheDesktop) {
  int table = window_register(-1, TWS_DESKTOP, 0, 0, 0, 0, desktop_proc, nullptr);
  window_focus(table);
  desktop_set_room_name("Puzzle Shelf");

  int bar = buttonbar_create(table);
  const char* labels[] = {"Exit", "Help", "Gallery", "Present", "Create", "Play"};
  for (int slot = 0; slot < 6; slot++) buttonbar_add(bar, slot, 0, labels[slot], 0, 0, -1);
  buttonbar_layout(bar);

  int strip = strip_create(table, 24, 44);
  strip_add(strip, "Play", 0);
  strip_add(strip, "Create", 0);
  strip_add(strip, "Gallery", 0);
  strip_add(strip, nullptr, 41);
  strip_finish(strip);

  int menu = menu_create(table);
  window_set_title(menu, "Tools");
  for (const char* item : {"Edit", "Delete", "Rename", "Start again", "Finished picture"})
    menu_add(menu, item, 0, 0);
  menu_finish(menu);
  window_move(menu, 24, 110);

  int info = textpanel_create(table, 200, 3);
  window_move(info, 560, 44);
  textpanel_set_text(info, "Autumn lake\n150 pieces, 42 % connected\nPlayed for 1 h 12 min");

  int picture = window_register(table, TWS_CHILD | TWS_MOVABLE | TWS_CAPTION | TWS_ROLL_BUTTON, 560, 390, 220,
                                150, paper_proc, nullptr);
  window_set_title(picture, "Picture");
  int icons = iconbar_create(picture);
  iconbar_add(icons, 14);
  iconbar_add(icons, 16);
  iconbar_layout(icons);

  window_set_pos(progress_window(), 24, 410);
  progress_begin(100);
  progress_step("Cutting the pieces...", 40);

  // The text-input box with a name being typed; its frame saved while it waits.
  std::filesystem::create_directories(VINDRAL_BINARY_DIR "/screenshots");
  char name[64] = "New puzzle";
  bool saved = false;
  script(join({{[] { modal::type("Autumn lake"); }}, idle(40), {[&] {
                 io_dispatch_event(EV_FRAME, 0, 0, 0);
                 saved = harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/panels_input.bmp");
                 // The field (300 x 25 at 10, 23 of the box) shows the name as
                 // dark ink at its left on the light ground, and nothing further on.
                 int x, y;
                 window_get_screen_pos(inputbox_window(), &x, &y);
                 int ink_at_left = 0, ink_further = 0;
                 for (int row = y + 23 + 3; row < y + 23 + 22; row++)
                   for (int col = x + 10 + 3; col < x + 10 + 296; col++)
                     if (luminance(harness::pixel(col, row)) < 384)
                       (col < x + 10 + 100 ? ink_at_left : ink_further)++;
                 EXPECT_GT(ink_at_left, 60) << "the typed name is drawn";
                 EXPECT_EQ(ink_further, 0);
                 modal::press(SDLK_RETURN);
               }}}));
  EXPECT_EQ(inputbox_run("Name of the puzzle", name, sizeof name, 0), 1);
  EXPECT_TRUE(saved);
  EXPECT_STREQ(name, "Autumn lake");

  // The multi-line box with wrapped words and part of them selected.
  char notes[256] = "Found at the flea market in Lindholm.";
  script(join({{[] {
                 modal::press(SDLK_END, KMOD_LCTRL);
                 modal::type(" Two pieces were missing, so I cut them again from the picture on the lid.");
                 modal::press(SDLK_RETURN);
                 modal::type("Takes an evening.");
                 modal::press(SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT);
                 modal::press(SDLK_LEFT, KMOD_LCTRL | KMOD_LSHIFT);
               }},
               idle(5),
               {[&] {
                 io_dispatch_event(EV_FRAME, 0, 0, 0);
                 saved = harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/panels_notes.bmp");
                 EXPECT_GE(edit_line_count(0), 4);
                 modal::press(SDLK_ESCAPE);
               }}}));
  saved = false;
  EXPECT_EQ(inputbox_run("Notes on the puzzle", notes, sizeof notes, 1), 0);
  EXPECT_TRUE(saved);

  // The message box with both buttons and a centred question.
  script(join({idle(40), {[&] {
                 io_dispatch_event(EV_FRAME, 0, 0, 0);
                 saved = harness::save_bmp(VINDRAL_BINARY_DIR "/screenshots/panels_message.bmp");
                 modal::press(SDLK_ESCAPE);
               }}}));
  saved = false;
  EXPECT_EQ(msgbox_run("Do you really want to take the puzzle \"Autumn lake\"\noff the shelf for good?",
                       MSGBOX_ACCEPT | MSGBOX_REFUSE | MSGBOX_CENTRED),
            0);
  EXPECT_TRUE(saved);
  progress_end();
  harness::step();

  // The title strip is the skin's green with a soft shadow under it.
  const uint32_t strip_colour = harness::pixel(300, 10);
  EXPECT_EQ(strip_colour, static_cast<uint32_t>(ge_color(GE_ROOM_TITLE_BAR)));
  EXPECT_LT(luminance(harness::pixel(300, 21)), luminance(harness::pixel(450, 300)));
}

}  // namespace
