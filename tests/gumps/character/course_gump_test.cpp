// The course map: its land from multimap.rle (good and hostile files), opening by 0x90, and the
// pin edits through the real mouse dispatch with the 0x56 messages they send; the server's plots,
// its edit answers, and courses of hostile sizes.

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "comms/system_messages.h"
#include "data/hues.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gumps/character/course_gump.h"
#include "gumps/character/course_map_land.h"
#include "net/packet_manager.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/overview_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world_scene_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Wire;
using world_scene::Message;

constexpr uint32_t kMapSerial = 0x40000777;
// The test overview: 10 x 8 points, all land.
constexpr int kPointsWide = 10, kPointsHigh = 8;

Bytes RleFile(uint32_t wide, uint32_t high, std::initializer_list<uint8_t> runs)
{
    datakit::ByteWriter out;
    out.U32(wide).U32(high);
    for (uint8_t run : runs)
        out.U8(run);
    return out.Take();
}

TEST(MultiMapLand, RunsCoverThePointsRowByRowAndScaleIntoThePicture)
{
    SetReportEcho(false);
    std::vector<uint8_t> counts;
    // Two land, two empty, then four land: the run goes on into the second row.
    const Bytes file = RleFile(4, 2, { 0x82, 0x02, 0x84 });
    ASSERT_TRUE(CountMultiMapLand(file, 0, 0, 5120, 4096, 4, 2, counts));
    EXPECT_EQ(counts, (std::vector<uint8_t> { 1, 1, 0, 0, 1, 1, 1, 1 }));
    // Eight points into two pixels: four points a pixel, of which land in the first 4, the second 2.
    ASSERT_TRUE(CountMultiMapLand(file, 0, 0, 5120, 4096, 2, 1, counts));
    EXPECT_EQ(counts, (std::vector<uint8_t> { 4, 2 }));
    // Only the points inside the world rectangle count: the east half of the second row.
    ASSERT_TRUE(CountMultiMapLand(file, 2560, 2048, 5120, 4096, 2, 1, counts));
    EXPECT_EQ(counts, (std::vector<uint8_t> { 1, 1 }));
    // The entry of a count: the densest take entry 0.
    EXPECT_EQ(MultiMapShadeEntry(2, 2), 0);
    EXPECT_EQ(MultiMapShadeEntry(1, 2), 15);
    EXPECT_EQ(MultiMapShadeEntry(1, 1), 0);
}

TEST(MultiMapLand, HostileFilesCountWhatTheyHoldAndNothingMore)
{
    SetReportEcho(false);
    std::vector<uint8_t> counts;
    // Shorter than its header, and no points at all.
    EXPECT_FALSE(CountMultiMapLand(Bytes { 1, 2, 3 }, 0, 0, 5120, 4096, 4, 4, counts));
    EXPECT_FALSE(CountMultiMapLand(RleFile(0, 100, { 0xFF }), 0, 0, 5120, 4096, 4, 4, counts));
    // Runs of 0 points, then the file ends long before its billions of points.
    ASSERT_TRUE(
        CountMultiMapLand(RleFile(0xFFFFFFFF, 0xFFFFFFFF, { 0x00, 0x80, 0x85 }), 0, 0, 5120, 4096, 4, 4, counts));
    EXPECT_EQ(counts.size(), 16u);
    // A world rectangle given backwards or empty counts nothing.
    ASSERT_TRUE(CountMultiMapLand(RleFile(4, 2, { 0x88 }), 4000, 4000, 10, 10, 4, 2, counts));
    EXPECT_EQ(counts, std::vector<uint8_t>(8, 0));
    // A picture of no pixels.
    EXPECT_FALSE(CountMultiMapLand(RleFile(4, 2, { 0x88 }), 0, 0, 5120, 4096, 0, 0, counts));
}

void WriteCourseFiles(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    datakit::AddCourseMapArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    folder.Write("multimap.rle", RleFile(kPointsWide, kPointsHigh, { 0xD0 }));
}

class CourseGumpTest : public world_scene::WorldSceneFixture {
protected:
    CourseGumpTest()
        : WorldSceneFixture(WriteCourseFiles)
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        map_ = static_cast<CMapItem*>(CreateServerObject(kMapSerial, datakit::demo::kMapScroll, 0));
        ASSERT_TRUE(map_ && map_->IsMapItem());
        map_->PlaceAt(33, 32, 0);
        previousLines_ = SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
    }
    void TearDown() override
    {
        SetSystemMessageSink(previousLines_);
        WorldSceneFixture::TearDown();
    }
    static void Deliver(const Bytes& message) { GetMessageHandler(message[0])(fakeshard::Delivered(message)); }
    // The server opens the map: 200 x 150 pixels of the whole world.
    CCourseGump* Open(int art = kCourseMapArt, int width = 200, int height = 150)
    {
        Deliver(Wire(0x90)
                    .U32(kMapSerial)
                    .U16(uint16_t(art))
                    .U16(0)
                    .U16(0)
                    .U16(5120)
                    .U16(4096)
                    .U16(uint16_t(width))
                    .U16(uint16_t(height))
                    .Fixed());
        return map_->m_courseGump && map_->m_courseGump->IsCourseGump() ? static_cast<CCourseGump*>(map_->m_courseGump)
                                                                        : nullptr;
    }
    static Bytes Plot(uint8_t action, uint8_t pin, uint16_t x, uint16_t y)
    {
        return Wire(0x56).U32(kMapSerial).U8(action).U8(pin).U16(x).U16(y).Fixed();
    }
    // The 0x56 messages the client sent since the last call, as {action, pin, x, y}.
    std::vector<std::array<int, 4>> TakePlots()
    {
        std::vector<std::array<int, 4>> plots;
        for (const Message& m : sent_)
            if (m.size() == 11 && m[0] == 0x56 && SerialAt(m, 1) == kMapSerial)
                plots.push_back({ m[5], m[6], WordAt(m, 7), WordAt(m, 9) });
        sent_.clear();
        return plots;
    }
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
        Tick(600);
    }
    void DragTo(int fromX, int fromY, int toX, int toY)
    {
        Press(fromX, fromY);
        for (int step = 1; step <= 4; ++step) {
            MoveTo(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
            Tick(30);
        }
        Release(toX, toY);
    }
    CCourseGump* OpenEditable()
    {
        CCourseGump* course = Open();
        Deliver(Plot(7, 1, 0, 0));
        sent_.clear();
        return course;
    }

    CMapItem* map_ = nullptr;
    std::vector<std::string> lines_;
    SystemMessageSink previousLines_;
};

TEST_F(CourseGumpTest, TheServerOpensTheMapWithItsLandAndItsCourse)
{
    // Below art 5021 nothing opens.
    EXPECT_EQ(Open(5020), nullptr);
    CCourseGump* course = Open();
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(std::make_pair(course->width, course->height), std::make_pair(200 + 44, 150 + 61));
    EXPECT_EQ(TopLevelGumpList(), course);
    // Every overview point is land: its pixel takes hue 350's densest colour inside the map area.
    const GumpImage* picture = course->GetFrame(0);
    EXPECT_EQ(picture->At(kCourseMapLeft, kCourseMapTop), GetHueEntry(350).colours[0]);
    EXPECT_EQ(picture->At(kCourseMapLeft + 20, kCourseMapTop + 18), GetHueEntry(350).colours[0]);
    EXPECT_NE(picture->At(kCourseMapLeft + 1, kCourseMapTop + 1), GetHueEntry(350).colours[0]);
    // The server's course: wire coordinates are relative to the map area.
    Deliver(Plot(1, 0, 10, 20));
    Deliver(Plot(1, 0, 110, 20));
    ASSERT_EQ(map_->GetPinCount(), 2);
    EXPECT_EQ(map_->m_pins[1].x, 110 + kCourseMapLeft);
    // Not editable until the server says so: a click adds nothing.
    Click(100, 100);
    EXPECT_TRUE(TakePlots().empty());
    EXPECT_EQ(map_->GetPinCount(), 2);
    EXPECT_FALSE(course->ClearButton()->visible);
}

TEST_F(CourseGumpTest, EditingFollowsTheServersAnswers)
{
    CCourseGump* course = Open();
    // The edit toggle asks; the answer turns editing on and shows the clear button.
    const auto [ex, ey] = std::make_pair(course->EditButton()->GetX() + 5, course->EditButton()->GetY() + 5);
    Press(ex, ey);
    Release(ex, ey);
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 6, 0, 0, 0 } }));
    Deliver(Plot(7, 1, 0, 0));
    EXPECT_TRUE(course->IsEditable());
    EXPECT_TRUE(course->ClearButton()->visible);
    EXPECT_EQ(course->EditButton()->currentFrame, 1);
    Deliver(Plot(7, 0, 0, 0));
    EXPECT_FALSE(course->IsEditable());
    EXPECT_FALSE(course->ClearButton()->visible);
    Deliver(Plot(8, 0, 0, 0));
    EXPECT_EQ(lines_, (std::vector<std::string> { "Request to edit denied." }));
    // Closing an editable map ends the editing.
    Deliver(Plot(7, 1, 0, 0));
    sent_.clear();
    HandleRightButtonDown(150, 150);
    HandleRightButtonUp(150, 150);
    EXPECT_EQ(map_->m_courseGump, nullptr);
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 6, 0, 0, 0 } }));
}

TEST_F(CourseGumpTest, AClickAddsAPinAndNearALegInsertsOneAtItsMiddle)
{
    OpenEditable();
    // A pin placed at window point (124, 131) goes out as (100, 100).
    Click(124, 131);
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 1, 0, 100, 100 } }));
    Click(184, 131);
    TakePlots();
    ASSERT_EQ(map_->GetPinCount(), 2);
    // Close to the leg's middle, off its line by three pixels: a pin goes in at the middle.
    Click(150, 134);
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 2, 1, 154 - kCourseMapLeft, 131 - kCourseMapTop } }));
    ASSERT_EQ(map_->GetPinCount(), 3);
    EXPECT_EQ(map_->m_pins[1].x, 154);
    EXPECT_EQ(map_->m_pins[1].y, 131);
    // A double click adds nothing, nor does a click outside the map area.
    Press(100, 60);
    Release(100, 60);
    Press(100, 60);
    Release(100, 60);
    Tick(600);
    Click(10, 10);
    EXPECT_TRUE(TakePlots().empty());
    EXPECT_EQ(map_->GetPinCount(), 3);
}

TEST_F(CourseGumpTest, TheFiftyFirstPinIsRefusedWithoutAMessage)
{
    OpenEditable();
    for (int i = 0; i < kMaxCoursePins; ++i)
        map_->EditPin(1, 0, 30 + (i % 10) * 15, 40 + (i / 10) * 20);
    Click(200, 170);
    EXPECT_TRUE(TakePlots().empty());
    EXPECT_EQ(map_->GetPinCount(), kMaxCoursePins);
    EXPECT_TRUE(lines_.empty());
}

TEST_F(CourseGumpTest, DraggingAPinMovesItOrOffTheMapRemovesIt)
{
    CCourseGump* course = OpenEditable();
    for (const auto& [x, y] : { std::pair { 50, 60 }, std::pair { 120, 60 }, std::pair { 190, 60 } })
        map_->EditPin(1, 0, x, y);
    course->Render();
    // Pin 2 to a new place: the server hears of a move, and the pin stands there at once.
    DragTo(120, 60, 120, 120);
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 3, 1, 120 - kCourseMapLeft, 120 - kCourseMapTop } }));
    ASSERT_EQ(map_->GetPinCount(), 3);
    EXPECT_EQ(map_->m_pins[1].y, 120);
    // The third pin dragged off the map is removed.
    DragTo(190, 60, 235, 60);
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 4, 2, 0, 0 } }));
    EXPECT_EQ(map_->GetPinCount(), 2);
    EXPECT_FALSE(course->IsMovingPin());
    // The pin's drag is over: a one-pixel slip during the next press leaves the window where it is,
    // and that click adds its pin.
    const auto [wx, wy] = std::make_pair(course->x, course->y);
    Press(124, 161);
    MoveTo(125, 161);
    Tick(30);
    Release(125, 161);
    Tick(600);
    EXPECT_EQ(std::make_pair(course->x, course->y), std::make_pair(wx, wy));
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 1, 2, 100, 130 } }));
    EXPECT_EQ(map_->GetPinCount(), 3);
    // The clear button clears the course.
    const auto [cx, cy] = std::make_pair(course->ClearButton()->GetX() + 5, course->ClearButton()->GetY() + 5);
    Press(cx, cy);
    Release(cx, cy);
    EXPECT_EQ(TakePlots(), (std::vector<std::array<int, 4>> { { 5, 0, 0, 0 } }));
    EXPECT_EQ(map_->GetPinCount(), 0);
}

TEST_F(CourseGumpTest, HostileCoursesAndSizesAreDrawnSafely)
{
    std::vector<std::string> errors;
    SetReportLineObserver([&](const char* caption, const char* text) {
        if (std::string(caption) == "error: ")
            errors.emplace_back(text);
    });
    // A map as large as the wire allows is cut to a screen's worth, once said.
    CCourseGump* course = Open(kCourseMapArt, 65535, 65535);
    SetReportLineObserver(nullptr);
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->MapWidth(), kMaxCourseMapSide);
    EXPECT_EQ(errors.size(), 1u);
    // A thousand pins, pins far outside the map, and plots of pins that are not there.
    for (int i = 0; i < 1000; ++i)
        Deliver(Plot(1, 0, uint16_t(i * 37), uint16_t(i * 53)));
    Deliver(Plot(1, 0, 65000, 65000));
    Deliver(Plot(4, 250, 0, 0));
    Deliver(Plot(3, 250, 5, 5));
    Deliver(Plot(2, 250, 5, 5));
    EXPECT_EQ(map_->GetPinCount(), 1001);
    course->Render();
    // The server clears while the player drags a pin: the drag ends without touching a pin.
    Deliver(Plot(7, 1, 0, 0));
    Deliver(Plot(5, 0, 0, 0));
    Deliver(Plot(1, 0, 50, 50));
    Press(50 + kCourseMapLeft, 50 + kCourseMapTop);
    Deliver(Plot(5, 0, 0, 0));
    MoveTo(120, 120);
    Tick(30);
    Release(120, 120);
    EXPECT_EQ(map_->GetPinCount(), 0);
    // The map item gone, its window goes with it.
    delete map_;
    map_ = nullptr;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        EXPECT_FALSE(g->IsCourseGump());
}

} // namespace
