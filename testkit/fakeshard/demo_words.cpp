#include "testkit/fakeshard/demo_words.h"

#include <algorithm>
#include <cctype>

#include "net/byte_order.h"
#include "testkit/fakeshard/demo_effects.h"

namespace fakeshard {

namespace {

    // 0xAD: id, length, type, hue, font, language (4), then the text.
    constexpr size_t kSpeechHeader = 12;
    constexpr uint8_t kKeywordFlag = 0xC0;

    std::string Lower(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }

    std::string Trim(const std::string& text)
    {
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos)
            return {};
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    }

} // namespace

const std::vector<DemoWord>& DemoWords()
{
    static const std::vector<DemoWord> words = {
        { "effects",
            "demo effects: a fireball flies to the wolf, fire burns, sparkles circle the wanderer and lightning "
            "strikes; then a recorded sequence plays twice",
            [](const std::string&) { return DemoEffectsMessages(); } },
        { "weather", "demo weather rain|snow|storm|none: sets the weather",
            [](const std::string& arguments) { return DemoWeatherMessages(arguments); } },
        { "damage", "demo damage: the wolf and the player take a hit (damage numbers rise over them)",
            [](const std::string&) { return DemoDamageMessages(); } },
        { "death", "demo death: the wolf dies and leaves a corpse (it comes back for the next time)",
            [](const std::string&) { return DemoDeathMessages(); } },
    };
    return words;
}

std::string DemoWordsUsage()
{
    std::string text;
    for (const DemoWord& word : DemoWords())
        text += std::string("  ") + word.usage + "\n";
    return text;
}

std::optional<std::string> SpokenText(const std::vector<uint8_t>& m)
{
    if (m.size() < kSpeechHeader + 1 || m[0] != 0xAD)
        return std::nullopt;
    std::string text;
    if (m[3] & kKeywordFlag) {
        // A 12-bit keyword count, the 12-bit keywords, then UTF-8 to the NUL.
        const size_t count
            = (size_t { m[kSpeechHeader] } << 4) | (m.size() > kSpeechHeader + 1 ? m[kSpeechHeader + 1] >> 4 : 0);
        const size_t at = kSpeechHeader + (12 * (count + 1) + 7) / 8;
        for (size_t i = at; i < m.size() && m[i] != 0; ++i)
            text.push_back(static_cast<char>(m[i]));
        return text;
    }
    for (size_t i = kSpeechHeader; i + 1 < m.size(); i += 2) {
        const uint16_t unit = LoadBigEndian16(m.data() + i);
        if (unit == 0)
            break;
        text.push_back(unit < 256 ? static_cast<char>(unit) : '?');
    }
    return text;
}

std::vector<Message> DemoWordReplies(const std::vector<uint8_t>& message)
{
    const std::optional<std::string> spoken = SpokenText(message);
    if (!spoken)
        return {};
    const std::string line = Lower(Trim(*spoken));
    if (line.rfind("demo ", 0) != 0)
        return {};
    const std::string rest = Trim(line.substr(5));
    const std::string word = rest.substr(0, rest.find(' '));
    const std::string arguments = word.size() < rest.size() ? Trim(rest.substr(word.size())) : std::string();
    for (const DemoWord& entry : DemoWords())
        if (word == entry.word)
            return entry.action(arguments);
    return {};
}

} // namespace fakeshard
