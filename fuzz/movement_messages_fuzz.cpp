// Arbitrary movement, target, placement, container and drag messages, in any order, against a
// small world with the player walking, a bag with coins and a path search: every handler reads
// inside its message, the walk queue keeps its bounds, and the world lists stay sound.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message id
// (or, for the last value, lifts the first item in the bag); the bytes follow the id. Between
// records the world ticks once and the player asks for a step.
//
// A walk reject puts the player back at the view's centre, whatever position it names: here the
// walk is what is looked at, and a view moved across the world (every land tile of it made anew,
// then again on the way back) cost nine tenths of a run. Moves of the view, and rejects cut short,
// are the view jump target's.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/message_records.h"
#include "fuzz/walking_world.h"
#include "net/message_table.h"
#include "net/packet_manager.h"

namespace {

using namespace walkingworld;

constexpr uint8_t kIds[] = { 0x15, 0x21, 0x22, 0x30, 0x31, 0x38, 0x6C, 0x97, 0x99, 0xAA, 0xB4, 0xC8, 0xDE, 0x24, 0x25,
    0x3C, 0x27, 0x28, 0x29 };

// The bag's serial can name an item of another kind by now (a message may have replaced it).
void LiftFromBag()
{
    CDynamicItem* found = FindObjectBySerial(kBag);
    if (!found || !found->HasCellShift())
        return;
    auto* bag = static_cast<CContainerItem*>(found);
    if (bag->m_contents)
        PickUpWorldItem(bag->m_contents, 0);
}

// A walk reject (its position after the sequence byte) is kept where the client has the player:
// the view is not moved (a move rebuilds the view, and putting it back cost a fifth of each run).
// The height is the message's own.
constexpr size_t kRejectPosition = 2;
constexpr size_t kRejectSize = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    PlaceInputWorld();
    ForEachMessageRecord(data, size, kIds, [](uint8_t selector, std::span<const uint8_t> message) {
        if (selector >= 250) {
            LiftFromBag();
        } else if (MessageHandler handler = GetMessageHandler(message[0])) {
            if (message[0] == 0x21) {
                std::vector<uint8_t> near(message.begin(), message.end());
                KeepPositionInPlace(near, kRejectPosition, kRejectSize);
                handler(near);
            } else {
                handler(message);
            }
        }
        TickAndStep(selector);
    });
    CheckAndReset();
    return 0;
}
