// Probes of data/ini.h: what the tests read and set inside it beyond its interface.
// Only the module itself and the tests include it.
#pragma once
#include "data/ini.h"

// Three integers x y z, stored in the order a = x, c = y, b = z.
int ini_get_int3(const char* file, const char* section, const char* key, int* out_a, int* out_b, int* out_c);
// Writes "a c b", the order ini_get_int3 reads back.
void ini_set_int3(const char* file, const char* section, const char* key, int a, int b, int c);
