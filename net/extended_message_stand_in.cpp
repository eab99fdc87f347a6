#include "net/extended_message_stand_in.h"

#include <cstdint>

void HandleHouseDesignRevision(CMessageReader&) { }
void HandleHouseCustomisation(CMessageReader&) { }
