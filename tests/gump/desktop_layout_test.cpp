// The desktop file: a layout saved and read back (windows made at once, server-opened windows
// asked for and placed when they open, containers one at a time, parents first), the file chosen
// per character or slot, damaged files read as far as they are valid, and a save killed before
// its rename leaving the previous file.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/file_manager.h"
#include "app/login_steps.h"
#include "app/session.h"
#include "app/utilities.h"
#include "control_fixture.h"
#include "gump/desktop_layout.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/status_gump.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "render/back_buffer.h"
#include "gump/gump_manager.h"
#include "world/world_helpers.h"
#include "testkit/datakit/status_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/storage_reuse.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPlayer = 0x00000ABC;
constexpr uint32_t kBackpack = 0x40000300;
constexpr uint32_t kPouch = 0x40000310;
constexpr uint32_t kChest = 0x40000400; // on the ground

// A desktop file built field by field, little-endian.
struct DeskFile {
    Bytes bytes;
    DeskFile& U8(uint32_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    DeskFile& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    DeskFile& I32(int32_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        return U16(u & 0xFFFF).U16(u >> 16);
    }
    DeskFile& Journal(int x, int y, int w, int h) { return U8(kDesktopJournal).I32(x).I32(y).U8(0).U16(w).U16(h); }
    DeskFile& Container(int x, int y, uint32_t serial)
    {
        return U8(kDesktopContainer).I32(x).I32(y).I32(static_cast<int32_t>(serial)).U8(0);
    }
};

class DesktopTest : public gump_test::ControlFixture {
protected:
    DesktopTest() { extraArt = datakit::AddStatusBarArt; }
    void SetUp() override
    {
        ControlFixture::SetUp();
        ResetWorldStoreForTest();
        InstallClientWiring();
        ResetSessionForTest();
        SessionState& session = GetSession();
        session.acctId = "tester";
        session.shardName = "Caldora";
        session.characterName = "Aldric";
        session.playerSerial = kPlayer;
        session.currentDir = data_.folder.Path() + "/";
        CPlayerMobile* player = CreatePlayerMobile();
        auto* pack = new CContainerItem(kBackpack, 0x0E75, 0, true);
        pack->AttachToLayer(player, 21);
        auto* pouch = new CContainerItem(kPouch, 0x0E79, 0, true);
        pouch->AddToContainer(pack, 10, 10, 0);
        auto* chest = new CContainerItem(kChest, 0x0E40, 0, true);
        chest->PlaceAt(100, 100, 0);
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetInWorldFlag(true);
        SetInGameFlag(true);
        ResetDesktopLayoutForTest();
        Tick(0);
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        worldkit::DestroyAllWorldObjects();
        SetGameMessageSink(nullptr);
        SetInWorldFlag(false);
        ResetDesktopLayoutForTest();
        ResetSessionForTest();
        // A restored window place moves the game area; the next test starts from the corner.
        BackBuffer().viewOffsetX = BackBuffer().viewOffsetY = 0;
        ControlFixture::TearDown();
    }

    // The frame clock at 1000 s plus the seconds, as the frame tick sets it.
    static void Tick(uint32_t seconds) { SetFrameClocks((1000 + seconds) * 1000, 1000 + seconds); }

    // The container message as the server sends it, through the wired handler.
    static CGump* ServerOpens(uint32_t serial)
    {
        const Bytes m = fakeshard::Delivered(fakeshard::Wire(0x24).U32(serial).U16(0x3C).Fixed());
        GetMessageHandler(0x24)(m);
        return FindGumpForObject(FindObjectBySerial(serial));
    }
    // The serials of the use requests sent since the last call.
    std::vector<uint32_t> TakeUseRequests()
    {
        std::vector<uint32_t> out;
        for (const Bytes& m : sent_)
            if (m.size() == 5 && m[0] == 0x06)
                out.push_back(uint32_t(m[1]) << 24 | uint32_t(m[2]) << 16 | uint32_t(m[3]) << 8 | m[4]);
        sent_.clear();
        return out;
    }
    static CGump* Find(bool (CGump::*kind)() const)
    {
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if ((g->*kind)())
                return g;
        return nullptr;
    }
    fs::path CharacterFile() const
    {
        return fs::path(data_.folder.Path()) / "Desktop/tester/Caldora/Aldric/desktop.vhs";
    }
    void WriteFile(const fs::path& path, const Bytes& bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<Bytes> sent_;
};

TEST_F(DesktopTest, ALayoutComesBackAsItWasSavedWithContainersReopenedParentsFirst)
{
    CStatusGump* bar = OpenStatusGump(GetPlayer(), true);
    bar->MoveTo(300, 20, false);
    CGump* journal = CreateGumpByArtId(7);
    journal->MoveTo(40, 150, false);
    CGump* doll = CreateGumpByArtId(GetPlayer(), 10, nullptr, false, false);
    doll->MoveTo(200, 100, false);
    // The pouch is in front, but its parent is written (and so reopened) first.
    ServerOpens(kBackpack)->MoveTo(400, 300, false);
    ServerOpens(kPouch)->MoveTo(420, 330, false);
    ServerOpens(kChest)->MoveTo(10, 10, false); // not carried: not kept

    SaveDesktop();
    ASSERT_TRUE(fs::exists(CharacterFile()));
    while (CGump* gump = TopLevelGumpList())
        delete gump;
    sent_.clear();

    // The saved window place places the main window.
    EXPECT_TRUE(LoadDesktop());
    // Made at once: the bar (with its status asked for) and the journal.
    bar = static_cast<CStatusGump*>(Find(&CGump::IsStatusGump));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(std::pair(bar->x, bar->y), std::pair(300, 20));
    EXPECT_TRUE(bar->IsCompact());
    journal = Find(&CGump::IsJournalGump);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(std::pair(journal->x, journal->y), std::pair(40, 150));
    ASSERT_FALSE(sent_.empty());
    const Bytes statusRequest = { 0x34, 0xED, 0xED, 0xED, 0xED, 4, 0, 0, 0x0A, 0xBC };
    EXPECT_NE(std::find(sent_.begin(), sent_.end(), statusRequest), sent_.end());
    // The paperdoll is asked for and placed when it opens.
    EXPECT_EQ(TakeUseRequests(), std::vector<uint32_t> { kPlayer | 0x80000000u });
    EXPECT_TRUE(IsRestoringDesktop());
    doll = CreateGumpByArtId(GetPlayer(), 10, nullptr, false, false);
    EXPECT_EQ(std::pair(doll->x, doll->y), std::pair(200, 100));

    // One container every 3 seconds: the backpack, then the pouch once the backpack is open.
    EXPECT_EQ(ReopenQueue().size(), 2u);
    Tick(2);
    ProcessReopenQueue();
    EXPECT_TRUE(TakeUseRequests().empty());
    Tick(3);
    ProcessReopenQueue();
    EXPECT_EQ(TakeUseRequests(), std::vector<uint32_t> { kBackpack });
    CGump* pack = ServerOpens(kBackpack);
    EXPECT_EQ(std::pair(pack->x, pack->y), std::pair(400, 300));
    // Closing the backpack's window forgot its contents; the server sends them again with it.
    auto* pouch = new CContainerItem(kPouch, 0x0E79, 0, true);
    pouch->AddToContainer(static_cast<CContainerItem*>(FindObjectBySerial(kBackpack)), 10, 10, 0);
    Tick(6);
    ProcessReopenQueue();
    EXPECT_EQ(TakeUseRequests(), std::vector<uint32_t> { kPouch });
    CGump* pouchWindow = ServerOpens(kPouch);
    ASSERT_NE(pouchWindow, nullptr);
    EXPECT_EQ(std::pair(pouchWindow->x, pouchWindow->y), std::pair(420, 330));
    EXPECT_TRUE(IsReopenQueueDone());
    EXPECT_FALSE(IsRestoringDesktop());
    // A container opened later keeps the place the factory gives it.
    CGump* chest = ServerOpens(kChest);
    EXPECT_NE(std::pair(chest->x, chest->y), std::pair(10, 10));
}

// A container-kind window whose item was deleted (0x1D) while the next item came in its block
// (0x25) is not saved as that item's window.
TEST_F(DesktopTest, AWindowWhoseItemWasDeletedIsNotSavedAsTheItemMadeInItsBlock)
{
    ServerOpens(kBackpack)->MoveTo(400, 300, false);
    const auto intoPack = [](uint32_t serial) {
        GetMessageHandler(0x25)(fakeshard::Delivered(
            fakeshard::Wire(0x25).U32(serial).U16(0x1517).U8(0).U16(1).U16(20).U16(20).U32(kBackpack).U16(0).Fixed()));
        return FindObjectBySerial(serial);
    };
    CDynamicItem* shirt = intoPack(0x40000500);
    ASSERT_NE(shirt, nullptr);
    auto* window = new gump_test::TestGump(50, 60, 100, 100, nullptr, { "container" });
    window->ownerObject = shirt;
    window->ownerSerial = shirt->GetSerial();
    GetMessageHandler(0x1D)(fakeshard::Wire(0x1D).U32(0x40000500).Fixed());
    CDynamicItem* next = intoPack(0x40000501);
    ASSERT_MADE_IN_SAME_BLOCK(next, shirt);

    SaveDesktop();
    const std::string file = ReadFile(CharacterFile());
    EXPECT_EQ(file.find(std::string("\x01\x05\x00\x40", 4)), std::string::npos);
    EXPECT_NE(file.find(std::string("\x00\x03\x00\x40", 4)), std::string::npos); // the backpack's record
}

TEST_F(DesktopTest, TheQueueDropsWhatIsGoneOrNotCarriedAndGivesUpOnUnansweredRequests)
{
    DeskFile file;
    file.I32(0x12345678); // another player's serial: ignored
    file.Container(1, 1, 0x4FFFFFFF).Container(2, 2, kChest).Container(3, 3, kBackpack);
    ReadDesktopRecords(file.bytes, false);
    EXPECT_EQ(ReopenQueue().size(), 3u);
    for (uint32_t t = 3; t <= 30 && !IsReopenQueueDone(); t += 3) {
        Tick(t);
        ProcessReopenQueue();
    }
    EXPECT_TRUE(IsReopenQueueDone());
    // Unknown and ground objects never asked for; the backpack asked three times, then dropped.
    EXPECT_EQ(TakeUseRequests(), (std::vector<uint32_t> { kBackpack, kBackpack, kBackpack }));

    // A dead player's containers are not reopened; leaving the game abandons the queue.
    GetPlayer()->m_dead = 1;
    ReadDesktopRecords(file.bytes, false);
    EXPECT_TRUE(IsReopenQueueDone());
    GetPlayer()->m_dead = 0;
    ReadDesktopRecords(file.bytes, false);
    SetInGameFlag(false);
    Tick(40);
    ProcessReopenQueue();
    EXPECT_TRUE(IsReopenQueueDone());
    EXPECT_TRUE(TakeUseRequests().empty());
}

TEST_F(DesktopTest, DamagedFilesAreReadAsFarAsTheyAreValid)
{
    struct Case {
        const char* name;
        DeskFile file;
        std::pair<int, int> journal; // (-1, -1): no journal
        int pending;
    };
    const auto start = [] { return DeskFile().I32(kPlayer); };
    DeskFile manyContainers = start();
    for (int i = 0; i < 60; ++i)
        manyContainers.Container(i, i, kBackpack);
    DeskFile cutShort = start().Journal(40, 50, 0, 300).Container(7, 7, kBackpack);
    cutShort.bytes.resize(cutShort.bytes.size() - 3);
    const Case cases[] = {
        { "empty", DeskFile(), { -1, -1 }, 0 },
        { "serial cut short", DeskFile().U8(1).U8(2), { -1, -1 }, 0 },
        { "record cut short", cutShort, { 40, 50 }, 0 },
        { "unknown tag ends it", start().Journal(40, 50, 0, 300).U8(99).Container(1, 1, kBackpack), { 40, 50 }, 0 },
        { "end tag ends it", start().U8(kDesktopEnd).Journal(40, 50, 0, 300), { -1, -1 }, 0 },
        { "skipped record",
            start().U8(kDesktopSkipped).I32(-1).I32(-1).I32(-1).I32(-1).I32(-1).I32(-1).Journal(40, 50, 0, 300),
            { 40, 50 }, 0 },
        { "off the screen", start().Journal(5000, -7000, 0, 300), { 640 - 0, 0 }, 0 },
        { "more places than the table keeps", manyContainers, { -1, -1 }, kPendingRestoreCapacity },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDesktopLayoutForTest();
        ReadDesktopRecords(c.file.bytes, false);
        const CGump* journal = Find(&CGump::IsJournalGump);
        if (c.journal.first < 0) {
            EXPECT_EQ(journal, nullptr);
        } else {
            ASSERT_NE(journal, nullptr);
            // Whole on the screen, as near the saved place as that allows.
            EXPECT_EQ(journal->x, std::min(c.journal.first, 640 - journal->ShownWidth()));
            EXPECT_EQ(journal->y, c.journal.second);
        }
        EXPECT_EQ(PendingRestoreCount(), c.pending);
        while (CGump* gump = TopLevelGumpList())
            delete gump;
    }
}

// Icons come back whole on the screen like every other window, however far off the file put them
// (a saved place at the far end of the field's range, too, with no overflow on the way).
TEST_F(DesktopTest, IconsSavedOffTheScreenComeBackOnIt)
{
    const auto icon = [](DeskFile& f, uint8_t tag, int x, int y, int value) {
        f.U8(tag).I32(x).I32(y);
        if (tag == kDesktopSpellIcon)
            f.I32(value);
        else
            f.U8(value);
    };
    DeskFile file = DeskFile().I32(kPlayer);
    icon(file, kDesktopAbilityIcon, 1381653, 0, 1);
    icon(file, kDesktopAbilityIcon, -50, 5000, 2);
    icon(file, kDesktopSkillIcon, 0x7FFFFFFF, -0x7FFFFFFF, 0);
    icon(file, kDesktopSpellIcon, 700, 500, 1);
    icon(file, kDesktopAbilityIcon, INT32_MIN, INT32_MIN, 1);
    // A window made by the reader itself, as far off as the file's fields reach.
    file.U8(kDesktopFightingStyle).I32(INT32_MIN).I32(INT32_MIN).U8(0);
    ReadDesktopRecords(file.bytes, false);
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    int icons = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next) {
        if (g->IsFightingStyleGump()) {
            EXPECT_EQ(std::pair(g->x, g->y), std::pair(0, 0));
            continue;
        }
        if (!g->IsAbilityIconGump() && !g->IsSkillIconGump() && !g->IsSpellIconGump())
            continue;
        ++icons;
        SCOPED_TRACE(icons);
        EXPECT_GE(g->x, 0);
        EXPECT_GE(g->y, 0);
        EXPECT_LE(g->x + g->ShownWidth(), screenW);
        EXPECT_LE(g->y + g->ShownHeight(), screenH);
    }
    EXPECT_EQ(icons, 3 + IsValidSkillIconId(0) + IsValidSpellIconId(1));
}

// The login screen is smaller than the client the player left: the windows come back where they
// were on the client they were saved on, and a journal taller than the screen is cut to it.
TEST_F(DesktopTest, WindowsComeBackOnTheClientSizeTheyWereSavedOn)
{
    GetOptions().allowWindowResize = true;
    const auto resize = [](int width, int height) {
        MainWindowProc(GetMainWindow(), platform::WM_SIZE, 0, static_cast<intptr_t>(height << 16 | width));
    };
    resize(1024, 768);
    CGump* journal = CreateGumpByArtId(7);
    const int rightEdge = 1024 - journal->ShownWidth();
    journal->MoveTo(rightEdge, 400, false);
    CGump* bar = OpenStatusGump(GetPlayer(), true);
    const std::pair corner(1024 - bar->ShownWidth(), 768 - bar->ShownHeight());
    bar->MoveTo(corner.first, corner.second, false);
    // Twice: what a login read, the next save writes again.
    for (int login = 1; login <= 2; ++login) {
        SCOPED_TRACE(login);
        SaveDesktop();
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        resize(640, 480); // the login screen
        EXPECT_TRUE(LoadDesktop());
        EXPECT_EQ(GetMainWindowState().clientWidth, 1024);
        journal = Find(&CGump::IsJournalGump);
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(std::pair(journal->x, journal->y), std::pair(rightEdge, 400));
        bar = Find(&CGump::IsStatusGump);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(std::pair(bar->x, bar->y), corner);
    }

    while (CGump* gump = TopLevelGumpList())
        delete gump;
    ReadDesktopRecords(DeskFile().I32(kPlayer).Journal(0, 0, 0, 60000).bytes, false);
    journal = Find(&CGump::IsJournalGump);
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->height, 768);
}

TEST_F(DesktopTest, TheGameAreaComesBackWhereItWasMovedOnTheClientArea)
{
    // Tag 16: view offset, window left and top, client size, maximised.
    const auto place = [](int viewX, int viewY) {
        return DeskFile().I32(kPlayer).U8(kDesktopWindowPlace).I32(viewX).I32(viewY).I32(10).I32(10).I32(1000).I32(
            740).U8(0);
    };
    CreateWorldViewGump(); // as the start-up makes it
    int x = -1, y = -1;
    ReadDesktopRecords(place(120, 90).bytes, false);
    GetWorldViewOffset(x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(120, 90));
    // The world's picture moves with the gumps.
    EXPECT_EQ(std::pair(BackBuffer().viewOffsetX, BackBuffer().viewOffsetY), std::pair(120, 90));
    // An offset past the client area keeps the whole game area inside it.
    ReadDesktopRecords(place(5000, -40).bytes, false);
    GetWorldViewOffset(x, y);
    EXPECT_EQ(std::pair(x, y), std::pair(BackBuffer().width - GetGameWindowWidth(), 0));
}

TEST_F(DesktopTest, TheFileIsPerCharacterElsePerSlotAndTheDefaultDesktopOpensTheBackpack)
{
    EXPECT_EQ(fs::path(DesktopSavePath()), CharacterFile());
    GetSession().characterName.clear();
    GetSession().currentSlot = 2;
    EXPECT_EQ(fs::path(DesktopSavePath()), fs::path(data_.folder.Path()) / "desktop.vh3");
    SaveDesktop();
    EXPECT_TRUE(fs::exists(fs::path(data_.folder.Path()) / "desktop.vh3"));
    GetSession().currentSlot = 7;
    EXPECT_EQ(DesktopSavePath(), "");

    // No character file: the default desktop, whose container is the player's backpack.
    GetSession().characterName = "Aldric";
    WriteFile(fs::path(data_.folder.Path()) / "desktop.nwb", DeskFile().I32(0).Container(30, 40, 0x77).bytes);
    LoadDesktop();
    EXPECT_TRUE(GetOptions().newbieDesktop);
    EXPECT_EQ(std::vector<uint32_t>(ReopenQueue().begin(), ReopenQueue().end()), std::vector<uint32_t> { kBackpack });
    // A corrupt character file enters the world all the same.
    ResetDesktopLayoutForTest();
    WriteFile(CharacterFile(), Bytes { 0xBC, 0x0A, 0, 0, kDesktopContainer, 1, 2 });
    EXPECT_FALSE(LoadDesktop());
    EXPECT_TRUE(IsReopenQueueDone());
}

// The child saves a new layout and is killed between writing the temporary file and renaming it.
void KillSelf(const std::string& temporaryPath)
{
    if (temporaryPath.find("desktop.vhs") != std::string::npos)
        raise(SIGKILL);
}

TEST_F(DesktopTest, ASaveKilledBeforeItsRenameLeavesThePreviousFile)
{
    CGump* journal = CreateGumpByArtId(7);
    journal->MoveTo(40, 150, false);
    SaveDesktop();
    const std::string before = ReadFile(CharacterFile());
    ASSERT_FALSE(before.empty());

    journal->MoveTo(10, 10, false);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileManager::SetReplaceInterruptForTest(KillSelf);
        SaveDesktop();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadFile(CharacterFile()), before);

    // The killed save left its temporary file; the next one removes it, replaces the layout and
    // syncs the folder once the new file is in place.
    const auto leftovers = [this] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(CharacterFile().parent_path()))
            n += entry.path().filename().string().starts_with("desktop.vhs.tmp.");
        return n;
    };
    EXPECT_EQ(leftovers(), 1);
    static std::string synced;
    synced.clear();
    FileManager::SetFolderSyncObserverForTest([](const std::string& path) { synced = ReadFile(path); });
    SaveDesktop();
    FileManager::SetFolderSyncObserverForTest(nullptr);
    EXPECT_EQ(leftovers(), 0);
    EXPECT_NE(ReadFile(CharacterFile()), before);
    EXPECT_EQ(synced, ReadFile(CharacterFile()));
}

} // namespace
