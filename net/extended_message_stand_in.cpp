#include "net/extended_message_stand_in.h"

#include <cstdint>

void SendHelpMail(CMessageReader&) { }
void ReadPopupMenu(CMessageReader&) { }
void HandleHelpCommand(CMessageReader&) { }
void SetStatusGumpLocks(uint32_t, int, int, int) { }
void ReadSpellbookContent(CMessageReader&) { }
void HandleHouseDesignRevision(CMessageReader&) { }
void HandleHouseCustomisation(CMessageReader&) { }
void ClearActiveAbility() { }
void SetIconState(CMessageReader&) { }
