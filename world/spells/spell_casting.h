#pragma once
// Casting spells and the spellbook messages: the cast request, the request to open a spellbook, and
// the server's spellbook contents and spell marks (extended message sub-commands 0x1B and 0x25).

#include <cstdint>

class CMessageReader;

// Sends the cast (extended message 0x1C: from the book when the serial is not 0, else without a
// book); with remember the spell becomes the last spell. With AutoCastSpellTarget on and a target
// selected, the macro engine waits for the server's target cursor and the target lists answer it.
void CastSpell(int spellId, uint32_t bookSerial, bool remember);
// Counts the casts sent, so a waiter for one cast's cursor can tell that a later cast came.
uint32_t GetCastCount();
// Asks the server to open the player's spellbook of a kind (text command 67 with "1" to "6" for the
// kinds 1, 2, 3, 5, 6 and 7); another kind sends nothing.
void RequestOpenSpellbook(int kind);

// 0x1B, read after the sub-command: u16 (not used); u32 book serial; u16 book graphic (not used);
// u16 first spell id; 8 bytes of content, bit 0 of byte 0 first. A spellbook item gets the spells
// of the set bits, and the open spellbook windows are refreshed.
void HandleSpellbookContentMessage(CMessageReader& reader);
// 0x25, read after the sub-command: u16 spell id; byte mark. The spell's mark is set or cleared,
// and the spellbook windows and the spell's icons are drawn again.
void HandleSpellMarkMessage(CMessageReader& reader);
