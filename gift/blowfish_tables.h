// The cipher's fixed starting tables (their values are in blowfish_tables.cpp).
#pragma once
#include <cstdint>

extern const uint32_t kBlowfishP[18];
extern const uint32_t kBlowfishS[4][256];
