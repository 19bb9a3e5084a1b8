// The language and help files of "sfiles/ml": those the player put into the
// game directory and those shipped with the game. A file of the same name in
// the game directory stands in for the shipped one.
#pragma once

// Most files one listing holds; more are left out (and logged).
constexpr int ML_MAX_FILES = 64;
// Longest file name kept, with its terminator.
constexpr int ML_NAME_SIZE = 128;

// The names found by ml_find, sorted without regard to letter case.
struct ml_list {
  int count;
  char names[ML_MAX_FILES][ML_NAME_SIZE];
};

// A new, filled list (io_mem_free it) of the plain files in "sfiles/ml" whose
// names end in ext (".ini", ".html"; letter case ignored), each name once.
ml_list* ml_find(const char* ext);
// The path a file of "sfiles/ml" is read from: the game directory's copy when
// there is one, else the shipped one. out holds at least 1024 characters.
void ml_path(const char* name, char* out, int size);
// 1 when name is a plain file name, fit to stand in "sfiles/ml": not empty, no
// directory part, not hidden, no control characters.
int ml_name_ok(const char* name);
