#pragma once
// The readers of the extended message's sub-commands whose owners are not built yet: each takes
// the reader positioned after the sub-command and reads nothing. The owners replace these with the
// same names.

#include <cstdint>

class CMessageReader;

// 0x03: the help mail through the messenger link.
void SendHelpMail(CMessageReader& reader);
// 0x14: the context menu of an object.
void ReadPopupMenu(CMessageReader& reader);
// 0x17: the help window.
void HandleHelpCommand(CMessageReader& reader);
// 0x19 with a lock byte: the status gump's three stat locks.
void SetStatusGumpLocks(uint32_t serial, int strength, int dexterity, int intelligence);
// 0x1B: a spellbook's spell list.
void ReadSpellbookContent(CMessageReader& reader);
// 0x1D: the house design cache check.
void HandleHouseDesignRevision(CMessageReader& reader);
// 0x20: house customisation.
void HandleHouseCustomisation(CMessageReader& reader);
// 0x21: clears the armed weapon ability.
void ClearActiveAbility();
// 0x25: a spell or ability icon's state.
void SetIconState(CMessageReader& reader);
