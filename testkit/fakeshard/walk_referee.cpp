/*
 * Turns each client message into the replies a shard would send, updating the player's position
 * and the sequence counters on the way. OnClientMessage picks a handler by the first byte; a walk
 * request passes the sequence check, then seeded draws choose its answer. Held acknowledgements
 * wait for the next immediate one or for Flush, and an owed position waits for Flush alone, so a
 * caller has to call Flush while WantsFlush is true. A refusal or a position update starts the
 * sequence again at 0 through ForgetPending.
 */
#include "testkit/fakeshard/walk_referee.h"

#include <algorithm>

#include "net/byte_order.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {
    // Index 0 is one step up (y - 1) and the index goes clockwise, so 2 is x + 1 and 4 is y + 1.
    constexpr int kDeltaX[8] = { 0, 1, 1, 1, 0, -1, -1, -1 };
    constexpr int kDeltaY[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };
} // namespace

WalkReferee::WalkReferee(uint32_t playerSerial, uint16_t body, WalkPosition start, WalkPolicy policy)
    : m_playerSerial(playerSerial)
    , m_body(body)
    , m_position(start)
    , m_policy(policy)
    , m_random(policy.seed ? policy.seed : 1)
{
    m_policy.maxHeld = std::clamp(m_policy.maxHeld, 0, 3);
}

// Gives 0 to 99, so a chance of 0 never passes a `Draw() < percent` test and 100 passes each time.
// Bits from 16 up are used because the low bits of such a generator repeat quickly. With seed 1
// the first state is 1103527590, which shifts to 16838 and yields 38.
int WalkReferee::Draw()
{
    m_random = m_random * 1103515245u + 12345u;
    return static_cast<int>((m_random >> 16) % 100);
}

Message WalkReferee::Ack(uint8_t sequence) const { return Wire(0x22).U8(sequence).U8(1).Fixed(); }

Message WalkReferee::PlayerUpdate() const
{
    Wire m(0x20);
    m.U32(m_playerSerial).U16(m_body).U8(0).U16(0).U8(0);
    m.U16(static_cast<uint16_t>(m_position.x)).U16(static_cast<uint16_t>(m_position.y)).U16(0);
    return m.U8(static_cast<uint8_t>(m_position.facing)).U8(static_cast<uint8_t>(m_position.z)).Fixed();
}

Message WalkReferee::Refusal(uint8_t sequence) const
{
    return Wire(0x21)
        .U8(sequence)
        .U16(static_cast<uint16_t>(m_position.x))
        .U16(static_cast<uint16_t>(m_position.y))
        .U8(static_cast<uint8_t>(m_position.facing))
        .U8(static_cast<uint8_t>(m_position.z))
        .Fixed();
}

void WalkReferee::Step(int direction)
{
    direction &= 7;
    // A request for another direction only turns the player: when facing 0, a first request for 2
    // sets the facing and a second one moves x by 1.
    if (direction == m_position.facing) {
        m_position.x += kDeltaX[direction];
        m_position.y += kDeltaY[direction];
    } else {
        m_position.facing = direction;
    }
}

void WalkReferee::AdvanceExpected()
{
    // The counter wraps from 255 to 1, as 0 is kept for the first request after a restart.
    if (++m_expected == 0)
        m_expected = 1;
}

// A refusal or a position starts the client's sequence again and drops what it waited for.
void WalkReferee::ForgetPending()
{
    m_held.clear();
    m_unanswered = 0;
    m_expected = 0;
    m_waitForZero = true;
}

std::vector<Message> WalkReferee::OnClientMessage(std::span<const uint8_t> message)
{
    std::vector<Message> out;
    if (message.empty())
        return out;
    switch (message[0]) {
    case 0x02:
        if (message.size() >= 3)
            OnWalkRequest(message[1], message[2], out);
        break;
    case 0x22:
        OnResyncRequest(out);
        break;
    case 0x06:
    case 0x07:
    case 0x08:
        m_containers.OnClientMessage(message, out);
        break;
    case 0xAD:
        OnSpeech(message, out);
        break;
    default:
        break;
    }
    return out;
}

void WalkReferee::OnWalkRequest(uint8_t directionByte, uint8_t sequence, std::vector<Message>& out)
{
    // While the position is owed, the client is blocked: a request can only be older than that.
    if (!m_resyncAnswered)
        return;
    // Requests dropped up to here return before the tally, so `requests` counts only those that
    // were judged.
    if (m_waitForZero) {
        if (sequence != 0)
            return; // sent before the client heard the refusal or the position
        m_waitForZero = false;
    }
    ++m_tally.requests;
    if (sequence != m_expected) {
        ++m_tally.outOfSequence;
        ++m_tally.refused;
        out.push_back(Refusal(sequence));
        ForgetPending();
        return;
    }
    // Each draw advances the generator, and some paths skip the later ones, so reordering these
    // tests changes what a given seed produces.
    if (Draw() < m_policy.refusePercent) {
        ++m_tally.refused;
        out.push_back(Refusal(sequence));
        ForgetPending();
        return;
    }
    Step(directionByte);
    AdvanceExpected();
    m_tally.mostUnanswered = std::max(m_tally.mostUnanswered, ++m_unanswered);
    if (!m_resyncAwaited && static_cast<int>(m_held.size()) < m_policy.maxHeld && Draw() < m_policy.delayPercent) {
        ++m_tally.delayed;
        m_held.push_back(sequence);
        return;
    }
    // Held acknowledgements go first so that the client gets them in sequence order. No position
    // can come along here, because the top of this method returns while one is owed.
    for (const Message& m : Flush())
        out.push_back(m);
    out.push_back(Ack(sequence));
    ++m_tally.acknowledged;
    --m_unanswered;
    if (m_resyncAwaited)
        return;
    if (Draw() < m_policy.resyncPercent) {
        // A confirmation of a sequence that is not in the client's queue.
        ++m_tally.strayAcks;
        // The sum wraps in a byte: with 200 expected next, 300 becomes 44.
        out.push_back(Ack(static_cast<uint8_t>(m_expected + 100)));
        m_resyncAwaited = true;
    } else if (Draw() < m_policy.forcePercent) {
        ++m_tally.forced;
        out.push_back(Wire(0x97).U8(static_cast<uint8_t>(m_position.facing)).Fixed());
        // The current facing is passed back in, so this moves the player and never just turns him.
        Step(m_position.facing);
        // The client takes a sequence number for the forced step.
        AdvanceExpected();
    }
}

void WalkReferee::OnResyncRequest(std::vector<Message>& out)
{
    ++m_tally.resyncRequests;
    if (!m_resyncAnswered)
        ++m_tally.repeatedResyncs;
    m_resyncAnswered = false;
    if (m_policy.resyncPercent > 0) {
        // Before answering, one more stray confirmation: the client must not ask a second time.
        // The position follows with the next flush.
        out.push_back(Ack(static_cast<uint8_t>(m_expected + 150)));
        m_resyncAwaited = true;
        return;
    }
    ++m_tally.positionsSent;
    out.push_back(PlayerUpdate());
    m_resyncAnswered = true;
    m_resyncAwaited = false;
    ForgetPending();
}

std::vector<Message> WalkReferee::Flush()
{
    std::vector<Message> out;
    for (uint8_t sequence : m_held) {
        out.push_back(Ack(sequence));
        ++m_tally.acknowledged;
        --m_unanswered;
    }
    m_held.clear();
    // The owed position goes last, after the steps just confirmed. Settling both flags lets walk
    // requests through again, beginning with sequence 0.
    if (!m_resyncAnswered) {
        ++m_tally.positionsSent;
        out.push_back(PlayerUpdate());
        m_resyncAnswered = true;
        m_resyncAwaited = false;
        ForgetPending();
    }
    return out;
}

namespace {
    // A unicode speech message (0xAE) from a speaker.
    Message SpeechFrom(uint32_t serial, uint16_t body, uint8_t type, uint16_t hue, uint16_t font,
        const std::string& language, const std::string& name, const std::u16string& text)
    {
        Wire m(0xAE, true);
        m.U32(serial).U16(body).U8(type).U16(hue).U16(font).Text(language, 4).Text(name, 30);
        for (char16_t unit : text)
            m.U16(unit);
        m.U16(0);
        return m.Var();
    }
} // namespace

// Replies with two lines, the echo and a fixed answer, or with nothing when the message is shorter
// than 12 bytes or holds no text.
void WalkReferee::OnSpeech(std::span<const uint8_t> message, std::vector<Message>& out)
{
    constexpr size_t kTextStart = 12;
    if (message.size() < kTextStart)
        return;
    uint8_t type = message[3];
    const uint16_t hue = static_cast<uint16_t>(message[4] << 8 | message[5]);
    const uint16_t font = static_cast<uint16_t>(message[6] << 8 | message[7]);
    const std::string language(reinterpret_cast<const char*>(message.data() + 8), 3);
    std::u16string text;
    size_t at = kTextStart;
    if (type & 0xC0) {
        // Keyword-coded: twelve-bit count and ids, then the text in UTF-8 (taken byte by byte here,
        // which is enough for the demo's ASCII lines).
        if (message.size() < at + 2)
            return;
        const size_t count = static_cast<size_t>(message[at] << 4 | message[at + 1] >> 4);
        // The count takes twelve bits like each id, and the sum is rounded up to whole bytes: two
        // ids need 36 bits, so 5 bytes.
        at += (12 * (count + 1) + 7) / 8;
        for (; at < message.size() && message[at]; ++at)
            text.push_back(message[at]);
        type &= 0x3F;
    } else {
        for (; at + 1 < message.size(); at += 2) {
            const char16_t unit = static_cast<char16_t>(message[at] << 8 | message[at + 1]);
            if (!unit)
                break;
            text.push_back(unit);
        }
    }
    if (text.empty())
        return;
    out.push_back(SpeechFrom(kDemoPlayerSerial, 0x0190, type, hue, font, language, "Aldric", text));
    out.push_back(SpeechFrom(0x00000200, 0x0190, 0, 0x0035, 3, "ENU", "Tomas", u"Well met, Aldric!"));
}

} // namespace fakeshard
