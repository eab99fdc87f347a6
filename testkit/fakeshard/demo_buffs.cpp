/*
 * Puts three buffs on the demo player and queues the removal of the short one with its due time.
 * Nothing here runs on a timer: the caller asks MillisecondsUntilDue how long to wait, then
 * collects the ripe messages with TakeDue.
 */
#include "testkit/fakeshard/demo_buffs.h"

#include <algorithm>

#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

std::vector<Message> DemoBuffs::Start()
{
    // The titles and descriptions are the demo install's texts.
    later_.push_back(
        { std::chrono::steady_clock::now() + std::chrono::seconds(kShortBuffSeconds), DemoBuffRemoval(kShortBuff) });
    return { DemoBuffMessage(kLongBuff, 1075700, 1075710, kLongBuffSeconds, u"10"),
        DemoBuffMessage(kShortBuff, 1075701, 1075711, kShortBuffSeconds, u""),
        DemoBuffMessage(kLastingBuff, 1075702, 1075712, 0, u"") };
}

// Hands over each due message once: it is moved out before its entry is erased, and erase returns
// the next entry to look at.
std::vector<Message> DemoBuffs::TakeDue(std::chrono::steady_clock::time_point now)
{
    std::vector<Message> out;
    for (auto it = later_.begin(); it != later_.end();) {
        if (it->due <= now) {
            out.push_back(std::move(it->message));
            it = later_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

// Gives -1 when nothing is queued and 0 when something is overdue, so the two stay distinct. Waits
// of 4000 and 1500 give 1500.
int DemoBuffs::MillisecondsUntilDue(std::chrono::steady_clock::time_point now) const
{
    int soonest = -1;
    for (const Later& later : later_) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(later.due - now).count();
        const int wait = static_cast<int>(std::max<int64_t>(ms, 0));
        soonest = soonest < 0 ? wait : std::min(soonest, wait);
    }
    return soonest;
}

Message DemoBuffMessage(
    uint16_t type, uint32_t titleCliloc, uint32_t descriptionCliloc, uint16_t seconds, const std::u16string& arguments)
{
    // The 1 after the type is the number of entries; a removal sends 0 there and ends.
    Wire w(0xDF, true);
    w.U32(kDemoPlayerSerial).U16(type).U16(1);
    // Sub-ability, component, master id, value; a byte and three flags; the duration; three bytes.
    w.U16(0).U16(0).U16(type).U16(0).U8(0).U8(0).U8(0).U8(0).U16(seconds).U8(0).U8(0).U8(0);
    w.U32(titleCliloc).U32(descriptionCliloc).U32(0);
    // Three texts of little-endian units; the second holds the description's arguments.
    w.U16(0);
    // The length counts 16-bit units, not bytes: "10" is sent as 2 and then 31 00 30 00, low byte
    // first.
    w.U16(static_cast<uint16_t>(arguments.size()));
    for (char16_t c : arguments)
        w.U8(uint8_t(c)).U8(uint8_t(c >> 8));
    w.U16(0);
    return w.Var();
}

Message DemoBuffRemoval(uint16_t type) { return Wire(0xDF, true).U32(kDemoPlayerSerial).U16(type).U16(0).Var(); }

} // namespace fakeshard
