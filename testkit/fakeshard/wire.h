#pragma once
// Messages as they travel: big-endian fields, the length word of a variable-length message set by
// Var; and the form the dispatcher hands to a handler.

#include <cstdint>
#include <string>
#include <vector>

namespace fakeshard {

class Wire {
public:
    explicit Wire(uint8_t id, bool variable = false)
    {
        bytes_.reserve(64);
        bytes_.push_back(id);
        if (variable) {
            bytes_.push_back(0);
            bytes_.push_back(0);
        }
    }
    Wire& U8(uint8_t v)
    {
        bytes_.push_back(v);
        return *this;
    }
    Wire& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    Wire& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    // Exactly `field` bytes: the text cut to fit, then NULs.
    Wire& Text(const std::string& text, size_t field)
    {
        for (size_t i = 0; i < field; ++i)
            bytes_.push_back(i < text.size() ? uint8_t(text[i]) : 0);
        return *this;
    }
    // Bytes as they are (a record built apart, a block).
    Wire& Raw(const std::vector<uint8_t>& bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    std::vector<uint8_t> Fixed() const { return bytes_; }
    std::vector<uint8_t> Var() const
    {
        std::vector<uint8_t> out = bytes_;
        out[1] = uint8_t(out.size() >> 8);
        out[2] = uint8_t(out.size());
        return out;
    }

private:
    std::vector<uint8_t> bytes_;
};

// A message as the dispatcher delivers it: a variable length word in host order.
std::vector<uint8_t> Delivered(std::vector<uint8_t> message);

} // namespace fakeshard
