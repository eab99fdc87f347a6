#pragma once
// Colour names and values of the text markup, turned into 15-bit colours.

#include <cstdint>
#include <string_view>

// The colour of the first markup colour name the text begins with (letters compared without regard
// to case), or -1.
int32_t ParseColorName(std::u16string_view text);
// "#rrggbb" gives the 15-bit colour (each channel / 8); a text beginning with a digit or a sign gives
// its signed decimal number ('-' flips the sign, '+' is skipped, any other character ends it);
// anything else gives -1.
int32_t ParseColorValue(std::u16string_view text);
