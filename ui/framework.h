// The drawing framework every program of the game stands on (the game itself
// and the present's player): the frame buffer's pen, the skin, the shadows,
// the window manager, the fonts and the colours the controls are drawn with.
#pragma once

// Makes the framework from the skin file, with fonts for the language's
// character set (the language texts are loaded first).
void framework_init(const char* skin_file);
// Lends the file cache's waves to the sound player (the cache is up).
void framework_lend_sounds();
// Stops the sound and takes its waves back, before the cache goes.
void framework_end_sounds();
