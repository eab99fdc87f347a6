#pragma once
// The program-wide way to tell the player something: a line on the system line at the lower left
// of the game area, which also goes into the journal.

#include <cstdint>
#include <functional>
#include <string>

class CBarkGump;
class CUnicodeBarkGump;

// An ownerless 8-bit overhead text in an ASCII font; null (nothing shown, nothing journaled) when
// the font is not loaded. Lines in font 8 are shown but not journaled.
CBarkGump* ShowSystemMessage(int hue, int font, const char* text);
// An ownerless UTF-16 overhead text in the bark font; the language is three letters (null: "enu").
CUnicodeBarkGump* ShowSystemMessageW(int hue, int font, const char16_t* text, const char* language = nullptr);

// Test support: sees every 8-bit system line asked for (whether its font is loaded or not), so the
// tests of its many callers can read them without fonts. Nothing in the program sets it.
using SystemMessageSink = std::function<void(int hue, int font, const std::string& text)>;
SystemMessageSink SetSystemMessageSink(SystemMessageSink sink);
