// The game's text fields on a modal window of two fields, a single-line one
// above a multi-line one, driven by keys, typed text and the mouse through
// the shell's event road while the modal loop runs.
#include "ui/edit.h"
#include "ui/edit_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gfx/draw.h"
#include "gfx/skin.h"
#include "gfx/text.h"
#include "io/app_probe.h"
#include "io/video.h"
#include "tests/ui/modal.h"

namespace {

using modal::Step;

constexpr int kW = 400, kH = 250;
// The window is centred on the 800 x 600 screen.
constexpr int kX = (800 - kW) / 2, kY = (600 - kH) / 2;
constexpr int kLineX = kX + 10, kLineY = kY + 30, kLineW = 200, kLineH = 25;
constexpr int kAreaX = kX + 10, kAreaY = kY + 70, kAreaW = 200, kAreaH = 98;

int box_proc(int, io_event* e) {
  if (e->type != EV_KEY_DOWN) return 0;
  if (e->a == KEY_ENTER) window_end_modal(1, 1);
  if (e->a == KEY_ESC) window_end_modal(0, 0);
  return e->a == KEY_ENTER || e->a == KEY_ESC;
}

// Pixel width of a text in the fields' font.
int width_of(const char* text) {
  text_set_font(&font_text, 0, COLOR_NONE);
  int w, h;
  text_measure(text, &w, &h);
  return w;
}

class Edit : public modal::Game {
 protected:
  void SetUp() override {
    modal::Game::SetUp();
    box_ = window_register(-1, TWS_MODAL | TWS_CAPTION, 0, 0, kW, kH, box_proc, nullptr);
  }
  // Runs the box with the two fields holding line and area; the result of the box.
  int run(std::vector<Step> steps, int line_flags = EDIT_FIELD) {
    fields_[0] = {line_flags, 10, 30, kLineW, kLineH, line_, static_cast<int32_t>(sizeof line_), 0};
    fields_[1] = {EDIT_MULTILINE, 10, 70, kAreaW, kAreaH, area_, static_cast<int32_t>(sizeof area_), 0};
    fields_[2] = {};
    script(std::move(steps));
    return window_focus_modal(box_, fields_);
  }
  static Step keys(std::initializer_list<int> syms, int mod = 0) {
    std::vector<int> list(syms);
    return [list, mod] {
      for (int s : list) modal::press(s, mod);
    };
  }
  static Step type(const char* text) {
    std::string t = text;
    return [t] { modal::type(t); };
  }
  static Step expect_sel(int field, int caret, int anchor) {
    return [=] {
      int c, a;
      edit_get_selection(field, &c, &a);
      EXPECT_EQ(c, caret) << "caret of field " << field;
      EXPECT_EQ(a, anchor) << "anchor of field " << field;
    };
  }
  static Step expect_text(int field, const char* text) {
    std::string t = text;
    return [field, t] { EXPECT_STREQ(edit_text(field), t.c_str()); };
  }

  int box_ = -1;
  char line_[64] = "hello world";
  char area_[256] = "";
  io_edit_field fields_[3] = {};
};

TEST_F(Edit, CaretKeysMoveAndShiftSelects) {
  const struct {
    int sym, mod, caret, anchor;
  } moves[] = {
      {SDLK_HOME, 0, 0, 0},
      {SDLK_RIGHT, 0, 1, 1},
      {SDLK_END, KMOD_LSHIFT, 11, 1},
      {SDLK_LEFT, 0, 1, 1},  // a selection collapses to its start
      {SDLK_RIGHT, KMOD_LCTRL, 6, 6},
      {SDLK_RIGHT, KMOD_LCTRL | KMOD_LSHIFT, 11, 6},
      {SDLK_RIGHT, 0, 11, 11},
      {SDLK_LEFT, KMOD_LCTRL, 6, 6},
      {SDLK_LEFT, KMOD_LCTRL, 0, 0},
      {SDLK_LEFT, 0, 0, 0},  // nothing before the start
      {SDLK_END, 0, 11, 11},
      {SDLK_RIGHT, 0, 11, 11},
      {SDLK_LEFT, KMOD_LSHIFT, 10, 11},
      {SDLK_UP, KMOD_LSHIFT, 9, 11},  // a single line: up is left, down is right
      {SDLK_DOWN, 0, 10, 10},
      {SDLK_KP_4, 0, 9, 9},  // the keypad with Num Lock off
      {SDLK_INSERT, 0, 9, 9},
      {SDLK_F5, 0, 9, 9},  // keys with no meaning do nothing
  };
  std::vector<Step> steps = {expect_sel(0, 11, 0)};  // the first field starts with all selected
  for (const auto& m : moves) {
    steps.push_back(keys({m.sym}, m.mod));
    steps.push_back(expect_sel(0, m.caret, m.anchor));
  }
  steps.push_back(keys({SDLK_ESCAPE}));
  EXPECT_EQ(run(steps), 0);
  EXPECT_STREQ(line_, "hello world");
}

TEST_F(Edit, EditingKeysTypingAndUndo) {
  EXPECT_EQ(run({type("good day"),
                 expect_text(0, "good day"),  // typing replaces the selection
                 keys({SDLK_BACKSPACE}),
                 expect_text(0, "good da"),
                 keys({SDLK_BACKSPACE}, KMOD_LCTRL),
                 expect_text(0, "good "),
                 keys({SDLK_HOME, SDLK_DELETE}),
                 expect_text(0, "ood "),
                 keys({SDLK_DELETE}, KMOD_LCTRL),
                 expect_text(0, ""),
                 keys({SDLK_DELETE, SDLK_BACKSPACE}),
                 expect_text(0, ""),  // nothing to take
                 type("abc"),
                 type("def"),
                 keys({SDLK_z}, KMOD_LCTRL),
                 expect_text(0, ""),  // a run of typing goes back at once
                 keys({SDLK_z}, KMOD_LCTRL),
                 expect_text(0, "abcdef"),  // and undo again brings it back
                 keys({SDLK_LEFT}, KMOD_LSHIFT),
                 type("\t"),
                 expect_text(0, "abcde "),  // tabs become spaces
                 keys({SDLK_RETURN})}),
            1);
  EXPECT_STREQ(line_, "abcde ");
  // Capitals only: typed letters turn into capitals, accented ones too.
  std::strcpy(line_, "");
  EXPECT_EQ(run({type("Straße à la mode"), keys({SDLK_RETURN})}, EDIT_UPPERCASE), 1);
  EXPECT_STREQ(line_,
               "STRA\xDF"
               "E \xC0 LA MODE");
}

TEST_F(Edit, ClipboardCopyCutAndPaste) {
  EXPECT_EQ(run({keys({SDLK_END}),
                 keys({SDLK_LEFT}, KMOD_LCTRL | KMOD_LSHIFT),
                 keys({SDLK_c}, KMOD_LCTRL),
                 [] {
                   char* clip = SDL_GetClipboardText();
                   EXPECT_STREQ(clip, "world");
                   SDL_free(clip);
                 },
                 keys({SDLK_x}, KMOD_LCTRL),
                 expect_text(0, "hello "),
                 keys({SDLK_HOME}),
                 keys({SDLK_v}, KMOD_LCTRL),
                 expect_text(0, "worldhello "),
                 keys({SDLK_INSERT}, KMOD_LSHIFT),
                 expect_text(0, "worldworldhello "),
                 keys({SDLK_a}, KMOD_LCTRL),
                 expect_sel(0, 16, 0),
                 keys({SDLK_DELETE}, KMOD_LSHIFT),
                 expect_text(0, ""),
                 [] { SDL_SetClipboardText("caf\xC3\xA9 \xE2\x82\xAC 5\r\nnext"); },
                 keys({SDLK_v}, KMOD_LCTRL),  // a single line stops at the line break
                 expect_text(0, "caf\xE9 \x80 5"),
                 keys({SDLK_a}, KMOD_LCTRL),
                 keys({SDLK_INSERT}, KMOD_LCTRL),
                 [] {
                   char* clip = SDL_GetClipboardText();
                   EXPECT_STREQ(clip, "caf\xC3\xA9 \xE2\x82\xAC 5");
                   SDL_free(clip);
                 },
                 [] { SDL_SetClipboardText("caf\xC3\xA9 \xE2\x82\xAC 5\r\nnext"); },
                 keys({SDLK_TAB}),
                 keys({SDLK_v}, KMOD_LCTRL),  // the multi-line field keeps the line break
                 expect_text(1, "caf\xE9 \x80 5\nnext"),
                 keys({SDLK_ESCAPE})}),
            0);
}

TEST_F(Edit, MousePlacesTheCaretAndSelects) {
  const int y = kLineY + kLineH / 2;
  const int x0 = kLineX + 3;  // the text starts a few pixels in
  EXPECT_EQ(run({[=] { modal::click(x0 + width_of("hel"), y); }, expect_sel(0, 3, 3),
                 [=] {
                   SDL_SetModState(KMOD_LSHIFT);
                   modal::click(x0 + width_of("hello w"), y);
                 },
                 [] { SDL_SetModState(KMOD_NONE); }, expect_sel(0, 7, 3),
                 [=] {  // a drag from "h" to past the end
                   harness::mouse_move(x0, y);
                   harness::mouse_down(x0, y);
                   harness::mouse_move(kLineX + kLineW - 2, y, true);
                   harness::mouse_up(kLineX + kLineW - 2, y);
                 },
                 expect_sel(0, 11, 0), [=] { modal::click(x0 + width_of("hello wo"), y, 2); },
                 expect_sel(0, 11, 6),  // a double click takes the word
                 [=] { modal::click(kAreaX + 20, kAreaY + 20); }, [] { EXPECT_EQ(edit_focus(), 1); },
                 [=] { modal::click(x0 + 1, y, 3); }, expect_sel(0, 11, 0),  // three clicks take it all
                 [] { EXPECT_EQ(edit_focus(), 0); }, keys({SDLK_ESCAPE})}),
            0);
}

TEST_F(Edit, SingleLineScrollsSideways) {
  std::strcpy(line_, "");
  std::string long_text(60, 'm');
  EXPECT_EQ(run({type(long_text.substr(0, 30).c_str()), type(long_text.substr(30).c_str()),
                 [] {
                   EXPECT_GT(edit_scroll(0), 0);
                   int x, y, v;
                   edit_caret_point(0, &x, &y, &v);
                   EXPECT_GE(x, kLineX);
                   EXPECT_LT(x, kLineX + kLineW);
                 },
                 [] {
                   // Nothing is drawn past the field's right edge.
                   io_dispatch_event(EV_FRAME, 0, 0, 0);
                   int32_t ink, paper;
                   io_dialog_get_colors(&ink, &paper);
                   for (int x = kLineX + kLineW - 3; x < kLineX + kLineW; x++)
                     for (int y = kLineY; y < kLineY + kLineH; y++)
                       EXPECT_EQ(harness::pixel(x, y), static_cast<uint32_t>(paper)) << x << "," << y;
                 },
                 keys({SDLK_HOME}), [] { EXPECT_EQ(edit_scroll(0), 0); }, keys({SDLK_END}),
                 keys({SDLK_a}, KMOD_LCTRL), keys({SDLK_BACKSPACE}),
                 [] { EXPECT_EQ(edit_scroll(0), 0); },  // an emptied field shows from its start
                 keys({SDLK_ESCAPE})}),
            0);
}

TEST_F(Edit, MultiLineWrapsWordsAndScrollsByLines) {
  std::strcpy(area_, "");
  std::string words;
  for (int i = 0; i < 10; i++) words += "puzzle ";
  std::vector<Step> steps = {keys({SDLK_TAB}), type(words.c_str())};
  steps.push_back([] {
    EXPECT_GE(edit_line_count(1), 3);
    EXPECT_EQ(edit_scroll(1), 0);
  });
  // Enough line breaks to scroll: the caret's line stays in view.
  for (int i = 0; i < 12; i++) steps.push_back(keys({SDLK_RETURN}));
  steps.push_back([] {
    EXPECT_GT(edit_scroll(1), 0);
    int x, y, v;
    edit_caret_point(1, &x, &y, &v);
    EXPECT_GE(y, kAreaY);
    EXPECT_LE(y, kAreaY + kAreaH - font_text.line_spacing);
  });
  steps.push_back(keys({SDLK_HOME}, KMOD_LCTRL));
  steps.push_back([] { EXPECT_EQ(edit_scroll(1), 0); });
  // Down and up keep the column.
  steps.push_back(keys({SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN}));
  steps.push_back([] {
    int c, a;
    edit_get_selection(1, &c, &a);
    const char* t = edit_text(1);
    EXPECT_GT(c, 3);
    EXPECT_EQ(std::string(t + c - 3, 3), "puz") << c;
  });
  steps.push_back(keys({SDLK_UP}));
  steps.push_back(expect_sel(1, 3, 3));
  steps.push_back(keys({SDLK_PAGEDOWN}));
  steps.push_back([] {
    int c, a;
    edit_get_selection(1, &c, &a);
    EXPECT_GT(c, 20);
  });
  steps.push_back(keys({SDLK_ESCAPE}));
  EXPECT_EQ(run(steps), 0);
  EXPECT_STREQ(area_, "");  // cancelled: the buffer is untouched
}

TEST_F(Edit, WrappedLineEndAndALongWord) {
  std::strcpy(area_, "");
  std::string word(80, 'w');  // wider than the field: cut where it reaches the edge
  EXPECT_EQ(run({keys({SDLK_TAB}), type(word.substr(0, 40).c_str()), type(word.substr(40).c_str()),
                 [] { EXPECT_GE(edit_line_count(1), 2); }, keys({SDLK_HOME}, KMOD_LCTRL), keys({SDLK_END}),
                 [] {
                   // End of a wrapped line shows the caret at that line's end, not the next start.
                   int x, y, v;
                   edit_caret_point(1, &x, &y, &v);
                   EXPECT_EQ(y, kAreaY + 2);
                   EXPECT_GT(x, kAreaX + kAreaW / 2);
                 },
                 keys({SDLK_RETURN}, KMOD_LCTRL)}),
            1);
  EXPECT_EQ(std::string(area_), word);
}

TEST_F(Edit, TabMovesBetweenFieldsAndEnterIsTheWindowsInASingleLine) {
  std::strcpy(area_, "notes");
  EXPECT_EQ(run({[] { EXPECT_EQ(edit_focus(), 0); }, keys({SDLK_TAB}), [] { EXPECT_EQ(edit_focus(), 1); },
                 expect_sel(1, 5, 0), keys({SDLK_TAB}, KMOD_LSHIFT), [] { EXPECT_EQ(edit_focus(), 0); },
                 keys({SDLK_TAB, SDLK_END, SDLK_RETURN}), expect_text(1, "notes\n"),
                 [] { EXPECT_EQ(window_in_modal(), 1); }, keys({SDLK_TAB}), keys({SDLK_RETURN})}),
            1);
  EXPECT_STREQ(area_, "notes\n");
}

TEST_F(Edit, FieldsAreDrawnInTheEditColoursWithABlinkingCaret) {
  std::strcpy(line_, "");
  int32_t ink, paper;
  io_dialog_get_colors(&ink, &paper);
  EXPECT_EQ(ink, ge_color(GE_EDIT_BOX_TEXT));
  EXPECT_EQ(paper, ge_color(GE_EDIT_BOX_BACKGROUND));
  int x = 0, y = 0, v = 0;
  EXPECT_EQ(run({[] { io_dispatch_event(EV_FRAME, 0, 0, 0); },
                 [&] {
                   EXPECT_EQ(harness::pixel(kAreaX + 100, kAreaY + 50), static_cast<uint32_t>(paper));
                   edit_caret_point(0, &x, &y, &v);
                   EXPECT_EQ(v, 1);
                   EXPECT_EQ(harness::pixel(x, y + 3), static_cast<uint32_t>(ink));
                   io_clock_advance(600);
                 },
                 [&] {
                   io_dispatch_event(EV_FRAME, 0, 0, 0);
                   edit_caret_point(0, &x, &y, &v);
                   EXPECT_EQ(v, 0);
                   EXPECT_EQ(harness::pixel(x, y + 3), static_cast<uint32_t>(paper));
                 },
                 type("W"),  // typing shows the caret again at once
                 [&] {
                   edit_caret_point(0, &x, &y, &v);
                   EXPECT_EQ(v, 1);
                 },
                 keys({SDLK_ESCAPE})}),
            0);
}

TEST_F(Edit, BuffersAreReadAndWrittenWithinTheirSize) {
  // A caller's buffer without its terminator inside the size is read no further.
  char raw[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  char crlf[16] = "one\r\ntwo";
  io_edit_field table[3] = {
      {EDIT_FIELD, 10, 30, 100, 25, raw, 6, 0}, {EDIT_MULTILINE, 10, 70, 100, 60, crlf, sizeof crlf, 0}, {}};
  script({[] {
            EXPECT_STREQ(edit_text(0), "abcde");
            EXPECT_STREQ(edit_text(1), "one\ntwo");
          },
          keys({SDLK_RETURN})});
  EXPECT_EQ(window_focus_modal(box_, table), 1);
  EXPECT_EQ(std::string(raw, 6), std::string("abcde\0", 6));
  EXPECT_STREQ(crlf, "one\ntwo");
  EXPECT_EQ(table[0].control_id, EDIT_FIRST_ID);
  EXPECT_EQ(table[1].control_id, EDIT_FIRST_ID + 1);
  // Too many fields for one window is a programming error.
  io_edit_field many[MAX_EDIT_FIELDS + 2] = {};
  char buf[4] = "";
  for (int i = 0; i <= MAX_EDIT_FIELDS; i++) many[i] = {EDIT_FIELD, 0, 0, 10, 10, buf, 4, 0};
  EXPECT_EXIT(window_focus_modal(box_, many), testing::ExitedWithCode(1), "edit_open: fields\\[\\] is full");
}

}  // namespace
