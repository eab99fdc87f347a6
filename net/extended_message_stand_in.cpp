#include "net/extended_message_stand_in.h"

#include <cstdint>

void SetStatusGumpLocks(uint32_t, int, int, int) { }
void HandleHouseDesignRevision(CMessageReader&) { }
void HandleHouseCustomisation(CMessageReader&) { }
