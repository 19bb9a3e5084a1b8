// The web present: the same puzzle, script and link as a present program,
// written as one web page that plays in any current browser, offline. The
// page carries the player (a WebAssembly module), a data pack trimmed to the
// play room, the box, the script and the link, each as base64 with its
// length and hash, and the loader that runs them on a canvas.
#pragma once

#include "gift/gift.h"

// The shipped files a web present is made from.
constexpr const char* GIFT_WEB_PAGE_FILE = "sfiles/web/page.html";
constexpr const char* GIFT_WEB_LOADER_FILE = "sfiles/web/loader.js";
constexpr const char* GIFT_WEB_PLAYER_FILE = "sfiles/web/player.wasm";
constexpr const char* GIFT_WEB_DATA_FILE = "sfiles/web/data.pck";

// Builds the web page at out_path from the box file, with the arguments of
// gift_build. 1 on success; on any failure nothing is left at out_path (an
// older file there stays as it was).
int gift_build_web(const char* out_path, const char* box_path, const char* name, const char* message,
                   const char* link, int charset, const char* const texts[GIFT_GIVEN_TEXTS]);
// FNV-1a over bytes: the page checks each part against it before use.
uint32_t gift_web_hash(const uint8_t* bytes, size_t length);
