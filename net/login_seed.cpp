/*
 * Holds the current connection seed and turns a seed into its four wire bytes or the stream
 * cipher's key.
 */
#include "net/login_seed.h"

#include "net/byte_order.h"

namespace {
// 0 counts as no seed; TakeSeedForConnect then fills it.
uint32_t g_connectionSeed = 0;
}

uint32_t GetConnectionSeed()
{
    return g_connectionSeed;
}

void SetConnectionSeed(uint32_t seed)
{
    g_connectionSeed = seed;
}

std::array<uint8_t, 4> EncodeSeed(uint32_t seed)
{
    std::array<uint8_t, 4> bytes {};
    StoreBigEndian32(bytes.data(), seed);
    return bytes;
}

uint32_t GetStreamCipherKey(uint32_t seed, bool gameServer, const CCipherSettings& settings)
{
    return gameServer ? seed : seed ^ settings.streamKeyAlteration;
}
