// The desktop's open and save dialogs, and the player's folders.
//
// A filter is a list of pairs, description then patterns separated by ";",
// each ended by a zero, the list by a second zero:
//   "Midi Files\0*.mid;*.midi\0\0". Patterns ignore letter case.
//
// Automated runs set VINDRAL_DIALOG_ANSWERS to a text file of answers, one per
// line, used from the top (a used line is removed): a path answers the dialog,
// "cancel" cancels it, and no line left cancels too. No dialog is shown then.
#pragma once

// Folder ids of io_special_folder.
enum { IO_FOLDER_DOCUMENTS = 5, IO_FOLDER_MUSIC = 13, IO_FOLDER_PICTURES = 39 };

// Asks for an existing file. path holds the folder or file to start from (or
// ""); on OK it receives the chosen path and title the file name part. 0 when
// cancelled or when the dialog cannot be shown.
int io_open_dialog(char* path, int path_size, char* title, int title_size, const char* filter);
// Asks for a file to write, starting from the name or path in path, asking
// before an existing file is replaced. A name typed without extension gets
// the first pattern's (".mid" from "*.mid"). 0 when cancelled.
int io_save_dialog(char* path, int path_size, char* title, int title_size, const char* filter);
// The player's documents (or music, or pictures) folder from the XDG user
// directories, else the home directory. 1 with the path in out; "" on failure.
int io_special_folder(int id, char* out, int size);
