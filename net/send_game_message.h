#pragma once
// The program's single entry for sending a built message to the primary game connection. A test
// sink, while one is set, takes the messages in place of the connection; with neither there is no
// connection and nothing is sent.

#include <cstdint>
#include <functional>
#include <span>

// Queues one message built by the writer (its length word in host order) on the primary
// connection. A message the writer marked as overflowed (length 0) or one longer than the buffer
// is dropped with an error line. The buffer's length word is left in network order.
void SendGameMessage(std::span<uint8_t> message);

// True when a message would go somewhere: a test sink is set or the primary connection is open.
bool CanSendGameMessages();

// Receives each message, cut to its length, exactly as handed to SendGameMessage.
using GameMessageSink = std::function<void(std::span<const uint8_t> message)>;
// Replaces the sink; an empty function sends to the primary connection again. Returns the
// previous sink.
GameMessageSink SetGameMessageSink(GameMessageSink sink);
