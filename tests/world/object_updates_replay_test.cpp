// Replays scripted update sequences into the world and compares a dump of the resulting state with
// a golden file. VH_UPDATE_GOLDEN=1 rewrites the golden file from the current behaviour.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/utilities.h"
#include "data/map_view.h"
#include "gumps/social/bark_gump.h"
#include "platform/clock.h"
#include "render/animated_objects.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_updates.h"
#include "world/overhead_texts.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace fs = std::filesystem;

namespace {

// One long test drives a single world through scripted sections: Mark writes a heading, the
// updates run, and Dump appends every object's state to one shared text stream. Only at the end is
// the whole text compared, so a difference in any section shows up there. Objects and player
// position carry over from section to section, so inserting or reordering a step can change later
// dumps. Time moves only when Frame advances the fake clock, which keeps the text the same on
// every run.
const fs::path kGolden = fs::path(VH_SOURCE_DIR) / "tests" / "fixtures" / "world" / "object_updates_replay.golden";

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAnimInfoForTest();
        ResetAnimatedObjectsForTest();
        ResetObjectUpdatesForTest();
        SavedBarks().clear();
        env_.Tile(3701).flags = kTileFlagContainer;
        env_.Tile(3702).flags = kTileFlagContainer;
        clock_.SetSystemMilliseconds(1000000);
        // Advancing by 0 just publishes the start time, so the player is created with the frame
        // clocks already set.
        Frame(0);
        player_ = new CPlayerMobile(0x1000, 400, 0);
        MovePlayer(100, 100);
    }
    // The world objects are destroyed here, so the fixture never deletes player_ itself.
    void TearDown() override
    {
        worldkit::DestroyAllWorldObjects();
        SavedBarks().clear();
        ResetAnimatedObjectsForTest();
    }

    void Frame(uint32_t advanceMs)
    {
        clock_.Advance(advanceMs);
        SetFrameClocks(clock_.SystemMilliseconds(), static_cast<uint32_t>(clock_.CalendarSeconds()));
    }
    // The player's place and the map view's centre change together, so the two never disagree in
    // the script.
    void MovePlayer(int x, int y)
    {
        player_->PlaceAt(x, y, 0);
        GetMapViewState().centerX = x;
        GetMapViewState().centerY = y;
    }
    // Each pass is one 80 ms frame. The clock advances first so that the refresh sees the new
    // time.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            Frame(80);
            RefreshWorldObjects();
        }
    }
    void Mark(const std::string& text) { out_ << "## " << text << "\n"; }

    // Every object of the world list from the tail (oldest first), with its place and state.
    void Dump()
    {
        const WorldLists& lists = GetWorldLists();
        for (const CDynamicItem* o = lists.worldTail; o; o = o->m_worldPrev) {
            // std::hex stays in force on a stream, so each serial is followed by std::dec; without
            // it the later numbers would print in hex.
            out_ << std::hex << "  0x" << o->GetSerial() << std::dec << " g" << o->m_graphic << " h" << o->m_hue << " a"
                 << o->m_amount;
            // The parent is tested first: a contained or worn object prints its x and y without z,
            // and only a parentless one is off-world or on the ground.
            if (o->m_parent) {
                out_ << " in 0x" << std::hex << o->m_parent->GetSerial() << std::dec;
                if (o->IsWorn())
                    out_ << " layer " << int(o->m_layer);
                out_ << " at " << o->m_x << "," << o->m_y;
            } else if (o->IsOffWorld()) {
                out_ << " off-world";
            } else {
                out_ << " at " << o->m_x << "," << o->m_y << "," << o->m_z;
            }
            if (o->IsMobile()) {
                const auto* m = static_cast<const CMobile*>(o);
                out_ << " dir" << int(m->m_direction) << " run" << int(m->m_running) << " queue" << m->m_moveCount;
                for (int i = 0; i < m->m_moveCount; ++i)
                    out_ << " (" << m->m_moveQueue[i].x << "," << m->m_moveQueue[i].y << ")";
                out_ << " countdown" << m->m_stepCountdown << " offset" << m->m_stepOffsetX << "," << m->m_stepOffsetY
                     << " rest" << int(m->m_atRest) << " frame" << m->m_frameCounter;
            }
            for (const CBarkGump* b = o->m_firstOverheadText; b; b = b->GetNextBark())
                out_ << " bark\"" << b->GetText().GetBuffer() << "\"";
            out_ << "\n";
        }
        // The buffer may be null, and streaming a null char pointer is undefined, so an empty text
        // is printed instead.
        for (const CSavedBark& saved : SavedBarks())
            out_ << "  saved 0x" << std::hex << saved.serial << std::dec << " age" << int(saved.age) << " \""
                 << (saved.text.GetBuffer() ? saved.text.GetBuffer() : "") << "\"\n";
        const char* problem = nullptr;
        // A broken invariant becomes a line of the dump, so it shows up as a difference from the
        // golden text, not as an assertion of its own.
        if (!CheckWorldInvariants(&problem))
            out_ << "  INVARIANT BROKEN: " << problem << "\n";
    }

    static UpdateRecord Item(uint32_t serial, int graphic, int x, int y, int z = 0, uint16_t amount = 1)
    {
        UpdateRecord r;
        r.serial = serial;
        r.graphic = static_cast<uint16_t>(graphic);
        r.x = static_cast<int16_t>(x);
        r.y = static_cast<int16_t>(y);
        r.z = static_cast<int8_t>(z);
        r.amount = amount;
        return r;
    }
    static UpdateRecord Mobile(uint32_t serial, int body, int x, int y, uint8_t direction)
    {
        UpdateRecord r = Item(serial, body, x, y);
        r.amount = 0;
        r.direction = direction;
        return r;
    }

    worldkit::WorldEnvironment env_;
    platform::FakeClock clock_;
    // Must stay declared after clock_, which its initialiser uses; members are destroyed in
    // reverse order, so it also goes before the clock.
    platform::ScopedFakeClock scoped_ { clock_ };
    CPlayerMobile* player_ = nullptr;
    std::ostringstream out_;
};

TEST_F(ReplayTest, ScriptedUpdatesGiveTheGoldenState)
{
    // Coordinates wrap by 5120 in x and 4096 in y: 5110 - 5120 = -10, and below 3 + 5120 = 5123
    // and 4090 - 4096 = -6.
    Mark("wrap-around: player at x 5, an item at x 5110 lies at -10");
    MovePlayer(5, 100);
    UpdateWorldObject(Item(0x40000001, 100, 5110, 100));
    Dump();
    Mark("player at 5110,5: an item at x 3 lies at 5123; at y 4090 it lies at -6; one at 5100,20 is not moved");
    MovePlayer(5110, 5);
    UpdateWorldObject(Item(0x40000002, 100, 3, 4090));
    UpdateWorldObject(Item(0x40000003, 100, 3, 10));
    UpdateWorldObject(Item(0x40000004, 100, 5100, 20));
    Dump();
    Mark("player at 100,100: no wrap, and an item updated out of range is destroyed at once");
    MovePlayer(100, 100);
    UpdateWorldObject(Item(0x40000005, 100, 5110, 100));
    // This item is 18 cells off on both axes, so the dump pins whether that distance still counts
    // as in range.
    UpdateWorldObject(Item(0x40000006, 100, 118, 82));
    Dump();
    RefreshObjectsForRange();
    Mark("the range refresh drops everything far away");
    Dump();

    Mark("multi graphic 0x4005 becomes graphic 1; a multi component updated out of range stays");
    UpdateWorldObject(Item(0x40000010, 0x4005, 101, 101));
    UpdateWorldObject(Item(0x40000011, 100, 101, 101));
    // The mark must be set before the next update, which puts the item 50 cells from the player.
    FindObjectBySerial(0x40000011)->MarkMultiComponent();
    UpdateWorldObject(Item(0x40000011, 100, 150, 101));
    Dump();

    Mark("containers: a bag on the ground, a pouch and coins inside it, then the coins move to the bag");
    UpdateWorldObject(Item(0x40000020, 3701, 102, 102));
    AddObjectToContainer({ 0x40000021, 3702, 0, 1, 30, 40, 0x40000020, 0 });
    AddObjectToContainer({ 0x40000022, 3821, 0, 250, 50, 60, 0x40000021, 0x0455 });
    Dump();
    // The same serial with another container replaces the coins, so the dump must show them once,
    // in the bag with amount 300.
    AddObjectToContainer({ 0x40000022, 3821, 0, 300, 10, 20, 0x40000020, 0x0455 });
    Mark("the pouch cannot be put into itself nor the bag into the pouch");
    // The refusals are returned as text and ignored here; the dump shows that both containers
    // stayed where they were.
    AddObjectToContainer({ 0x40000021, 3702, 0, 1, 1, 1, 0x40000021, 0 });
    AddObjectToContainer({ 0x40000020, 3701, 0, 1, 1, 1, 0x40000021, 0 });
    Dump();

    Mark("layers: a mobile wears a helm, the helm is then put on the ground by an update");
    UpdateWorldObject(Mobile(0x30, 400, 104, 104, 2));
    CDynamicItem* helm = CreateServerObject(0x40000031, 5138, 0);
    helm->AttachToLayer(static_cast<CMobile*>(FindObjectBySerial(0x30)), 6);
    Dump();
    UpdateWorldObject(Item(0x40000031, 5138, 105, 104));
    Dump();

    Mark("a mobile walks two cells east; a step takes 4 frames");
    UpdateWorldObject(Mobile(0x30, 400, 105, 104, 2));
    UpdateWorldObject(Mobile(0x30, 400, 106, 104, 2));
    UpdateWorldObject(Mobile(0x30, 400, 106, 104, 2)); // equal to the last queued: not queued
    Dump();
    // The dumps follow frames 1, 4 and 8: inside the first step, at its end and at the end of the
    // second.
    Tick();
    Dump();
    Tick(3);
    Dump();
    Tick(4);
    Dump();
    Mark("five updates while none is taken: the fifth is a jump");
    // No Tick runs in between, so y 105 to 108 fill the queue and the update to y 109 is the jump.
    for (int i = 1; i <= 5; ++i)
        UpdateWorldObject(Mobile(0x30, 400, 106, 104 + i, 4));
    Dump();
    Mark("2001 ms without an update: at rest with frame counter 3");
    // 30 frames of 80 ms make 2400 ms; 25 would give only 2000, just short of the limit.
    Tick(30);
    Dump();

    Mark("the player moves away; the refresh drops what left the range");
    MovePlayer(130, 100);
    Tick();
    Dump();

    Mark("barks: an item with two texts is deleted, re-created 2 s later it has them back");
    UpdateWorldObject(Item(0x40000040, 100, 131, 101));
    auto* speaker = FindObjectBySerial(0x40000040);
    speaker->AddOverheadText("first", 0, 3, nullptr, 0);
    speaker->AddOverheadText("second", 0, 3, nullptr, 0);
    // The texts hang on the object, so they must be saved before Destroy.
    SaveOverheadTexts(speaker);
    speaker->Destroy();
    // Saved texts age by calls, not by the clock: each call stands for one second.
    AgeSavedBarks();
    AgeSavedBarks();
    Dump();
    UpdateWorldObject(Item(0x40000040, 100, 131, 102));
    Dump();
    Mark("deleted again, re-created 6 s later: the texts have aged away");
    // The item was created anew under this serial, so the earlier pointer is stale and must be
    // looked up again.
    speaker = FindObjectBySerial(0x40000040);
    SaveOverheadTexts(speaker);
    speaker->Destroy();
    for (int i = 0; i < 4; ++i)
        AgeSavedBarks();
    Dump();
    // With the four calls above this makes six, and the dump in between shows the state after
    // four.
    AgeSavedBarks();
    AgeSavedBarks();
    UpdateWorldObject(Item(0x40000040, 100, 131, 102));
    Dump();

    const std::string actual = out_.str();
    if (const char* update = std::getenv("VH_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        // The temporary stream closes at the end of the statement. Binary mode here and on reading
        // keeps line ends identical on every platform.
        std::ofstream(kGolden, std::ios::binary) << actual;
        // The skip also leaves the test, so a rewriting run compares nothing and is not reported
        // as passed.
        GTEST_SKIP() << "golden file rewritten: " << kGolden;
    }
    std::ifstream in(kGolden, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << kGolden << "; run with VH_UPDATE_GOLDEN=1 to write it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

} // namespace
