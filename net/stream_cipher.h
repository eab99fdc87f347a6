#pragma once
// The game-phase ciphers: CStreamCipher, a Twofish keystream XORed into every byte the client sends,
// and CReceiveMask, the 16-byte MD5 digest of the first keystream block that the server stream is
// masked with. Like the login cipher they only scramble: the key is the seed, sent in the clear.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <nettle/twofish.h>

inline constexpr size_t kKeystreamBlockSize = 256;
inline constexpr size_t kReceiveMaskSize = 16;

class CStreamCipher {
public:
    CStreamCipher();
    // Position 0 (the current block is kept; SetKey starts a new stream).
    void Reset();
    // Twofish-128 keyed with the 4 bytes of keyValue, most significant first (the order the seed is
    // sent), repeated four times. Keystream block 0 is the bytes 0..255 encrypted as 16 independent
    // blocks; each later block is the previous one encrypted the same way. Position 0.
    void SetKey(uint32_t keyValue);
    // XORs the bytes in place with the keystream, continuing where the last call stopped.
    void Apply(std::span<uint8_t> bytes);
    void Apply(uint8_t* bytes, size_t count) { Apply(std::span<uint8_t>(bytes, count)); }

    std::span<const uint8_t, kKeystreamBlockSize> GetKeystreamBlock() const { return m_block; }
    // 0 to 256 within the current block.
    size_t GetPosition() const { return m_position; }

private:
    void NextBlock();

    twofish_ctx m_twofish {};
    std::array<uint8_t, kKeystreamBlockSize> m_block {};
    size_t m_position = 0;
};

class CReceiveMask {
public:
    // The MD5 digest of keystream block 0; the counter restarts at 0.
    void SetFromKeystream(std::span<const uint8_t, kKeystreamBlockSize> firstBlock);
    // Counter 0, mask kept.
    void Reset() { m_counter = 0; }
    // Byte i of the game-phase stream, counted across calls, is XORed with mask[i mod 16].
    void Apply(std::span<uint8_t> bytes);

    const std::array<uint8_t, kReceiveMaskSize>& GetMask() const { return m_mask; }
    // Unsigned so that it wraps cleanly (2^32 is a multiple of 16) on a long-lived connection.
    uint32_t GetCounter() const { return m_counter; }

private:
    std::array<uint8_t, kReceiveMaskSize> m_mask {};
    uint32_t m_counter = 0;
};
