// Probes of options/splash.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "options/splash.h"

// Lets the splash go as soon as the game is up (the save drill restarts the
// game hundreds of times).
void splash_set_no_wait(int on);
// Shows the about window until a click elsewhere than its link and plaque, or
// a key; its link shows the credits, after which it comes back.
void about_show();
// The about window (-1 before it was first shown); its credits link and
// plaque on the screen as they are while it is up.
int about_window();
void about_link_rect(int* x, int* y, int* width, int* height);
void about_web_rect(int* x, int* y, int* width, int* height);
// A routine called with each status line once it is on the screen.
void splash_set_hook(void (*hook)(const char* text));
