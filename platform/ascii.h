#pragma once
// Character tests for ASCII text that must not depend on the C locale (settings, tables, stored values).

namespace platform {

// The value of one hexadecimal digit (either case); -1 for anything else.
constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The lower-case form of an ASCII capital; every other byte as it is.
constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}
