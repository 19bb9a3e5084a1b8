// The browser's side of the platform layer: what the page's loader lends the
// module (imports of the "vindral" module) and what it calls in it. Only the
// web build includes this header.
#pragma once
#include <cstdint>

#define WEB_IMPORT(name) __attribute__((import_module("vindral"), import_name(#name)))
#define WEB_EXPORT(name) __attribute__((export_name(#name)))

extern "C" {
// Milliseconds since the page began (the browser's animation clock).
WEB_IMPORT(now) double web_now();
// Copies the rectangles (left, top, right, bottom) of the frame buffer to the
// canvas. top is the top row's address, pitch its (negative) step to the next.
WEB_IMPORT(present) void web_present(const uint8_t* top, int32_t pitch, const int32_t* rects, int32_t count);
// A message for the player, in UTF-8, shown over the page.
WEB_IMPORT(message) void web_message(const char* utf8, int32_t fatal);
// Opens a web address in a new tab (the present's link).
WEB_IMPORT(open_link) void web_open_link(const char* utf8);
// The mouse pointer's look: 0 arrow, 1 wait, 2 the game's own hand.
WEB_IMPORT(cursor) void web_cursor(int32_t kind);
// Size of a picture the page decoded before the module started, found by its
// length and hash; 0 when the page has none such.
WEB_IMPORT(picture_size)
int32_t web_picture_size(int32_t length, uint32_t hash, int32_t* width, int32_t* height);
// Copies that picture's pixels, rows top first, pitch bytes apart: blue, green
// and red bytes for three channels, grey for one.
WEB_IMPORT(picture_pixels)
void web_picture_pixels(int32_t length, uint32_t hash, uint8_t* out, int32_t pitch, int32_t channels);
// Draws one character with the canvas's own text drawing into a coverage
// bitmap (one byte a pixel, width bytes a row) and returns its advance;
// the cell's height is px, ascent in *ascent. Flags: 1 italic, 2 bold, 8.. the family.
WEB_IMPORT(glyph)
int32_t web_glyph(uint32_t code, int32_t px, int32_t flags, uint8_t* out, int32_t width, int32_t height);
// The font's ascent and cell height for a character height of px.
WEB_IMPORT(font_metrics) void web_font_metrics(int32_t px, int32_t flags, int32_t* ascent, int32_t* descent);
}
