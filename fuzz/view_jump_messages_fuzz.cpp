// Messages that move the player anywhere in the world, with walking between them: a player update
// (0x20) and a walk reject (0x21) to any position, and a server change (0x76). Each far move
// builds the whole view again at the new place; the world lists and the draw grid stay sound, and
// the walk queue keeps its bounds.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message id;
// the bytes follow the id. Between records the world ticks once and the player asks for a step.
// Every far move makes every land tile of the view anew (and the return to the start point makes
// them again), so a run here costs many of the movement target's. An input's first two far moves
// are made where they say; a player update or walk reject after them is kept where the player
// stands (still read and handled whole), so that a long input costs no more than a short one.
// What a third move of the view would add is a jump from a place that two jumps already reached.
// The fuzzer weighs inputs by their run time, as the cost of an input is mostly its moves.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/message_records.h"
#include "fuzz/walking_world.h"
#include "fuzz/weigh_by_run_time.h"
#include "net/message_table.h"
#include "net/packet_manager.h"

namespace {

constexpr uint8_t kIds[] = { 0x20, 0x21, 0x22, 0x76, 0x97 };

constexpr int kFarMovesPerInput = 2;
// Where each message that places the player holds the position, and its whole size with the id.
constexpr size_t kUpdatePosition = 11;
constexpr size_t kUpdateSize = 19;
constexpr size_t kRejectPosition = 2;
constexpr size_t kRejectSize = 8;

// A move of the view's centre by more than one step rebuilds the view.
bool MovedFar(int fromX, int fromY)
{
    const MapViewState& view = GetMapViewState();
    return std::abs(view.centerX - fromX) > 1 || std::abs(view.centerY - fromY) > 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return WeighInputsByRunTime(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    walkingworld::SetUpOnce();
    walkingworld::PlaceInputWorld();
    int farMoves = 0;
    ForEachMessageRecord(data, size, kIds, [&farMoves](uint8_t selector, std::span<const uint8_t> message) {
        if (MessageHandler handler = GetMessageHandler(message[0])) {
            const int fromX = GetMapViewState().centerX;
            const int fromY = GetMapViewState().centerY;
            if (farMoves >= kFarMovesPerInput && (message[0] == 0x20 || message[0] == 0x21)) {
                std::vector<uint8_t> near(message.begin(), message.end());
                if (message[0] == 0x20)
                    walkingworld::KeepPositionInPlace(near, kUpdatePosition, kUpdateSize);
                else
                    walkingworld::KeepPositionInPlace(near, kRejectPosition, kRejectSize);
                handler(near);
            } else {
                handler(message);
            }
            if (MovedFar(fromX, fromY))
                ++farMoves;
        }
        walkingworld::TickAndStep(selector);
    });
    walkingworld::CheckAndReset();
    return 0;
}
