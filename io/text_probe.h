// Probes of io/text.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "io/text.h"

// Replaces the text held in a block from io_mem_alloc: the old block is reused
// when large enough, else freed. Null text counts as "". Returns the block.
char* io_strset(char* old, const char* text);
// Replaces every from in text by to.
void io_replace_char(char* text, char from, char to);
// The iconv name of the game's character set ("WINDOWS-1252").
const char* io_text_charset();
