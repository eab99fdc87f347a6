#pragma once
// The extended message (0xBF) from the server: a u16 sub-command and its payload. The handler reads
// the sub-command and handles the payload itself or passes the reader on to the part that reads
// the rest; an unknown sub-command is ignored.

#include <cstdint>
#include <span>

void HandleExtendedMessage(std::span<const uint8_t> message);
void RegisterExtendedMessageHandler();
