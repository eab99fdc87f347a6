#include "testkit/fakeshard/demo_words.h"

#include <algorithm>
#include <cctype>

#include "net/byte_order.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

constexpr char kPrefix[] = "demo ";
// 0xAD: id, length, type, hue, font, language[4], then the text.
constexpr size_t kSpeechTextAt = 12;
constexpr uint8_t kKeywordFlag = 0xC0;

constexpr DemoWords::Word kWords[] = {
    { "buffs", "puts two timed buffs and a lasting one on the player; the shorter one ends after 10 seconds",
        &DemoWords::Buffs },
};

} // namespace

std::span<const DemoWords::Word> DemoWords::Words() { return kWords; }

std::string DemoWords::UsageText()
{
    std::string text = "Demo words (say them in the game):\n";
    for (const Word& word : kWords)
        text += std::string("  demo ") + word.word + ": " + word.what + "\n";
    return text;
}

bool DemoWords::SpeechText(std::span<const uint8_t> message, std::string& text)
{
    text.clear();
    if (message.size() < kSpeechTextAt || message[0] != 0xAD)
        return false;
    size_t at = kSpeechTextAt;
    if (message[3] & kKeywordFlag) {
        // Keyword-coded: a 12-bit count, that many 12-bit keywords, then UTF-8 text.
        if (message.size() < at + 2)
            return false;
        const size_t count = (size_t(message[at]) << 4) | (message[at + 1] >> 4);
        at += (12 * (count + 1) + 7) / 8;
        for (; at < message.size() && message[at] != 0; ++at)
            text.push_back(static_cast<char>(message[at]));
        return true;
    }
    for (; at + 1 < message.size(); at += 2) {
        const uint16_t unit = LoadBigEndian16(message.data() + at);
        if (unit == 0)
            break;
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return true;
}

std::vector<Message> DemoWords::OnClientMessage(std::span<const uint8_t> message, Clock::time_point now)
{
    std::vector<Message> out;
    std::string text;
    if (!SpeechText(message, text))
        return out;
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return char(std::tolower((unsigned char)c)); });
    if (text.rfind(kPrefix, 0) != 0)
        return out;
    const std::string word = text.substr(sizeof kPrefix - 1);
    for (const Word& known : kWords)
        if (word == known.word)
            (this->*known.action)(now, out);
    return out;
}

std::vector<Message> DemoWords::TakeDue(Clock::time_point now)
{
    std::vector<Message> out;
    for (auto it = m_later.begin(); it != m_later.end();) {
        if (it->due <= now) {
            out.push_back(std::move(it->message));
            it = m_later.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

int DemoWords::MillisecondsUntilDue(Clock::time_point now) const
{
    int soonest = -1;
    for (const Later& later : m_later) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(later.due - now).count();
        const int wait = static_cast<int>(std::max<int64_t>(ms, 0));
        soonest = soonest < 0 ? wait : std::min(soonest, wait);
    }
    return soonest;
}

void DemoWords::Buffs(Clock::time_point now, std::vector<Message>& out)
{
    out.push_back(DemoBuffMessage(kLongBuff, 1075700, 1075710, kLongBuffSeconds, u"10"));
    out.push_back(DemoBuffMessage(kShortBuff, 1075701, 1075711, kShortBuffSeconds, u""));
    out.push_back(DemoBuffMessage(kLastingBuff, 1075702, 1075712, 0, u""));
    m_later.push_back({ now + std::chrono::seconds(kShortBuffSeconds), DemoBuffRemoval(kShortBuff) });
}

Message DemoBuffMessage(uint16_t type, uint32_t titleCliloc, uint32_t descriptionCliloc, uint16_t seconds,
    const std::u16string& arguments)
{
    Wire w(0xDF, true);
    w.U32(kDemoPlayerSerial).U16(type).U16(1);
    // Sub-ability, component, master id, value; a byte and three flags; the duration; three bytes.
    w.U16(0).U16(0).U16(type).U16(0).U8(0).U8(0).U8(0).U8(0).U16(seconds).U8(0).U8(0).U8(0);
    w.U32(titleCliloc).U32(descriptionCliloc).U32(0);
    // Three texts of little-endian units; the second holds the description's arguments.
    w.U16(0);
    w.U16(static_cast<uint16_t>(arguments.size()));
    for (char16_t c : arguments)
        w.U8(uint8_t(c)).U8(uint8_t(c >> 8));
    w.U16(0);
    return w.Var();
}

Message DemoBuffRemoval(uint16_t type) { return Wire(0xDF, true).U32(kDemoPlayerSerial).U16(type).U16(0).Var(); }

} // namespace fakeshard
