// Overhead texts as gumps: their lifetime on the settable clock, the chain that stacks newest
// lowest, trimming to the game area, following the owner, the outline and half blend, and the
// speech line overlay's placement.

#include <gtest/gtest.h>

#include "app/options.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/yes_no_gump.h"
#include "gumps/social/speech_line_gump.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/draw_grid.h"
#include "speech_fixture.h"
#include "world/world_view_actions.h"

namespace {

using speech_test::SpeechFixture;

constexpr uint32_t kTalker = 0x00000150;
const char* const kLongText = "a remark long enough to wrap over several lines of the overhead text, "
                              "because it goes on and on well past the wrap width of two hundred pixels";

class BarkGumpTest : public SpeechFixture {
protected:
    void SetUp() override
    {
        SpeechFixture::SetUp();
        GetWorldDrawGrid().scrollX = 0;
        GetWorldDrawGrid().scrollY = 0;
        SetFrameClocks(5000, 5);
        owner_ = CreateServerObject(kTalker, 400, 0);
        Stand(320, 300);
    }
    void TearDown() override
    {
        GetOptions().scaleBarkTimes = true;
        GetOptions().barkTimeModifier = 100;
        SpeechFixture::TearDown();
    }
    // The owner's screen rectangle: 40 wide, its top at `top`.
    void Stand(int centreX, int top) { owner_->m_bounds = { centreX - 20, top, centreX + 20, top + 60 }; }
    CBarkGump* Say(const char* text, int keep = 0) { return CreateBark(owner_, text, 0, 3, keep); }
    std::vector<CBarkGump*> Chain() const
    {
        std::vector<CBarkGump*> out;
        for (CBarkGump* b = owner_->m_firstOverheadText; b; b = b->GetNextBark())
            out.push_back(b);
        return out;
    }

    CDynamicItem* owner_ = nullptr;
};

TEST_F(BarkGumpTest, LifetimeFollowsTheTextHeightAndTheSettings)
{
    struct Case {
        const char* name;
        bool scale;
        int modifier;
        const char* text;
    };
    const Case cases[] = {
        { "one line, scaled", true, 100, "hi" },
        { "several lines, scaled", true, 100, kLongText },
        { "several lines, not scaled", false, 100, kLongText },
        { "half the time, not scaled", false, 50, "hi" },
        { "twice the time, scaled", true, 200, kLongText },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetOptions().scaleBarkTimes = c.scale;
        GetOptions().barkTimeModifier = c.modifier;
        CBarkGump* bark = Say(c.text);
        ASSERT_NE(bark, nullptr);
        const int lines = std::max(bark->height / 15, 1);
        const uint32_t expected = (c.scale ? lines : 1) * c.modifier * 40;
        EXPECT_EQ(bark->GetDuration(), expected);
        EXPECT_EQ(bark->GetCreationTime(), 5000u);
        // It goes in the first per-frame update after its lifetime has passed, not before.
        CloseExpiredBarks(5000 + expected);
        EXPECT_EQ(owner_->m_firstOverheadText, bark);
        CloseExpiredBarks(5000 + expected + 1);
        EXPECT_EQ(owner_->m_firstOverheadText, nullptr);
    }
    // A long remark stands several lines high and lives a multiple of the one-line time.
    GetOptions().scaleBarkTimes = true;
    GetOptions().barkTimeModifier = 100;
    CBarkGump* tall = Say(kLongText);
    EXPECT_GE(tall->height, 30);
    EXPECT_GE(tall->GetDuration(), 8000u);
}

TEST_F(BarkGumpTest, NewRemarksPushTheOlderOnesUpAndAFourthTrimsTheOldest)
{
    CBarkGump* first = Say("one");
    const int firstY = first->y;
    CBarkGump* second = Say("two");
    CBarkGump* third = Say("three");
    // The newest stands on the anchor; each older one directly above its newer neighbour.
    EXPECT_EQ(third->y + third->height, 300 + 4);
    EXPECT_EQ(second->y, third->y - second->height);
    EXPECT_EQ(first->y, second->y - first->height);
    EXPECT_EQ(first->y, firstY - second->height - third->height);
    // Centred over the owner.
    EXPECT_EQ(third->x, 320 - third->width / 2);

    owner_->AddOverheadText("four", 0, 3, nullptr, 0);
    const std::vector<CBarkGump*> chain = Chain();
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_STREQ(chain[0]->GetText().GetBuffer(), "four");
    EXPECT_EQ(chain[2], second);
    EXPECT_EQ(chain[0]->GetNewerBark(), nullptr);
    EXPECT_EQ(chain[1]->GetNewerBark(), chain[0]);
}

TEST_F(BarkGumpTest, AChainTallerThanTheAreaLosesItsOldestButNeverTheNewest)
{
    // Kept barks escape the owner's trimming, so only the re-lay can shorten the chain.
    for (int i = 0; i < 40; ++i)
        Say(kLongText, 1);
    const std::vector<CBarkGump*> chain = Chain();
    int total = 0;
    for (const CBarkGump* b : chain)
        total += b->height;
    EXPECT_LE(total, GetGameWindowHeight() - 1);
    EXPECT_LT(chain.size(), 40u);
    // One bark taller than the area stays: it is the one that was added.
    DeleteOverheadTexts(owner_);
    std::string huge;
    for (int i = 0; i < 60; ++i)
        huge += "word after word ";
    CBarkGump* tall = Say(huge.c_str());
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(Chain().size(), 1u);
}

TEST_F(BarkGumpTest, NearTheTopTheChainHangsFromYZeroAndNearTheBottomStandsOnTheEdge)
{
    Stand(320, 20);
    CBarkGump* older = Say(kLongText);
    CBarkGump* newer = Say(kLongText);
    EXPECT_LT(older->GetStackedY(), 0);
    EXPECT_EQ(older->y, 0);
    EXPECT_EQ(newer->y, older->y + older->height);

    DeleteOverheadTexts(owner_);
    Stand(320, 900);
    CBarkGump* low = Say("low");
    EXPECT_EQ(low->y + low->height, GetGameWindowHeight());
}

TEST_F(BarkGumpTest, BarksFollowOtherObjectsButNotThePlayer)
{
    CBarkGump* bark = Say("follow me");
    const int x0 = bark->x, y0 = bark->y;
    Stand(360, 280);
    RelayoutBarks();
    EXPECT_EQ(bark->x, x0 + 40);
    EXPECT_EQ(bark->y, y0 - 20);

    auto* player = new CPlayerMobile(0x00000160, 400, 0);
    player->m_bounds = { 100, 200, 140, 260 };
    CBarkGump* own = CreateBark(player, "mine", 0, 3, 0);
    const int px = own->x, py = own->y;
    player->m_bounds = { 200, 300, 240, 360 };
    RelayoutBarks();
    EXPECT_EQ(own->x, px);
    EXPECT_EQ(own->y, py);
}

TEST_F(BarkGumpTest, RightClickDeletesAndTheSystemLineSitsAboveTheBottom)
{
    CBarkGump* bark = Say("go away");
    bark->OnRightButtonUp(1, 1);
    EXPECT_EQ(owner_->m_firstOverheadText, nullptr);

    CBarkGump* line = ShowSystemMessage(0, 3, "system line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x, 0);
    EXPECT_EQ(line->y + line->height, GetGameWindowHeight() - 45);
    EXPECT_FALSE(line->IsClosable());
    EXPECT_TRUE(line->IsWorldAnchored());
}

TEST_F(BarkGumpTest, TheDeathFadesTextStandsInTheMiddleOfTheGameView)
{
    CBarkGump* bark = ShowCentredBark("You are dead.", 3, 0);
    ASSERT_NE(bark, nullptr);
    EXPECT_GT(bark->width, 0);
    EXPECT_EQ(bark->x, GetGameWindowWidth() / 2 - bark->width / 2);
    EXPECT_EQ(bark->y, GetGameWindowHeight() / 2 - bark->height / 2);
    EXPECT_EQ(Journal().back(), "You are dead.");
}

TEST_F(BarkGumpTest, AnItemInAClosedContainerGetsNoBarkButItsJournalLine)
{
    auto* box = new CContainerItem(0x40000050, 3701, 0, true);
    CDynamicItem* gem = CreateServerObject(0x40000051, 0x0F0E, 0);
    gem->AddToContainer(box, 10, 10, 0);
    EXPECT_EQ(CreateBark(gem, "sparkles", 0, 3, 0), nullptr);
    EXPECT_EQ(gem->m_firstOverheadText, nullptr);
    EXPECT_EQ(Journal().back(), "sparkles");
}

// Clicks on a bark over a mobile, through the mouse dispatch with a settable clock.
class BarkClickTest : public BarkGumpTest {
protected:
    void SetUp() override
    {
        BarkGumpTest::SetUp();
        platform::SetDoubleClickTimeForTest(500);
        MouseStartup();
        ResetWorldViewActionsForTest();
        bark_ = Say("over here");
        ASSERT_NE(bark_, nullptr);
        // A point on the text: the pixels between the letters let the click through.
        const GumpImage* frame = bark_->GetFrame(0);
        ASSERT_NE(frame, nullptr);
        const auto lit = std::find_if(frame->pixels.begin(), frame->pixels.end(), [](uint16_t p) { return p != 0; });
        ASSERT_NE(lit, frame->pixels.end());
        const int at = static_cast<int>(lit - frame->pixels.begin());
        clickX_ = bark_->x + at % frame->width;
        clickY_ = bark_->y + at / frame->width;
        sent_.clear();
    }
    void TearDown() override
    {
        delete ModalGump();
        // A click may leave a window of its own (a question's parts); later tests count live gumps.
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        GetTargetModeState() = {};
        TargetCallback() = nullptr;
        GetOptions().notorietyQuery = true;
        MouseShutdown();
        BarkGumpTest::TearDown();
        // Answering a target on the talker leaves a window of its own at the top level; the
        // program's later tests count on no gump being alive.
        while (CGump* left = TopLevelGumpList())
            delete left;
    }
    void Click()
    {
        platform::SetPointerPosition(clickX_, clickY_);
        SetPointerPosition(clickX_, clickY_);
        HandleLeftButtonDown(clickX_, clickY_);
        HandleLeftButtonUp(clickX_, clickY_);
    }
    void Tick(uint32_t ms)
    {
        clock_.Advance(ms);
        UpdateMouseHover();
    }
    // The server's target cursor, opened through its own handler (harmful 1, helpful 2).
    static void OpenTarget(uint8_t flags)
    {
        const uint8_t request[] = { 0x6C, 0, 0, 0, 0, 7, flags, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        GetMessageHandler(0x6C)(std::span<const uint8_t>(request));
    }
    static uint32_t SerialAt(const std::vector<uint8_t>& m, size_t at)
    {
        return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
    }

    platform::FakeClock clock_ { 100000, 100000 };
    platform::ScopedFakeClock scoped_ { clock_ };
    CBarkGump* bark_ = nullptr;
    int clickX_ = 0, clickY_ = 0;
};

TEST_F(BarkClickTest, ADoubleClickUsesTheMobileUnderTheBark)
{
    Click();
    Tick(100);
    Click();
    Tick(600);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0][0], 0x06);
    EXPECT_EQ(SerialAt(sent_[0], 1), kTalker);
}

TEST_F(BarkClickTest, ASingleClickInTargetModeAsksFirstWhenTheTargetMayBeACrime)
{
    struct Case {
        const char* name;
        bool query;
        uint8_t flags;
        int notoriety;
        bool asks;
    };
    const Case cases[] = {
        { "harmful on an innocent", true, 1, 1, true },
        { "helpful on a murderer", true, 2, 6, true },
        { "harmful on a criminal", true, 1, 4, false },
        { "helpful on an innocent", true, 2, 1, false },
        { "neutral cursor on an innocent", true, 0, 1, false },
        { "harmful on an innocent, questions off", false, 1, 1, false },
    };
    auto* mobile = static_cast<CMobile*>(owner_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent_.clear();
        GetOptions().notorietyQuery = c.query;
        mobile->m_notoriety = c.notoriety;
        OpenTarget(c.flags);
        ASSERT_TRUE(GetTargetModeState().active);
        Click();
        Tick(600);
        auto* question = dynamic_cast<CYesNoGump*>(ModalGump());
        if (c.asks) {
            ASSERT_NE(question, nullptr);
            EXPECT_TRUE(sent_.empty());
            EXPECT_FALSE(GetTargetModeState().active);
            EXPECT_EQ(GetTargetModeState().flags, 0);
            // Yes gives the mobile to the target cursor after all.
            question->OnOk();
        } else {
            EXPECT_EQ(question, nullptr);
        }
        // The target response; the first time, the new target gump asks for the mobile's status too.
        ASSERT_GE(sent_.size(), 1u);
        ASSERT_LE(sent_.size(), 2u);
        EXPECT_EQ(sent_[0][0], 0x6C);
        EXPECT_EQ(SerialAt(sent_[0], 7), kTalker);
        if (sent_.size() == 2) {
            EXPECT_EQ(sent_[1][0], 0x34);
        }
        EXPECT_FALSE(GetTargetModeState().active);
    }
}

TEST(BarkPixels, OutlineAndHalfBlend)
{
    // A single text pixel gets a ring of the outline colour; its neighbours' neighbours stay empty.
    std::vector<uint16_t> pixels(25, 0);
    pixels[12] = 0x7FFF;
    OutlineTextBitmap(pixels.data(), 5, 5, 1);
    const std::vector<uint16_t> ring
        = { 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0x7FFF, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(pixels, ring);
    // Too thin to outline: unchanged.
    std::vector<uint16_t> thin = { 0, 0x7FFF, 0, 0, 0x7FFF, 0 };
    OutlineTextBitmap(thin.data(), 3, 2, 1);
    EXPECT_EQ(thin, (std::vector<uint16_t> { 0, 0x7FFF, 0, 0, 0x7FFF, 0 }));

    // Zero pixels are skipped; a blend never becomes colour 0.
    uint16_t back[3] = { 0x1234, 0x0000, 0x7FFF };
    const uint16_t bark[3] = { 0, 0x0001, 0x0000 };
    BlendRows50(1, 3, back, bark, 3, 3);
    EXPECT_EQ(back[0], 0x1234);
    EXPECT_EQ(back[1] & 1, 1);
    EXPECT_EQ(back[2], 0x7FFF);
}

class SpeechLineOverlayTest : public SpeechFixture {
protected:
    void TearDown() override
    {
        GetOptions().frameCounter = false;
        SpeechFixture::TearDown();
    }
};

TEST_F(SpeechLineOverlayTest, FrameRateUnloadedFontAndFullScreenPlacement)
{
    auto* overlay = new CSpeechLineGump(u"hello_", 0, 3, false);
    EXPECT_EQ(overlay->x, 0);
    EXPECT_EQ(overlay->y + overlay->height, GetGameWindowHeight());
    const int w = overlay->width, h = overlay->height;
    // A font that is not loaded keeps the size.
    overlay->SetText("a much longer line than before", 0, 99);
    EXPECT_EQ(overlay->width, w);
    EXPECT_EQ(overlay->height, h);

    // Two updates in the same millisecond show a rate of 0.
    GetOptions().frameCounter = true;
    SetFrameClocks(7000, 7);
    overlay->SetText("x", 0, 3);
    overlay->SetText("x", 0, 3);
    int zeroWidth = 0, lineHeight = 0, baseline = 0;
    MeasureAsciiText(3, "  0 fps x", zeroWidth, lineHeight, baseline);
    EXPECT_EQ(overlay->width, zeroWidth);

    // A UTF-16 line over a game window as tall as the display sits 25 pixels above its bottom.
    const platform::ScopedDisplayFacts display({ 16, 640, 480 });
    overlay->SetWideText(u"wide", 0, 0);
    EXPECT_EQ(overlay->y, 480 - overlay->height - 25);
    EXPECT_TRUE(overlay->IsSystemMessageOverlayGump());
    EXPECT_FALSE(overlay->IsClosable());
    delete overlay;
}

} // namespace
