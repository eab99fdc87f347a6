#pragma once
// CWideString: the owned 16-bit text every player-visible string is built in, with exact growth rules.

#include <cstdint>

// A heap buffer of char16_t with an explicit length, a grow step (always 1) and a recorded capacity. A null buffer
// is the empty text. Length is recounted by scanning after every change. Units are handled one at a time (a
// surrogate pair is two units). Pointers obtained from a string (GetBuffer, Append, At) stay valid until its next
// change. Capacity only grows: assignment reallocates to length + grow step when the text does not fit, appending a
// text to old length + added length + grow step, appending one unit to exactly length + 2.
class CWideString {
public:
    // The empty text in a one-unit buffer.
    CWideString();
    // Copies the other's text into an exact buffer; a null buffer stays null.
    CWideString(const CWideString& other);
    // Takes the other's buffer; the other is left with none (the empty text).
    CWideString(CWideString&& other) noexcept;
    // A null text gives a null buffer; otherwise as Assign.
    explicit CWideString(const char16_t* text);
    // Widens each byte into an exact buffer of length + 1 units; a null text gives a null buffer.
    explicit CWideString(const char* text);
    ~CWideString();

    static CWideString FromWide(const char16_t* text) { return CWideString(text); }
    static CWideString FromNarrow(const char* text) { return CWideString(text); }

    CWideString& operator=(const CWideString& other) { return AssignString(other); }
    CWideString& operator=(CWideString&& other) noexcept;

    // Null empties the text in place (the buffer and capacity stay).
    CWideString& Assign(const char16_t* text);
    CWideString& AssignString(const CWideString& other);
    CWideString& AssignNarrow(const char* text);
    // The "%d" text of the value.
    CWideString& AssignInt(int32_t value);

    // Returns the buffer (null when there is none). A null or empty text changes nothing.
    char16_t* Append(const char16_t* text);
    CWideString& AppendString(const CWideString& other);
    CWideString& AppendWide(const char16_t* text);
    CWideString& AppendInt(int32_t value);
    // Appending the zero unit leaves the text unchanged (the buffer may still grow).
    CWideString& AppendChar(char16_t unit);
    // The text becomes other's text followed by this one's.
    CWideString& Prepend(const CWideString& other);
    // This text followed by the argument, in one string shared by every call: each call overwrites it, so the
    // caller copies or uses the result before calling again. The same pointer is returned every time.
    const CWideString* Concat(const char16_t* text) const;

    // Equal with only 'A' to 'Z' folded to 'a' to 'z'; a null buffer is the empty text.
    bool Equals(const CWideString& other) const;
    bool NotEquals(const CWideString& other) const { return !Equals(other); }
    // True when every unit of this text equals the byte at the same place of text (exact); false for a null buffer.
    bool IsPrefixOfNarrow(const char* text) const;
    // 1 when text is an exact prefix of this text, else 0 (also for a null buffer).
    int StartsWithNarrow(const char* text) const;
    bool IsEmpty() const { return !buffer_ || buffer_[0] == 0; }

    char16_t* GetBuffer() { return buffer_; }
    const char16_t* GetBuffer() const { return buffer_; }
    // The unit at index, or a shared zero unit when index is not below the length.
    const char16_t* At(uint32_t index) const;
    int32_t Length() const { return length_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowStep() const { return growStep_; }

    // ASCII letters only; every other unit is left as it is.
    CWideString& ToUpper();
    CWideString& ToLower();
    // Upper-cases 'a' to 'z' at the start and after a line feed, a space, '-' or '['.
    CWideString& CapitalizeWords();
    // out becomes the text after the first c; empty when c does not occur.
    void GetTextAfterChar(CWideString& out, char16_t c) const;
    // Reads "[low-high]": both 0 without a '['. Units are not checked for being digits (each adds unit - '0').
    void ParseBracketRange(int32_t& low, int32_t& high) const;
    // Drops the last unit when it equals c: 1, else 0.
    int RemoveTrailingChar(char16_t c);

private:
    void Rescan();
    void ReplaceBuffer(char16_t* buffer, int32_t capacity);

    char16_t* buffer_ = nullptr;
    int32_t length_ = 0;
    int32_t growStep_ = 1;
    int32_t capacity_ = 0;
};
