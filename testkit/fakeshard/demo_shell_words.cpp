#include "testkit/fakeshard/demo_shell_words.h"

#include <cstdlib>
#include <string>

#include <zlib.h>

#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {
namespace {

class DemoIgr final : public DemoFeature {
public:
    std::vector<Message> Start() override
    {
        return { Wire(0xCE, true)
                     .U32(GetDemoShardState().billingPort)
                     .U32(5)
                     .Text("DEMO-ROOM", 16)
                     .Text("demo-context", 36)
                     .U32(7)
                     .Text("127.0.0.1", 10)
                     .Text("/igr", 5)
                     .Var(),
            DemoSystemLine("This play is now reported to the game room's billing service.") };
    }
};

class DemoSeason final : public DemoFeature {
public:
    void TakeArgument(const std::string& argument) override { season_ = std::atoi(argument.c_str()); }
    std::vector<Message> Start() override
    {
        // Forced, so that it also leaves desolation.
        return { Wire(0xBC).U8(static_cast<uint8_t>(season_)).U8(1).Fixed() };
    }

private:
    int season_ = 0;
};

class DemoConfig final : public DemoFeature {
public:
    std::vector<Message> Start() override
    {
        GetDemoShardState().serverFiles = true;
        return { DemoSystemLine("The shard keeps your settings from your next character login.") };
    }
};

// The macros the shard keeps for the player: F5 says hello (a step line of plain 8-bit text, as an
// older client wrote them).
Message MacrosFile()
{
    const std::string macros = "F5 0 0 0\r\nSay Hello from the shard's saved macros!\r\n########\r\n";
    std::vector<uint8_t> packed(compressBound(macros.size()));
    uLongf size = packed.size();
    compress(packed.data(), &size, reinterpret_cast<const Bytef*>(macros.data()), macros.size());
    packed.resize(size);
    return Wire(0xD0, true).U8(11).Raw(packed).Var();
}

} // namespace

DemoShardState& GetDemoShardState()
{
    static DemoShardState state;
    return state;
}

std::unique_ptr<DemoFeature> MakeDemoIgr() { return std::make_unique<DemoIgr>(); }
std::unique_ptr<DemoFeature> MakeDemoSeason() { return std::make_unique<DemoSeason>(); }
std::unique_ptr<DemoFeature> MakeDemoConfig() { return std::make_unique<DemoConfig>(); }

std::vector<Message> DemoServerFilesReplies(const std::vector<uint8_t>& message)
{
    if (!message.empty() && message[0] == 0xD1 && GetDemoShardState().serverFiles)
        return { Wire(0xD1).U8(1).Fixed() };
    return {};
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
