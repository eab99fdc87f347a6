#pragma once
// The cliloc table (numbered UTF-8 texts from cliloc.<code> files), lookups and ~N~ argument substitution.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/wide_string.h"

class CClilocTable {
public:
    // Loads a cliloc file through the install-folder reader; its records replace texts already held.
    // A file that cannot be read gives the error line "Couldn't open file (<name>)!".
    bool LoadFile(std::string_view fileName);
    // Parses records from bytes: a 6-byte header, then {u32 number, u8 flag, u16 length, text}. Returns the number
    // of records stored; a record whose text runs past the end of the data is dropped and ends the load.
    size_t LoadFromBytes(const uint8_t* data, size_t size);

    // The text of a number; a missing number gives "" when emptyWhenMissing, else the error text.
    void Lookup(CWideString& out, uint32_t number, bool emptyWhenMissing) const;
    void Lookup(std::u16string& out, uint32_t number, bool emptyWhenMissing) const;
    bool Contains(uint32_t number) const { return m_texts.count(number) != 0; }
    size_t GetSize() const { return m_texts.size(); }
    void Clear() { m_texts.clear(); }

private:
    // Texts stay in UTF-8 and are decoded per lookup.
    std::map<uint32_t, std::string> m_texts;
};

// The cliloc table of the running client (empty until the language is initialised).
CClilocTable& GetClilocTable();

// Fills out with the text of number; with flag 1 a missing number gives an empty string instead of the error text.
void GetClilocString(CWideString& out, uint32_t number, int reserved = 0, int flag = 0);

// Splits the TAB-separated argument text (at most 32 arguments) and substitutes them into text.
// A null or empty argument text leaves the text as it is.
void FormatClilocWithArgs(CWideString& text, const char16_t* arguments, uint32_t number, bool literal, bool filter);
// Replaces every ~N~ token of text with argument N (or a '#number' cliloc); on a bad token the whole text becomes
// the error text.
void FormatCliloc(
    CWideString& text, const std::vector<std::u16string>& arguments, uint32_t number, bool literal, bool filter);

constexpr size_t kMaxClilocArguments = 32;
constexpr size_t kMaxClilocTextBytes = 4080;
// A decoded lookup holds at most this many units.
constexpr size_t kMaxClilocUnits = 8191;
