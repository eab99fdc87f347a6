#pragma once
// The client's shared pseudo-random generator: one linear congruential sequence used on the main thread.

#include <cstdint>

// Restarts the sequence; every later draw on the main thread follows from this seed.
void SeedSharedRandom(uint32_t seed);
// The next value, 0 to 32767: state = state x 214013 + 2531011 (mod 2^32), value = bits 16 to 30 of the state.
int NextSharedRandom();
