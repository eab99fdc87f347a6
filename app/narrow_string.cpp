/*
 * Holds a zero-ended text in one heap block and replaces the block only when a new text does not
 * fit. Assign and Append copy the bytes in, write the end mark and then Rescan, so the length
 * follows what the buffer holds.
 */
#include "app/narrow_string.h"

#include <cstdio>
#include <cstring>

CNarrowString::CNarrowString(const char* text)
{
    if (!text)
        return;
    size_t n = std::strlen(text);
    buffer_ = new char[n + growStep_];
    // The recorded capacity includes the end mark: "abc" gets 3 + 64 = 67 bytes.
    capacity_ = static_cast<int32_t>(n + growStep_);
    std::memcpy(buffer_, text, n + 1);
    Rescan();
}

// The copy gets a block sized from its own length + 64, not the other's capacity.
CNarrowString::CNarrowString(const CNarrowString& other)
    : CNarrowString(other.buffer_)
{
}

CNarrowString::CNarrowString(CNarrowString&& other) noexcept
    : buffer_(other.buffer_)
    , length_(other.length_)
    , capacity_(other.capacity_)
{
    // Without this both destructors would delete the same block.
    other.buffer_ = nullptr;
    other.length_ = 0;
    other.capacity_ = 0;
}

CNarrowString::~CNarrowString()
{
    delete[] buffer_;
    buffer_ = nullptr;
}

CNarrowString& CNarrowString::operator=(CNarrowString&& other) noexcept
{
    if (this != &other) {
        delete[] buffer_;
        buffer_ = other.buffer_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.buffer_ = nullptr;
        other.length_ = 0;
        other.capacity_ = 0;
    }
    return *this;
}

void CNarrowString::Rescan() { length_ = buffer_ ? static_cast<int32_t>(std::strlen(buffer_)) : 0; }

// Takes ownership of the new block. The length is stale until the caller runs Rescan.
void CNarrowString::ReplaceBuffer(char* buffer, int32_t capacity)
{
    delete[] buffer_;
    buffer_ = buffer;
    capacity_ = capacity;
}

CNarrowString& CNarrowString::Assign(const char* text)
{
    if (!text) {
        if (buffer_)
            buffer_[0] = 0;
        length_ = 0;
        return *this;
    }
    size_t n = std::strlen(text);
    // A null buffer has capacity 0, so even "" allocates here.
    if (static_cast<size_t>(capacity_) < n + 1) {
        // A text that does not fit cannot lie inside this buffer, so the old one can go first.
        ReplaceBuffer(new char[n + growStep_], static_cast<int32_t>(n + growStep_));
    }
    // The text may be a tail of this buffer, so the ranges can overlap.
    std::memmove(buffer_, text, n);
    buffer_[n] = 0;
    Rescan();
    return *this;
}

char* CNarrowString::Append(const char* text)
{
    if (!text || !text[0])
        return buffer_;
    size_t n = std::strlen(text);
    if (static_cast<size_t>(capacity_) < length_ + n + 1) {
        size_t bytes = length_ + n + growStep_;
        char* grown = new char[bytes];
        if (length_)
            std::memcpy(grown, buffer_, length_);
        // Copied before the old block is deleted, since the text may point into it.
        std::memcpy(grown + length_, text, n);
        grown[length_ + n] = 0;
        ReplaceBuffer(grown, static_cast<int32_t>(bytes));
    } else {
        std::memmove(buffer_ + length_, text, n);
        buffer_[length_ + n] = 0;
    }
    Rescan();
    return buffer_;
}

CNarrowString& CNarrowString::AppendText(const char* text)
{
    Append(text);
    return *this;
}

CNarrowString& CNarrowString::AppendInt(int32_t value)
{
    char text[256];
    std::snprintf(text, sizeof text, "%d", value);
    Append(text);
    return *this;
}
