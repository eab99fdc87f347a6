#pragma once
// Little-endian integer reads from bounded byte spans: the data files are read field by field, never by casting.

#include <cstddef>
#include <cstdint>
#include <span>

namespace data {

// Each reader gives 0 when the field does not lie wholly inside the span.
inline uint8_t ReadU8(std::span<const uint8_t> bytes, size_t at)
{
    return at < bytes.size() ? bytes[at] : 0;
}

inline uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 2)
        return 0;
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4)
        return 0;
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8)
        | (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline int16_t ReadI16(std::span<const uint8_t> bytes, size_t at) { return static_cast<int16_t>(ReadU16(bytes, at)); }
inline int32_t ReadI32(std::span<const uint8_t> bytes, size_t at) { return static_cast<int32_t>(ReadU32(bytes, at)); }

inline void PutU16(uint8_t* out, uint16_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(uint8_t* out, uint32_t v)
{
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace data
