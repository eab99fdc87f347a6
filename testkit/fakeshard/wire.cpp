/*
 * Puts the length word of variable-length messages into host order; fixed-length and empty ones
 * pass unchanged.
 */
#include "testkit/fakeshard/wire.h"

#include "net/message_table.h"

namespace fakeshard {

std::vector<uint8_t> Delivered(std::vector<uint8_t> message)
{
    if (!message.empty() && IsVariableLengthMessage(message[0]))
        LengthFieldToHostOrder(message);
    return message;
}

} // namespace fakeshard
