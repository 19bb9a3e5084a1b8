// The game's one general-purpose random generator, the same linear
// congruential sequence everywhere: the shuffle of a new game, the random
// settings of the create room, new box positions on the shelf. It starts at 1
// when the program starts and is never reseeded, so what one room draws
// moves the sequence on for the others.
#pragma once

// Largest value rt_rand returns.
constexpr int RT_RAND_MAX = 0x7FFF;

// The next value, 0 ... RT_RAND_MAX.
int rt_rand();
// The next value taken modulo n; 0 for n <= 0 (a value is still drawn).
int rt_rand_mod(int n);
// Sets the state (1 is the start state of a run).
void rt_srand(unsigned int seed);
