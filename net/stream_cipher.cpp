/*
 * Encrypts or decrypts bytes in place by XOR with a keystream, so applying the same stretch twice
 * restores the data. CStreamCipher makes the keystream with Twofish, encrypting its block again
 * whenever it is used up. CReceiveMask XORs with a short repeating mask, the MD5 digest of one
 * keystream block.
 */
#include "net/stream_cipher.h"

#include <algorithm>
#include <cstring>

#include <nettle/md5.h>

#include "net/byte_order.h"

namespace {

// Eight bytes at a time: the keystream XOR should cost little beside the block encryption.
void XorBytes(uint8_t* data, const uint8_t* key, size_t n)
{
    size_t i = 0;
    // Copying through memcpy allows unaligned pointers. With n = 13, one round does 8 bytes and
    // the loop below the other 5.
    for (; i + 8 <= n; i += 8) {
        uint64_t d, k;
        std::memcpy(&d, data + i, 8);
        std::memcpy(&k, key + i, 8);
        d ^= k;
        std::memcpy(data + i, &d, 8);
    }
    for (; i < n; ++i)
        data[i] ^= key[i];
}

} // namespace

CStreamCipher::CStreamCipher()
{
    // A defined (all-zero key) state, so that use before SetKey is deterministic.
    SetKey(0);
}

void CStreamCipher::Reset()
{
    // Only the position moves: the block held now is used again. Getting back to the first block
    // takes SetKey.
    m_position = 0;
}

void CStreamCipher::SetKey(uint32_t keyValue)
{
    std::array<uint8_t, 16> key {};
    // Repeats the value four times: 0x01020304 gives 01 02 03 04 in each quarter.
    for (size_t i = 0; i < key.size(); i += 4)
        StoreBigEndian32(key.data() + i, keyValue);
    twofish_set_key(&m_twofish, key.size(), key.data());
    for (size_t i = 0; i < m_block.size(); ++i)
        m_block[i] = static_cast<uint8_t>(i);
    twofish_encrypt(&m_twofish, m_block.size(), m_block.data(), m_block.data());
    m_position = 0;
}

void CStreamCipher::NextBlock()
{
    // ECB over the 256 bytes: 16 independent Twofish blocks.
    twofish_encrypt(&m_twofish, m_block.size(), m_block.data(), m_block.data());
    m_position = 0;
}

void CStreamCipher::Apply(std::span<uint8_t> bytes)
{
    uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        if (m_position >= kKeystreamBlockSize)
            NextBlock();
        // At position 200, a call for 100 bytes takes 56 here, then 44 from the next block.
        const size_t n = std::min(left, kKeystreamBlockSize - m_position);
        XorBytes(p, m_block.data() + m_position, n);
        p += n;
        left -= n;
        m_position += n;
    }
}

void CReceiveMask::SetFromKeystream(std::span<const uint8_t, kKeystreamBlockSize> firstBlock)
{
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, firstBlock.size(), firstBlock.data());
    md5_digest(&md5, m_mask.size(), m_mask.data());
    m_counter = 0;
}

void CReceiveMask::Apply(std::span<uint8_t> bytes)
{
    // The counter carries on between calls, so splitting the data differently gives the same
    // result.
    for (uint8_t& b : bytes)
        b ^= m_mask[m_counter++ % kReceiveMaskSize];
}
