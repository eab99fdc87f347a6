// The window layout survives a quit. A child process runs the client's own start-up on the demo
// install, logs in, opens its backpack and paperdoll (the shard answers the use requests), places them,
// its status bar and the journal, and closes the window. A second child logs in again with the same
// install: the bar and the journal are back at once, the paperdoll and the backpack are asked for
// and open where they were.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/utilities.h"
#include "demo_session.h"
#include "gump/desktop_layout.h"
#include "gump/gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/status_gump.h"
#include "net/login_confirm_messages.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/walk_referee.h"
#include "world/quick_actions.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;

enum DesktopStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoBackpack,
    kBackpackNotOpened,
    kCloseReturned,
    kBarNotBack,
    kJournalNotBack,
    kBackpackNotBack,
    kPaperdollNotOpened,
    kPaperdollNotBack,
};

constexpr uint32_t kBackpack = 0x40000300;
constexpr int kBarX = 150, kBarY = 300;
constexpr int kJournalX = 20, kJournalY = 40;
constexpr int kPackX = 333, kPackY = 222;
constexpr int kDollX = 60, kDollY = 90;

CGump* BackpackWindow()
{
    const CDynamicItem* pack = FindObjectBySerial(kBackpack);
    return pack ? FindGumpForObject(pack) : nullptr;
}

CGump* PaperdollWindow()
{
    const CDynamicItem* player = GetPlayer();
    return player ? FindPaperdollOf(static_cast<const CMobile*>(player)) : nullptr;
}

CGump* FindTopLevel(bool (CGump::*kind)() const)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if ((gump->*kind)())
            return gump;
    return nullptr;
}

void EnterWorld(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "desktop");
    if (!PumpUntil(IsInWorld))
        _exit(kNotInWorld);
    if (!PumpUntil([] { return FindObjectBySerial(kBackpack) != nullptr; }))
        _exit(kNoBackpack);
}

[[noreturn]] void Quit()
{
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

[[noreturn]] void ArrangeAndQuit(const std::string& install, const std::string& scratch)
{
    EnterWorld(install, scratch);
    // What a double click on the backpack sends.
    std::array<uint8_t, 5> use {};
    BuildUseObjectMessage(use, kBackpack);
    SendGameMessage(use);
    if (!PumpUntil([] { return BackpackWindow() != nullptr; }))
        _exit(kBackpackNotOpened);
    BackpackWindow()->MoveTo(kPackX, kPackY, false);
    // What a double click on the player sends; the shard answers with the paperdoll.
    OpenOwnPaperdoll();
    if (!PumpUntil([] { return PaperdollWindow() != nullptr; }))
        _exit(kPaperdollNotOpened);
    PaperdollWindow()->MoveTo(kDollX, kDollY, false);
    OpenStatusGump(GetPlayer(), true)->MoveTo(kBarX, kBarY, false);
    CreateGumpByArtId(7)->MoveTo(kJournalX, kJournalY, false);
    Quit();
}

[[noreturn]] void ComeBack(const std::string& install, const std::string& scratch)
{
    EnterWorld(install, scratch);
    const CGump* bar = FindTopLevel(&CGump::IsStatusGump);
    if (!bar || bar->x != kBarX || bar->y != kBarY)
        _exit(kBarNotBack);
    const CGump* journal = FindTopLevel(&CGump::IsJournalGump);
    if (!journal || journal->x != kJournalX || journal->y != kJournalY)
        _exit(kJournalNotBack);
    // The paperdoll is asked for at once and takes its place when the shard opens it.
    if (!PumpUntil([] { return PaperdollWindow() != nullptr; }))
        _exit(kPaperdollNotOpened);
    if (PaperdollWindow()->x != kDollX || PaperdollWindow()->y != kDollY)
        _exit(kPaperdollNotBack);
    // The frame tick's reopen step, once its 3 seconds have passed.
    SetFrameClocks(GetFrameMilliseconds() + 3000, GetFrameSeconds() + 3);
    ProcessReopenQueue();
    if (!PumpUntil([] { return BackpackWindow() != nullptr; }))
        _exit(kBackpackNotOpened);
    if (BackpackWindow()->x != kPackX || BackpackWindow()->y != kPackY)
        _exit(kBackpackNotBack);
    Quit();
}

TEST(DesktopInGame, WindowsComeBackWhereTheyWereAfterAQuit)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    // The demo shard's answers to use requests: its containers open with their contents, the
    // player's paperdoll opens.
    const auto containers = [] {
        auto referee = std::make_shared<fakeshard::WalkReferee>(
            fakeshard::kDemoPlayerSerial, 0x0190, fakeshard::DemoStartPosition(), fakeshard::WalkPolicy {});
        for (fakeshard::ShardContainer& container : fakeshard::DemoContainers())
            referee->AddContainer(std::move(container));
        auto paperdoll = std::make_shared<fakeshard::DemoPaperdoll>();
        return [referee, paperdoll](const std::vector<uint8_t>& message) {
            std::vector<fakeshard::Message> replies = referee->OnClientMessage(message);
            for (fakeshard::Message& reply : paperdoll->OnClientMessage(message))
                replies.push_back(std::move(reply));
            return replies;
        };
    };

    Outcome first = RunAgainstDemoShards(
        install, [&] { ArrangeAndQuit(install.Path(), scratch.Path()); }, containers());
    ASSERT_TRUE(WIFEXITED(first.status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(first.status), 0) << "shard: " << first.shardError;

    Outcome second = RunAgainstDemoShards(
        install, [&] { ComeBack(install.Path(), scratch.Path()); }, containers());
    ASSERT_TRUE(WIFEXITED(second.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(second.status), 0) << "shard: " << second.shardError;
}

} // namespace
