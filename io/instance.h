// One running game per game directory. The first start listens on a local
// socket; a later start asks it to come forward (and may hand it a box name).
#pragma once

// 1 when this process is the first and now listens; 0 when another game answers.
int io_instance_claim(const char* class_name);
// Asks the running game to raise its window; with text, also hands it the text
// as EV_TEXT with wParam 0. 1 when the running game acknowledged; 0 when no game
// listens any more; -1 when a game listens but did not answer in wait_ms (busy
// or hung: a second game on the same files must not start beside it).
int io_instance_send(const char* class_name, const char* text, int wait_ms = 20000);
// Serves waiting requests: raise the window, dispatch the text. Never blocks long.
void io_instance_poll();
// Stops listening.
void io_instance_release();
