#pragma once
// The message dispatcher: one handler per message id, the several-shards filter and the pause
// message.
//
// Handler groups register their handlers at start-up; an id whose handler is not registered yet
// is simply ignored, as is every id without a case (below 0x0B, 0xE0 and above, and the ids no
// message of the protocol uses). Main thread only.

#include <cstdint>
#include <span>

class CGameConnection;

// A handler gets one framed message: the id first, a variable length word in host order.
using MessageHandler = void (*)(std::span<const uint8_t> message);

namespace PacketManager {

// The dispatcher entry of every game connection. Makes the connection's link the current link,
// drops what the several-shards filter stops on a secondary link in the game phase, counts the
// message and runs its handler (0x33 pauses the connection here).
void HandlePacket(CGameConnection& connection, std::span<uint8_t> message);

} // namespace PacketManager

// True for the ids that have a case in the dispatch table.
bool HasDispatchCase(uint8_t id);
// True for the ids that pass the several-shards filter.
bool PassesSeveralShardsFilter(uint8_t id);

// Installs the handler of an id with a case; false (nothing changed) for any other id, and for
// 0x33, which the dispatcher handles itself. A null handler empties the entry. Returns the
// previous handler through previous when given.
bool RegisterMessageHandler(uint8_t id, MessageHandler handler, MessageHandler* previous = nullptr);
MessageHandler GetMessageHandler(uint8_t id);
// Empties every entry but the dispatcher's own (0x73, 0xB5 and 0xCD); tests start from here.
void ResetMessageHandlers();

// 0x73 and 0xB5: reads the first payload byte and does nothing else.
void HandleIgnoredMessage(std::span<const uint8_t> message);
