/*
 * One shared 32-bit state, advanced by a linear congruential step on each draw and replaced
 * outright by rt_srand.
 */
#include "puzzle/rtrand.h"

#include <cstdint>

namespace {

struct State {
  uint32_t state = 1;
};
State g;

}  // namespace

int rt_rand() {
  g.state = g.state * 214013u + 2531011u;
  // Only the state's upper bits are returned; e.g. state 0x12345678 gives 0x1234.
  return static_cast<int>((g.state >> 16) & RT_RAND_MAX);
}

int rt_rand_mod(int n) {
  int v = rt_rand();
  return n > 0 ? v % n : 0;
}

void rt_srand(unsigned int seed) { g.state = seed; }
