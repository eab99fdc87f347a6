// The client as vhclient starts it: the real start-up runs headless on the demo install, once for
// this program, and then every hook is either installed or waiting in the waiting table, every
// waiting row still names something empty, the initialisers ran, and the wires mended here reach
// what they should through the real wiring.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/login_steps.h"
#include "app/options.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "app/waiting_hooks.h"
#include "data/anim_data.h"
#include "data/art_access.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "data/tile_data.h"
#include "gump/message_box.h"
#include "gump/gump.h"
#include "gump/text_area.h"
#include "gump/text_popup_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_builders.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/stream_connection.h"
#include "platform/exit_handlers.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "render/transparency_circle.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/fake_shard.h"
#include "tests/main/in_process_client.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr int kAnimatedTile = 0x1234;

class ClientStartup : public client_test::InProcessClientSuite<ClientStartup> {
public:
    static constexpr const char* kMarkerTag = "wiring";
    static void PrepareInstall(datakit::TempInstallFolder& install)
    {
        install.Write("palette.mul", datakit::PaletteFile([](int i) {
            return std::array<uint8_t, 3> { uint8_t(i), 0, uint8_t(255 - i) };
        }));
        // Every body walks and runs in 6 ticks.
        install.Write("animinfo.mul", std::vector<uint8_t>(2000, 6));
        // One animated tile: the animation data is read while the splash shows, and is there when
        // the start-up returns, before the main loop runs.
        datakit::AnimDataBuilder animData;
        datakit::AnimDataSpec& torch = animData.Entry(kAnimatedTile);
        torch.count = 5;
        torch.interval = 3;
        torch.offsets[1] = 2;
        install.Write("animdata.mul", animData.Build());
        // The see-through circle's place and size, as a player may have set them.
        const std::string settings
            = ReadText(install.PathOf("vh.cfg")) + "CircleTransPos=100,120\r\nCircleTransRadius=40\r\n"
              "PopupHelpPreDelay=1500\r\n";
        install.Write("vh.cfg", std::span(reinterpret_cast<const uint8_t*>(settings.data()), settings.size()));
    }
};

// The file of a least form still declares the name; start-up still has it as an empty step or names it in a
// FIXME (a step that does work keeps its name, so the name alone proves nothing there).
bool StillEmpty(const std::string& text, const std::string& name, const std::string& place)
{
    const bool startup = place == "app/startup.cpp";
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        if (line.find(name) != std::string::npos) {
            if (!startup)
                return true;
            if (line.find("FIXME") != std::string::npos || line.find(name + "() { }") != std::string::npos
                || line.find(name + "() { return false; }") != std::string::npos)
                return true;
        }
        begin = end + 1;
    }
    return false;
}

bool IsKnownSlot(const std::string& name)
{
    for (const HookSlotState& slot : DescribeHookSlots())
        if (slot.name == name)
            return true;
    return false;
}

TEST_F(ClientStartup, EveryHookIsInstalledOrWaitsInTheTable)
{
    for (const HookSlotState& slot : DescribeHookSlots()) {
        if (FindWaitingHook(slot.name))
            EXPECT_FALSE(slot.installed) << slot.name << " is installed now: delete its row from app/waiting_hooks.cpp";
        else
            EXPECT_TRUE(slot.installed) << slot.name
                                        << " is empty: install it in app/client_wiring.cpp or give it a waiting row";
    }
    for (unsigned id = 0; id < 256; ++id) {
        // 0x33 is the dispatcher's own pause and never has a handler.
        if (!HasDispatchCase(static_cast<uint8_t>(id)) || id == 0x33)
            continue;
        const bool registered = GetMessageHandler(static_cast<uint8_t>(id)) != nullptr;
        if (IsMessageWaiting(id))
            EXPECT_FALSE(registered) << "message 0x" << std::hex << id << " has its handler: delete it from its row";
        else
            EXPECT_TRUE(registered) << "message 0x" << std::hex << id << " has no handler and no waiting row";
    }
}

TEST_F(ClientStartup, EveryWaitingRowStillNamesSomethingEmpty)
{
    for (const WaitingHook& row : GetWaitingHooks()) {
        const std::string hook = row.hook;
        EXPECT_FALSE(std::string(row.feature).empty()) << hook;
        if (hook.starts_with("messages ")) {
            EXPECT_EQ(std::string(row.place), "") << hook;
            continue;
        }
        if (std::string(row.place).empty()) {
            EXPECT_TRUE(IsKnownSlot(hook)) << hook << " is no hook slot of DescribeHookSlots";
            continue;
        }
        // A start-up step or least-form function: its empty form is still where the row says.
        const std::string text = ReadText(fs::path(VH_SOURCE_DIR) / row.place);
        ASSERT_FALSE(text.empty()) << row.place << " is gone: delete the rows that name it";
        const std::string name = hook.substr(hook.rfind(':') == std::string::npos ? 0 : hook.rfind(':') + 1);
        EXPECT_TRUE(StillEmpty(text, name, row.place)) << hook << " is no longer an empty form in " << row.place;
    }
    // Message ids are waiting once at most, and only ids the dispatcher has a case for.
    for (unsigned id = 0; id < 256; ++id) {
        if (IsMessageWaiting(id)) {
            EXPECT_TRUE(HasDispatchCase(static_cast<uint8_t>(id))) << std::hex << id;
        }
    }
}

TEST_F(ClientStartup, TheInitialisersRan)
{
    // The world view: the visible-cell order from its first to its last cell, no cuts, no objects.
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    ASSERT_EQ(grid.visibleCount, kVisibleCellCount);
    EXPECT_EQ(grid.visibleOrder[0], 30 * 64 + 1);
    EXPECT_EQ(grid.visibleOrder[kVisibleCellCount - 1], 34 * 64 + 63);
    EXPECT_EQ(grid.roofCutZ, kNoRoofCutZ);
    EXPECT_FALSE(grid.groundCut);
    EXPECT_EQ(grid.anchorX, -128);

    // The objects the start-up makes.
    EXPECT_NE(GetPlayer(), nullptr);
    EXPECT_NE(GetWorldViewGump(), nullptr);
    EXPECT_NE(CurrentGameConnection(), nullptr);
    EXPECT_NE(GetStaticTileData(0), nullptr);
    EXPECT_EQ(GetSeason(), kDefaultSeason);
    EXPECT_EQ(GetPalette()[3 * 7], 7);
    EXPECT_EQ(GetPalette()[3 * 7 + 2], 248);
    EXPECT_EQ(GetAnimTiming(5).walk, 6);
    const AnimDataEntry* torch = GetAnimDataEntry(kAnimatedTile);
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->frameCount, 5);
    EXPECT_EQ(torch->frameInterval, 3);
    EXPECT_EQ(torch->frameOffsets[1], 2);
    EXPECT_FALSE(IsEditServerActive());
    // The character data writer runs with the settings save, so the session's hues are kept.
    EXPECT_NE(GetCharacterDataWriter(), nullptr);
}

TEST_F(ClientStartup, TheSettingsPlaceAndSizeTheSeeThroughCircle)
{
    // The circle is built before the settings are read; vh.cfg then moves and sizes it.
    const TransparencyCircle& circle = GetTransparencyCircle();
    EXPECT_EQ(circle.centreX, 100);
    EXPECT_EQ(circle.centreY, 120);
    EXPECT_EQ(circle.radius, 40);
    EXPECT_EQ(circle.left, 100 - 41);
    EXPECT_EQ(circle.bottom, 120 + 41);
}

TEST_F(ClientStartup, TheOptionsWindowChangesThePopupHelpAtOnce)
{
    // vh.cfg's delay reached the step machine, though the file was read after the wiring.
    EXPECT_EQ(GetHelpWindowSettings().delay, 1500);
    const HelpWindowSettings saved = GetHelpWindowSettings();
    const int32_t savedColour = GetColorOption(u"PopupHelpTextColor");
    const int32_t savedFont = GetFontOption(u"PopupHelpTextFont");

    auto* open = new CTextPopupGump(10, 10, 200, 120, u"Help");
    ASSERT_FALSE(open->textArea->Lines().empty());
    SetColorOption(u"PopupHelpTextColor", 0x1234);
    EXPECT_EQ(open->textArea->Lines().front().colour, 0x1234) << "the open pop-up keeps its old colour";
    EXPECT_EQ(open->textArea->Lines().front().text, u"Help");
    SetIntOption(u"PopupHelpPreDelay", 300);
    SetFontOption(u"PopupHelpTextFont", 3);
    SetBoolOption(u"PopupHelpSticky", true);
    SetBoolOption(u"PopupHelpPersistant", false);
    const HelpWindowSettings& now = GetHelpWindowSettings();
    EXPECT_EQ(now.delay, 300);
    EXPECT_EQ(now.font, 3);
    EXPECT_TRUE(now.sticky);
    EXPECT_FALSE(now.persistent);
    delete open;
    auto* next = new CTextPopupGump(10, 10, 200, 120, u"Next");
    EXPECT_EQ(next->textArea->Lines().front().colour, 0x1234);
    delete next;

    SetColorOption(u"PopupHelpTextColor", savedColour);
    SetIntOption(u"PopupHelpPreDelay", saved.delay);
    SetFontOption(u"PopupHelpTextFont", savedFont);
    SetBoolOption(u"PopupHelpSticky", saved.sticky);
    SetBoolOption(u"PopupHelpPersistant", saved.persistent);
}

TEST_F(ClientStartup, Use565KeepsTheBackBufferAt555)
{
    // Art is 5-5-5 and drawn unconverted, so the back buffer stays 5-5-5; Use565 is kept for the
    // full-screen surface, which presentation converts to.
    SetBackBuffer565(true);
    ApplyConfigValue(kCfgUse565, "on", 1);
    EXPECT_FALSE(IsBackBuffer565());
    EXPECT_TRUE(GetOptions().use565.value);
    ApplyConfigValue(kCfgUse565, "off", 1);
    EXPECT_FALSE(IsBackBuffer565());
}

TEST_F(ClientStartup, EditServerReachesTheConnection)
{
    fakeshard::FakeShard shard;
    ASSERT_TRUE(shard.IsListening());
    // As vh.cfg's EditServer line is read.
    ApplyConfigValue(kCfgEditServer, "127.0.0.1," + std::to_string(shard.Port()), 1);
    EXPECT_TRUE(IsEditServerActive());

    ASSERT_TRUE(ConnectToLoginServer());
    ASSERT_TRUE(shard.AcceptClient(5000, false));
    ASSERT_TRUE(LoginToAccount("tester", "secret", 0));
    for (int i = 0; i < 100 && shard.RawReceived().empty(); ++i) {
        PumpNetwork();
        shard.ReadMessage(10);
    }
    // No seed and no cipher: the account login is the first thing on the wire, as it is.
    ASSERT_GE(shard.RawReceived().size(), 31u);
    EXPECT_EQ(shard.RawReceived()[0], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&shard.RawReceived()[1]), 6), "tester");

    DeleteLoginWaitBox();
    SetConnectionLossNotice(false);
    CloseGameConnection();
    PumpNetwork();
    GetOptions().hasEditServer = false;
    (void)TakeShownMessageBoxes();
}

TEST_F(ClientStartup, ALostLoginConnectionShowsOneConnectionLostBox)
{
    fakeshard::FakeShard shard;
    ASSERT_TRUE(shard.IsListening());
    GetSession().loginServers = { ServerAddress { "", fakeshard::kLoopbackAddress, shard.Port() } };
    // The pause after each loss report passes at once here.
    CNetworkServices services = GetNetworkServices();
    services.sleep = [](uint32_t) {};
    const CNetworkServices saved = SetNetworkServices(services);
    (void)TakeShownMessageBoxes();

    ASSERT_TRUE(ConnectToLoginServer());
    EXPECT_TRUE(ConnectionLossNotice());
    ASSERT_TRUE(shard.AcceptClient());
    shard.CloseClient();
    // Once the end of the stream has reached the client, the next pass reads it (or a send finds
    // the peer gone).
    ASSERT_TRUE(fakeshard::WaitForEndOfStream(CurrentGameConnection()->Handle()));
    for (int i = 0; i < 200 && !CurrentWaitBox(); ++i) {
        std::array<uint8_t, 2> ping {};
        ASSERT_TRUE(BuildPingMessage(ping, 0));
        SendGameMessage(ping);
        PumpNetwork();
    }
    ASSERT_NE(CurrentWaitBox(), nullptr);
    EXPECT_EQ(CurrentWaitBox()->TextForDisplay(), "Connection lost");

    // Later reports keep the one box.
    CurrentGameConnection()->OnConnectionLost();
    CurrentGameConnection()->OnConnectionLost();
    EXPECT_EQ(TakeShownMessageBoxes(), std::vector<std::string> { "Connection lost" });
    // Once the player has closed it, the next report shows it again.
    delete CurrentWaitBox();
    CurrentGameConnection()->OnConnectionLost();
    EXPECT_EQ(TakeShownMessageBoxes(), std::vector<std::string> { "Connection lost" });

    DeleteLoginWaitBox();
    SetConnectionLossNotice(false);
    SetNetworkServices(saved);
    GetSession().loginServers.clear();
}

} // namespace
