// Sending a file by e-mail through the desktop's mail program (xdg-email): the
// player's mail program opens with the subject, the text and the attachment,
// and asks for the recipient itself.
#pragma once

// Looks for the mail program (called when the game window opens).
void io_mail_init();
// 1 when mail can be sent ("MAPI OK" on the splash), else 0 ("MAPI NO").
int io_mail_available();
// Hands a message to the mail program; attachment may be null or empty. The
// attachment is sent from a copy the game keeps for a day, so the caller may
// delete its file at once. 1 when the mail program took it; the result text
// says what happened either way.
int io_mail_send(const char* subject, const char* text, const char* attachment);
// The text of the last send: "<what happened>\nResult code:<code>".
const char* io_mail_result();
// Forgets the mail program (called when the game window closes).
void io_mail_done();
