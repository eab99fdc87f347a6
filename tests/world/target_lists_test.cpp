// The on-screen target lists: which list an object joins, their order by distance, the screen edges,
// cycling, the selection and what survives its object leaving, the server lists, the target gumps,
// answering a spell's cursor with the selected target and the skill change report.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "comms/journal.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "gump/gump_manager.h"
#include "gump/reticle_gump.h"
#include "gump/yes_no_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/status_gump.h"
#include "net/movement_messages.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/draw_grid.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/party.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<TargetListEntry>;

// The world tile on which the player stands. Test objects are placed by their offset from it, so a
// distance can be read straight from dx and dy.
constexpr int kPlayerX = 100;
constexpr int kPlayerY = 100;
// Where the player stands on the screen.
constexpr int kPlayerScreenX = 420;
// Together with the horizontal position this is the middle of the area that counts as on screen,
// whose far edges are 840 and 650 in the edge test.
constexpr int kPlayerScreenY = 325;

// Runs the real lists, gumps, journal and message handlers around one player. Messages to the
// server and system lines are captured, so a test can check what an action told either side.
class TargetListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        ResetMovementMessagesForTest();
        ResetTargetListsForTest();
        ResetWorldViewActionsForTest();
        GumpSystemStartup();
        JournalStartup();
        player_ = new CPlayerMobile(0x1000, 400, 0);
        player_->PlaceAt(kPlayerX, kPlayerY, 0);
        ScrollPlayerTo(kPlayerScreenX, kPlayerScreenY);
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        // Each line is kept as the hue, a space and the text, so a test can check colour and
        // wording in one string.
        SetSystemMessageSink(
            [this](int hue, int, const std::string& text) { lines_.push_back(std::to_string(hue) + " " + text); });
        // Skill values are in tenths of a percent, so 10 means a report once the changes reach
        // 1.0%.
        GetOptions().skillReportDiff = 10;
    }
    void TearDown() override
    {
        // The lists, party, target mode, callbacks and scroll position are shared by the whole
        // program and outlive the fixture, so each is put back. The sinks also hold a pointer to
        // this fixture and must be gone before it is.
        ResetTargetListsForTest();
        GetPartyMembers().Clear();
        GetTargetModeState() = TargetModeState {};
        TargetCallback() = nullptr;
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(nullptr);
        JournalShutdown();
        GumpSystemShutdown();
        GetClilocTable().Clear();
        // Frees the player, mobiles and items that the tests create with new and never delete
        // themselves.
        worldkit::DestroyAllWorldObjects();
        GetWorldDrawGrid().scrollX = GetWorldDrawGrid().scrollY = 0;
    }
    // Solves the tile-to-screen projection for the scroll offset that puts the player's tile at
    // the given pixel. Vertically, tile (100, 100) is at 200 * 22 + 20 = 4420, so a screen row of
    // 325 needs a scroll of 4095.
    static void ScrollPlayerTo(int sx, int sy)
    {
        GetWorldDrawGrid().scrollX = (kPlayerX - kPlayerY + GetDrawFacetWidth()) * 22 - sx;
        GetWorldDrawGrid().scrollY = (kPlayerX + kPlayerY) * 22 + 20 - sy;
    }
    // The new mobile can be found by its serial from then on, and the world owns it. Tests let go
    // of it through Destroy or leave it to TearDown.
    CMobile* Mobile(uint32_t serial, int dx, int dy)
    {
        auto* mobile = new CMobile(serial, 400, 0);
        mobile->PlaceAt(kPlayerX + dx, kPlayerY + dy, 0);
        return mobile;
    }
    // Returns a copy, so a result already taken does not change when objects are filed again.
    static Entries List(int targetClass) { return GetTargetList(targetClass); }
    static std::vector<uint32_t> Serials(int targetClass)
    {
        std::vector<uint32_t> serials;
        for (const TargetListEntry& e : GetTargetList(targetClass))
            serials.push_back(e.serial);
        return serials;
    }
    // Matches both kind and owner. A result of 0 shows that a gump was closed or moved on to
    // another target, and more than 1 shows a duplicate.
    static int CountTargetGumps(int kind, uint32_t serial)
    {
        int count = 0;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (auto* t = dynamic_cast<CTargetGump*>(g); t && t->kind == kind && t->ownerSerial == serial)
                ++count;
        return count;
    }
    static bool QuestionShown()
    {
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (dynamic_cast<CYesNoGump*>(g))
                return true;
        return false;
    }
    // Walks from the oldest entry to the newest and overwrites the text each time, so the newest
    // wide line remains. Without one the result is empty.
    static std::u16string LastWideJournalLine()
    {
        std::u16string line;
        for (const JournalEntry* e = GetOldestJournalEntry(); e; e = e->newer)
            if (e->wide)
                line = e->wideText;
        return line;
    }
    // Selects messages by their first byte, which is the message id. The test for an empty message
    // must come first, because reading m[0] needs at least one byte.
    std::vector<Bytes> Sent(uint8_t id) const
    {
        std::vector<Bytes> out;
        for (const Bytes& m : sent_)
            if (!m.empty() && m[0] == id)
                out.push_back(m);
        return out;
    }
    // Feeds a server message to whichever handler is registered for its first byte, so the test
    // covers the route from message to lists. The handlers must have been installed in SetUp.
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }

    // As the first member it is built before the others and destroyed after them.
    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    std::vector<Bytes> sent_;
    std::vector<std::string> lines_;
};

TEST_F(TargetListsTest, MobilesTakeTheFirstClassThatFitsAndItemsNeedATargetableGraphic)
{
    // The lists overlap on purpose: 0x11 is hostile and a follower, and 0x13 is a follower and in
    // the party. The results show the precedence: hostile 0, party 1, follower 2, and 4 for any
    // other mobile.
    HostileSerialList() = { 0x10, 0x11 };
    FollowerSerialList() = { 0x11, 0x12, 0x13 };
    GetPartyMembers().members[1].serial = 0x13;
    struct Case {
        uint32_t serial;
        int targetClass;
    };
    for (const Case c : { Case { 0x10, 0 }, Case { 0x11, 0 }, Case { 0x13, 1 }, Case { 0x12, 2 }, Case { 0x14, 4 } })
        EXPECT_EQ(ClassifyTargetCandidate(Mobile(c.serial, 1, 0)), c.targetClass) << std::hex << c.serial;

    // A light item (tile data weight 0) is targetable; a multi component is not.
    CDynamicItem* item = CreateServerObject(0x40000001, 0x0EED, 0);
    EXPECT_EQ(ClassifyTargetCandidate(item), 3);
    // Nothing but the mark changes on this item, so the mark alone turns class 3 into -1.
    item->MarkMultiComponent();
    EXPECT_EQ(ClassifyTargetCandidate(item), -1);
    EXPECT_EQ(ClassifyTargetCandidate(nullptr), -1);
    // An empty party slot holds serial 0, which still is no party member.
    EXPECT_EQ(ClassifyTargetCandidate(Mobile(0, 1, 1)), 4);
}

TEST_F(TargetListsTest, ListsAreSortedByDistanceInFilingOrderAndRefreshesDoNotReorder)
{
    HostileSerialList() = { 0x21 };
    struct Filing {
        uint32_t serial;
        int dx, dy;
    };
    // Distances 3, 2, 2 (trunc of sqrt 5), 1, 2.
    for (const Filing f : { Filing { 0x20, 3, 0 }, Filing { 0x21, 0, 2 }, Filing { 0x22, 1, 2 }, Filing { 0x23, -1, 0 },
             Filing { 0x24, 2, 2 } })
        AddToTargetLists(Mobile(f.serial, f.dx, f.dy));
    // 0x24 is at trunc(sqrt(8)) = 2: after the 2s filed before it, before the 3.
    EXPECT_EQ(List(4), (Entries { { 0x23, 1 }, { 0x21, 2 }, { 0x22, 2 }, { 0x24, 2 }, { 0x20, 3 } }));
    // The hostile is in list 0 and in the other-mobiles list.
    EXPECT_EQ(List(0), (Entries { { 0x21, 2 } }));

    // Moving and filing again refreshes the distance in both lists but keeps the place.
    CDynamicItem* hostile = FindObjectBySerial(0x21);
    hostile->PlaceAt(kPlayerX + 5, kPlayerY, 0);
    AddToTargetLists(hostile);
    EXPECT_EQ(List(0), (Entries { { 0x21, 5 } }));
    // After the refresh the distances read 1, 5, 2, 2, 3, so the list is no longer strictly
    // sorted. Code that needs the nearest entry must compare distances and not rely on the order.
    EXPECT_EQ(Serials(4), (std::vector<uint32_t> { 0x23, 0x21, 0x22, 0x24, 0x20 }));
    EXPECT_EQ(List(4)[1].distance, 5);

    // The nearest is the smallest distance, the first of equals.
    EXPECT_EQ(GetNearestInTargetList(4)->serial, 0x23u);
    EXPECT_FALSE(GetNearestInTargetList(3).has_value());
    // The player itself is never filed.
    AddToTargetLists(player_);
    EXPECT_EQ(List(4).size(), 5u);
}

// The edges themselves count as on screen: 0 to 840 across and 0 to 650 down are listed, and one
// pixel further is not.
TEST_F(TargetListsTest, TheScreenEdgesAndTheHiddenFlagDecideWhoIsListed)
{
    HostileSerialList() = { 0x30 };
    CMobile* hostile = Mobile(0x30, 1, -1); // 44 pixels right of the player, same row
    struct Case {
        int screenX, screenY; // where the hostile lands
        uint8_t flags;
        bool listed;
    };
    const Case cases[] = {
        { 840, 300, 0, true },
        { 841, 300, 0, false },
        { 0, 300, 0, true },
        { -1, 300, 0, false },
        { 400, 650, 0, true },
        { 400, 651, 0, false },
        { 400, 0, 0, true },
        { 400, -1, 0, false },
        { 400, 300, 0x80, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenX << "," << c.screenY << " flags " << int(c.flags));
        // Filed once where it is listed, then again at the case's place.
        ScrollPlayerTo(kPlayerScreenX, kPlayerScreenY);
        // The flags of the previous case are cleared first, since the hidden case would otherwise
        // keep the hostile from being filed.
        hostile->m_flags = 0;
        AddToTargetLists(hostile);
        // Starting from a listed hostile makes a negative result meaningful: the second filing
        // must have removed it, not merely failed to add it.
        ASSERT_TRUE(IsInTargetList(hostile, 0));
        // The hostile appears 44 pixels to the right of the player, so the player is scrolled that
        // much further left. For a case at 840 the player goes to 796.
        ScrollPlayerTo(c.screenX - 44, c.screenY);
        hostile->m_flags = c.flags;
        AddToTargetLists(hostile);
        EXPECT_EQ(IsInTargetList(hostile, 0), c.listed);
        EXPECT_EQ(IsInTargetList(hostile, 4), c.listed) << "both entries go together";
    }
}

TEST_F(TargetListsTest, ItemsInsideContainersAreNotListedButCountAtTheirContainer)
{
    auto* bag = new CContainerItem(0x40000010, 3701, 0, true);
    // Offsets 3 and 4 give a distance of exactly 5, which the coin inside must then report as
    // well.
    bag->PlaceAt(kPlayerX + 3, kPlayerY + 4, 0);
    CDynamicItem* coin = CreateServerObject(0x40000011, 0x0EED, 0);
    coin->AddToContainer(bag, 10, 10, 0);
    EXPECT_EQ(GetTargetDistance(coin), 5);
    // The coin is filed first and refused, although the same graphic on its own counts as a
    // targetable item. Only the bag lying in the world enters list 3.
    AddToTargetLists(coin);
    AddToTargetLists(bag);
    EXPECT_EQ(Serials(3), (std::vector<uint32_t> { 0x40000010 }));
    // A mobile counts at its last queued move.
    CMobile* walker = Mobile(0x31, 1, 0);
    // The mobile stands one tile away while its queued step leads six tiles away. The result of 6
    // shows that the queue wins over the current tile, so m_moveCount must be set for the step to
    // count.
    walker->m_moveQueue[0].x = kPlayerX + 6;
    walker->m_moveQueue[0].y = kPlayerY;
    walker->m_moveCount = 1;
    EXPECT_EQ(GetTargetDistance(walker), 6);
    EXPECT_EQ(GetTargetDistance(player_), 0);
}

TEST_F(TargetListsTest, CyclingWrapsAndRestartsWhenTheCurrentEntryIsGone)
{
    EXPECT_FALSE(SelectNextInTargetList(4)) << "empty";
    // A class outside the valid range is answered like an empty list.
    EXPECT_FALSE(SelectNextInTargetList(-1));
    CMobile* a = Mobile(0x41, 1, 0);
    AddToTargetLists(a);
    // The result says whether the current entry changed. With no current entry the first one is
    // taken, which is a change; with one entry there is no other to move to.
    EXPECT_TRUE(SelectNextInTargetList(4)) << "the first entry becomes current";
    EXPECT_FALSE(SelectNextInTargetList(4)) << "a list of one has nowhere to go";
    EXPECT_FALSE(SelectPreviousInTargetList(4));
    AddToTargetLists(Mobile(0x42, 2, 0));
    AddToTargetLists(Mobile(0x43, 3, 0));

    struct Step {
        bool next;
        uint32_t current;
    };
    // The walk starts at 0x41, the current entry from above, in the order 0x41, 0x42, 0x43. The
    // third step wraps from the end to the start, and the fourth goes back over the same edge.
    for (const Step s :
        { Step { true, 0x42 }, Step { true, 0x43 }, Step { true, 0x41 }, Step { false, 0x43 }, Step { false, 0x42 } }) {
        EXPECT_TRUE(s.next ? SelectNextInTargetList(4) : SelectPreviousInTargetList(4));
        EXPECT_EQ(GetTargetListCursor(4), s.current);
    }
    // The current entry's object is gone: the walk starts again at the first entry.
    FindObjectBySerial(0x42)->Destroy();
    EXPECT_TRUE(SelectPreviousInTargetList(4));
    EXPECT_EQ(GetTargetListCursor(4), 0x41u);
    // The nearest entry of a list whose first object is gone is dropped, and none is given.
    a->Destroy();
    // The call removes the dead nearest entry but does not go on to the next one. A caller gets no
    // target this time and may find one on a later call.
    EXPECT_FALSE(GetNearestInTargetList(4).has_value());
    // 0x42 is still listed although its object was destroyed earlier: dead entries leave when a
    // lookup comes across them.
    EXPECT_EQ(Serials(4), (std::vector<uint32_t> { 0x42, 0x43 }));
}

TEST_F(TargetListsTest, TheSelectKeysSelectShowAndReportAnEmptyList)
{
    // The message is put together from two texts: the template's ~1_TYPE~ is filled with the
    // plural name of the list, so both entries must be loaded.
    const Bytes clilocs
        = datakit::BuildClilocFile({ { 1075673, "There are no ~1_TYPE~ on screen." }, { 1075669, "hostiles" } });
    GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
    EXPECT_FALSE(SelectFromTargetList(0, TargetListStep::Next));
    EXPECT_EQ(LastWideJournalLine(), u"There are no hostiles on screen.");

    AddToTargetLists(Mobile(0x51, 2, 0));
    AddToTargetLists(Mobile(0x52, 1, 0));
    // Drops everything sent so far, so that the count of status requests below belongs to this
    // selection alone.
    sent_.clear();
    // One key press updates several things together: the selected serial, the status bar, the
    // reticle and the last target. The checks below expect all of them to name 0x52, the mobile at
    // distance 1.
    ASSERT_TRUE(SelectFromTargetList(4, TargetListStep::Nearest));
    EXPECT_EQ(GetSelectedTargetSerial(), 0x52u);
    ASSERT_NE(GetTargetStatusGump(), nullptr);
    EXPECT_EQ(GetTargetStatusGump()->serial, 0x52u);
    ASSERT_NE(GetReticle(), nullptr);
    EXPECT_EQ(GetReticle()->GetTarget(), 0x52u);
    EXPECT_EQ(GetLastTarget().serial, 0x52u);
    EXPECT_EQ(Sent(0x34).size(), 2u) << "the status bar and the reticle ask for the target's status";

    // Next from no current entry takes the first, then the second; a list of one keeps its entry.
    ASSERT_TRUE(SelectFromTargetList(4, TargetListStep::Next));
    ASSERT_TRUE(SelectFromTargetList(4, TargetListStep::Next));
    EXPECT_EQ(GetSelectedTargetSerial(), 0x51u);
    FindObjectBySerial(0x52)->Destroy();
    // Destroying the mobile does not take its entry out, so it is removed by hand to leave a true
    // list of one.
    RemoveFromTargetList(0x52, 4);
    // SelectNextInTargetList reports false for a list of one, while this call still succeeds,
    // because it selects the entry it already has.
    EXPECT_TRUE(SelectFromTargetList(4, TargetListStep::Next));
    EXPECT_EQ(GetSelectedTargetSerial(), 0x51u);

    // An entry whose object walked off the screen is dropped rather than selected.
    FindObjectBySerial(0x51)->PlaceAt(kPlayerX + 30, kPlayerY - 30, 0);
    // The mobile was not filed again after its move, so it is the selection itself that checks the
    // screen and drops the entry.
    EXPECT_FALSE(SelectFromTargetList(4, TargetListStep::Nearest));
    EXPECT_TRUE(List(4).empty());
}

TEST_F(TargetListsTest, ASelectionThatLeavesTheListsIsRememberedWhileItsStatusBarIsOpen)
{
    HostileSerialList() = { 0x60 };
    CMobile* hostile = Mobile(0x60, 1, 0);
    // The mobile must be listed before it is selected, since an unlisted one is refused.
    AddToTargetLists(hostile);
    MakeSelectedTarget(hostile);
    ASSERT_EQ(GetSelectedTargetSerial(), 0x60u);

    hostile->m_flags = 0x80; // hidden
    // Filing a hidden mobile takes it off the lists, and that ends the selection. The reticle
    // goes, but the status bar stays open with serial 0, and the serial is remembered.
    AddToTargetLists(hostile);
    EXPECT_EQ(GetSelectedTargetSerial(), 0u);
    EXPECT_EQ(GetRememberedTargetSerial(), 0x60u);
    EXPECT_EQ(GetReticle(), nullptr);
    ASSERT_NE(GetTargetStatusGump(), nullptr);
    EXPECT_EQ(GetTargetStatusGump()->serial, 0u);

    // Back on the screen with nothing selected: selected again.
    hostile->m_flags = 0;
    // No select call is made here. Filing the remembered mobile again is enough to restore both
    // the selection and the status bar.
    AddToTargetLists(hostile);
    EXPECT_EQ(GetSelectedTargetSerial(), 0x60u);
    EXPECT_EQ(GetTargetStatusGump()->serial, 0x60u);

    // The server no longer names it hostile: it leaves list 0 (and the selection), not list 4.
    HostileSerialList() = {};
    // Emptying the serial list does not touch the entries already filed; this call applies the
    // change to list 0.
    SyncHostileList();
    EXPECT_TRUE(List(0).empty());
    EXPECT_EQ(Serials(4), (std::vector<uint32_t> { 0x60 }));
    // Leaving one list ends the selection even though the mobile is still in list 4.
    EXPECT_EQ(GetSelectedTargetSerial(), 0u);

    // Without a status bar nothing is remembered; an object outside every list is never selected.
    ClearSelectedTarget();
    EXPECT_EQ(GetTargetStatusGump(), nullptr);
    EXPECT_EQ(GetRememberedTargetSerial(), 0u);
    CMobile* stranger = Mobile(0x61, 2, 0);
    // The stranger was never filed, so the call leaves the selection empty. The player is never
    // filed either but can still be selected.
    MakeSelectedTarget(stranger);
    EXPECT_EQ(GetSelectedTargetSerial(), 0u);
    MakeSelectedTarget(player_);
    EXPECT_EQ(GetSelectedTargetSerial(), 0x1000u);
}

TEST_F(TargetListsTest, ARebuildRefilesTheMobilesAndKeepsOnlyASelectionThatStillBelongs)
{
    GetPartyMembers().members[0].serial = 0x71;
    CMobile* member = Mobile(0x71, 1, 0);
    CMobile* other = Mobile(0x72, 2, 0);
    AddToTargetLists(member);
    AddToTargetLists(other);
    // Gives list 1 a current entry, so that the check after the rebuild can show that it was
    // reset.
    ASSERT_TRUE(SelectNextInTargetList(1));
    MakeSelectedTarget(member);

    // Both mobiles are filed again from the world. The selection survives because the member still
    // belongs to a list, unlike the current entry.
    RebuildTargetLists();
    EXPECT_EQ(Serials(1), (std::vector<uint32_t> { 0x71 }));
    EXPECT_EQ(Serials(4), (std::vector<uint32_t> { 0x71, 0x72 }));
    EXPECT_EQ(GetTargetListCursor(1), 0u) << "current entries start again";
    EXPECT_EQ(GetSelectedTargetSerial(), 0x71u);

    // The member left the party and walked off the screen: the rebuild ends the selection.
    GetPartyMembers().Clear();
    // Emptying the party only changes the membership; this call brings list 1 into line with it.
    SyncPartyList();
    EXPECT_TRUE(List(1).empty());
    MakeSelectedTarget(other);
    other->PlaceAt(kPlayerX + 30, kPlayerY - 30, 0);
    RebuildTargetLists();
    EXPECT_EQ(GetSelectedTargetSerial(), 0u);
    // The status bar was still open when the rebuild dropped the mobile, so its serial is
    // remembered in case it comes back.
    EXPECT_EQ(GetRememberedTargetSerial(), 0x72u);

    // Unlike a rebuild, this also closes the status bar.
    ClearTargetLists();
    for (int c = 0; c < kTargetClassCount; ++c)
        EXPECT_TRUE(List(c).empty());
    EXPECT_EQ(GetTargetStatusGump(), nullptr);
}

TEST_F(TargetListsTest, TheServerMessagesFileAndDropThroughTheWiring)
{
    CMobile* foe = Mobile(0x81, 1, 0);
    // Nothing in this test files the mobile directly, so the entries checked below can only come
    // from the message handlers.
    Deliver(fakeshard::Wire(0xDE, true).U32(0).U8(1).U32(0x81).Var());
    Deliver(fakeshard::Wire(0x22).U8(0).U8(1).Fixed());
    EXPECT_EQ(Serials(0), (std::vector<uint32_t> { 0x81 }));
    EXPECT_EQ(Serials(4), (std::vector<uint32_t> { 0x81 }));
    MakeSelectedTarget(foe);

    // The attack confirmation shows the last-attacker gump, once per kind.
    Deliver(fakeshard::Wire(0xAA).U32(0x81).Fixed());
    // The same confirmation arrives twice, and the second must not open another gump.
    Deliver(fakeshard::Wire(0xAA).U32(0x81).Fixed());
    EXPECT_EQ(CountTargetGumps(2, 0x81), 1);

    // Removing the object by message clears both lists and the selection in one go. The foe
    // pointer must not be used after this.
    Deliver(fakeshard::Wire(0x1D).U32(0x81).Fixed());
    EXPECT_TRUE(List(0).empty());
    EXPECT_TRUE(List(4).empty());
    EXPECT_EQ(GetSelectedTargetSerial(), 0u);
}

TEST_F(TargetListsTest, TargetGumpsKeepOnePerKind)
{
    CMobile* a = Mobile(0x91, 1, 0);
    CMobile* b = Mobile(0x92, 2, 0);
    ShowCurrentTargetGump(a);
    ShowLastAttackerGump(b);
    // Replaces the gump of the first mobile, since a kind has only one. The second mobile then has
    // two gumps at once, one of each kind, so a serial alone does not identify a gump.
    ShowCurrentTargetGump(b);
    EXPECT_EQ(CountTargetGumps(1, 0x91), 0);
    EXPECT_EQ(CountTargetGumps(1, 0x92), 1);
    EXPECT_EQ(CountTargetGumps(2, 0x92), 1);
    EXPECT_EQ(GetLastTarget().serial, 0x92u);
    EXPECT_EQ(FindTargetGumpBySerial(0x92)->IsTargetGump(), true);
    // Closing works by kind, so both calls are needed before the lookup by serial finds nothing.
    CloseTargetGumpOfKind(1);
    CloseTargetGumpOfKind(2);
    EXPECT_EQ(FindTargetGumpBySerial(0x92), nullptr);
    // A null target is accepted and opens nothing.
    ShowCurrentTargetGump(nullptr);
    EXPECT_EQ(TopLevelGumpList(), nullptr);
}

TEST_F(TargetListsTest, TheSpellCursorIsAnsweredWithTheSelectedTarget)
{
    CMobile* foe = Mobile(0xA1, 1, 0);
    // The two notoriety values decide the outcome under a harmful cursor: 5 is answered at once,
    // while 1 brings up a question first.
    foe->m_notoriety = 5;
    CMobile* innocent = Mobile(0xA2, 2, 0);
    innocent->m_notoriety = 1;
    AddToTargetLists(foe);
    AddToTargetLists(innocent);
    GetOptions().notorietyQuery = false; // asked all the same here

    struct Case {
        CMobile* target;
        bool answered; // else asked
    };
    // The answered case comes first on purpose or by need: nothing in the loop closes the
    // question, so after the second case one would still be showing.
    for (const Case c : { Case { foe, true }, Case { innocent, false } }) {
        SCOPED_TRACE(c.target->GetSerial());
        sent_.clear();
        MakeSelectedTarget(c.target);
        BeginWaitForTarget();
        AutoTargetPending() = true;
        // With no cursor yet, a tick only raises the wait counter and leaves the pending answer in
        // place.
        ProcessAutoCastTarget();
        EXPECT_EQ(MacroWaitCounter(), 1) << "still waiting for the cursor";
        // The server's harmful cursor arrives: the wait stops, the next tick answers.
        GetTargetModeState().cursorId = 0x77;
        // The flag makes the cursor harmful. It is set before target mode begins, as a server
        // cursor would bring it along.
        GetTargetModeState().flags = 1;
        EnterTargetMode();
        // Answering takes two ticks: this one sees the cursor and resets the counter, with the
        // answer still pending, and the next one acts.
        ProcessAutoCastTarget();
        EXPECT_EQ(MacroWaitCounter(), 0);
        EXPECT_TRUE(AutoTargetPending());
        ProcessAutoCastTarget();
        EXPECT_FALSE(AutoTargetPending());
        EXPECT_FALSE(GetTargetModeState().active);
        EXPECT_EQ(GetTargetModeState().flags, 0);
        const auto answers = Sent(0x6C);
        // The asked case must send nothing yet. The count is asserted because the next check reads
        // the first answer.
        ASSERT_EQ(answers.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            // Bytes 7 to 10 of the answer hold the target's serial, high byte first, so 0xA1 comes
            // last.
            EXPECT_EQ(Bytes(answers[0].begin() + 7, answers[0].begin() + 11), (Bytes { 0, 0, 0, 0xA1 }));
        }
        EXPECT_EQ(QuestionShown(), !c.answered);
    }
    // Waiting with the selection gone gives up.
    ClearSelectedTarget();
    BeginWaitForTarget();
    AutoTargetPending() = true;
    ProcessAutoCastTarget();
    EXPECT_FALSE(AutoTargetPending());
    // TearDown leaves this option alone, so the test sets it again for those that follow.
    GetOptions().notorietyQuery = true;
}

TEST_F(TargetListsTest, SkillChangesAreReportedOnceTheyAddUpToTheReportDifference)
{
    // Rises of 0.3%: the fourth brings the total to 1.2%, and the line names 0.3%.
    int value = 500;
    for (int rise = 1; rise <= 4; ++rise) {
        // The arguments are the skill, the new value and the old one, in tenths of a percent. The
        // rises add up to 3, 6, 9 and 12, so only the fourth reaches the difference of 10; by then
        // the value is 512, shown as 51.2%.
        ReportSkillChange(7, value + 3, value);
        value += 3;
        EXPECT_EQ(lines_.size(), rise < 4 ? 0u : 1u) << rise;
    }
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("has increased by 0.3%.  It is now 51.2%."), std::string::npos) << lines_[0];
    // The captured line starts with its hue, so this checks the colour 88.
    EXPECT_EQ(lines_[0].substr(0, 3), "88 ");

    ReportSkillChange(7, value, value); // no change
    // One fall of 15 passes the difference at once. The value goes from 512 to 497, which the line
    // shows as 49.7%.
    ReportSkillChange(7, value - 15, value);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_NE(lines_[1].find("has decreased by 1.5%.  It is now 49.7%."), std::string::npos) << lines_[1];
    // A rise of 10 would be enough for a report, so the silence comes from the unknown skill id.
    ReportSkillChange(99, 10, 0); // no such skill
    EXPECT_EQ(lines_.size(), 2u);
}

} // namespace
