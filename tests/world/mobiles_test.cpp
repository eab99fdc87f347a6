// Mobiles and the player object, overhead texts and the small world helpers.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "app/shared_random.h"
#include "app/utilities.h"
#include "comms/journal.h"
#include "data/art_access.h"
#include "data/mob_types.h"
#include "gumps/social/bark_gump.h"
#include "platform/message_box.h"
#include "render/animated_objects.h"
#include "render/dirty_rects.h"
#include "testkit/worldkit/world_env.h"
#include "world/effects/effect_sequence.h"
#include "world/movement/walk_queue.h"
#include "world/overhead_texts.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The positioned-sound calls of a hook trace.
std::vector<std::string> SoundsIn(const std::vector<std::string>& trace)
{
    // Whole lines are kept in the order they were played, so a test can compare id and position
    // together. The space in the prefix makes the match end at the full call name.
    std::vector<std::string> sounds;
    for (const std::string& line : trace)
        if (line.starts_with("PlaySoundAt "))
            sounds.push_back(line);
    return sounds;
}

// Gives every test the same start: a frozen clock, a small body table, no saved barks and an empty
// animation list. The tables and lists touched here are global, so what a test leaves in them has
// to be cleared before the next one runs.
class MobilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAnimInfoForTest();
        ResetAnimatedObjectsForTest();
        // The wording flag does not come back by itself once it has been switched off, so without
        // this reset the notoriety test would depend on what ran before it.
        ResetAttackWarningWordingFlagForTest();
        // Bodies 200 and 201 are both animals and differ in the last column; the death test
        // expects an action of its own for 201.
        GetBodyTypeTable().LoadText("21 MONSTER 0\n200 ANIMAL 0\n201 ANIMAL 2\n400 HUMAN 0\n");
        // Tests set activity times relative to this clock value of 1000000, which stands still
        // unless a test sets it again.
        SetFrameClocks(1000000, 0);
        SetHookTracing(true);
        SavedBarks().clear();
    }
    void TearDown() override
    {
        // Tracing goes off first, so the clean-up below adds no calls to the trace.
        SetHookTracing(false);
        // The tests create many mobiles and items with new or CreateServerObject and do not delete
        // them; they rely on this call to do so.
        worldkit::DestroyAllWorldObjects();
        ResetAnimatedObjectsForTest();
        GetBodyTypeTable().Clear();
        SavedBarks().clear();
        ResetWalkState();
    }
    worldkit::WorldEnvironment env_;
};

TEST_F(MobilesTest, NotorietyIsTakenModuloHundredAndSwitchesTheWarningWording)
{
    CMobile mobile(0x10, 400, 0);
    mobile.m_notoriety = 5;
    EXPECT_FALSE(mobile.CanBeHelpedFreely());
    EXPECT_TRUE(GetAttackWarningWordingFlag());
    // 101 modulo 100 is 1, which counts as innocent. Being 100 or more, the raw value also
    // switches the wording flag off, and the small value set at the end does not switch it back
    // on.
    mobile.m_notoriety = 101;
    EXPECT_FALSE(mobile.IsNotInnocent());
    EXPECT_FALSE(GetAttackWarningWordingFlag());
    mobile.m_notoriety = 103;
    EXPECT_EQ(mobile.GetNotoriety(), 3);
    mobile.m_notoriety = 1;
    mobile.GetNotoriety();
    EXPECT_FALSE(GetAttackWarningWordingFlag()); // for good
}

TEST_F(MobilesTest, WalkKeysFillTheFirstFreeSlotAndPopInSlotOrder)
{
    CPlayerMobile player(0x1000, 400, 0);
    // There are five slots, and 0 marks a free one, so keys 5 and 7 leave slots 1, 3 and 4 open.
    const uint32_t keys[5] = { 5, 0, 7, 0, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(player.SetWalkKey(keys[i], i), i);
    // Index 5 lies past the last slot: the key 9 is not stored, and the pops below do not return
    // it.
    EXPECT_EQ(player.SetWalkKey(9, 5), 5);
    EXPECT_EQ(player.PushWalkKey(6), 1);
    EXPECT_EQ(player.PopWalkKey(), 5u);
    EXPECT_EQ(player.m_walkKeys[0], 0u);
    EXPECT_EQ(player.PushWalkKey(1), 0);
    EXPECT_EQ(player.PushWalkKey(2), 3);
    EXPECT_EQ(player.PushWalkKey(3), 4);
    // By now the slots hold 1, 6, 7, 2, 3, so there is no room. The result 5 means that no slot
    // was found and key 4 is dropped, which is why the sixth pop gives 0.
    EXPECT_EQ(player.PushWalkKey(4), 5);
    for (uint32_t expected : { 1u, 6u, 7u, 2u, 3u, 0u })
        EXPECT_EQ(player.PopWalkKey(), expected);
}

TEST_F(MobilesTest, IdleAnimationsComeOnlyAfterFifteenSecondsAtTheSharedGeneratorsChance)
{
    // All five mobiles count, although one alone is animated: the range of the draw grows by 4 for
    // each mobile in the world.
    std::vector<CMobile*> mobiles;
    for (uint32_t i = 0; i < 5; ++i) {
        mobiles.push_back(new CMobile(0x10 + i, 21, 0));
        mobiles.back()->PlaceAt(100 + i, 100, 0);
    }
    CMobile* mobile = mobiles[0];
    // Exactly 15000 of idle time is not enough, whatever the generator draws. The loop further
    // down uses 15001, the first value that passes.
    mobile->m_lastActivity = 1000000 - 15000;
    for (uint32_t seed = 0; seed < 50; ++seed) {
        SeedSharedRandom(seed);
        PlayRandomIdleAnimation(mobile);
    }
    EXPECT_FALSE(mobile->m_animation.running);

    int started = 0;
    for (uint32_t seed = 0; seed < 400; ++seed) {
        // An animation started by an earlier seed would still be running and spoil the comparison,
        // so both the state and the entry in the animated list are cleared.
        mobile->m_animation = ServerAnimation {};
        RemoveAnimatedObject(mobile, true);
        mobile->m_lastActivity = 1000000 - 15001;
        SeedSharedRandom(seed);
        // With five mobiles the draw falls in 0 to 139, and just 0 and 1 start an animation. That
        // is about 1 in 70, or some six starts over 400 seeds. Seeding again afterwards lets the
        // tested call draw the very number predicted here.
        const int r = NextSharedRandom() % (4 * 5 + 120);
        SeedSharedRandom(seed);
        PlayRandomIdleAnimation(mobile);
        ASSERT_EQ(mobile->m_animation.running, r <= 1) << seed;
        if (r <= 1) {
            ++started;
            EXPECT_EQ(mobile->m_animation.action, r == 0 ? 18 : 17);
            EXPECT_TRUE(mobile->m_animation.repeat); // body 21
        }
    }
    EXPECT_GT(started, 0);
}

TEST_F(MobilesTest, DeathMarksTheSerialLinksTheCorpseAndPlaysTheDeathAction)
{
    struct Case {
        int body;
        int alternate;
        uint32_t corpse;
        int action;
        int frames;
    };
    // The alternate flag turns action 22 into 21 for the human body. Rows with corpse 0 must add
    // no death link.
    const Case cases[]
        = { { 400, 0, 0, 22, 5 }, { 400, 1, 0x40000001, 21, 5 }, { 21, 1, 0x40000002, 2, 5 }, { 201, 0, 0, 12, 5 } };
    uint32_t serial = 0x30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto* mobile = new CMobile(serial, c.body, 0);
        mobile->PlaceAt(100, 100, 0);
        // Links from earlier rows remain, so the check is on the difference and not on the total.
        const int linksBefore = GetDeathLinkCount();
        mobile->StartDeath(c.corpse, c.alternate);
        // The mobile goes on under its old serial with one more bit set, so code holding the plain
        // serial no longer matches it.
        EXPECT_EQ(mobile->GetSerial(), serial | kDyingSerialBit);
        EXPECT_EQ(GetDeathLinkCount(), linksBefore + (c.corpse ? 1 : 0));
        EXPECT_EQ(mobile->m_animation.action, c.action);
        EXPECT_EQ(mobile->m_animation.frameCount, c.frames);
        EXPECT_TRUE(mobile->m_dying);
        ++serial;
    }
    // While an effect sequence records, the animation becomes a step held by serial.
    ApplySequenceMessage(0);
    auto* recorded = new CMobile(0x40, 400, 0);
    recorded->PlaceAt(100, 100, 0);
    recorded->PlayAnimation(9, 7, 2, 1, true, false);
    ASSERT_NE(GetRecordingSequence(), nullptr);
    // The steps are copied because the shutdown that follows ends the recording sequence, and a
    // reference into it could not be relied on afterwards.
    const std::vector<EffectStep> steps = GetRecordingSequence()->Steps();
    ShutdownEffectSequences();
    EXPECT_FALSE(recorded->m_animation.running);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].type, kStepAnimation);
    EXPECT_EQ(steps[0].sourceSerial, 0x40u);
    EXPECT_EQ(steps[0].animation[4], 1);
}

TEST_F(MobilesTest, StepTimesComeFromTheTimingTableWithEntryFiftyForLargeBodies)
{
    // Two bytes per body, the walk time and then the run time, make 2000 bytes for bodies 0 to
    // 999.
    std::vector<uint8_t> info(2000, 0);
    for (int body = 0; body < 1000; ++body) {
        // The walk time varies with the body so that a wrong entry shows up: entry 50 gives 10 + 1
        // = 11 and entry 999 gives 10 + 5 = 15. Body 1000 is the first one past the table and must
        // give 11.
        info[body * 2] = static_cast<uint8_t>(10 + body % 7);
        info[body * 2 + 1] = 3;
    }
    LoadAnimInfoFromBytes(info.data(), info.size());
    CMobile big(0x50, 1000, 0);
    EXPECT_EQ(big.GetStepTime(), 10 + 50 % 7);
    CMobile last(0x51, 999, 0);
    EXPECT_EQ(last.GetStepTime(), 10 + 999 % 7);
    last.m_running = 1;
    EXPECT_EQ(last.GetStepTime(), 3);
    // The running flag is still set, yet a drop step builds on the walk time: 15 + 4 = 19, not 3 +
    // 4.
    last.m_dropStep = 1;
    last.m_dropSize = 25; // walk ticks + 2 x 2
    EXPECT_EQ(last.GetStepTime(), 10 + 999 % 7 + 4);
}

TEST_F(MobilesTest, AnimInfoReplacesDamagedPairsWithOneWarning)
{
    // The recorder catches the warning boxes, so the test can count them.
    platform::MessageBoxRecorder boxes;
    std::vector<uint8_t> info(2000, 6);
    info[10] = 0; // body 5 {0, 3}
    info[11] = 3;
    LoadAnimInfoFromBytes(info.data(), info.size());
    // A zero in either byte would be enough to see the difference here: the walk time was 0 and
    // the run time a usable 3, but the pair is replaced as a whole by 4 and 2. Body 6 beside it
    // keeps its values.
    EXPECT_EQ(GetAnimTiming(5).walk, 4);
    EXPECT_EQ(GetAnimTiming(5).run, 2);
    EXPECT_EQ(GetAnimTiming(6).walk, 6);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "File Error");
    // No file: defaults without a box. A short file: the missing pairs are damage.
    LoadAnimInfoFromBytes(nullptr, 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    LoadAnimInfoFromBytes(info.data(), 100);
    // 100 bytes cover bodies 0 to 49, so body 40 keeps its 6 and body 60 falls back to the default
    // 4. All the missing pairs together raise one more box.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(GetAnimTiming(60).walk, 4);
    EXPECT_EQ(GetAnimTiming(40).walk, 6);
}

TEST_F(MobilesTest, ActionsFollowTheBodyTypeTheMountAndATorchInThePlayersHand)
{
    env_.Tile(2578).flags = kTileFlagGivesLight;
    auto* player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    EXPECT_EQ(player->GetCurrentActionAndFrame().action, 0);
    CreateServerObject(0x40000010, 2578, 0)->AttachToLayer(player, 1);
    EXPECT_EQ(player->GetCurrentActionAndFrame().action, 2);
    // For the player the running state is read from the walk state and not from the mobile's own
    // m_running, which the animal below uses. TearDown resets it.
    GetWalkState().running = true;
    EXPECT_EQ(player->GetCurrentActionAndFrame().action, 6);
    // The mount takes precedence over the torch, which is still in the player's hand.
    player->m_mounted = 1;
    EXPECT_EQ(player->GetCurrentActionAndFrame().action, 24);

    CMobile animal(0x60, 200, 0);
    animal.m_running = 1;
    animal.m_frameCounter = 9;
    const MobileActionFrame af = animal.GetCurrentActionAndFrame();
    EXPECT_EQ(af.action, 1);
    // The counter may run past the animation; it is folded into the action's four frames, so 9
    // becomes frame 1.
    EXPECT_EQ(af.frame, 9 % 4);
}

TEST_F(MobilesTest, HumanFootstepsPlayOnTheirFramesWhenTheSettingIsOn)
{
    GetOptions().footsteps = true;
    auto* walker = new CMobile(0x70, 400, 0);
    // Placing a walker is what triggers the sound. Frame 1 gives sound 299 and frame 6 gives 300,
    // one for each foot fall of the cycle.
    walker->m_frameCounter = 1;
    TakeHookTrace();
    walker->PlaceAt(101, 100, 0);
    // Positioned at the walker, pitch varied, duplicates allowed.
    EXPECT_EQ(SoundsIn(TakeHookTrace()), (std::vector<std::string> { "PlaySoundAt 299 101,100" }));
    walker->m_frameCounter = 6;
    walker->PlaceInGrid();
    EXPECT_EQ(SoundsIn(TakeHookTrace()), (std::vector<std::string> { "PlaySoundAt 300 101,100" }));
    // A mobile at rest stays silent even on frame 1, which played a sound above.
    walker->m_atRest = 1;
    walker->m_frameCounter = 1;
    walker->PlaceInGrid();
    EXPECT_TRUE(SoundsIn(TakeHookTrace()).empty());
    GetOptions().footsteps = false;
}

TEST_F(MobilesTest, FigurinesFollowTheTable)
{
    // Bodies may share a figurine, as 310 and 747 do, while 256 and 267 keep the same distance to
    // theirs. A body without an entry gives 0.
    const int rows[][2] = { { 1, 8415 }, { 135, 8415 }, { 18, 8408 }, { 754, 9613 }, { 60, 8406 }, { 256, 11650 },
        { 267, 11661 }, { 310, 9770 }, { 747, 9770 }, { 744, 8454 }, { 751, 8455 }, { 0, 0 }, { 809, 0 }, { 3, 0 } };
    for (const auto& row : rows)
        EXPECT_EQ(GetFigurineGraphic(row[0]), row[1]) << row[0];
}

TEST_F(MobilesTest, OverheadTextsKeepThreeAndComeBackAfterARecreationWithoutJournalLines)
{
    auto* item = CreateServerObject(0x40000001, 100, 0);
    item->PlaceAt(100, 100, 0);
    // The last argument is the keep flag. It protects this text although it is the oldest when the
    // fourth one arrives and the limit of three forces one out.
    item->AddOverheadText("kept", 0, 3, nullptr, 1);
    item->AddOverheadText("a", 0, 3, nullptr, 0);
    EXPECT_EQ(item->CountOverheadTexts(), 2);
    item->AddOverheadText("b", 0, 3, nullptr, 0);
    EXPECT_EQ(item->CountOverheadTexts(), 3);
    const char16_t wide[] = u"c";
    item->AddOverheadTextW(wide, 5, 1, "ENU", nullptr);
    // "a" was the oldest without the keep flag.
    std::vector<std::string> texts;
    // The list runs from the newest text to the oldest. Kind 1 is a plain text; a wide one is
    // shown by a marker, since its text is held in another form.
    for (const CBarkGump* b = item->m_firstOverheadText; b; b = b->GetNextBark())
        texts.push_back(b->GetKind() == 1 ? b->GetText().GetBuffer() : "<wide>");
    EXPECT_EQ(texts, (std::vector<std::string> { "<wide>", "b", "kept" }));

    // The clock moves on by 2000 so that a restored text stamped with the present time would fail
    // the creation time check below.
    SetFrameClocks(1002000, 0);
    const uint32_t shownAt = item->m_firstOverheadText->GetCreationTime();
    // Saving has to come before Destroy, which ends the item the texts hang on. They are found
    // again through the serial, so the new item must carry the same one.
    SaveOverheadTexts(item);
    item->Destroy();
    const int journalLines = GetJournalEntryCount();
    auto* again = CreateServerObject(0x40000001, 100, 0);
    RestoreOverheadTexts(again);
    EXPECT_EQ(GetJournalEntryCount(), journalLines);
    EXPECT_FALSE(JournalSuspended());
    ASSERT_EQ(again->CountOverheadTexts(), 3);
    EXPECT_EQ(again->m_firstOverheadText->GetKind(), 0);
    EXPECT_EQ(again->m_firstOverheadText->GetCreationTime(), shownAt);
    // The cast is valid because the kind was just found to be 0, the wide sort.
    EXPECT_EQ(static_cast<const CUnicodeBarkGump*>(again->m_firstOverheadText)->GetLanguage(), "ENU");
    EXPECT_TRUE(SavedBarks().empty());

    again->ReplaceOverheadText("new", 0, 3, nullptr);
    // A saved text does not carry the keep flag, so every restored one is replaced.
    EXPECT_EQ(again->CountOverheadTexts(), 1);
    // This time the flag is set directly, so the replacement removes "new" and leaves "kept"
    // beside "newer".
    again->AddOverheadText("kept", 0, 3, nullptr, 1);
    again->ReplaceOverheadText("newer", 0, 3, nullptr);
    EXPECT_EQ(again->CountOverheadTexts(), 2);
}

TEST_F(MobilesTest, ARiddenMountStopsItsOwnAnimation)
{
    auto* rider = new CMobile(0x10, 400, 0);
    rider->PlaceAt(10, 10, 0);
    auto* mount = new CMobile(0x11, 200, 0);
    mount->PlaceAt(11, 10, 0);
    mount->PlayAnimation(2, 5, 0, 1, false, true);
    ASSERT_TRUE(IsAnimatedObject(mount));

    // Attaching to the mount layer takes the animal off the map and out of the animated list, but
    // its serial must still find it.
    ASSERT_TRUE(mount->AttachToLayer(rider, kMountLayer));
    EXPECT_FALSE(IsAnimatedObject(mount));
    EXPECT_FALSE(mount->m_animation.running);
    EXPECT_FALSE(mount->m_placed);
    EXPECT_EQ(FindObjectBySerial(0x11), mount); // kept, only its animation ended
    const char* problem = "";
    EXPECT_TRUE(CheckWorldInvariants(&problem)) << problem;
}

TEST_F(MobilesTest, AnimationFrameServicesStoreTheCountOnTheMobileAndTypeBodiesByTheTable)
{
    // The services as the client installs them; only the renderer's index choice is missing yet.
    const AnimFrameServices& services = GetAnimFrameServices();
    // Calling an empty service would crash the test, so both are checked before use.
    ASSERT_TRUE(services.getMobileType && services.setMobileFrameCount);
    EXPECT_EQ(services.getMobileType(200), GetBodyTypeTable().GetType(200));
    EXPECT_EQ(services.getMobileType(21), GetBodyTypeTable().GetType(21));
    // A service that gave the same answer for every body would fail here, as 200 is an animal and
    // 21 a monster in the table.
    EXPECT_NE(services.getMobileType(200), services.getMobileType(21));
    auto* mobile = new CMobile(0x12, 400, 0);
    services.setMobileFrameCount(mobile, 9);
    EXPECT_EQ(mobile->m_animation.frameCount, 9);
}

TEST_F(MobilesTest, GameViewSizeAndDirectionAngle)
{
    SetGameWindowSize(800, 480);
    // A size of 800 by 480 is not taken as it stands: the width falls back to 640. With a height
    // of 600 the 800 is accepted.
    EXPECT_EQ(GetGameWindowWidth(), 640);
    EXPECT_EQ(GetGameWindowHalfHeight(), 240);
    SetGameWindowSize(800, 600);
    EXPECT_EQ(GetGameWindowHeight(), 600);
    SetGameWindowSize(640, 480);
    // The settings' GamePlayWindowSize reaches the game view through the client's wiring.
    ApplyConfigValue(kCfgGamePlayWindowSize, "800x600", 1);
    EXPECT_EQ(GetGameWindowWidth(), 800);
    ApplyConfigValue(kCfgGamePlayWindowSize, "640x480", 1);
    EXPECT_EQ(GetGameWindowWidth(), 640);
    // 0 up, clockwise; up and to the left wraps into 192 to 255 instead of going negative.
    struct Case {
        int dx, dy, angle;
    };
    // A full turn is 256 units, so right is 64, down 128 and left 192. Up and to the left lies
    // halfway on from there, at 224.
    for (Case c : { Case { 10, 0, 64 }, Case { 0, -10, 0 }, Case { 0, 10, 128 }, Case { -10, 0, 192 },
             Case { -10, -10, 224 }, Case { 10, -10, 32 }, Case { -10, 10, 160 } })
        EXPECT_EQ(DirectionAngle(0, 0, c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
    // This covers all 49 offsets around the point, including no offset at all, where there is no
    // direction to measure.
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            const int angle = DirectionAngle(5, 5, 5 + dx, 5 + dy);
            EXPECT_TRUE(angle >= 0 && angle <= 255) << dx << "," << dy << " gives " << angle;
        }
    }
    EXPECT_EQ(GetItemAnimId(nullptr), -1);
    env_.Tile(100).animation = 77;
    CDynamicItem* item = CreateServerObject(0x40000001, 100, 3);
    EXPECT_EQ(GetItemAnimId(item), 77);
}

TEST_F(MobilesTest, ServerArtIsWrittenOnlyForAnEditServerAndOnlyFromBytesTheMessageHolds)
{
    // Items are drawn (and so redrawn) only in a world with a player.
    new CPlayerMobile(0x100, 400, 0);
    auto* wall = CreateServerObject(0x40000001, 200, 0);
    wall->PlaceAt(100, 100, 0);
    ASSERT_TRUE(wall->m_placed);
    // The invalidate count serves as the witness: it stays put while a message is refused and
    // rises once art is stored and the wall is redrawn.
    const uint32_t before = GetDirtyRectState().invalidateCount;
    // The length is 8 header bytes, 2 for each of the 4 rows and 10 extra bytes, 26 in all. One
    // byte less must be refused.
    std::vector<uint8_t> art(8 + 2 * 4 + 10, 0);
    art[0] = 10; // extra bytes
    art[6] = 4; // rows
    GetOptions().hasEditServer = false;
    StoreServerArtTile(art, 0x4000 + 200, 0, 0);
    EXPECT_EQ(GetDirtyRectState().invalidateCount, before); // nothing written or redrawn
    GetOptions().hasEditServer = true;
    std::vector<uint8_t> shortArt(art.begin(), art.end() - 1);
    StoreServerArtTile(shortArt, 0x4000 + 200, 0, 0);
    EXPECT_EQ(GetDirtyRectState().invalidateCount, before);
    art[3] = 0x80; // a size far beyond the message
    StoreServerArtTile(art, 0x4000 + 200, 0, 0);
    EXPECT_EQ(GetDirtyRectState().invalidateCount, before);
    art[3] = 0;
    StoreServerArtTile(art, 0x4000 + 200, 0, 0);
    EXPECT_GT(GetDirtyRectState().invalidateCount, before); // the wall is filed again
    // This graphic number is far beyond the one used above. Nothing is checked afterwards; the
    // call just has to return.
    StoreServerArtTile(art, 70000, 0, 0);
    GetOptions().hasEditServer = false;
}

} // namespace
