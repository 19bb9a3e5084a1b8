// The data pack: every read-only resource of the game (images, fonts, curves,
// the default skin and language files) lives in one "PCK2" archive, or in a
// plain directory standing in for one. A name is turned into a file index once;
// members are then read by index, one member open at a time.
#pragma once
#include <cstdint>
#include <cstdio>

// Packs that can be open at once.
constexpr int MAX_DATAPACKS = 32;
// Distinct names that can be asked for over the life of the game.
constexpr int MAX_FILEINFOS = 512;

// Opens an archive pack, or a directory pack when the name contains "@" (the
// directory is the text before it). Returns 1; a missing or damaged pack ends the game.
int dp_open(const char* name);
// The file index of a member name (letter case counts). Not found: -1 when
// must_exist is 0, else the game ends.
int dp_get_index(const char* name, int must_exist);
// The member's name as it was asked for.
const char* dp_get_name(int index);
// The member's size in bytes.
uint32_t dp_get_size(int index);
// Opens the member for reading at its first byte and returns the stream, or
// null when a directory pack's file has gone. Only one member may be open.
FILE* dp_fopen(int index);
// Moves the open member to position bytes from its first byte.
void dp_fseek(uint32_t position);
// Reads exactly count bytes of the open member; a short read, or one running
// past the member's end, ends the game.
void dp_fread(void* buffer, uint32_t count);
// Closes the open member.
void dp_fclose();
// The whole member in a new block (io_mem_alloc), its size in *size when
// given. The game's default loader.
void* dp_load(int index, uint32_t* size = nullptr);
// Copies the member to the plain file path (written aside, then renamed over
// any old file); 1 on success, 0 on failure with the old file untouched.
int dp_extract(int index, const char* path);
// Closes every pack and forgets every name.
void dp_done();
