#pragma once
// The character-name rules: the characters a name may hold, its separators, the reserved titles
// it may not begin with and the listed words it may not contain as whole words.

#include <string_view>

// Blank, hyphen, period or apostrophe.
bool IsNameSeparator(char c);
// Anything but a letter A-Z or a-z, a blank, an apostrophe, a hyphen or a period.
bool IsNameCharInvalid(char c);
// True when the name is refused.
bool IsCharacterNameRejected(std::string_view name);
