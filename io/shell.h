// Handing documents and addresses to the desktop, and the desktop wallpaper.
#pragma once

// Opens a file or a web address with the desktop's own program (xdg-open),
// waiting a moment for its answer. When that cannot be done (no xdg-open, or
// it ends with an error: no browser) shows the error box naming target, puts
// the address on the clipboard and returns 0; 1 when it was handed over.
int io_shell_open(const char* target);
// Copies the picture at path (a BMP) into the game directory as name + ".bmp"
// and makes it the desktop wallpaper with the desktop's own tool: gsettings on
// GNOME-family desktops, xfconf-query on Xfce, plasma-apply-wallpaperimage on
// KDE, feh where none of those did it. 1 when one of them succeeded.
int io_set_wallpaper(const char* path, const char* name);
// The file:// address of an absolute path, with unsafe bytes percent-encoded.
void io_file_uri(const char* path, char* out, int size);
