// Which animation entry and frame a body shows: automatic actions from the mobile's state, server
// actions and their conversions between body types, corpse poses, mounts, and indexes kept inside
// the table.

#include <string>

#include <gtest/gtest.h>

#include "data/art_access.h"
#include "data/tile_data.h"
#include "render/anim_index.h"
#include "testkit/scenekit/scene.h"
#include "world/world_objects.h"

namespace {

using namespace datakit::demo;

// Writes the characters without a terminating zero, as size() does not count it.
void WriteText(const datakit::InstallFolder& folder, const char* name, const std::string& text)
{
    folder.Write(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

class AnimIndexTest : public ::testing::Test {
protected:
    // The two text files are written from the scene's set-up callback, so its body types and body
    // replacements are the ones these tests count on.
    AnimIndexTest()
        : scene({}, [](const datakit::InstallFolder& folder) {
            WriteText(folder, "mobtypes.txt",
                DemoMobTypes() + "21 MONSTER 0\n150 SEA_MONSTER 0\n100 ANIMAL 0\n226 ANIMAL 0\n");
            // Body 226 is drawn as the monster 21; body 227 as the human 400.
            WriteText(folder, "body.def", "226 {21} 0\n227 {400} 0\n");
        })
    {
        scene.StandAt(32, 32, 0, 4, 64, 64);
    }

    // What GetAnimationIndex answers: the table index, the frame, and the action it settled on.
    struct Choice {
        int index;
        int frame;
        int action;
    };
    Choice Automatic(CMobile* mobile, int counter, bool running)
    {
        // An action of -1 asks for the automatic choice; the call writes the action it picked back
        // through the pointer.
        Choice c { 0, 0, -1 };
        GetAnimationIndex(
            mobile->m_graphic, mobile->m_direction, counter, -1, &c.action, 0, running, mobile, &c.index, &c.frame);
        return c;
    }
    static int People(int body, int action, int facing)
    {
        // A body takes 175 entries, 35 actions of 5 stored directions. Action 4 facing 1 of body
        // 400 gives 35000 + 0 + 20 + 2 = 35022, and facing 5 gives the same entry because it
        // shares stored direction 2.
        return 35000 + (body - 400) * 175 + action * 5 + GetStoredDirection(facing);
    }

    scenekit::Scene scene;
};

TEST_F(AnimIndexTest, AHumanStandsWalksAndFightsByItsState)
{
    CMobile* man = scene.AddMobile(kHumanBody, 30, 30, 0, 3);
    // The counter of 17 must not matter: a standing body stays on frame 0.
    Choice c = Automatic(man, 17, false);
    EXPECT_EQ(c.action, 4);
    EXPECT_EQ(c.frame, 0);
    EXPECT_EQ(c.index, People(400, 4, 3));

    man->m_moveCount = 1; // a step is queued: walking
    // The walk repeats after ten frames, so counter 13 shows frame 3.
    for (int counter : { 0, 9, 13 }) {
        c = Automatic(man, counter, false);
        EXPECT_EQ(c.action, 0);
        EXPECT_EQ(c.frame, counter % 10);
    }
    EXPECT_EQ(Automatic(man, 0, true).action, 2);
    man->m_warMode = 1;
    EXPECT_EQ(Automatic(man, 0, false).action, 15);

    // With the step gone but war mode still on, the fighting stance 7 replaces the fighting walk
    // 15.
    man->m_moveCount = 0;
    EXPECT_EQ(Automatic(man, 0, false).action, 7);
    scene.Dress(man, { { kSword, 0 } });
    EXPECT_EQ(Automatic(man, 0, false).action, 7);
    // A two-handed weapon (animation ids 611..651 of the list) turns the stance to 8.
    scene.Dress(man, { { kShirt, 0 } });
    // 614 lies inside that range. The shared tile record is edited in place, so no further Dress
    // is needed before the next call.
    GetStaticTileData(kSword)->animation = 614;
    EXPECT_EQ(Automatic(man, 0, false).action, 8);
}

// Walking at peace shows action 1 and running action 3 only while the second hand holds something
// outside the unarmed list; an item in the list walks and runs like an empty hand.
TEST_F(AnimIndexTest, OnlyAHeldItemOutsideTheUnarmedListChangesTheWalkAndTheRun)
{
    CMobile* man = scene.AddMobile(kHumanBody, 30, 30, 0, 3);
    // Stays 1 for the whole test, so each choice below is a walk or a run and never a stance.
    man->m_moveCount = 1;
    EXPECT_EQ(Automatic(man, 0, false).action, 0);
    EXPECT_EQ(Automatic(man, 0, true).action, 2);
    GetStaticTileData(kSword)->quality = 2; // worn in the second hand's layer
    scene.Dress(man, { { kSword, 0 } });
    struct Case {
        int anim;
        int walk;
        int run;
    };
    // 582 and 583 are neighbours on either side of an edge of the list: 582 keeps actions 0 and 2,
    // while 583 gives 1 and 3. 993 is in the list and 991 is not.
    const Case cases[] = { { kSwordAnim, 1, 3 }, { 576, 0, 2 }, { 582, 0, 2 }, { 993, 0, 2 }, { 583, 1, 3 },
        { 991, 1, 3 } };
    for (const Case& c : cases) {
        GetStaticTileData(kSword)->animation = static_cast<uint16_t>(c.anim);
        EXPECT_EQ(Automatic(man, 0, false).action, c.walk) << c.anim;
        EXPECT_EQ(Automatic(man, 0, true).action, c.run) << c.anim;
    }
}

TEST_F(AnimIndexTest, AMountedHumanRidesOverFiveFrames)
{
    CMobile* rider = scene.AddMobile(kHumanBody, 30, 30, 0, 5, { { kHorseMount, 0 } });
    // The mount is worn like an item, and wearing it alone is enough to turn standing into action
    // 25.
    EXPECT_EQ(Automatic(rider, 7, false).action, 25);
    EXPECT_EQ(Automatic(rider, 7, false).frame, 0);
    rider->m_moveCount = 1;
    Choice c = Automatic(rider, 7, false);
    EXPECT_EQ(c.action, 23);
    // Riding repeats after five frames: 7 % 5 = 2.
    EXPECT_EQ(c.frame, 2);
    EXPECT_EQ(Automatic(rider, 7, true).action, 24);
}

TEST_F(AnimIndexTest, ServerActionsAndTheirConversions)
{
    // The word is the action as the server sent it, and the offset is the repeat index added to
    // it: 9 + 2 shows action 11.
    struct Case {
        const char* what;
        int body;
        int word;
        int offset;
        int expectedIndex;
    };
    // Each layout's stride is its number of actions times five directions: 22 * 5 = 110 for
    // monsters, 13 * 5 = 65 for animals from body 200 on, 35 * 5 = 175 for people. That is why 21,
    // 12 and 34 are the last actions accepted. The wolf's 13 falls back to 2: 22000 + 1625 + 10 =
    // 23635, plus the direction.
    const Case cases[] = {
        { "a human's action plus the repeat index", 400, 9, 2, People(400, 11, 2) },
        // 226 is an animal drawn as the monster 21: action 1 becomes 19 in the high layout.
        { "an animal drawn as a monster", 226, 1, 0, 21 * 110 + 19 * 5 + GetStoredDirection(2) },
        { "a monster action above 21 becomes 1", 21, 30, 0, 21 * 110 + 1 * 5 + GetStoredDirection(2) },
        { "an animal action above 12 becomes 2", kWolfBody, 13, 0, 22000 + 25 * 65 + 2 * 5 + GetStoredDirection(2) },
        { "a sea monster's 12 becomes 5", 150, 12, 0, 150 * 110 + 5 * 5 + GetStoredDirection(2) },
        { "an action past 34 shows action 0", 400, 40, 0, People(400, 0, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call takes the action by pointer and may rewrite it, so it gets a copy of the
        // constant case.
        int word = c.word;
        int index = 0;
        int frame = 0;
        // No mobile is passed, so no state such as war mode or a mount can influence the result.
        GetAnimationIndex(c.body, 2, 0, 3, &word, c.offset, false, nullptr, &index, &frame);
        EXPECT_EQ(index, c.expectedIndex);
    }
    int word = 1;
    // Starting from -5 shows that body 0 sets both results to 0 instead of leaving them untouched.
    int index = -5;
    int frame = -5;
    EXPECT_EQ(GetAnimationIndex(0, 2, 0, 3, &word, 0, false, nullptr, &index, &frame), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(frame, 0);
}

TEST_F(AnimIndexTest, IndexesStayInsideTheTable)
{
    struct Case {
        const char* what;
        int body;
        int word;
    };
    // An animal below body 200 (the low layout's first), a body past every table, a negative action.
    const Case cases[] = { { "an animal body below its layout", 100, 0 }, { "a huge body", 60000, 0 },
        { "a negative action", 400, -70 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int word = c.word;
        int index = 0;
        int frame = 0;
        GetAnimationIndex(c.body, 2, 0, 0, &word, 0, false, nullptr, &index, &frame);
        EXPECT_TRUE(index == kNoAnimIndex || index >= 0) << index;
        // The lookup has to accept kNoAnimIndex too and return null for it. Only body 400 finds a
        // frame, so a negative action still shows something.
        EXPECT_EQ(GetArtCache()->GetAnimFrameAt(index, frame) == nullptr, c.body != 400);
    }
}

TEST_F(AnimIndexTest, CorpsesLieInTheirDeathPose)
{
    int index = 0;
    int frame = 0;
    GetCorpseAnimIndex(400, 3, &index, &frame);
    EXPECT_EQ(index, People(400, 21, 3));
    EXPECT_EQ(frame, 5);
    // Bit 0x80 selects the other death pose, 22 instead of 21, and is kept out of the direction,
    // which remains 3.
    GetCorpseAnimIndex(400, 3 | 0x80, &index, &frame);
    EXPECT_EQ(index, People(400, 22, 3));
    GetCorpseAnimIndex(kWolfBody, 0x80, &index, &frame);
    EXPECT_EQ(index, 22000 + 25 * 65 + 12 * 5 + GetStoredDirection(0));
    GetCorpseAnimIndex(21, 0, &index, &frame);
    EXPECT_EQ(index, 21 * 110 + 2 * 5 + GetStoredDirection(0));
    // The resting frame depends on the kind of body: 3 for this monster, 5 for the human above.
    EXPECT_EQ(frame, 3);
}

TEST(MountTablesTest, MountBodiesAndRideableBodies)
{
    EXPECT_EQ(GetMountBodyForGraphic(16016), 276);
    EXPECT_EQ(GetMountBodyForGraphic(16062), 799);
    EXPECT_EQ(GetMountBodyForGraphic(16031), 200);
    // 114 and 122 are the two ends of a range and both count; 113 and 123 in the next list lie
    // just outside.
    for (int body : { 114, 122, 200, 276, 799 })
        EXPECT_TRUE(IsMountableBody(body)) << body;
    for (int body : { 113, 123, 201, 400 })
        EXPECT_FALSE(IsMountableBody(body)) << body;
    // Facings 1 and 5 share stored direction 2, and only the mirror flag tells them apart.
    EXPECT_EQ(GetStoredDirection(1), 2);
    EXPECT_TRUE(IsFacingMirrored(1));
    EXPECT_FALSE(IsFacingMirrored(5));
    EXPECT_EQ(GetStoredDirection(5), 2);
}

} // namespace
