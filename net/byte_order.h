#pragma once
// Byte-at-a-time loads and stores at a stated byte order, for wire fields and in-memory length words.

#include <bit>
#include <cstdint>

inline uint16_t LoadBigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t LoadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBigEndian16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

inline void StoreBigEndian32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Host order is only ever used for the length word of a message held in memory (see message_table.h).
inline uint16_t LoadHostOrder16(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    else
        return LoadBigEndian16(p);
}

inline void StoreHostOrder16(uint8_t* p, uint16_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
    } else {
        StoreBigEndian16(p, value);
    }
}
