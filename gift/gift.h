// The gift builder: one box packed into a present, a program of its own that
// the receiver runs to play the puzzle without the game. The present is the
// shipped loader followed by named entries (see present.h): a mark, the
// shipped player, the box, the enciphered script that sets the player's
// window and texts, and the optional link. The store room's present command
// asks for a name and a message, builds the present and saves it as a file
// or sends it by e-mail.
#pragma once
#include <cstdint>

#include "gift/blowfish.h"

// Texts a script carries ("LTEXT" keys "0" ... "7"); the builder sets 0 ... 6.
constexpr int GIFT_TEXTS = 8;
constexpr int GIFT_GIVEN_TEXTS = 7;
// The shipped programs a present is made from.
constexpr const char* GIFT_LOADER_FILE = "sfiles/loader.dat";
constexpr const char* GIFT_PLAYER_FILE = "sfiles/pbin.dat";
// Sizes of the dialog's name and message buffers.
constexpr int GIFT_TEXT_SIZE = 1024;
// Results of gift_dialog.
enum : int { GIFT_CANCEL = 0, GIFT_MAIL = 1, GIFT_SAVE = 2 };
// The box field that keeps a present's picture a surprise until it is finished.
constexpr int32_t GIFT_SECRET_TAG = 8;

// What the rooms above lend the builder.
struct gift_hooks {
  // Sets a four-byte description field of a box file; 1 on success.
  int (*set_box_field)(const char* path, int32_t tag, int32_t value);
};

// Installs the calls of the rooms above (null: none).
void gift_set_hooks(const gift_hooks* hooks);

// Builds a present at out_path from the box file; link and message may be
// null or empty; texts are the script's texts 0 ... 6. 1 on success; on any
// failure nothing is left at out_path (an older file there stays as it was).
int gift_build(const char* out_path, const char* box_path, const char* name, const char* message,
               const char* link, int charset, const char* const texts[GIFT_GIVEN_TEXTS]);
// Writes the script of a present as a settings file at path: every section
// and key with its default, then the name, the character set, the texts and
// the escaped message as text 3. 1 when the file was written.
int gift_write_script(const char* path, const char* name, const char* message, int charset,
                      const char* const texts[GIFT_GIVEN_TEXTS]);
// The message as a one-line text: control characters dropped, line feeds
// written as backslash and "n"; cut to size - 1 characters, never inside a pair.
void gift_escape_message(const char* message, char* out, int size);
// Enciphers the file src into dst with key (16 bytes). 1 on success.
int gift_encipher_file(const char* dst, const char* src, const uint8_t key[GIFT_KEY_SIZE]);
// Appends the file src to an open present as an entry named after the last
// part of name (its directories dropped). 1 on success.
int gift_append_entry(FILE* out, const char* name, const char* src);

// A copy of the box (a new scratch file, its path in copy) whose picture
// stays a surprise until the puzzle is finished; 1 on success.
int gift_secret_copy(const char* box_path, char* copy, int size);
// The default file name of a present: the name made into a file name, else
// the box name, else "Present" (programs on this system need no extension).
void gift_default_name(const char* name, const char* box_name, char* out, int size);
// Makes the dialog window (start-up).
void gift_dialog_create();
// Asks for the name and the message (the builder's buffers, filled in
// beforehand) and where the present goes: GIFT_CANCEL, GIFT_MAIL or
// GIFT_SAVE, with the output path in out_path (for e-mail, only the file name
// the present is to carry) and the option in option.
int gift_dialog(const char* box_name, char* out_path, int size, int* option);
// The store room's present command for one box (its name and its file).
void gift_command(const char* box_name, const char* box_path);
