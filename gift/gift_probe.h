// Probes of gift/gift.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "gift/gift.h"

// The dialog window, its buttons (e-mail, save, cancel, the option) and fields' buffers.
int gift_dialog_window();
int gift_mail_button();
int gift_save_button();
int gift_cancel_button();
int gift_option_button();
