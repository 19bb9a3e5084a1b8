// The two modal boxes: the message box, which shows a text with an accept and
// a refuse button, and the text-input box, which asks for one text in a
// single- or multi-line field. Both block their caller until the player
// answers, while the game keeps drawing underneath.
#pragma once

// Flags of msgbox_run.
enum : int {
  MSGBOX_ACCEPT = 0x01 | 0x04,  // either bit shows the accept button
  MSGBOX_REFUSE = 0x02 | 0x08,  // either bit shows the refuse button
  MSGBOX_CENTRED = 0x10,        // centre the lines of the text
};

// Size of both boxes (the message box grows for a long text).
constexpr int MSGBOX_WIDTH = 320, MSGBOX_HEIGHT = 150;

// The message box window with its two buttons (start-up).
void msgbox_create();
// Shows text until the player answers: 1 for the accept button or Enter, 0
// for the refuse button or Esc (whichever buttons show).
int msgbox_run(const char* text, int flags);
// msgbox_run with the language text text_id.
int msgbox_text(int text_id, int flags);
// The message box window.
int msgbox_window();
// The text the message box shows while it is up; "" otherwise (a web
// present's page reads it).
const char* msgbox_current_text();

// The text-input box window with OK (Enter) and Cancel (Esc) (start-up).
void inputbox_create();
// Asks for a text under title, starting from the buffer's text: 1 with the
// buffer holding the new text (at most size - 1 characters), 0 when cancelled
// (the buffer untouched).
int inputbox_run(const char* title, char* buffer, int size, int multi_line);
