// Art, gump-art and animation-frame access over records the data kit wrote.
#include <array>
#include <vector>

#include "data/art_access.h"
#include "data_fixture.h"

namespace {

using datakit::AnimFrameSpec;
using datakit::Bytes;

// The fake animation-index choice: index = body x 10 + action.
int FakeAnimationIndex(int body, int, int, int, int, int* action, int, int, int* animIndex, int*, CMobile*)
{
    *animIndex = body * 10 + (action ? *action : 0);
    return 77;
}
// Bodies 1xx are animals, 2xx equipment, 3xx monsters, others humans.
int FakeMobileType(int body) { return body / 100 == 1 ? 2 : body / 100 == 2 ? 4 : body / 100 == 3 ? 0 : 3; }
// Holds the count from the latest FakeSetFrameCount call. It is not reset between tests, so read
// it only after a lookup that sets it.
uint16_t g_mobileFrameCount = 0;
void FakeSetFrameCount(CMobile*, uint16_t count) { g_mobileFrameCount = count; }
// A non-null marker with no object behind it. The fakes ignore their mobile argument, and nothing
// may read through this pointer.
CMobile* const kMobile = reinterpret_cast<CMobile*>(0x1000);

// Installs the fakes over a mapped test folder. The services and the art cache are global, so
// TearDown empties both before the base class drops the data files.
class ArtAccessTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetAnimFrameServices({ FakeAnimationIndex, FakeMobileType, FakeSetFrameCount });
    }
    void TearDown() override
    {
        SetAnimFrameServices({});
        GetArtCache()->Clear();
        DataFolderTest::TearDown();
    }
    // Looks up one frame with the unused choices set to zero. The action and frame number are
    // references because the lookup may rewrite them, and the tests check what they become. The
    // fake turns body 5, action 0 into index 50.
    const AnimFrameEntry* Frame(int body, int& action, int& frame, bool fallback)
    {
        int index = -1;
        return GetArtCache()->GetAnimFrame(body, 0, 0, 0, 0, &action, 0, 0, &index, &frame, kMobile, nullptr, fallback);
    }
};

// Each frame has its own number as centreX, so a test can tell which frame it was given. The other
// values are the same in all ten.
std::vector<AnimFrameSpec> TenFrames()
{
    std::vector<AnimFrameSpec> frames;
    for (int i = 0; i < 10; ++i)
        frames.push_back(datakit::SolidAnimFrame(static_cast<int16_t>(i), -3, 2, 1, 5));
    return frames;
}

TEST_F(ArtAccessTest, ArtLookupsUseTheirIndexesAndGumpResultsAreOverwritten)
{
    datakit::IdxMulPair art;
    art.Set(3, datakit::LandArt(0x1234));
    // Static art follows the land art in the same index from 0x4000 on, so static 3 is entry
    // 0x4003. The different record lengths show which of the two was found.
    art.Set(0x4000 + 3, Bytes { 9, 9 });
    folder.WritePair("artidx.mul", "art.mul", art);
    datakit::IdxMulPair gumps;
    gumps.Set(1, Bytes { 1 }, datakit::GumpExtra(40, 30));
    gumps.Set(2, Bytes { 2, 2 }, datakit::GumpExtra(5, 6));
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    MapFolder();

    CArtCache* cache = GetArtCache();
    const ArtEntry* land = cache->GetLandArtEntry(3);
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->length, 2024);
    const ArtEntry* item = cache->GetStaticArtEntry(3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->length, 2);
    EXPECT_EQ(cache->GetStaticArtEntry(4), nullptr);
    EXPECT_EQ(cache->GetLandArtEntry(-1), nullptr);

    const ArtEntry* first = cache->GetGumpArtEntry(1);
    ASSERT_NE(first, nullptr);
    // The extra value packs two numbers, the first in the high 16 bits: 40 and 30 give 2621470.
    EXPECT_EQ(first->extra, (40 << 16) | 30);
    const ArtEntry* second = cache->GetGumpArtEntry(2);
    // Both calls return the same entry object, so the second lookup changes what the first pointer
    // shows. A caller that needs two gump records at once must copy the first.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->length, 2);
    EXPECT_EQ(first->extra, (5 << 16) | 6);
    EXPECT_EQ(cache->GetGumpArtEntry(0), nullptr);
}

TEST_F(ArtAccessTest, FrameHeaderPaletteAndFrameNumberWrap)
{
    std::vector<uint16_t> palette = datakit::GreyPalette();
    std::vector<AnimFrameSpec> frames = TenFrames();
    datakit::IdxMulPair anim;
    anim.Set(50, datakit::AnimRecord(palette, frames), 321); // body 5, action 0
    folder.WritePair("anim.idx", "anim.mul", anim);
    MapFolder();

    int action = 0, frameNumber = 3;
    const AnimFrameEntry* f = Frame(5, action, frameNumber, false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->centreX, 3);
    EXPECT_EQ(f->centreY, -3);
    EXPECT_EQ(f->width, 2);
    EXPECT_EQ(f->height, 1);
    EXPECT_EQ(f->extra, 321);
    EXPECT_EQ(f->palette[255], palette[255]);
    // The lookup also reports the record's frame count to the mobile through the service.
    EXPECT_EQ(g_mobileFrameCount, 10);
    EXPECT_EQ(f->data[4], 5); // first pixel of the first run, past its u32 header
    EXPECT_GT(f->dataLength, 0);

    // A frame number past the end restarts at 0. It is not reduced by the count: 12 of 10 gives
    // frame 0, not frame 2, and centreX confirms it.
    frameNumber = 12;
    f = Frame(5, action, frameNumber, false);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(frameNumber, 0);
    EXPECT_EQ(f->centreX, 0);
}

TEST_F(ArtAccessTest, MissingRecordFallsBackToAnActionByMobileType)
{
    // Animal body 105 has only action 2; human body 6 only action 4; equipment body 205 has action 2 only.
    std::vector<uint16_t> palette = datakit::GreyPalette();
    std::vector<AnimFrameSpec> frames = TenFrames();
    datakit::IdxMulPair anim;
    // Index numbers are body x 10 + action: 1052 is body 105 action 2, 64 is body 6 action 4, and
    // 2052 is body 205 action 2.
    anim.Set(1052, datakit::AnimRecord(palette, frames));
    anim.Set(64, datakit::AnimRecord(palette, frames));
    anim.Set(2052, datakit::AnimRecord(palette, frames));
    folder.WritePair("anim.idx", "anim.mul", anim);
    MapFolder();

    int action = 7, frameNumber = 5;
    EXPECT_EQ(Frame(105, action, frameNumber, false), nullptr);
    EXPECT_EQ(action, 7);
    // With the fallback allowed, the substitute action is written back and the frame number
    // restarts at 0, although the substitute record does have a frame 5.
    ASSERT_NE(Frame(105, action, frameNumber, true), nullptr);
    EXPECT_EQ(action, 2);
    EXPECT_EQ(frameNumber, 0);

    action = 9;
    ASSERT_NE(Frame(6, action, frameNumber, true), nullptr);
    EXPECT_EQ(action, 4);

    action = 9;
    EXPECT_EQ(Frame(205, action, frameNumber, true), nullptr);
    EXPECT_EQ(action, 9); // equipment takes no substitute
}

TEST_F(ArtAccessTest, FramesThatDoNotLieInsideTheRecordAreAbsent)
{
    std::vector<uint16_t> palette = datakit::GreyPalette();
    std::vector<AnimFrameSpec> withGap = TenFrames();
    withGap[4] = AnimFrameSpec {}; // offset 0: a missing frame

    // An animation record is a 512-byte palette, a frame count at byte 512, then one four-byte
    // offset per frame from byte 516. The edits below each break one of these parts.
    Bytes countTooLarge = datakit::AnimRecord(palette, TenFrames());
    countTooLarge[512] = 0xFF; // 255 frames whose offsets cannot fit in the record
    Bytes offsetPastEnd = datakit::AnimRecord(palette, TenFrames());
    // The two low bytes become 0xFFF0, which is 65520 and far beyond this small record.
    offsetPastEnd[516] = 0xF0; // frame 0 offset moved far past the end
    offsetPastEnd[517] = 0xFF;
    Bytes headerCut = datakit::AnimRecord(palette, TenFrames());
    // Ten offsets take 40 bytes, so the frames begin at byte 556 and only three bytes of frame 0
    // remain.
    headerCut.resize(512 + 4 + 40 + 3); // frame 0's header cut short
    Bytes noFrames = datakit::AnimRecord(palette, {});

    // Entries 10 to 60 are bodies 1 to 6 with action 0.
    datakit::IdxMulPair anim;
    anim.Set(10, datakit::AnimRecord(palette, withGap));
    anim.Set(20, countTooLarge);
    anim.Set(30, offsetPastEnd);
    anim.Set(40, headerCut);
    anim.Set(50, noFrames);
    anim.Set(60, Bytes(100, 1)); // shorter than a palette
    folder.WritePair("anim.idx", "anim.mul", anim);
    MapFolder();

    int action = 0, frameNumber = 4;
    EXPECT_EQ(Frame(1, action, frameNumber, false), nullptr);
    // One missing frame does not spoil its record: frame 3 beside the gap is still found.
    frameNumber = 3;
    EXPECT_NE(Frame(1, action, frameNumber, false), nullptr);
    for (int body : { 2, 3, 4, 5, 6 }) {
        frameNumber = 0;
        EXPECT_EQ(Frame(body, action, frameNumber, false), nullptr) << "body " << body;
    }
}

TEST_F(ArtAccessTest, WithoutAnIndexFunctionNoFrameIsFound)
{
    MapFolder();
    // Takes away the services that SetUp installed. Even with the fallback allowed, the lookup
    // then has no way to choose an index.
    SetAnimFrameServices({});
    int action = 0, frameNumber = 0;
    EXPECT_EQ(Frame(0, action, frameNumber, true), nullptr);
}

} // namespace
