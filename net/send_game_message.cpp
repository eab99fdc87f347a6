/*
 * Checks a built message's length, then passes exactly that many bytes to the sink if one is set,
 * otherwise to the current connection if there is one.
 */
#include "net/send_game_message.h"

#include <utility>

#include "app/report.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_table.h"

namespace {

GameMessageSink& Sink()
{
    // Built on first use, so the sink is ready even for a call made during static initialisation.
    static GameMessageSink sink;
    return sink;
}

} // namespace

void SendGameMessage(std::span<uint8_t> message)
{
    const size_t length = GetMessageLength(message);
    if (length == 0 || length > message.size()) {
        // A builder whose message did not fit leaves it marked with no usable length.
        ReportError("SendGameMessage: dropped a malformed message (id 0x%02X, length %zu)",
            message.empty() ? 0u : message[0], length);
        return;
    }
    if (Sink()) {
        Sink()(message.first(length));
        return;
    }
    if (CGameConnection* connection = CurrentGameConnection())
        connection->QueueMessage(message.first(length));
}

bool CanSendGameMessages() { return Sink() || HasOpenGameConnection(); }

GameMessageSink SetGameMessageSink(GameMessageSink sink) { return std::exchange(Sink(), std::move(sink)); }
