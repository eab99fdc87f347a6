// Buttons, toggles, thumbs and sliders through the real mouse dispatch: what fires when, the repeat
// cadence on the settable clock, hit tests, the flash, label placement and the slider's ends.

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "control_fixture.h"
#include "control_window.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/slider_gump.h"
#include "gump/thumb_gump.h"
#include "gump/toggle_control.h"
#include "render/art.h"

namespace {

using namespace gump_test;

// Gives each test a window at 100,100 that records what its controls report. Take() hands over the
// records so far and empties the list, so each check sees what happened since the last one.
class ButtonTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        window = new ControlWindow(100, 100, 300, 200);
    }
    // The default callback records "ok" in the window. The window position plus 10,10 is the
    // button's place on screen, which At() works out for the mouse calls.
    CButtonGump* AddButton(int mode, GumpCallback callback = GumpAction(&ControlWindow::OnOk))
    {
        auto* button = new CButtonGump(10, 10, mode, 0, callback, 1153, 1155, false);
        button->hoverArt = 1154;
        button->AddToParent(window, 0);
        return button;
    }
    ControlWindow* window = nullptr;
};

TEST_F(ButtonTest, APushButtonFiresOnReleaseEvenOutsideAndWritesItsCommandFirst)
{
    CButtonGump* button = AddButton(CButtonGump::kPush, &CGump::DispatchButtonCommand);
    button->SetCommand(7);
    EXPECT_EQ(button->width, datakit::kBoxButtonWidth);
    const auto [x, y] = At(button, 5, 5);
    Press(x, y);
    EXPECT_EQ(button->VisualState(), 1);
    EXPECT_TRUE(window->Take().empty());
    // The press captured the mouse, so the release reaches the button although the pointer has
    // left it. The capture must be gone afterwards.
    Release(x + 200, y + 150); // far outside the button
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "command 7" }));
    EXPECT_EQ(button->VisualState(), 0);
    EXPECT_EQ(GetMouseCapture(), nullptr);
}

TEST_F(ButtonTest, ARepeatButtonFiresOnThePressThenOnTheSixthTickAndEveryTickTillTheRelease)
{
    CButtonGump* button = AddButton(CButtonGump::kRepeat);
    Press(At(button, 5, 5).first, At(button, 5, 5).second);
    EXPECT_EQ(window->Take().size(), 1u);
    std::vector<size_t> firedAt;
    for (size_t tick = 1; tick <= 9; ++tick) {
        // Ticks are sent by hand here, without the clock. The press itself fired once, then five
        // ticks pass in silence before the sixth.
        button->OnMouseTick();
        if (!window->Take().empty())
            firedAt.push_back(tick);
    }
    EXPECT_EQ(firedAt, (std::vector<size_t> { 6, 7, 8, 9 }));
    Release(0, 0);
    button->OnMouseTick();
    EXPECT_TRUE(window->Take().empty()); // the release fires nothing, and no tick after it
}

TEST_F(ButtonTest, RepeatCadenceOnTheFrameClock)
{
    // The pointer rests on the held button: the hover update gives the captured gump under the
    // pointer two ticks per 33 ms step, so the sixth tick comes on the third step.
    CButtonGump* button = AddButton(CButtonGump::kRepeat);
    const auto [x, y] = At(button, 5, 5);
    MovePointer(x, y);
    UpdateMouseHover();
    Press(x, y);
    // Drops the record of the press, so that the steps below count repeats alone.
    window->Take();
    ResetMainLoopForTest();
    std::vector<int> firesPerStep;
    for (int step = 0; step < 5; ++step) {
        clock_.Advance(33);
        RunFrame(1);
        firesPerStep.push_back(static_cast<int>(window->Take().size()));
    }
    // Two ticks per step: 1 to 4 are silent, step three brings ticks 5 and 6 and fires once, and
    // the later steps fire on both of their ticks.
    EXPECT_EQ(firesPerStep, (std::vector<int> { 0, 0, 1, 2, 2 }));
    Release(x, y);
    clock_.Advance(33);
    RunFrame(1);
    EXPECT_TRUE(window->Take().empty());
}

TEST_F(ButtonTest, AToggleButtonFlipsThenCallsBackThenTellsItsWindow)
{
    CButtonGump* button = AddButton(CButtonGump::kToggle);
    ClickAt(button, 5, 5);
    // The order of the records matters: the button's own callback runs before the window hears of
    // the change.
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "ok", "changed Button gump" }));
    EXPECT_EQ(button->VisualState(), 1);
    Press(At(button, 5, 5).first, At(button, 5, 5).second);
    EXPECT_EQ(button->VisualState(), 1); // nothing on the press
    Release(0, 0);
    EXPECT_EQ(button->VisualState(), 0);
}

TEST_F(ButtonTest, ACallbackThatClosesTheWindowEndsTheRelease)
{
    // The callback destroys the window, and the button with it, while the button's release is
    // still being handled. Nothing after the callback may touch either of them, including the
    // usual "changed" report.
    AddButton(CButtonGump::kToggle, GumpAction(&ControlWindow::CloseSelf));
    ClickAt(window->firstChild, 5, 5);
    EXPECT_EQ(LiveGumpCount(), 0u);
}

TEST_F(ButtonTest, ADisabledButtonIgnoresPressesButPassesTheRightButtonOn)
{
    // Repeat mode is the strictest case, since an enabled one would fire on the press already.
    CButtonGump* button = AddButton(CButtonGump::kRepeat);
    button->disabled = true;
    const auto [x, y] = At(button, 5, 5);
    Press(x, y);
    button->OnMouseTick();
    Release(x, y);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_TRUE(window->Take().empty());
    // The coordinates are the button's own: in the window's terms the same point would be 15,15.
    EXPECT_EQ(window->events, (std::vector<std::string> { "rdown 5,5", "rup 5,5" }));
    EXPECT_EQ(button->VisualState(), 0);
}

TEST_F(ButtonTest, ThePressBringsTheWindowToTheFrontUnlessItIsTheMahjongLog)
{
    // The name "mahjongtext" is what exempts this window from being raised. The pane in it has no
    // callback, so its click also covers a push button with nothing to call.
    auto* log = new ControlWindow(0, 0, 80, 60, { "mahjongtext" });
    auto* pane = new CButtonGump(5, 5, CButtonGump::kPush, 0, nullptr, 1153, 1155, false);
    pane->AddToParent(log, 0);
    // Created last, so it is on top of both other windows and any raise shows in
    // TopLevelGumpList().
    auto* front = new ControlWindow(500, 400, 50, 50);
    ClickAt(pane, 3, 3);
    EXPECT_EQ(TopLevelGumpList(), front);
    CButtonGump* button = AddButton(CButtonGump::kPush);
    // Set to a non-zero value so that the reset done by the press can be seen.
    window->pressRepeat = 9;
    Press(At(button, 3, 3).first, At(button, 3, 3).second);
    EXPECT_EQ(window->pressRepeat, 0);
    EXPECT_EQ(TopLevelGumpList(), window);
    Release(0, 0);
}

TEST_F(ButtonTest, HitTestsFollowTheArtAndTheRectangleButtonNeedsItsFlagCleared)
{
    // The corners are inclusive: 50 to 58 is 9 pixels, rounded up to 10, and 50 to 60 gives 11,
    // which is not rounded.
    CButtonGump* rect = CButtonGump::CButtonGumpWithSize(
        50, 50, 58, 60, CButtonGump::kPush, 0, GumpAction(&ControlWindow::OnOk), false);
    rect->AddToParent(window, 0);
    EXPECT_EQ(rect->width, 10); // 9 made even
    EXPECT_EQ(rect->height, 11);
    EXPECT_FALSE(rect->ContainsPoint(2, 2));
    rect->pixelExactHit = false;
    EXPECT_TRUE(rect->ContainsPoint(2, 2));
    // The right edge is exclusive: with a width of 10, the last x that hits is 9.
    EXPECT_FALSE(rect->ContainsPoint(10, 2));
    rect->visible = false;
    EXPECT_FALSE(rect->ContainsPoint(2, 2));

    CButtonGump* art = AddButton(CButtonGump::kPush);
    EXPECT_TRUE(art->ContainsPoint(0, 0));
    EXPECT_FALSE(art->ContainsPoint(-1, 0));
    EXPECT_FALSE(art->ContainsPoint(art->width, 0));
}

TEST_F(ButtonTest, FlashShowsTwoUpdatesInTwelveAndTheTextButtonElevenOffSixOn)
{
    CButtonGump* button = AddButton(CButtonGump::kPush);
    std::string phases;
    // 24 updates cover two full cycles: ten off and two on each time.
    for (int i = 0; i < 24; ++i) {
        button->Update();
        phases += button->flashPhase ? '1' : '0';
    }
    EXPECT_EQ(phases, "000000000011000000000011");

    auto* text = new CTextButtonGump(10, 40, CButtonGump::kPush, 0, nullptr, 1153, 1155, false);
    text->AddToParent(window, 0);
    // Without flashArt a text button does not flash, and this update must not shift the phase of
    // the run started below.
    text->Update();
    EXPECT_FALSE(text->flashPhase); // not flashing
    text->flashArt = 1;
    phases.clear();
    // One cycle is 6 on and 11 off, 17 updates, so 34 show it twice. Unlike the plain button, it
    // starts with the on phase.
    for (int i = 0; i < 34; ++i) {
        text->Update();
        phases += text->flashPhase ? '1' : '0';
    }
    EXPECT_EQ(phases, "1111110000000000011111100000000000");
}

TEST_F(ButtonTest, TextButtonLabelsAreCentredAndAWideOneStartsAtZero)
{
    auto* text = new CTextButtonGump(10, 40, CButtonGump::kPush, 0, nullptr, 1153, 1155, false);
    text->AddToParent(window, 0);
    text->SetLabel(u"OK");
    UnicodeTextStateScope keep;
    // The expected label position is measured here, so the font must be selected first and must be
    // the one the button measures with.
    SelectUnicodeFont(1);
    EXPECT_EQ(text->labelX, (text->width - MeasureUnicodeTextWidth(u"OK")) / 2);
    // One pixel above the centre of a 16-pixel line, but not above the top: a height of 30 gives
    // 6, and a height of 16 would give -1 and becomes 0.
    EXPECT_EQ(text->labelY, std::max((text->height - 16) / 2 - 1, 0));
    text->SetLabel(u"A label much wider than the button");
    // Centring a label wider than the button would give a negative x, which is raised to 0 so that
    // the beginning stays readable.
    EXPECT_EQ(text->labelX, 0);
}

TEST_F(ButtonTest, AToggleControlIsArtPlusLabelPlusFourMadeEvenAndFlipsOnRelease)
{
    // The demo font's "ab" measures w; the check box is 15 wide, so the width is 15 + w + 4 made even.
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(1, "ab", w, h, baseline);
    auto* box = new CToggleControl(10, 10, 210, 211, 1, kDefaultTextHue, "ab", false, 0, 0);
    box->AddToParent(window, 0);
    // Adding 1 and clearing the lowest bit rounds up to even: a text 12 wide gives 31 and then 32,
    // a text 13 wide gives 32 and stays there.
    EXPECT_EQ(box->width, (15 + w + 4 + 1) & ~1);
    EXPECT_EQ(box->height, datakit::kCheckBoxSize);
    ClickAt(box, 3, 3);
    EXPECT_TRUE(box->IsOn());
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "changed ToggleControl gump" }));
    // A pixel in the middle of the box shows that the frame was redrawn with the on art, not just
    // the state changed.
    EXPECT_EQ(box->GetFrame(0)->At(7, 7), GetGumpArtPixel(211, 7, 7)); // the on art
    box->disabled = true;
    ClickAt(box, 3, 3);
    EXPECT_TRUE(box->IsOn());
    EXPECT_TRUE(window->Take().empty());
}

TEST_F(ButtonTest, AThumbPlacesByRangeAndReportsEveryCapturedMoveEvenWhenClamped)
{
    auto* thumb = new CThumbGump(20, 30, true, 130, window, 254);
    thumb->AddToParent(window, 0);
    EXPECT_EQ(thumb->minY, 30);
    // The track runs from 30 to 114, which is the range of 84 seen in the reports below.
    EXPECT_EQ(thumb->maxY, 130 - 16);
    // A range of 0 must be caught before the position is divided by it.
    thumb->SetPosition(5, 0);
    EXPECT_EQ(thumb->y, 30); // range 0: the start
    thumb->SetPosition(10, 10);
    EXPECT_EQ(thumb->y, thumb->maxY); // pos = range: the end, clamped
    thumb->SetPosition(1, 2);
    // Half of 84 is 42, so y is 72; the + 1 rounds an odd track length up.
    EXPECT_EQ(thumb->y, 30 + (thumb->maxY - 30 + 1) / 2);

    thumb->SetPosition(0, 1);
    const auto [x, y] = At(thumb, 4, 4);
    Press(x, y);
    // The thumb stands at 30 already, so this move changes nothing, yet it still gives the first
    // "thumb 0/84". The next one reports 20/84, and the release reports that position once more.
    MovePointer(x, y - 40); // above the track: clamped in place
    UpdateMouseHover();
    EXPECT_EQ(thumb->y, 30);
    MovePointer(x, y + 20);
    UpdateMouseHover();
    EXPECT_EQ(thumb->y, 50);
    Release(x, y + 20);
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "thumb 0/84", "thumb 20/84", "thumb released 20/84" }));
}

class SliderTest : public ButtonTest, public CValueListener {
protected:
    // Keeps the argument it is given, so a test can count the calls and see that the slider's
    // value is not what is passed.
    void OnValueChanged(int32_t argument) override { heard.push_back(argument); }
    CSliderGump* AddSlider(int minimum, int maximum)
    {
        auto* slider = new CSliderGump;
        slider->minimum = minimum;
        slider->maximum = maximum;
        slider->listener = this;
        slider->listenerArgument = 3;
        slider->AddToParent(window, 0);
        return slider;
    }
    std::vector<int32_t> heard;
};

TEST_F(SliderTest, TheTrackIsBuiltFromItsArtAndTheThumbEndsGiveTheMinimumAndMaximum)
{
    CSliderGump* slider = AddSlider(10, 60);
    EXPECT_EQ(slider->width, 100);
    EXPECT_EQ(slider->height, 14);
    EXPECT_EQ(slider->thumbWidth, datakit::kSliderThumbWidth);
    CSliderThumbGump* thumb = slider->Thumb();
    const auto [x, y] = At(thumb, 2, 2);
    Press(x, y);
    MovePointer(x + 96 - datakit::kSliderThumbWidth, y);
    UpdateMouseHover();
    // The maximum is reached when the thumb's right edge is at 96, although the slider is 100
    // wide. The last 4 pixels of travel therefore all give 60.
    EXPECT_EQ(thumb->x, 96 - datakit::kSliderThumbWidth);
    EXPECT_EQ(slider->value, 60);
    MovePointer(x + 200, y); // past the track: the thumb stops at the slider's end, the value at the maximum
    UpdateMouseHover();
    EXPECT_EQ(thumb->x, slider->width - datakit::kSliderThumbWidth);
    EXPECT_EQ(slider->value, 60);
    MovePointer(x - 50, y);
    UpdateMouseHover();
    EXPECT_EQ(thumb->x, 0);
    EXPECT_EQ(slider->value, 10);
    Release(x - 50, y);
    // The listener hears its argument, not the value; a move that changes no x tells nobody.
    EXPECT_EQ(heard, (std::vector<int32_t> { 3, 3, 3 }));
    EXPECT_EQ(GetMouseCapture(), nullptr);
}

// Three linked sliders that always sum to 100, as the character creation's stats do: moving one
// takes the difference from the others in turn.
class LinkedSliders : public CValueListener {
public:
    explicit LinkedSliders(std::array<CSliderGump*, 3> all)
        : sliders(all)
    {
        // Takes over as listener from whatever was set before. The argument is the slider's index,
        // which tells OnValueChanged which one moved.
        for (int i = 0; i < 3; ++i) {
            sliders[static_cast<size_t>(i)]->listener = this;
            sliders[static_cast<size_t>(i)]->listenerArgument = i;
        }
    }
    // The excess over 100 is taken from the two other sliders in turn. With 60, 25 and 25 after
    // slider 0 moved, the excess is 10: slider 1 drops to 15, the excess becomes 0 and slider 2 is
    // not touched. A negative excess raises the others in the same way.
    void OnValueChanged(int32_t moved) override
    {
        int excess = -100;
        for (CSliderGump* s : sliders)
            excess += s->value;
        // Steps 1 and 2, taken modulo 3, reach both other sliders and leave out the one that
        // moved.
        for (int step = 1; step <= 2 && excess != 0; ++step) {
            CSliderGump* other = sliders[static_cast<size_t>((moved + step) % 3)];
            const int take = std::clamp(other->value - excess, other->minimum, other->maximum);
            // Counts what this slider could really give within its limits, and the rest passes to
            // the next one. This must come before the thumb is placed, as it needs the old value.
            excess -= other->value - take;
            other->PlaceThumbForValue(take);
        }
    }
    std::array<CSliderGump*, 3> sliders;
};

TEST_F(SliderTest, LinkedSlidersRebalanceToTheirSum)
{
    std::array<CSliderGump*, 3> all {};
    for (int i = 0; i < 3; ++i) {
        all[static_cast<size_t>(i)] = AddSlider(10, 60);
        // The sliders are 14 high, so steps of 20 keep them apart and each press finds the
        // intended thumb.
        all[static_cast<size_t>(i)]->MoveBy(0, 20 * i, false);
    }
    // The start values add up to 100 before the link exists, since it corrects the sum only when a
    // change is reported.
    all[0]->PlaceThumbForValue(50);
    all[1]->PlaceThumbForValue(25);
    all[2]->PlaceThumbForValue(25);
    LinkedSliders link(all);
    CSliderThumbGump* thumb = all[0]->Thumb();
    const auto [x, y] = At(thumb, 2, 2);
    Press(x, y);
    MovePointer(x + 200, y); // the first goes to its maximum, 60
    UpdateMouseHover();
    Release(x + 200, y);
    EXPECT_EQ(all[0]->value, 60);
    EXPECT_EQ(all[1]->value + all[2]->value, 40);
    EXPECT_EQ(all[1]->value, 15);
    // Each rebalanced thumb stands where its value puts it.
    EXPECT_EQ(all[1]->Thumb()->x, all[1]->ThumbXForValue(15));
    const int before2 = all[2]->value;
    const auto [x2, y2] = At(all[1]->Thumb(), 2, 2);
    Press(x2, y2);
    // With 60, 10 and 25 the sum is 5 short, so the excess is -5 and the third slider goes from 25
    // to 30.
    MovePointer(x2 - 100, y2); // the second to its minimum, 10: the third takes the rest
    UpdateMouseHover();
    Release(x2 - 100, y2);
    EXPECT_EQ(all[1]->value, 10);
    EXPECT_EQ(all[0]->value + all[1]->value + all[2]->value, 100);
    EXPECT_GE(all[2]->value, before2);
}

TEST_F(ButtonTest, ASimpleButtonTellsItsListenerOnRelease)
{
    struct Listener : CValueListener {
        void OnValueChanged(int32_t v) override { values.push_back(v); }
        std::vector<int32_t> values;
    } listener;
    auto* button = new CSimpleButton;
    // This button is given its size, frame and both arts by hand before it is attached to the
    // window.
    button->width = 40;
    button->height = 30;
    button->AllocateFrame(0, 40, 30);
    button->normalArt = 2435;
    button->pressedArt = 2437;
    button->listener = &listener;
    button->listenerArgument = 12;
    button->AddToParent(window, 0);
    // A point on the edge itself, here x = 0, does not count as inside.
    EXPECT_FALSE(button->ContainsPoint(0, 5)); // strict bounds
    const auto [x, y] = At(button, 12, 9);
    Press(x, y);
    // The art is drawn at 10,7 within the 40 x 30 frame, so art pixel 6,5 is frame pixel 16,12.
    // Comparing it after the press and again after the release shows that both redraw the button.
    EXPECT_EQ(button->GetFrame(0)->At(10 + 6, 7 + 5), GetGumpArtPixel(2437, 6, 5));
    Release(x, y);
    EXPECT_EQ(listener.values, (std::vector<int32_t> { 12 }));
    EXPECT_EQ(button->GetFrame(0)->At(10 + 6, 7 + 5), GetGumpArtPixel(2435, 6, 5));
}

} // namespace
