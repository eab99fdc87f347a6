/*
 * Keeps one process-wide state, 1 until seeded, that each draw advances.
 */
#include "app/shared_random.h"

namespace {
uint32_t g_state = 1;
}

void SeedSharedRandom(uint32_t seed) { g_state = seed; }

int NextSharedRandom()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}
