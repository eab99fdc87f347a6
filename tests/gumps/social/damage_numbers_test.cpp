// Damage numbers on the settable clock: where a number starts over its mobile, how it rises, keeps
// clear of the one before, stays inside the game area, fades after a second and goes after one and
// a half; what the two damage messages make.

#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/session.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/social/bark_gump.h"
#include "gumps/social/damage_numbers.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "render/ascii_fonts.h"
#include "render/back_buffer.h"
#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

using fakeshard::Delivered;
using fakeshard::Wire;

constexpr uint32_t kPlayerSerial = 0x1000;
constexpr uint32_t kWolfSerial = 0x2001;

class DamageNumbersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetClockSource(&clock_);
        clock_.SetTicks(50000);
        InstallClientWiring();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        SetGameWindowSize(640, 480);
        GetWorldDrawGrid().scrollX = 1000;
        GetWorldDrawGrid().scrollY = 2000;
        GetSession().playerSerial = kPlayerSerial;
        wolf_ = new CMobile(kWolfSerial, 225, 0);
        // The wolf's rectangle: its middle at x 300 of the view, its top at y 200.
        wolf_->m_bounds = { 1280, 2200, 1320, 2250 };
    }
    void TearDown() override
    {
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) { delete gump; });
        worldkit::DestroyAllWorldObjects();
        FreeAsciiFonts();
        GetSession().playerSerial = 0;
        platform::SetClockSource(nullptr);
    }
    static void Deliver(const std::vector<uint8_t>& message)
    {
        const std::vector<uint8_t> delivered = Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    static std::vector<uint8_t> Hit(uint32_t serial, uint16_t amount)
    {
        return Wire(0x0B).U32(serial).U16(amount).Fixed();
    }
    static std::vector<uint8_t> InfoHit(uint32_t serial, uint8_t amount)
    {
        return Wire(0xBF, true).U16(0x22).U8(1).U32(serial).U8(amount).Var();
    }

    worldkit::WorldEnvironment env_;
    platform::FakeClock clock_;
    CMobile* wolf_ = nullptr;
};

TEST_F(DamageNumbersTest, BothMessagesShowTheAmountInTheHueOfWhoWasHit)
{
    Deliver(Hit(kWolfSerial, 0));
    Deliver(InfoHit(kWolfSerial, 0));
    EXPECT_EQ(CountDamageNumbers(), 0);
    struct Case {
        std::vector<uint8_t> message;
        const char* text;
        uint16_t hue;
    };
    const Case cases[] = {
        { Hit(kWolfSerial, 1234), "1234", 33 }, { InfoHit(kPlayerSerial, 7), "7", 52 },
        { Hit(kPlayerSerial, 250), "250", 52 }, { InfoHit(0x7777, 200), "200", 33 }, // a serial the world does not know
    };
    for (const Case& c : cases) {
        Deliver(c.message);
        CDamageNumbersGump* number = NewestDamageNumber();
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetText(), c.text);
        EXPECT_EQ(number->GetHue(), c.hue);
        EXPECT_TRUE(number->IsDamageNumbersGump());
    }
    EXPECT_EQ(CountDamageNumbers(), 4);
}

TEST_F(DamageNumbersTest, ANumberStartsOverItsMobileAndRisesFiftyPixelsASecond)
{
    auto* number = new CDamageNumbersGump(kWolfSerial, 17, 33);
    const int w = number->width, h = number->height;
    ASSERT_GT(w, 0);
    EXPECT_EQ(number->GetBaseX(), 1300 - w / 2 - 10);
    EXPECT_EQ(number->GetBaseY(), 2200);
    EXPECT_EQ(std::pair(number->x, number->y), std::pair(300 - w / 2 - 10, 200 - h));
    for (int step = 1; step <= 3; ++step) {
        clock_.Advance(250);
        UpdateGumps();
        EXPECT_EQ(number->y, 200 - h - static_cast<int>(step * 250 * 0.041666668f * 1.2f)) << step;
    }
    // After a walk step it is placed over the wolf again, risen as far as it had.
    wolf_->m_bounds = { 1380, 2200, 1420, 2250 };
    RelayoutOverheadGumps();
    EXPECT_EQ(number->x, 400 - w / 2 - 10);

    // Unknown serials keep (0, 0) before the view's scroll; items stand at (10 - w / 2 - 10, 400).
    GetWorldDrawGrid().scrollX = GetWorldDrawGrid().scrollY = 0;
    auto* lost = new CDamageNumbersGump(0x7777, 5, 33);
    EXPECT_EQ(std::pair(lost->GetBaseX(), lost->GetBaseY()), std::pair(0, 0));
    CDynamicItem* bag = CreateServerObject(0x40000010, 0x0E75, 0);
    auto* onItem = new CDamageNumbersGump(bag->GetSerial(), 5, 33);
    EXPECT_EQ(std::pair(onItem->GetBaseX(), onItem->GetBaseY()), std::pair(10 - onItem->width / 2 - 10, 400));
}

TEST_F(DamageNumbersTest, TwoHitsKeepApartAndNumbersStayInsideTheGameArea)
{
    auto* first = new CDamageNumbersGump(kWolfSerial, 17, 33);
    auto* second = new CDamageNumbersGump(kWolfSerial, 4, 33);
    EXPECT_EQ(second->GetExtraY(), 20);
    EXPECT_EQ(second->y, first->y + 20);
    // Half a second on, the newest older one (20 lower, risen 25) stands only 5 above the normal
    // place: a new one keeps 20 below it.
    clock_.Advance(500);
    UpdateGumps();
    auto* third = new CDamageNumbersGump(kWolfSerial, 9, 33);
    EXPECT_EQ(third->GetExtraY(), 15);
    EXPECT_EQ(third->y, second->y + 20);
    // Once the newest older one stands 20 or more above the normal place, a new one starts there.
    clock_.Advance(1000);
    UpdateGumps();
    auto* fourth = new CDamageNumbersGump(kWolfSerial, 9, 33);
    EXPECT_EQ(fourth->GetExtraY(), 0);
    // Another mobile's number is no neighbour.
    auto* other = new CDamageNumbersGump(0x7777, 9, 33);
    EXPECT_EQ(other->GetExtraY(), 0);

    // Far off to the right and below: pushed inside the game area.
    wolf_->m_bounds = { 1000 + 5000, 2000 + 5000, 1000 + 5040, 2000 + 5050 };
    auto* edge = new CDamageNumbersGump(kWolfSerial, 99, 33);
    EXPECT_EQ(edge->x, GetGameWindowWidth() - 1 - edge->width);
    EXPECT_EQ(edge->y, GetGameWindowHeight() - 1 - edge->height);
}

TEST_F(DamageNumbersTest, ANumberFadesAfterASecondAndGoesAfterOneAndAHalf)
{
    CreateBackBuffer(640, 480);
    BackBufferState& buffer = BackBuffer();
    const uint16_t ground = Rgb555(10, 20, 30);
    auto* number = new CDamageNumbersGump(kWolfSerial, 88, 33);
    const GumpImage* frame = number->GetFrame(0);
    ASSERT_NE(frame, nullptr);
    const auto fill = [&] { std::fill(buffer.pixels.begin(), buffer.pixels.end(), ground); };
    const auto drawnAt = [&](int fx, int fy) {
        return buffer.pixels[static_cast<size_t>(number->y + fy) * buffer.width + number->x + fx];
    };
    // A text pixel of the picture.
    int px = -1, py = -1;
    for (int y = 0; y < frame->height && px < 0; ++y)
        for (int x = 0; x < frame->width; ++x)
            if (frame->At(x, y)) {
                px = x;
                py = y;
                break;
            }
    ASSERT_GE(px, 0);
    const GumpRect all { 0, 0, 640, 480 };
    fill();
    number->Draw(all);
    EXPECT_FALSE(number->IsFading());
    EXPECT_EQ(drawnAt(px, py), frame->At(px, py));

    clock_.Advance(1001);
    fill();
    number->Draw(all);
    EXPECT_TRUE(number->IsFading());
    // Half the text over half the ground, the lowest bit set.
    const uint16_t half = static_cast<uint16_t>((((ground & 0x7BDE) + (frame->At(px, py) & 0x7BDE)) >> 1) | 1);
    EXPECT_EQ(drawnAt(px, py), half);

    clock_.Advance(500);
    number->Draw(all);
    EXPECT_EQ(CountDamageNumbers(), 0);
    EXPECT_FALSE(IsValidGump(number));
}

} // namespace
