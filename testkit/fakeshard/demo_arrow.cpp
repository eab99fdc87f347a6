/*
 * Shows an arrow at a fixed place near the player's start and takes it away on the first click.
 * The flag shown_ links the two: Start sets it, and a click counts only while it is set.
 */
#include "testkit/fakeshard/demo_arrow.h"

#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {
    // The mahjong table's place, beside the player's start.
    constexpr uint16_t kArrowX = datakit::kDemoStartX + 6;
    constexpr uint16_t kArrowY = datakit::kDemoStartY - 8;

    Message QuestArrow(bool show) { return Wire(0xBA).U8(show ? 1 : 0).U16(kArrowX).U16(kArrowY).Fixed(); }
} // namespace

std::vector<Message> DemoArrow::Start()
{
    shown_ = true;
    return { QuestArrow(true),
        DemoSystemLine("An arrow points the way to the mahjong table. Click it when you are done.") };
}

std::vector<Message> DemoArrow::OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes)
{
    // 0xBF sub-command 7: the arrow was clicked (0 left, 1 right).
    if (!shown_ || message.size() < 6 || message[0] != 0xBF || message[3] != 0 || message[4] != 0x07)
        return {};
    // Cleared before answering, so a second click gets no reply until Start runs again.
    shown_ = false;
    // Byte 5 is the button; the size check above guarantees it is there.
    notes.push_back(std::string("quest arrow clicked with the ") + (message[5] ? "right" : "left") + " button");
    return { QuestArrow(false), DemoSystemLine("The arrow fades.") };
}

} // namespace fakeshard
