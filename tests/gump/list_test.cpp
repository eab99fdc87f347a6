// The list controls: a server's 127 rows in the choice list and the drop-down list, scrolled to both
// ends and picked into a linked field; the edit list's rows growing and going.

#include <gtest/gtest.h>

#include "control_fixture.h"
#include "control_window.h"
#include "gump/choice_gumps.h"
#include "gump/edit_list.h"
#include "gump/input_control.h"
#include "gump/list_box.h"
#include "gump/thumb_gump.h"
#include "gump/unicode_input_control.h"
#include "platform/input_messages.h"

namespace {

using namespace gump_test;

constexpr int kEditListArt = 9001;
constexpr int kServerRows = 127;
// A drop-down list's strip: top, three middles and bottom, 30 wide, each with a one-pixel edge of
// its own colour down both sides so the frame's sides can be told from its inside.
constexpr int kStripArt = 9100;
constexpr int kStripWidth = 30;
constexpr uint16_t kStripEdge = 0x7C00;
constexpr uint16_t kStripInside = 0x4210;

class ListTest : public ControlFixture {
protected:
    ListTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) {
            // The edit list's background and the art under the rows in use.
            for (int id : { kEditListArt - 1, kEditListArt }) {
                const std::vector<uint16_t> pixels(170 * 110, id == kEditListArt ? 0x2108 : 0x4210);
                gumps.Set(id, datakit::GumpArt(170, 110, pixels), datakit::GumpExtra(170, 110));
            }
            for (int piece = 0; piece < 5; ++piece) {
                const int h = piece == 0 || piece == 4 ? 10 : 14;
                std::vector<uint16_t> pixels(static_cast<size_t>(kStripWidth * h), kStripInside);
                for (int py = 0; py < h; ++py)
                    pixels[static_cast<size_t>(py * kStripWidth)]
                        = pixels[static_cast<size_t>(py * kStripWidth + kStripWidth - 1)] = kStripEdge;
                gumps.Set(
                    kStripArt + piece, datakit::GumpArt(kStripWidth, h, pixels), datakit::GumpExtra(kStripWidth, h));
            }
        };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        window = new ControlWindow(0, 0, 640, 480);
        field = CInputControl::CInputControlSized(10, 10, 200, 20, 0, 40, 1, 902, true, false, false);
        field->AddToParent(window, 0);
    }
    static std::string RowText(int i) { return "Shard " + std::to_string(i); }
    // The wheel as the window layer hands it over, at the pointer.
    static void Wheel(int x, int y, int notches)
    {
        MovePointer(x, y);
        UpdateMouseHover();
        MainWindowProc(GetMainWindow(), platform::WM_MOUSEWHEEL,
            static_cast<uintptr_t>(static_cast<uint16_t>(notches * 120)) << 16, platform::MakeLParam(x, y));
    }

    ControlWindow* window = nullptr;
    CInputControl* field = nullptr;
};

TEST_F(ListTest, AChoiceListKeepsAHundredOfAServersRowsScrollsToBothEndsAndPicksTheLast)
{
    auto* list = new CScrollChoiceGump(window, 3500, 100, 60, 300, 200, field, false, false);
    list->AddToParent(nullptr, 0);
    int stored = 0;
    for (int i = 0; i < kServerRows; ++i)
        stored += list->AddEntry(i + 1000, RowText(i)) ? 1 : 0;
    EXPECT_EQ(stored, CChoiceGumpBase::kMaxEntries);
    EXPECT_EQ(list->count, CChoiceGumpBase::kMaxEntries);
    EXPECT_FALSE(list->AddEntry(5, u"wide too"));
    list->DrawEntries();

    const CThumbGump* thumb = list->Thumb();
    const int thumbTop = thumb->y;
    const auto [wx, wy] = At(list, 50, 50);
    for (int i = 0; i < 150; ++i)
        Wheel(wx, wy, -1);
    EXPECT_EQ(list->firstShown, CChoiceGumpBase::kMaxEntries - 1); // the last entry stays in view
    EXPECT_GT(thumb->y, thumbTop);
    EXPECT_LE(thumb->y, thumb->maxY);
    for (int i = 0; i < 150; ++i)
        Wheel(wx, wy, 1);
    EXPECT_EQ(list->firstShown, 0);
    EXPECT_EQ(thumb->y, thumbTop);

    // The thumb dragged to its end shows the last entry at the top; a press on that row picks it on
    // the next tick.
    list->OnThumbMoved(100, 100, nullptr);
    EXPECT_EQ(list->firstShown, CChoiceGumpBase::kMaxEntries - 1);
    const auto [px, py] = At(list, list->textRect.left + 2, list->textRect.top + 2);
    MovePointer(px, py);
    Press(px, py);
    EXPECT_TRUE(IsValidGump(list));
    UpdateMouseHover(); // the tick
    EXPECT_FALSE(IsValidGump(list));
    EXPECT_EQ(field->GetValue(), 1099u);
    EXPECT_EQ(field->GetText(), RowText(99));
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "changed InputControl gump", "choice closed" }));
    Release(px, py);
}

TEST_F(ListTest, APressHeldOnAChoiceListPicksEverySecondTickAndAPickPastTheRowsDoesNothing)
{
    // A panel list stays open, so the cadence shows.
    auto* panel = new CPanelChoiceGump(100, 100, 200, 120, window, field, 3500, false);
    panel->AddToParent(nullptr, 0);
    panel->AddEntry(7, "Human");
    panel->AddEntry(8, "Elf");
    panel->DrawEntries();
    const auto [px, py] = At(panel, 5, 2);
    MovePointer(px, py);
    Press(px, py);
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "changed CPanelChoiceGump" }));
    std::vector<int> picksPerTick;
    for (int tick = 0; tick < 5; ++tick) {
        panel->OnMouseTick();
        picksPerTick.push_back(static_cast<int>(window->Take().size()) / 2);
    }
    EXPECT_EQ(picksPerTick, (std::vector<int> { 1, 0, 1, 0, 1 }));
    EXPECT_EQ(field->GetValue(), 7u);
    Release(px, py);
    panel->OnMouseTick();
    EXPECT_TRUE(window->Take().empty());

    // Below the last row: nothing.
    panel->PickAt(5, 110);
    EXPECT_TRUE(window->Take().empty());
    delete panel;
}

TEST_F(ListTest, ADropDownListHoldsAServersRowsScrollsToBothEndsAndPicksIntoItsField)
{
    auto* box = new CListBoxControlEx(20, 40, 3500, 200, 10, 1, 902, 8);
    for (int i = 0; i < kServerRows; ++i)
        box->AddItem(i, RowText(i));
    box->AddItem(999, std::string(300, 'x')); // a long text is cut to the item
    EXPECT_EQ(box->itemCount, kServerRows + 1);
    EXPECT_EQ(box->ItemText(kServerRows).size(), CListBoxControl::kMaxItemText);
    for (int i = box->itemCount; i < 200; ++i)
        box->AddItem(i, "more");
    EXPECT_EQ(box->itemCount, CListBoxControl::kMaxItems);
    box->linkedInput = field;
    box->AddToParent(nullptr, 0);
    box->visible = true;
    SetMouseCapture(box);

    const auto [wx, wy] = At(box, 20, 20);
    for (int i = 0; i < 40; ++i)
        Wheel(wx, wy, -5);
    EXPECT_EQ(box->firstShown, CListBoxControl::kMaxItems - 8);
    EXPECT_EQ(GetMouseCapture(), box);
    for (int i = 0; i < 40; ++i)
        Wheel(wx, wy, 5);
    EXPECT_EQ(box->firstShown, 0);

    // The pointer above the box scrolls one item a tick while items are hidden above.
    box->firstShown = 3;
    MovePointer(wx, 5);
    UpdateMouseHover();
    for (int i = 0; i < 5; ++i)
        box->OnMouseTick();
    EXPECT_EQ(box->firstShown, 0);

    // The press picks the row under the pointer into the field and the box goes.
    box->firstShown = 120;
    const auto [rx, ry] = At(box, 20, 3 * CListBoxControl::kRowHeight + 2);
    box->HandleCapturedMouseMove(20, 3 * CListBoxControl::kRowHeight + 2);
    EXPECT_EQ(box->hoveredItem, 123);
    Press(rx, ry);
    EXPECT_FALSE(IsValidGump(box));
    EXPECT_EQ(field->GetValue(), 123u);
    EXPECT_EQ(field->GetText(), RowText(123));
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "changed InputControl gump" }));
    EXPECT_EQ(GetMouseCapture(), nullptr);
    Release(rx, ry);
}

TEST_F(ListTest, TheFirstDropDownListPicksOnReleaseOnlyWhenTheValueChanges)
{
    field->SetValue(2);
    for (const int item : { 2, 1 }) {
        SCOPED_TRACE(item);
        auto* box = new CListBoxControl(20, 40, 3000, 1, 902, 0);
        for (int i = 0; i < 3; ++i)
            box->AddItem(i, RowText(i));
        box->linkedInput = field;
        box->AddToParent(nullptr, 0);
        box->visible = true;
        box->HandleCapturedMouseMove(5, datakit::kFieldFrameCorner + item * CListBoxControl::kRowHeight + 2);
        ASSERT_EQ(box->hoveredItem, item);
        box->OnLeftButtonUp(5, 5);
        EXPECT_FALSE(IsValidGump(box)); // closes either way
        EXPECT_EQ(window->Take().size(), item == 2 ? 0u : 1u);
        EXPECT_EQ(field->GetValue(), static_cast<uint32_t>(item));
    }
}

TEST_F(ListTest, ADropDownListWidenedByALongEntryDrawsItsFrameAcrossTheBoxWithEveryEntryInside)
{
    auto* box = new CListBoxControl(200, 40, kStripArt, 1, 902, 0);
    box->AddItem(0, "Say");
    ASSERT_EQ(box->width, kStripWidth);
    box->AddItem(1, "A very long action name in the list");
    ASSERT_GT(box->width, kStripWidth);
    // The box grows about its centre.
    EXPECT_EQ(box->x, 200 - (box->width - kStripWidth) / 2);
    box->AddToParent(nullptr, 0);
    box->visible = true;
    box->Render(-1);
    const GumpImage* image = box->GetFrame(0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, box->width);

    int textLeft = image->width, textRight = -1;
    for (int py = 0; py < image->height; ++py) {
        SCOPED_TRACE(py);
        // On every row the strip covers, the frame's sides are the box's sides.
        if (image->At(image->width / 2, py) != 0) {
            EXPECT_EQ(image->At(0, py), kStripEdge);
            EXPECT_EQ(image->At(image->width - 1, py), kStripEdge);
        }
        for (int px = 0; px < image->width; ++px) {
            const uint16_t pixel = image->At(px, py);
            if (pixel != kStripEdge && pixel != kStripInside && pixel != 0) {
                textLeft = std::min(textLeft, px);
                textRight = std::max(textRight, px);
            }
        }
    }
    ASSERT_GE(textRight, 0) << "no entry was drawn";
    EXPECT_GT(textLeft, 0);
    EXPECT_LT(textRight, image->width - 1);
    delete box;
}

TEST_F(ListTest, AnEditListGrowsARowWhenTheLastIsFilledAndDropsAnEmptiedMiddleRow)
{
    auto* list = new CUnicodeEditListGump(10, 50, kEditListArt, 10, 29);
    list->AddToParent(window, 0);
    list->AddLine(u"first", 0);
    list->AddLine(u"", 0);
    ASSERT_EQ(list->LineCount(), 2);
    window->Take();

    CUnicodeInputControl* last = list->Row(1);
    ClickAt(last, 3, 3);
    MainWindowProc(GetMainWindow(), platform::WM_CHAR, u'z', 1);
    EXPECT_EQ(list->LineCount(), 3);
    EXPECT_TRUE(list->Row(2)->GetText().empty());
    // Emptying the new last row removes nothing.
    ClickAt(list->Row(2), 3, 3);
    MainWindowProc(GetMainWindow(), platform::WM_CHAR, 8, 1);
    EXPECT_EQ(list->LineCount(), 3);

    // Emptying a middle row removes it; the row above takes the focus with its caret at its end.
    CUnicodeInputControl* middle = list->Row(1);
    const int middleY = middle->y;
    ClickAt(middle, 30, 3);
    MainWindowProc(GetMainWindow(), platform::WM_CHAR, 8, 1);
    EXPECT_EQ(list->LineCount(), 2);
    EXPECT_EQ(KeyboardFocusGump(), list->Row(0));
    EXPECT_EQ(list->Row(0)->caret, 5);
    EXPECT_EQ(list->Row(1)->y, middleY); // the rows below moved up
    EXPECT_EQ(window->Take().back(), "changed unicode edit list gump");

    // Rows past the maximum are not made.
    auto* full = new CUnicodeEditListGump(10, 200, kEditListArt, 2, 29);
    full->AddToParent(window, 0);
    for (int i = 0; i < 5; ++i)
        full->AddLineA("row", 0);
    EXPECT_EQ(full->LineCount(), 2);
}

TEST_F(ListTest, APlayerListsRowsSitOnTheArtsLinesAndDeleteSparesTheNewRow)
{
    auto* list = new CEditListGump(10, 50, kEditListArt, 10);
    list->AddToParent(window, 0);
    for (int i = 0; i < 5; ++i)
        list->AddLine("(mobile)", 0x100 + i);
    list->AddLine("(new)", 0);
    std::vector<int> rowYs;
    for (int i = 0; i < list->LineCount(); ++i)
        rowYs.push_back(list->Row(i)->y);
    EXPECT_EQ(rowYs, (std::vector<int> { 3, 20, 38, 55, 73, 88 }));

    // Rows of a player list take no typing; a pressed row is selected and Delete removes it.
    ClickAt(list->Row(5), 3, 3);
    EXPECT_EQ(list->Selected(), list->Row(5));
    MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, platform::VK_DELETE, 0);
    EXPECT_EQ(list->LineCount(), 6);
    clock_.Advance(1000);
    ClickAt(list->Row(1), 3, 3);
    EXPECT_EQ(list->Row(1)->hue, 88);
    MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, platform::VK_DELETE, 0);
    EXPECT_EQ(list->LineCount(), 5);
    EXPECT_EQ(list->Row(1)->GetValue(), 0x102u);
    EXPECT_EQ(list->Selected(), nullptr);
}

} // namespace
