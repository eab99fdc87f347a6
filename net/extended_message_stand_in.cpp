#include "net/extended_message_stand_in.h"

#include <cstdint>

void SendHelpMail(CMessageReader&) { }
void HandleHelpCommand(CMessageReader&) { }
void SetStatusGumpLocks(uint32_t, int, int, int) { }
