#pragma once
// The program's single entry for sending a built message to the game connection. Until the
// connection layer owns it, the bytes go to a settable sink (tests capture them there); without a
// sink there is no connection and nothing is sent.

#include <cstdint>
#include <functional>
#include <span>

// Sends one message built by the writer (its length word in host order). A message the writer
// marked as overflowed (length 0) or one longer than the buffer is dropped with an error line.
void SendGameMessage(std::span<uint8_t> message);

// Receives each message, cut to its length, exactly as handed to SendGameMessage.
using GameMessageSink = std::function<void(std::span<const uint8_t> message)>;
// Replaces the sink; an empty function means "no connection". Returns the previous sink.
GameMessageSink SetGameMessageSink(GameMessageSink sink);
