#pragma once
// CNarrowString: the owned 8-bit text, grown 64 bytes beyond the need whenever it reallocates.

#include <cstdint>

// A heap buffer of bytes with an explicit length, a grow step of 64 and a recorded capacity. A null buffer is the
// empty text; length is recounted after every change and capacity never shrinks.
class CNarrowString {
public:
    // No buffer; nothing is allocated.
    CNarrowString() = default;
    // A null text gives a null buffer; otherwise length + 64 bytes are allocated.
    explicit CNarrowString(const char* text);
    CNarrowString(const CNarrowString& other);
    CNarrowString(CNarrowString&& other) noexcept;
    ~CNarrowString();

    static CNarrowString FromText(const char* text) { return CNarrowString(text); }

    CNarrowString& operator=(const CNarrowString& other) { return Assign(other.buffer_); }
    CNarrowString& operator=(CNarrowString&& other) noexcept;

    // Null empties the text in place.
    CNarrowString& Assign(const char* text);
    // Returns the buffer; a null or empty text changes nothing.
    char* Append(const char* text);
    CNarrowString& AppendText(const char* text);
    // The "%d" text of the value.
    CNarrowString& AppendInt(int32_t value);

    char* GetBuffer() { return buffer_; }
    const char* GetBuffer() const { return buffer_; }
    int32_t Length() const { return length_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowStep() const { return growStep_; }

private:
    void Rescan();
    void ReplaceBuffer(char* buffer, int32_t capacity);

    char* buffer_ = nullptr;
    int32_t length_ = 0;
    int32_t growStep_ = 64;
    int32_t capacity_ = 0;
};
