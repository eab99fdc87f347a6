// Messages that move the player anywhere in the world, with walking between them: a player update
// (0x20) and a walk reject (0x21) to any position, and a server change (0x76). Each far move
// builds the whole view again at the new place; the world lists and the draw grid stay sound, and
// the walk queue keeps its bounds.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message id;
// the bytes follow the id. Between records the world ticks once and the player asks for a step.
// Every far move makes every land tile of the view anew (and the return to the start point makes
// them again), so a run here costs many of the movement target's.
#include <cstdint>
#include <span>

#include "fuzz/message_records.h"
#include "fuzz/walking_world.h"
#include "net/message_table.h"
#include "net/packet_manager.h"

namespace {

constexpr uint8_t kIds[] = { 0x20, 0x21, 0x22, 0x76, 0x97 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    walkingworld::SetUpOnce();
    walkingworld::PlaceInputWorld();
    ForEachMessageRecord(data, size, kIds, [](uint8_t selector, std::span<const uint8_t> message) {
        if (MessageHandler handler = GetMessageHandler(message[0]))
            handler(message);
        walkingworld::TickAndStep(selector);
    });
    walkingworld::CheckAndReset();
    return 0;
}
