#pragma once
// The fixed constants of the login cipher and of the stream-key alteration, kept in one place.
//
// These values are not secrets: the login server must use the same ones, and anyone who sees the
// seed go by can undo both client ciphers. They only scramble the stream; nothing relies on them
// for confidentiality. They are settings with fixed defaults so that a deployment whose server
// uses other values changes them here (or through the settings layer) and nowhere else.

#include <array>
#include <cstdint>

struct CCipherSettings {
    // XORed into the four 16-bit halves of the login key words when they are derived from the seed:
    // word 0 high, word 0 low, word 1 high, word 1 low.
    std::array<uint16_t, 4> keyHalves { 0x9B05, 0x688C, 0x1F83, 0xD9AB };
    // XORed into key word 0 at each step, then twice into key word 1 (first and second shift).
    uint32_t stepWord0 = 0x6A09E667;
    uint32_t stepWord1First = 0xBB67AE85;
    uint32_t stepWord1Second = 0x3C6EF372;
    // XORed into the seed to make the stream-cipher key of a connection without the game-server flag.
    uint32_t streamKeyAlteration = 0xA54FF53A;

    bool operator==(const CCipherSettings&) const = default;
};

// The settings in force; the defaults above until SetCipherSettings replaces them. A connection
// takes them when it is seeded, so a change applies from the next connect.
const CCipherSettings& GetCipherSettings();
void SetCipherSettings(const CCipherSettings& settings);
