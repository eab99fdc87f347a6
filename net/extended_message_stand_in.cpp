/*
 * Gives two sub-command handlers empty bodies, so their messages change nothing.
 */
#include "net/extended_message_stand_in.h"

#include <cstdint>

void SendHelpMail(CMessageReader&) { }
void HandleHelpCommand(CMessageReader&) { }
