// The layout of a present file, shared by the gift builder that writes it and
// the present's loader that reads it: the loader's own program image, then
// named entries ("LMPF", name length, name, data length, data), the last one
// ending the file. The readers here trust no number in the file: every length
// is checked against the file's size before anything is read or made.
#pragma once
#include <cstdint>
#include <cstdio>

// "LMPF" read as a little-endian integer.
constexpr int32_t GIFT_ENTRY_MAGIC = 0x46504D4C;
// Longest entry name; longer names mark a damaged present.
constexpr int GIFT_NAME_MAX = 64;
// Most entries a present may hold.
constexpr int GIFT_MAX_ENTRIES = 16;
// Largest script the loader deciphers.
constexpr long GIFT_SCRIPT_MAX = 64L * 1024;

// The entries of a present, in the order the builder writes them.
constexpr const char* GIFT_MARK_ENTRY = "ruzarodedu.tmp";
constexpr const char* GIFT_MARK_DATA = "RUZARODEDU";
constexpr const char* GIFT_PLAYER_ENTRY = "pbin.dat";
constexpr const char* GIFT_BOX_ENTRY = "puzzle.pzl";
constexpr const char* GIFT_SCRIPT_ENTRY = "index.scr";
constexpr const char* GIFT_LINK_ENTRY = "link.dat";
// The first key of every script.
constexpr const char* GIFT_SCRIPT_MAGIC = "VNLiteScript";

// One entry found in a present: its name and where its data lies.
struct gift_entry {
  char name[GIFT_NAME_MAX + 1];
  long offset;  // of the first data byte
  long length;
};

// Where a program image (an ELF file of either class) ends: past its headers,
// sections and segments, which is where data appended to it begins. -1 when
// the file is no ELF image or its tables point outside it.
long gift_image_end(FILE* f, long file_size);
// 1 when the name can be a file in a directory of the loader's: 1 to 64
// letters, digits, ".", "_" or "-", not starting with "." (so no "..").
int gift_entry_name_ok(const char* name, int length);
// Reads the entry whose header starts at offset. 1 with the entry when its
// name is usable and its data lies inside the file; 0 otherwise.
int gift_read_entry(FILE* f, long offset, long file_size, gift_entry* out);
// Reads the entries from offset to the end of the file into table (at most
// max). The count, or -1 when the entries do not end exactly at the end of
// the file, an entry is damaged or there are more than max.
int gift_read_entries(FILE* f, long offset, long file_size, gift_entry* table, int max);
// Checks that entries make a present: the mark entry first with its ten bytes,
// then the player, the box and the script, each once, and at most one link.
// Null when they do, else what is wrong, in words for the receiver.
const char* gift_check_entries(FILE* f, const gift_entry* table, int count);
// The entry of a name, or null.
const gift_entry* gift_find_entry(const gift_entry* table, int count, const char* name);
// 1 when a deciphered script is a settings text whose [MAIN] section has
// Magic=VNLiteScript (names in any letter case, blanks around them ignored).
int gift_script_ok(const char* text, long length);
