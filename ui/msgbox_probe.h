// Probes of ui/msgbox.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "ui/msgbox.h"

// The message box's accept and refuse buttons.
int msgbox_accept_button();
int msgbox_refuse_button();
// The text-input box window, and its OK and Cancel buttons.
int inputbox_window();
int inputbox_ok_button();
int inputbox_cancel_button();
