#pragma once
// The login cipher: a two-word shift register, keyed by the seed, XORed into every byte the client
// queues while a connection is in its login phase.
//
// The keystream depends only on the seed, never on the data, so the same object with the same seed
// also undoes it (the test shard does exactly that).

#include <cstddef>
#include <cstdint>
#include <span>

#include "net/cipher_settings.h"

class CLoginCipher {
public:
    // Both key words 0.
    void Reset();
    // Derives key words 0 and 1 from the seed; the step constants are taken from settings too.
    void SetSeed(uint32_t seed, const CCipherSettings& settings = GetCipherSettings());
    // One byte through the cipher: XORed with the low byte of key word 0, then both words step.
    uint8_t Apply(uint8_t byte);
    void Apply(std::span<uint8_t> bytes);

    uint32_t GetKeyWord0() const { return m_keyWord0; }
    uint32_t GetKeyWord1() const { return m_keyWord1; }

private:
    void Step();

    uint32_t m_keyWord0 = 0;
    uint32_t m_keyWord1 = 0;
    uint32_t m_stepWord0 = 0;
    uint32_t m_stepWord1First = 0;
    uint32_t m_stepWord1Second = 0;
};
