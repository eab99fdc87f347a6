// "demo gump" in the game: a child process runs the client's own start-up on the demo install, logs
// in to loopback shards playing the demo world with its demo words, says "demo gump" through the
// window procedure, types a name into the window's entry, ticks its box with the mouse dispatch and
// presses OK; the test reads the answer the game server received.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "demo_session.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/social/generic_gump.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "testkit/fakeshard/demo_gump.h"
#include "testkit/fakeshard/demo_words.h"

namespace {

using namespace demo_session;

enum GumpStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoGump,
    kCloseReturned,
};

CGenericGump* OpenGenericGump()
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsGenericGump())
            return static_cast<CGenericGump*>(gump);
    return nullptr;
}

void ClickAt(const CGump* gump, int lx, int ly)
{
    gump->LocalToScreen(lx, ly);
    HandleLeftButtonDown(lx, ly);
    HandleLeftButtonUp(lx, ly);
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "generic-gump");
    if (!PumpUntil(IsInWorld))
        _exit(kNotInWorld);
    platform::MainWindow& window = GetMainWindow();
    for (char16_t c : std::u16string(u"demo gump\r"))
        MainWindowProc(window, platform::WM_CHAR, c, 0);
    if (!PumpUntil([] { return OpenGenericGump() != nullptr; }))
        _exit(kNoGump);
    CGenericGump* gump = OpenGenericGump();
    // The entry has the keyboard focus from the start.
    for (char16_t c : std::u16string(u"Ann"))
        MainWindowProc(window, platform::WM_CHAR, c, 0);
    ClickAt(gump, 25, 129); // the check box
    ClickAt(gump, 300, 300); // OK
    for (int i = 0; i < 100; ++i)
        PumpNetwork();
    MainWindowProc(window, platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

TEST(GenericGumpInGame, TheDemoGumpsAnswerCarriesTheButtonTheSwitchesAndTheEntry)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    fakeshard::DemoWords words;
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); },
        [&](const std::vector<uint8_t>& message) {
            std::vector<std::string> notes;
            return words.OnClientMessage(message, notes);
        });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
    std::optional<fakeshard::GumpReply> reply;
    for (const std::vector<uint8_t>& m : outcome.received)
        if (auto read = fakeshard::ReadGumpReply(m))
            reply = read;
    ASSERT_TRUE(reply) << "no answer reached the shard";
    EXPECT_EQ(reply->typeId, fakeshard::DemoGump::kTypeId);
    EXPECT_EQ(reply->button, fakeshard::DemoGump::kOkButton);
    EXPECT_EQ(reply->switches,
        (std::vector<uint32_t> { fakeshard::DemoGump::kCheckBoxId, fakeshard::DemoGump::kFirstRadioId }));
    ASSERT_EQ(reply->entries.size(), 1u);
    EXPECT_EQ(reply->entries[0].first, fakeshard::DemoGump::kEntryId);
    EXPECT_EQ(reply->entries[0].second, u"Ann");
}

} // namespace
