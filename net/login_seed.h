#pragma once
// The connection seed: the 4 bytes the client sends right after connecting, which key both ciphers.

#include <array>
#include <cstdint>

#include "net/cipher_settings.h"

// The seed held by the network layer; a redirect stores the key it carries here.
uint32_t GetConnectionSeed();
void SetConnectionSeed(uint32_t seed);

// The seed for a new connection. A stored seed of 0 is replaced by localAddress() (the local IPv4
// address in host order, 0 when it does not resolve), which then stays the seed for later connects.
template <typename LocalAddressFn>
uint32_t TakeSeedForConnect(LocalAddressFn&& localAddress)
{
    if (GetConnectionSeed() == 0)
        SetConnectionSeed(localAddress());
    return GetConnectionSeed();
}

// The seed as sent: most significant byte first.
std::array<uint8_t, 4> EncodeSeed(uint32_t seed);

// The stream-cipher key value of a connection: the seed itself on a game-server connection,
// otherwise the seed altered by the protocol constant.
uint32_t GetStreamCipherKey(uint32_t seed, bool gameServer, const CCipherSettings& settings = GetCipherSettings());
