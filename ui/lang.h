// Language texts: every word the game shows comes from one numbered language
// file, read once at start-up. A text the game asks for and the file lacks is
// fatal, so a language file has to define every number the game uses.
#pragma once

// Text slots, numbered 0 .. MAX_LANG_TEXTS - 1.
constexpr int MAX_LANG_TEXTS = 800;

// Empties the table, reads "sfiles/lang.ini", then applies the web-address
// override of a "link.url" shortcut in the game or data directory.
void lt_load();
// Reads [MAIN] (Version, CharSet) and fills the slots from [TEXTS] of file.
void lt_init(const char* file);
// Text n; valid until lt_done. An empty slot is fatal.
const char* lt_get(int n);
// The integer in text n ("%i" syntax); a text that is no number is fatal.
int lt_get_num(int n);
// The language's character set: 0 or less for the bitmap fonts, else platform fonts.
int lt_get_charset();
// Writes the web address (text 51) into buffer, followed by page when given,
// cut to size - 1 characters.
void lt_web_address(char* buffer, int size, const char* page);
// Fills a language text whose conversions (%s, %i, %d) take the given texts
// in order, into out (size bytes); other conversions and surplus ones are left
// out, so a damaged language file can never read past what was handed over.
void lt_fill(const char* format, const char* const* args, int count, char* out, int size);
// The long date of a moment in the language's own words ("Tuesday, March 3,
// 2026"): month and day names are texts, so no installed locale is needed.
// At most 63 characters.
void lt_date_text(long long when, char* out, int size);
// Frees every slot.
void lt_done();
