// Object information in the game: a child process runs the client's own start-up on the demo
// install and logs in to loopback shards that play the demo world with its property lists, its
// wanderer's context menu and its status answers. Through the mouse dispatch the child rests the
// pointer on the ingots (their property pop-up opens), clicks the wanderer and chooses the first
// entry of his menu (he says which), and double-clicks him (the reticle shows his hits). The test
// reads what the game server received.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "comms/journal.h"
#include "demo_session.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gump/reticle_gump.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "net/byte_order.h"
#include "net/login_confirm_messages.h"
#include "platform/pointer_timer.h"
#include "render/draw_grid.h"
#include "render/frame.h"
#include "testkit/fakeshard/demo_object_info.h"
#include "testkit/fakeshard/demo_world.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;
using fakeshard::DemoObjectInfo;

enum InfoStop : int {
    kNoLists = kFirstOwnStop,
    kNoPopUp,
    kWrongTitle,
    kNoMenu,
    kNotSaid,
    kNoReticle,
};

constexpr uint32_t kIngots = 0x40000100;

// The program as its main loop runs it, for about `ms` milliseconds or until `done`.
bool RunUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The middle of the object's picture on the screen.
std::pair<int, int> ScreenPointOf(const CDynamicItem* object)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    int vx = 0, vy = 0;
    GetWorldViewOffset(vx, vy);
    const WorldRect& b = object->m_bounds;
    return { vx + (b.left + b.right) / 2 - grid.scrollX, vy + (b.top + b.bottom) / 2 - grid.scrollY };
}

void PointAt(int x, int y)
{
    platform::SetPointerPosition(x, y);
    SetPointerPosition(x, y);
}

void ClickAt(int x, int y)
{
    PointAt(x, y);
    HandleLeftButtonDown(x, y);
    HandleLeftButtonUp(x, y);
}

std::u16string ViewText(const CRichTextGump* view)
{
    std::u16string text;
    if (view && view->Document())
        for (const HtmlRun& run : view->Document()->runs)
            text += run.text;
    return text;
}

bool Said(const std::string& text)
{
    for (const JournalEntry* e = GetOldestJournalEntry(); e; e = e->newer)
        if (e->text.find(text) != std::string::npos)
            return true;
    return false;
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "object-info");
    if (!RunUntil([] { return IsInWorld() && HasPropertyList(kIngots) && HasPropertyList(DemoObjectInfo::kWanderer); }))
        _exit(kNoLists);
    RenderFrame();

    // The pointer rests on the ingots: their pop-up opens beside it.
    const auto [ix, iy] = ScreenPointOf(FindObjectBySerial(kIngots));
    PointAt(ix, iy);
    if (!RunUntil([] { return FindItemPropsGump() && !FindItemPropsGump()->minimised; }, 3000))
        _exit(kNoPopUp);
    if (ViewText(FindItemPropsGump()->TitleView()).find(u"12 iron ingots") == std::u16string::npos)
        _exit(kWrongTitle);

    // A click on the wanderer asks for his menu; the first entry is chosen and he says which.
    CDynamicItem* wanderer = FindObjectBySerial(DemoObjectInfo::kWanderer);
    const auto [wx, wy] = ScreenPointOf(wanderer);
    ClickAt(wx, wy);
    if (!RunUntil(IsPopupMenuOpen, 5000))
        _exit(kNoMenu);
    CPopupMenuGump* menu = GetOpenPopupMenu();
    int mx = CPopupMenuGump::kMargin + 4, my = CPopupMenuGump::kMargin + menu->lineHeight / 2;
    menu->LocalToScreen(mx, my);
    PointAt(mx, my);
    RunUntil([] { return false; }, 100);
    ClickAt(mx, my);
    if (!RunUntil([] { return Said(DemoObjectInfo::ChoiceLine(DemoObjectInfo::kGreetTag)); }, 5000))
        _exit(kNotSaid);

    // A double click selects him: the reticle stands round him with the hits his status gives.
    RunUntil([] { return false; }, 700);
    PointAt(wx, wy);
    HandleLeftButtonDown(wx, wy);
    HandleLeftButtonUp(wx, wy);
    HandleLeftButtonDown(wx, wy);
    HandleLeftButtonUp(wx, wy);
    if (!RunUntil(
            [] {
                const CReticle* reticle = GetReticle();
                return reticle && reticle->Lower() && reticle->Lower()->hits == 40 && reticle->Lower()->hitsMax == 50;
            },
            5000))
        _exit(kNoReticle);
    _exit(0);
}

TEST(ObjectInfoInGame, ThePopUpTheContextMenuAndTheReticleWorkAgainstTheDemoShard)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    DemoObjectInfo info;
    fakeshard::DemoVitals vitals;
    bool opened = false;
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); },
        [&](const std::vector<uint8_t>& message) {
            std::vector<std::vector<uint8_t>> replies;
            // The revision notices follow the world, as the demo shard sends them after its script.
            if (!opened) {
                opened = true;
                replies = info.Opening();
            }
            std::vector<std::string> notes;
            for (auto& reply : info.OnClientMessage(message, notes))
                replies.push_back(std::move(reply));
            for (auto& reply : vitals.OnClientMessage(message))
                replies.push_back(std::move(reply));
            return replies;
        });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;

    bool batchAsked = false, menuAsked = false;
    std::optional<fakeshard::MenuChoice> choice;
    for (const std::vector<uint8_t>& m : outcome.received) {
        if (m[0] == 0xD6)
            for (size_t at = 3; at + 4 <= m.size(); at += 4)
                batchAsked = batchAsked || LoadBigEndian32(m.data() + at) == kIngots;
        if (m.size() >= 9 && m[0] == 0xBF && LoadBigEndian16(m.data() + 3) == 0x13)
            menuAsked = menuAsked || LoadBigEndian32(m.data() + 5) == DemoObjectInfo::kWanderer;
        if (auto read = fakeshard::ReadMenuChoice(m))
            choice = read;
    }
    EXPECT_TRUE(batchAsked) << "the ingots' list is asked for in a batch after the revision notices";
    EXPECT_TRUE(menuAsked);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->serial, DemoObjectInfo::kWanderer);
    EXPECT_EQ(choice->tag, DemoObjectInfo::kGreetTag);
}

} // namespace
