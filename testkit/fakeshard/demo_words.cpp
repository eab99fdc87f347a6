#include "testkit/fakeshard/demo_words.h"

#include <cstdlib>
#include <functional>

#include <zlib.h>

#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {
namespace {

struct DemoWord {
    const char* word; // after "demo "
    const char* help;
    std::function<std::vector<Message>(const std::string& argument, DemoWordState&)> reply;
};

// A system line to the player (0xAE from the system).
Message Notice(const std::string& text)
{
    Wire m(0xAE, true);
    m.U32(0xFFFFFFFF).U16(0xFFFF).U8(0).U16(0x0035).U16(3).Text("ENU", 4).Text("System", 30);
    for (char c : text)
        m.U16(static_cast<uint8_t>(c));
    m.U16(0);
    return m.Var();
}

// The macros the shard keeps for the player: one that says hello on F5.
Message MacrosFile()
{
    const std::string macros = "F5 0 0 0\r\nSay\r\nHello from the shard's saved macros!\r\n#####\r\n";
    std::vector<uint8_t> packed(compressBound(macros.size()));
    uLongf size = packed.size();
    compress(packed.data(), &size, reinterpret_cast<const Bytef*>(macros.data()), macros.size());
    packed.resize(size);
    return Wire(0xD0, true).U8(11).Raw(packed).Var();
}

const std::vector<DemoWord>& Words()
{
    static const std::vector<DemoWord> words = {
        { "igr", "play as in an internet game room: the billing service hears start, heartbeats and end",
            [](const std::string&, DemoWordState& state) {
                std::vector<Message> out;
                out.push_back(Wire(0xCE, true)
                                  .U32(state.billingPort)
                                  .U32(5)
                                  .Text("DEMO-ROOM", 16)
                                  .Text("demo-context", 36)
                                  .U32(7)
                                  .Text("127.0.0.1", 10)
                                  .Text("/igr", 5)
                                  .Var());
                out.push_back(Notice("This play is now reported to the game room's billing service."));
                return out;
            } },
        { "season", "change the season (0 spring .. 4 desolation): \"demo season 3\"",
            [](const std::string& argument, DemoWordState&) {
                const int season = std::atoi(argument.c_str());
                return std::vector<Message> { Wire(0xBC).U8(static_cast<uint8_t>(season)).U8(1).Fixed() };
            } },
        { "config", "let the shard keep the settings files: from the next character login it sends the macros",
            [](const std::string&, DemoWordState& state) {
                state.serverFiles = true;
                return std::vector<Message> { Notice("The shard keeps your settings from your next character login.") };
            } },
    };
    return words;
}

} // namespace

std::optional<std::string> SpokenText(const std::vector<uint8_t>& message)
{
    constexpr size_t kTextStart = 12;
    if (message.size() < kTextStart || message[0] != 0xAD)
        return std::nullopt;
    std::string text;
    size_t at = kTextStart;
    if (message[3] & 0xC0) {
        if (message.size() < at + 2)
            return std::nullopt;
        const size_t count = static_cast<size_t>(message[at] << 4 | message[at + 1] >> 4);
        at += (12 * (count + 1) + 7) / 8;
        for (; at < message.size() && message[at]; ++at)
            text.push_back(static_cast<char>(message[at]));
    } else {
        for (; at + 1 < message.size(); at += 2) {
            const uint16_t unit = static_cast<uint16_t>(message[at] << 8 | message[at + 1]);
            if (!unit)
                break;
            text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        }
    }
    return text;
}

std::vector<Message> DemoWordReplies(const std::vector<uint8_t>& message, DemoWordState& state)
{
    if (!message.empty() && message[0] == 0xD1 && state.serverFiles)
        return { Wire(0xD1).U8(1).Fixed() };
    const std::optional<std::string> text = SpokenText(message);
    if (!text || text->compare(0, 5, "demo ") != 0)
        return {};
    const std::string rest = text->substr(5);
    const size_t space = rest.find(' ');
    const std::string word = rest.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : rest.substr(space + 1);
    for (const DemoWord& w : Words())
        if (word == w.word)
            return w.reply(argument, state);
    return { Notice("Unknown demo word \"" + word + "\".") };
}

std::string DemoWordsUsage()
{
    std::string usage = "demo words (say them in the game):\n";
    for (const DemoWord& w : Words())
        usage += std::string("  demo ") + w.word + ": " + w.help + "\n";
    return usage;
}

std::vector<ScriptStep> DemoGameScriptWithServerFiles()
{
    std::vector<ScriptStep> script = DemoGameScript();
    // The character list's last byte is the low byte of its flags word; 0x02 keeps the settings files.
    std::vector<uint8_t>& list = script.front().replies.front();
    list.back() |= 0x02;
    script.back().replies.push_back(MacrosFile());
    return script;
}

} // namespace fakeshard
