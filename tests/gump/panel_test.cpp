// Child panels: the text area's typing line through the key path, its scrolling and line limit,
// the scroll bar's held track press, and the yes/no dialog's answers.

#include <gtest/gtest.h>

#include "control_fixture.h"
#include "control_window.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "gump/button_gump.h"
#include "gump/text_area.h"
#include "gump/text_entry.h"
#include "gump/thumb_gump.h"
#include "gump/yes_no_gump.h"
#include "platform/message_box.h"
#include "platform/input_messages.h"

namespace {

using namespace gump_test;
using namespace text_keys;

class PanelTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        window = new ControlWindow(0, 0, 400, 300);
        panel = new PanelWindow(window);
        panel->width = 400;
        panel->height = 300;
    }
    static void Key(int code)
    {
        if (code >= 0xE000)
            MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, static_cast<uintptr_t>(code - 0xE000), 0);
        else
            MainWindowProc(GetMainWindow(), platform::WM_CHAR, static_cast<uintptr_t>(code), 1);
    }
    CTextAreaGump* Area(int maxLines = 50)
    {
        auto* area = new CTextAreaGump(panel, false, false, maxLines, 4, 0);
        area->Resize(10, 10, 200, 100);
        return area;
    }

    ControlWindow* window = nullptr;
    PanelWindow* panel = nullptr;
};

TEST_F(PanelTest, TheTypingLineEditsAtTheCaretAndEnterNeedsTheWindowsYes)
{
    CTextAreaGump* area = Area();
    area->AddLine(u"", 0x7FFF, 0, -1, -1);
    area->UpdateLastLineLength();
    SetKeyboardFocus(area);
    for (int key : { int('b'), int('d'), kHome, int('a'), kRight, int('c'), kEnd, kLeft, kDelete, kUp, kBackspace,
             kDown, int('e'), kTab })
        Key(key); // bd, abd, abcd, Delete at 3 drops d, Up to 0, Backspace there does nothing, Down to 3

    EXPECT_EQ(area->GetLastLineText(), u"abce");
    EXPECT_EQ(area->Caret(), 4);
    Key(1); // no glyph
    EXPECT_EQ(area->GetLastLineText(), u"abce");

    // A refused line keeps its text and caret; an accepted one starts a new typing line.
    panel->acceptLines = false;
    Key(kEnter);
    EXPECT_EQ(area->GetLastLineText(), u"abce");
    EXPECT_EQ(area->Caret(), 4);
    EXPECT_EQ(area->LineCount(), 1);
    panel->acceptLines = true;
    Key(kEnter);
    EXPECT_EQ(panel->entered, (std::vector<std::u16string> { u"abce", u"abce" }));
    EXPECT_EQ(area->LineCount(), 2);
    EXPECT_EQ(area->GetLastLineText(), u"");
    EXPECT_EQ(area->Caret(), 0);

    // "$" at the end of a set text submits it.
    area->SetLastLineText(u"go$");
    EXPECT_EQ(panel->entered.back(), u"go");
    EXPECT_EQ(area->LineCount(), 3);

    // The typing line holds 1023 characters.
    area->SetLastLineText(std::u16string(1023, u'x'));
    Key('y');
    EXPECT_EQ(area->GetLastLineText().size(), 1023u);

    // Escape gives the focus up and the caret goes.
    Key(kEscape);
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    EXPECT_EQ(area->Caret(), -1);
}

TEST_F(PanelTest, TheViewFollowsNewLinesOnlyFromTheBottomAndScrollsByLines)
{
    CTextAreaGump* area = Area();
    for (int i = 0; i < 12; ++i)
        area->AddLine(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i)), 0x7FFF, 0, -1, -1);
    const int extent = area->Extent();
    EXPECT_GT(extent, 0);
    EXPECT_EQ(area->Offset(), extent); // at the bottom
    EXPECT_EQ(panel->Take().back(), "content " + std::to_string(extent) + "/" + std::to_string(extent) + " tag 4");

    area->ScrollLine(false);
    EXPECT_EQ(area->Offset(), extent - 18);
    area->AddLine(u"while scrolled up", 0x7FFF, 0, -1, -1);
    EXPECT_EQ(area->Offset(), extent - 18); // the visible text stays
    EXPECT_GT(area->Extent(), extent);

    area->ScrollTo(0);
    panel->Take();
    area->ScrollLine(false); // already at the top: nothing, and no notice
    EXPECT_EQ(area->Offset(), 0);
    EXPECT_TRUE(panel->Take().empty());
    area->SetScrollFromThumb(1, 2);
    EXPECT_EQ(area->Offset(), area->Extent() / 2);

    // With room for one line, each text replaces the one before.
    CTextAreaGump* popup = Area(1);
    popup->AddLine(u"first", 0x7FFF, 0, -1, -1);
    popup->AddLine(u"second", 0x7FFF, 0, -1, -1);
    ASSERT_EQ(popup->LineCount(), 1);
    EXPECT_EQ(popup->Lines().front().text, u"second");
    popup->Clear();
    EXPECT_EQ(popup->LineCount(), 0);
    EXPECT_EQ(popup->Offset(), 0);
}

// The chat's space width comes from the settings file as it stands; one far beyond reason is still
// shown (a wide space that ends the line, so the two words wrap) and no sum of it runs past an int.
TEST_F(PanelTest, AnUnreasonableChatSpaceWidthLaysOutAsAWideSpace)
{
    platform::MessageBoxRecorder boxes;
    const ConfigOptions kept = GetOptions();
    const auto height = [&](const char* setting) {
        ApplyConfigValue(kCfgChatSpaceWidth, setting, 0);
        auto* area = new CTextAreaGump(panel, true, false, 50, 4, 0);
        area->Resize(10, 10, 200, 100);
        area->AddLine(u"ab cd", 0x7FFF, 0, -1, -1);
        const int h = area->Lines().front().height;
        delete area;
        return h;
    };
    const int oneLine = height("8");
    const int wrapped = height("255");
    EXPECT_GT(wrapped, oneLine);
    EXPECT_EQ(height("2147483647"), wrapped);
    EXPECT_EQ(height("100000"), wrapped);
    GetOptions() = kept;
}

TEST_F(PanelTest, AHeldTrackPressBelowTheThumbScrollsDownTillTheRelease)
{
    auto* bar = new CScrollBarGump(panel);
    bar->SetRect(300, 10, 200);
    ScrollBarSetThumbPosition(bar, 0, 0);
    panel->Take();
    const int below = bar->thumb->y + bar->thumb->height + 20;
    const auto [x, y] = At(bar, 5, below);
    Press(x, y);
    EXPECT_TRUE(bar->tracking);
    for (int tick = 0; tick < 8; ++tick)
        bar->OnMouseTick();
    const std::vector<std::string> held = panel->Take();
    ASSERT_GE(held.size(), 2u);
    for (const std::string& line : held)
        EXPECT_EQ(line, "bar button 1");
    Release(x, y);
    EXPECT_FALSE(bar->tracking);
    for (int tick = 0; tick < 8; ++tick)
        bar->OnMouseTick();
    EXPECT_TRUE(panel->Take().empty());

    // Above the thumb the up button takes it.
    ScrollBarSetThumbPosition(bar, 9, 10);
    const auto [ux, uy] = At(bar, 5, bar->thumb->y - 10);
    Press(ux, uy);
    Release(ux, uy);
    EXPECT_EQ(panel->Take(), (std::vector<std::string> { "bar button 0" }));
}

TEST_F(PanelTest, AYesNoDialogIsModalAndEachAnswerClosesIt)
{
    std::vector<std::string> answers;
    auto* dialog = new CYesNoGump(
        "Really?",
        [&](CGump& d) {
            answers.push_back("ok");
            delete &d;
        },
        [&](CGump& d) {
            answers.push_back("cancel");
            delete &d;
        },
        window);
    dialog->AddToParent(nullptr, 0);
    EXPECT_EQ(ModalGump(), dialog);
    Click(5, 5); // elsewhere: nothing
    EXPECT_TRUE(IsValidGump(dialog));
    const CButtonGump* ok = dialog->OkButton();
    ClickAt(ok, ok->width / 2, ok->height / 2);
    EXPECT_FALSE(IsValidGump(dialog));
    EXPECT_EQ(ModalGump(), nullptr);

    dialog = new CYesNoGump("Again?", nullptr, nullptr, window);
    dialog->AddToParent(nullptr, 0);
    const CButtonGump* cancel = dialog->CancelButton();
    ClickAt(cancel, cancel->width / 2, cancel->height / 2);
    EXPECT_FALSE(IsValidGump(dialog)); // an empty answer just closes it
    EXPECT_EQ(answers, (std::vector<std::string> { "ok" }));
}

} // namespace
