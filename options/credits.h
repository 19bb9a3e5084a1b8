// The scrolling credits: white lines on black rising slowly under the game's
// icon, the people who made the game and then the translators of the
// language files in "sfiles/ml". Any key or click closes them.
#pragma once

// Size of the credits window; the content moves up a pixel every CREDITS_STEP_MS.
constexpr int CREDITS_WIDTH = 350, CREDITS_HEIGHT = 262;
constexpr int CREDITS_STEP_MS = 50;

// Shows the credits until a key or a mouse button.
void credits_show();
// The whole text in a new block (io_mem_free it): the game's own credit lines,
// then "<NAME> TRANSLATION AND TESTING\n<author>\n\n" for every language file
// of "sfiles/ml" that names its author ([MAIN] "Author").
char* credits_text();
