/*
 * Builds and runs the options window. The constructor loads the rows first, because the labels of
 * the filter and macro pages come from them, then creates the child controls and draws the first
 * tab. Two values decide what is seen: currentTab picks the rows painted into frame 0, and page
 * picks the child controls that Draw lets through. Clicks go to a tab or a row, while buttons
 * arrive as numbers in OnCommand and edited controls report through OnChildChanged. Macros are
 * edited in a copy, and ApplyAll carries the rows, macros, password and lists out to the program
 * and its saved files.
 */
#include "gumps/character/options_gump.h"

#include <algorithm>
#include <cstring>

#include "app/options.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/word_lists.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/edit_list.h"
#include "gump/gump_art.h"
#include "gump/gump_manager.h"
#include "gump/macro_editor.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/toggle_control.h"
#include "gump/unicode_input_control.h"
#include "gumps/login/hue_gump.h"
#include "gumps/social/dumb_gump.h"
#include "platform/key_names.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/dirty_rects.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kFrameArt = 2600;
constexpr int kFrameLeft = 50;
constexpr int kFrameWidth = 550;
constexpr int kFrameHeight = 450;
constexpr int kWindowHeight = 480;
// Both tables are indexed by tab number, and an art of 0 means the tab has no picture. Tab 2 is 0
// in both, so it is neither drawn nor found by TabAt.
constexpr int kTabCurrentArts[kOptionTabCount] = { 217, 219, 0, 223, 236, 225, 227, 229, 231, 234 };
constexpr int kTabOtherArts[kOptionTabCount] = { 218, 220, 0, 224, 237, 226, 228, 230, 232, 235 };
constexpr uint16_t kTextColour = 0x0842;
constexpr int kTextFont = 0;
constexpr int kSpaceWidth = 6;
constexpr int kToggleOffArt = 2151;
constexpr int kToggleOnArt = 2153;
constexpr int kToggleHoverOffArt = 2152;
constexpr int kToggleHoverOnArt = 2154;
constexpr int kPasswordArt = 2440;
constexpr int kKeyInputArt = 2443;
constexpr int kIgnoreListArt = 2433;
constexpr int kWordListArt = 2431;
// One limit serves the entry fields, the copy taken from the session and a newly set password.
// PasswordMatches compares whole strings, so a stored password longer than the field accepts could
// never be matched.
constexpr size_t kFilterPasswordLimit = 31;
constexpr int kWordListLines = 120;
constexpr int kWordCharacters = 29;

// Each button carries one of these through SetCommand, and the number is all OnCommand receives,
// so two buttons with different effects need different values.
enum OptionsCommand : int {
    kShowWordList = 2,
    kPasswordPage = 3,
    kBackToFilter = 4,
    kSetPassword = 5,
    kSwitchObscenity = 6,
    kSwitchLock = 7,
    kNewMacro = 10,
    kDeleteMacro = 11,
    kPreviousMacro = 12,
    kNextMacro = 13,
    kCancel = 20,
    kOk = 21,
    kApply = 22,
    kDefaults = 23,
};

uint16_t TextPixel() { return ScreenColour(kTextColour); }

// The page decides when the button is visible: 0 shows it on every page, another number only while
// the window's page equals it.
CButtonGump* AddButton(
    CGump* window, int px, int py, int mode, int command, int art, int pressedArt, int hoverArt, uint8_t page)
{
    auto* button = new CButtonGump(px, py, mode, 0, &CGump::DispatchButtonCommand, art, pressedArt, false);
    button->hoverArt = hoverArt;
    button->SetCommand(command);
    button->page = page;
    button->AddToParent(window);
    return button;
}

// A text as a picture of its own size, for the fixed pages' labels.
CDumbGump* TextPicture(CGump* window, int px, int py, std::u16string_view text, uint8_t page)
{
    UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    SetUnicodeSpaceWidth(kSpaceWidth);
    SetUnicodeEdgeShading(false);
    int w = 0, h = 0, third = 0;
    MeasureUnicodeText(text, w, h, third);
    // An empty label can measure as nothing; the minimum of 1 keeps the picture a real image of at
    // least one pixel each way.
    w = std::max(w, 1);
    h = std::max(h, 1);
    GumpImage image(w, h);
    DrawUnicodeText(image.View(), text, 0, 0, TextPixel(), { 0, 0, w, h });
    auto* picture = new CDumbGump(px, py, nullptr, w, h, 0, image.pixels);
    picture->page = page;
    picture->AddToParent(window);
    return picture;
}

// Walks the top-level gumps and gives the first options window, or null. The walk stops at an
// invalid gump, because its next pointer can't be relied on.
COptionsGump* OpenOptionsWindow()
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            break;
        if (gump->IsOptionsGump())
            return static_cast<COptionsGump*>(gump);
    }
    return nullptr;
}

// Keeps one output character for each UTF-16 unit. Zero and anything from 0x100 up become '?', so
// a character stored as a surrogate pair gives two question marks.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c != 0 && c < 0x100 ? static_cast<char>(c) : '?');
    return out;
}

} // namespace

// ---- The key input ---------------------------------------------------------------------------------------------

CMacroKeyInput::CMacroKeyInput(int px, int py, int art)
    : CInputControl(px, py, art, 0, kText, 20, 1, kDefaultTextHue, true, false, 0)
{
    debugName = "macro key input";
}

void CMacroKeyInput::OnKey(int) { }

bool IsOptionsKeyField(const CGump* gump)
{
    // The validity test stands before the dynamic_cast because the cast reads the object's type
    // information, which needs a live object. The parent is tested the same way before it is asked
    // what it is.
    return gump && IsValidGump(gump) && dynamic_cast<const CMacroKeyInput*>(gump) && gump->parent
        && IsValidGump(gump->parent) && gump->parent->IsOptionsGump();
}

// The key is stored in the field first, since OnChildChanged reads lastKey and lastKeyData back
// from it to fill the current macro. The opening check also guarantees the parent used at the end.
void TakeOptionsKeyPress(CGump* field, uint32_t virtualKey, intptr_t keyData)
{
    if (!IsOptionsKeyField(field))
        return;
    auto* input = static_cast<CMacroKeyInput*>(field);
    input->lastKey = virtualKey;
    input->lastKeyData = keyData;
    input->parent->OnChildChanged(input);
}

// ---- Construction ---------------------------------------------------------------------------------------------

COptionsGump::COptionsGump()
{
    debugName = "OptionsGump";
    // The window works on its own copy, cut to 31 characters: a session password of 40 characters
    // is compared by its first 31.
    storedFilterPassword = GetSession().filterPassword.substr(0, kFilterPasswordLimit);
    // The rows must be loaded before the pages are created, as AddLabelPictures takes its texts
    // from them. Later, the pages would be built without labels.
    LoadOptionRows();
    width = 555 + GumpArtSize(202).width + GumpArtSize(203).width;
    height = kWindowHeight;
    rowPitch = width;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    // Centres the window: on a screen 1024 wide, a window 655 wide gets x = 369 / 2 = 184. The
    // saved and icon positions start at the same place.
    x = savedX = iconX = (screenW - width) / 2;
    y = savedY = iconY = (screenH - kWindowHeight) / 2;
    frames.resize(1);
    AllocateFrame(0, width, height);
    CreateMainButtons();
    CreateFilterPage();
    CreateMacroPage();
    // One existing track art is enough to create the bar. With none of them scrollBar stays null,
    // which is why UpdateScrollThumb tests it; the wheel still scrolls.
    if (GumpArtExists(255) || GumpArtExists(256) || GumpArtExists(257)) {
        scrollBar = new COptionsScrollBarGump(this);
        scrollBar->Layout(565, 45, 360);
        scrollBar->AddToParent(this);
    }
    // currentTab starts at -1, so this call isn't taken for a repeated choice of the same tab and
    // sets up the scroll range.
    SelectTab(0);
    RedrawPage();
}

COptionsGump::~COptionsGump()
{
    // The picker must not answer a window that is going.
    if (picker && IsValidGump(picker)) {
        CHueGump* open = picker;
        picker = nullptr;
        open->optionsRow = false;
        delete open;
    }
    waitingRow = nullptr;
}

void COptionsGump::AddRow(std::unique_ptr<COptionItem> row) { rows.push_back(std::move(row)); }

// Keeps the order in which rows were added. Painting, hit testing and label placement all rely on
// this same order. The pointers stay owned by the rows vector.
std::vector<COptionItem*> COptionsGump::RowsOfTab(int tab) const
{
    std::vector<COptionItem*> out;
    for (const auto& row : rows)
        if (row->tab == tab)
            out.push_back(row.get());
    return out;
}

void COptionsGump::CreateMainButtons()
{
    AddButton(this, 164, 405, CButtonGump::kPush, kCancel, 243, 241, 242, 0);
    AddButton(this, 258, 405, CButtonGump::kPush, kApply, 239, 240, 238, 0);
    AddButton(this, 356, 405, CButtonGump::kPush, kDefaults, 246, 244, 245, 0);
    AddButton(this, 453, 405, CButtonGump::kPush, kOk, 249, 248, 247, 0);
}

// Pairs the rows of the tab with the places by position: the first row's label goes to the first
// place, and so on. Surplus rows get no label and surplus places stay empty, so reordering the
// table's rows moves the labels to other controls.
void COptionsGump::AddLabelPictures(int tab, const std::vector<std::pair<int, int>>& places, int pageNumber)
{
    size_t k = 0;
    for (COptionItem* row : RowsOfTab(tab)) {
        if (k >= places.size())
            break;
        TextPicture(this, places[k].first, places[k].second, row->label, static_cast<uint8_t>(pageNumber));
        ++k;
    }
}

void COptionsGump::CreateFilterPage()
{
    passwordEntry = new CInputControl(132, 270, kPasswordArt, 0, CInputControl::kText,
        static_cast<int64_t>(kFilterPasswordLimit), 1, kDefaultTextHue, true, false, 0);
    newPasswordEntry = new CInputControl(213, 145, kPasswordArt, 0, CInputControl::kText,
        static_cast<int64_t>(kFilterPasswordLimit), 1, kDefaultTextHue, true, false, 0);
    confirmPasswordEntry = new CInputControl(212, 193, kPasswordArt, 0, CInputControl::kText,
        static_cast<int64_t>(kFilterPasswordLimit), 1, kDefaultTextHue, true, false, 0);
    for (CInputControl* entry : { passwordEntry, newPasswordEntry, confirmPasswordEntry }) {
        // A typed password is never shown.
        entry->password = true;
        // Rendered after the password flag is set, so that the field's first picture is already
        // made with the flag on.
        entry->Render();
        entry->page = entry == passwordEntry ? kOptionsFilterTab : kOptionsPasswordPage;
        entry->AddToParent(this);
    }

    ignoreEditor = new CEditListGump(291, 141, kIgnoreListArt, kMaxIgnoreEntries);
    const WordLists& lists = GetWordLists();
    // Entries are numbered from 1, hence the inclusive bound. The name is read with strnlen
    // because it may fill its buffer with no terminating zero.
    for (int i = 1; i <= lists.ignoreCount && i <= kMaxIgnoreEntries; ++i)
        ignoreEditor->AddLine(std::string_view(lists.ignore[i].name, strnlen(lists.ignore[i].name, kIgnoreNameBytes)),
            lists.ignore[i].serial);
    // The closing line is a place to type a new entry, not an entry. ApplyAll leaves out the last
    // line, so this one must be there or a real entry would be dropped.
    ignoreEditor->AddLine("(new)", 0);
    ignoreEditor->page = kOptionsFilterTab;
    ignoreEditor->AddToParent(this);

    wordEditor = new CUnicodeEditListGump(122, 141, kWordListArt, kWordListLines, kWordCharacters);
    FillWordListEditor(true);
    // The window's page is never set to the hidden page number, so the editor stays out of sight
    // until kShowWordList moves it to the filter page.
    wordEditor->page = kOptionsHiddenPage;
    wordEditor->AddToParent(this);

    // The hint over the locked word list, and the area that unlocks it.
    {
        const std::string hint = "Click to edit Profanity List";
        int widest = 0, total = 0, baseline = 0;
        MeasureWrappedAsciiText(1, hint, 152, widest, total, baseline, 0);
        const int w = std::max(widest, 1), h = std::max(total, 1);
        GumpImage image(w, h);
        DrawAsciiTextWrapped(0, 0, 1, kDefaultTextHue, hint, 152, image.View(), { 0, 0, w, h }, 0, 0, false);
        unlockHint = new CDumbGump(132, 160, nullptr, w, h, 0, image.pixels);
        unlockHint->page = kOptionsFilterTab;
        unlockHint->AddToParent(this);
    }
    unlockArea = CButtonGump::CButtonGumpWithSize(
        122, 141, 210, 211, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, false);
    // The area is made from a size alone and has no picture of its own, so it must be hit by its
    // rectangle rather than by drawn pixels.
    unlockArea->pixelExactHit = false;
    unlockArea->SetCommand(kShowWordList);
    unlockArea->page = kOptionsFilterTab;
    unlockArea->AddToParent(this);

    obscenityToggle
        = AddButton(this, 128, 110, CButtonGump::kToggle, kSwitchObscenity, 2151, 2153, 2152, kOptionsFilterTab);
    // Frame 1 is the pressed art, used here as the "on" picture, so the toggle opens showing the
    // present setting.
    obscenityToggle->currentFrame = GetOptions().obscenityFilter ? 1 : 0;
    lockToggle = AddButton(this, 128, 242, CButtonGump::kToggle, kSwitchLock, 2151, 2153, 2152, kOptionsFilterTab);
    lockToggle->currentFrame = GetOptions().filterPWOn ? 1 : 0;
    AddButton(this, 300, 242, CButtonGump::kPush, kPasswordPage, 2472, 2473, 2474, kOptionsFilterTab);
    AddButton(this, 234, 227, CButtonGump::kPush, kBackToFilter, 2455, 2454, 2453, kOptionsPasswordPage);
    AddButton(this, 305, 226, CButtonGump::kPush, kSetPassword, 2450, 2451, 2452, kOptionsPasswordPage);
    // The four places sit beside the obscenity toggle, above the ignore list, beside the lock
    // toggle and beside the button to the password page, in that row order.
    AddLabelPictures(kOptionsFilterTab, { { 162, 115 }, { 312, 115 }, { 162, 247 }, { 332, 247 } }, kOptionsFilterTab);
}

// Empties the editor from its last line upwards, then refills it. With withWords false only the
// blank line for a new word remains, which is how the defaults clear the list.
void COptionsGump::FillWordListEditor(bool withWords)
{
    while (wordEditor->LineCount() > 0)
        wordEditor->RemoveLine(wordEditor->Row(wordEditor->LineCount() - 1));
    if (withWords) {
        const WordLists& lists = GetWordLists();
        for (int i = 1; i <= lists.obsceneCount && i <= kMaxObsceneWords; ++i) {
            const char16_t* word = lists.obsceneWords[i];
            size_t length = 0;
            // A word may use all its units without a closing zero, so the length is bounded by the
            // array size as well as by the zero.
            while (length < static_cast<size_t>(kObsceneWordUnits) && word[length])
                ++length;
            wordEditor->AddLine(std::u16string_view(word, length), 0);
        }
    }
    // This blank line is the counterpart of "(new)" in the ignore list: ApplyAll skips the last
    // line, so it must be added even when there are no words.
    wordEditor->AddLine(u"", 0);
}

void COptionsGump::CreateMacroPage()
{
    // A copy, so that edits don't reach the program's macro list until ApplyAll assigns it back.
    // An empty list gets one blank macro, giving the page something to edit.
    editedMacros = MacroList();
    if (editedMacros.empty())
        editedMacros.emplace_back();
    currentMacro = 0;
    AddButton(this, 162, 111, CButtonGump::kPush, kNewMacro, 2460, 2461, 2462, kOptionsMacroTab);
    AddButton(this, 215, 111, CButtonGump::kPush, kDeleteMacro, 2463, 2464, 2465, kOptionsMacroTab);
    AddButton(this, 283, 111, CButtonGump::kRepeat, kPreviousMacro, 2466, 2467, 2468, kOptionsMacroTab);
    AddButton(this, 367, 111, CButtonGump::kRepeat, kNextMacro, 2469, 2470, 2471, kOptionsMacroTab);
    actionList = new CMacroListGump(130, 220, 314, 70, 0, CMacroListGump::kMaxRows);
    actionList->page = kOptionsMacroTab;
    actionList->AddToParent(this);
    // The order is shift, alt, ctrl. RefreshMacroPage and OnChildChanged address the toggles by
    // the same index, so all three places must change together.
    const std::pair<int, int> places[3] = { { 258, 130 }, { 258, 158 }, { 258, 186 } };
    for (size_t i = 0; i < 3; ++i) {
        auto* toggle = new CToggleControl(
            places[i].first, places[i].second, kToggleOffArt, kToggleOnArt, 1, kDefaultTextHue, "", false, 0, 0);
        toggle->hoverOffArt = kToggleHoverOffArt;
        toggle->hoverOnArt = kToggleHoverOnArt;
        toggle->page = kOptionsMacroTab;
        toggle->AddToParent(this);
        modifierToggles[i] = toggle;
    }
    keyInput = new CMacroKeyInput(143, 163, kKeyInputArt);
    keyInput->page = kOptionsMacroTab;
    keyInput->AddToParent(this);
    AddLabelPictures(kOptionsMacroTab,
        { { 147, 135 }, { 212, 163 }, { 294, 135 }, { 294, 163 }, { 294, 191 }, { 147, 215 } }, kOptionsMacroTab);
    // Must come last: it writes to the key field, the three toggles and the action list without
    // testing them for null.
    RefreshMacroPage();
}

// ---- Pages ----------------------------------------------------------------------------------------------------

int COptionsGump::TabAt(int px, int py) const
{
    for (int tab = 0; tab < kOptionTabCount; ++tab) {
        const int art = tab == currentTab ? kTabCurrentArts[tab] : kTabOtherArts[tab];
        if (art == 0)
            continue;
        const int tx = tab < 5 ? 10 : width - 57;
        const int ty = 45 + 66 * (tab % 5);
        const ArtSize size = GumpArtSize(art);
        if (px >= tx && py >= ty && px < tx + size.width && py < ty + size.height
            && GetGumpArtPixel(art, px - tx, py - ty) != 0)
            return tab;
    }
    return -1;
}

// Paints the frame, tabs, texts and rows into frame 0, which Draw only copies to the screen. A
// change to a row, the tab or the scroll offset therefore stays unseen until this runs. Child
// controls aren't part of the picture.
void COptionsGump::RedrawPage()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    const platform::SurfaceView view = image->View();
    DrawGumpArtFrameRect(kFrameLeft, 0, kFrameWidth, kFrameHeight, kFrameArt, view, true);
    for (int tab = 0; tab < kOptionTabCount; ++tab) {
        const int art = tab == currentTab ? kTabCurrentArts[tab] : kTabOtherArts[tab];
        if (art != 0)
            ::DrawGumpArt(SpanCopyNonZero, art, tab < 5 ? 10 : width - 57, 45 + 66 * (tab % 5), view);
    }
    const GumpRect whole { 0, 0, width, height };
    if (currentTab >= 0 && currentTab < kOptionTabCount) {
        UnicodeTextStateScope keep;
        SelectUnicodeFont(kTextFont);
        SetUnicodeSpaceWidth(kSpaceWidth);
        SetUnicodeEdgeShading(false);
        // Entries 0 to 9 hold the titles and 10 to 19 the longer texts, so tab 3 uses 3 and 13.
        // Entry 20 is the restart message shown by ApplyAll.
        const std::u16string& title = pageTexts[static_cast<size_t>(currentTab)];
        DrawUnicodeText(view, title, (width - MeasureUnicodeTextWidth(title)) / 2, 20, TextPixel(), whole);
        DrawWrappedUnicodeText(
            view, width - 150, pageTexts[static_cast<size_t>(currentTab) + 10], 70, 50, TextPixel(), whole, false);
    }
    int top = kRowsTop;
    // The offset counts whole rows, not pixels: an offset of 2 passes over the first two rows and
    // puts the third at kRowsTop.
    int skip = scrollOffset;
    const GumpRect rowClip { 0, 0, width, kRowsBottom };
    for (COptionItem* row : RowsOfTab(currentTab)) {
        if (skip-- > 0)
            continue;
        const int bottom = top + row->GetHeight();
        // Only rows that fit completely are drawn, and the first that doesn't ends the page.
        // Heights of 100, 150 and 60 from 104 end at 204, 354 and 414; the last passes 400 and is
        // left for scrolling. OnLeftButtonDown repeats this walk and must stay in step with it.
        if (bottom > kRowsBottom)
            break;
        row->Draw(*image, top, rowClip);
        top = bottom;
    }
}

void COptionsGump::UpdateScrollThumb()
{
    if (scrollBar)
        scrollBar->SetThumbPosition(scrollOffset, maximumOffset);
}

// Changes the tab, resets the scrolling and then shows the page's controls. A repeated choice or a
// number out of range does nothing. The password page is not a tab: currentTab remains the filter
// tab while it shows, so page has to be checked separately here.
void COptionsGump::SelectTab(int tab)
{
    if (tab == currentTab || tab < 0 || tab >= kOptionTabCount)
        return;
    if (currentTab == kOptionsMacroTab || currentTab == kOptionsFilterTab || page == kOptionsPasswordPage)
        page = 0;
    currentTab = tab;
    scrollOffset = 0;
    maximumOffset = 0;
    if (tab != kOptionsMacroTab && tab != kOptionsFilterTab)
        maximumOffset = std::max(static_cast<int>(RowsOfTab(tab).size()) - 1, 0);
    UpdateScrollThumb();
    RedrawPage();
    if (tab == kOptionsMacroTab || tab == kOptionsFilterTab)
        page = static_cast<uint8_t>(tab);
}

void COptionsGump::ScrollStep(bool down)
{
    if (down && scrollOffset < maximumOffset)
        ++scrollOffset;
    else if (!down && scrollOffset > 0)
        --scrollOffset;
    else
        return;
    UpdateScrollThumb();
    RedrawPage();
}

void COptionsGump::ScrollFromThumb(int pos, int range)
{
    if (pos == scrollOffset)
        return;
    // Scales the thumb's position to rows: position 50 of 100 with a maximum of 11 gives 550 / 100
    // = 5. A range of 0 is caught before the division.
    scrollOffset = range > 0 ? std::clamp(pos * maximumOffset / range, 0, maximumOffset) : 0;
    RedrawPage();
}

// ---- Drawing and the mouse --------------------------------------------------------------------------------------

void COptionsGump::Draw(const GumpRect& clip)
{
    if (!visible || minimised)
        return;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* frame = GetFrame(0))
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    // Goes from the last child to the first, so that children nearer the front of the list are
    // painted over the others. An invalid child ends the loop, as its links can't be followed.
    for (CGump* child = lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        if (child->page == 0 || child->page == page)
            child->Draw(clip);
    }
}

// A tab is tried first, then the rows. The press position is kept in every case, because a press
// that no row holds on to turns into dragging the window.
void COptionsGump::OnLeftButtonDown(int px, int py)
{
    pressed = 1;
    pressX = px;
    pressY = py;
    BringToFront();
    if (const int tab = TabAt(px, py); tab >= 0) {
        SelectTab(tab);
        return;
    }
    int top = kRowsTop;
    int skip = scrollOffset;
    for (COptionItem* row : RowsOfTab(currentTab)) {
        if (skip-- > 0)
            continue;
        const int bottom = top + row->GetHeight();
        if (bottom > kRowsBottom)
            break;
        if (py >= top && py < bottom) {
            if (row->OnClick(px, py, top)) {
                // The row's top is remembered with it, since later moves are handed to the row
                // with the same top even when the mouse has left its area. A slider can follow the
                // pointer this way.
                pressedRow = row;
                pressedRowTop = top;
            }
            return;
        }
        top = bottom;
    }
}

void COptionsGump::HandleCapturedMouseMove(int px, int py)
{
    if (!pressed)
        return;
    if (pressedRow)
        pressedRow->OnClick(px, py, pressedRowTop);
    else
        MoveBy(px - pressX, py - pressY, true);
}

void COptionsGump::OnLeftButtonUp(int, int)
{
    pressed = 0;
    pressedRow = nullptr;
    ReleaseMouseCaptureOf(this);
}

void COptionsGump::OnRightButtonUp(int, int)
{
    // The capture is given up while the window still exists; afterwards it would refer to a
    // deleted gump. Nothing may touch a member after the delete.
    ReleaseMouseCaptureOf(this);
    delete this;
}

void COptionsGump::OnMouseWheel(int, int, int notches)
{
    // Positive notches scroll towards the first row: from offset 3, two notches give 1 and five
    // are held at 0.
    scrollOffset = std::clamp(scrollOffset - notches, 0, maximumOffset);
    UpdateScrollThumb();
    RedrawPage();
}

// ---- The colour picker ------------------------------------------------------------------------------------------

bool COptionsGump::IsPickerOpen() const { return picker && IsValidGump(picker); }

// Only one picker is open at a time. While it is, another request just raises it and waitingRow
// stays with the row that opened it, so the answer still goes there. A row without a usable hue
// starts the picker at 2.
void COptionsGump::OpenHuePicker(COptionColor* row)
{
    if (IsPickerOpen()) {
        picker->BringToFront();
        picker->KeepOnScreen();
        return;
    }
    picker = new CHueGump(
        100, 100, 0, 1, Narrow(row->label).substr(0, 30), row->hueFlag && row->value > 0 ? row->value : 2);
    picker->optionsRow = true;
    picker->AddToParent(nullptr);
    waitingRow = row;
}

void COptionsGump::TakePickedHue(int hue)
{
    // The row is taken and both members are cleared before the answer is looked at, so a cancelled
    // choice also leaves no stale pointer behind.
    COptionColor* row = waitingRow;
    waitingRow = nullptr;
    picker = nullptr;
    if (hue < 0 || !row)
        return;
    // A hue row keeps the number itself, another row the colour it stands for. Hue numbers begin
    // at 1 and the lookup at 0, so hue 5 reads entry 4, and hue 0 is held at entry 0.
    const int32_t next = row->hueFlag ? hue : static_cast<int32_t>(HueColour(hue > 0 ? hue - 1 : 0, 0));
    if (next != row->value) {
        row->value = next;
        RedrawPage();
    }
}

void OnOptionHuePicked(int hue)
{
    // The window is looked up afresh, so an answer that comes when no options window is open is
    // dropped.
    if (COptionsGump* window = OpenOptionsWindow())
        window->TakePickedHue(hue);
}

// ---- The macro page ---------------------------------------------------------------------------------------------

void COptionsGump::RefreshMacroPage()
{
    const Macro* macro = currentMacro >= 0 && static_cast<size_t>(currentMacro) < editedMacros.size()
        ? &editedMacros[static_cast<size_t>(currentMacro)]
        : nullptr;
    // Bit 30 of a key message's data says whether the key was already down. It is no part of the
    // key's identity, so it is cleared for the name. The 20 equals the length the key field is
    // built with.
    keyInput->SetText(macro ? platform::GetKeyNameText(macro->keyData & ~(1u << 30), 20) : std::string());
    keyInput->Render();
    const uint8_t flags[3] = { macro ? macro->shift : uint8_t { 0 }, macro ? macro->alt : uint8_t { 0 },
        macro ? macro->ctrl : uint8_t { 0 } };
    for (size_t i = 0; i < 3; ++i) {
        modifierToggles[i]->SetOn(flags[i] != 0);
        modifierToggles[i]->Redraw();
    }
    actionList->Clear();
    if (!macro)
        return;
    for (const MacroStep& step : macro->steps)
        actionList->AddRow(step.action, step.argument,
            step.hasText || IsUnknownMacroArgument(step) ? &step.text : nullptr, CMacroListGump::kFirstRowY);
    // The extra empty row is where the user adds a step. It is left out once the macro is full,
    // and StoreActionsOfCurrentMacro drops it again when reading the rows.
    if (macro->steps.size() < kMaxMacroSteps)
        actionList->AddRow(kMacroNull, 0, nullptr, CMacroListGump::kFirstRowY);
}

// Rebuilds the whole step list from the rows on screen instead of tracking single changes. Rows
// without an action are passed over, so gaps close: action, none, action is stored as two
// consecutive steps.
void COptionsGump::StoreActionsOfCurrentMacro()
{
    if (currentMacro < 0 || static_cast<size_t>(currentMacro) >= editedMacros.size())
        return;
    Macro& macro = editedMacros[static_cast<size_t>(currentMacro)];
    macro.steps.clear();
    for (CMacroCmdGump* row : actionList->Rows()) {
        if (row->Action() == kMacroNull || row->Action() == CMacroCmdGump::kNoneChoice)
            continue;
        if (macro.steps.size() >= kMaxMacroSteps)
            break;
        MacroStep step;
        step.action = row->Action();
        step.argument = row->Argument();
        step.hasText = row->HasText();
        step.text = row->Text();
        macro.steps.push_back(std::move(step));
    }
}

void COptionsGump::ReleaseKeyInputFocus()
{
    if (KeyboardFocusGump() == keyInput)
        ReleaseKeyboardFocus();
}

// Copies what a control reports into the current macro of the window's copy. The bounds are tested
// each time because the list can be empty. A new key also refreshes the page, so that the field
// shows the key's name.
void COptionsGump::OnChildChanged(CGump* child)
{
    if (child == keyInput) {
        if (currentMacro >= 0 && static_cast<size_t>(currentMacro) < editedMacros.size()) {
            Macro& macro = editedMacros[static_cast<size_t>(currentMacro)];
            macro.virtualKey = keyInput->lastKey;
            macro.keyData = static_cast<uint32_t>(keyInput->lastKeyData);
        }
        RefreshMacroPage();
        return;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (child != modifierToggles[i])
            continue;
        if (currentMacro >= 0 && static_cast<size_t>(currentMacro) < editedMacros.size()) {
            Macro& macro = editedMacros[static_cast<size_t>(currentMacro)];
            uint8_t& flag = i == 0 ? macro.shift : i == 1 ? macro.alt : macro.ctrl;
            flag = modifierToggles[i]->IsOn() ? 1 : 0;
        }
        return;
    }
    if (child == actionList)
        StoreActionsOfCurrentMacro();
}

// ---- Commands ---------------------------------------------------------------------------------------------------

bool COptionsGump::PasswordMatches() const { return passwordEntry->GetText() == storedFilterPassword; }

void COptionsGump::FlipFilterSwitch(bool& setting, bool allowed, CButtonGump* toggle)
{
    if (allowed) {
        setting = !setting;
        page = kOptionsFilterTab;
    } else {
        ShowMessageBox("Password incorrect!");
    }
    // The frame is set from the setting after a refusal too, so the picture can't stay on a state
    // that was not granted.
    toggle->currentFrame = setting ? 1 : 0;
}

void COptionsGump::OnCommand(int command)
{
    // The filter page is open to edits when the lock is off or the typed password equals the one
    // kept in the window. That one can be newer than the session's, since kSetPassword replaces it
    // at once.
    const bool unlocked = !GetOptions().filterPWOn || PasswordMatches();
    switch (command) {
    case kCancel:
        delete this;
        return;
    case kApply:
        ApplyAll();
        return;
    case kDefaults:
        ResetTabToDefaults();
        return;
    case kOk:
        ApplyAll();
        delete this;
        return;
    case kNewMacro:
    case kDeleteMacro:
    case kPreviousMacro:
    case kNextMacro:
        // The key field takes key presses while it has the focus. Releasing it first keeps the
        // next key from being assigned to the macro that is about to be shown.
        ReleaseKeyInputFocus();
        if (command == kNewMacro) {
            editedMacros.emplace_back();
            currentMacro = static_cast<int>(editedMacros.size()) - 1;
        } else if (command == kDeleteMacro) {
            if (currentMacro >= 0 && static_cast<size_t>(currentMacro) < editedMacros.size()) {
                editedMacros.erase(editedMacros.begin() + currentMacro);
                // The index stays, so the following macro moves into view. Deleting the last of
                // three (index 2) leaves two and selects 1; deleting the only one gives -1, which
                // RefreshMacroPage shows as empty.
                if (static_cast<size_t>(currentMacro) >= editedMacros.size())
                    currentMacro = static_cast<int>(editedMacros.size()) - 1;
            }
        } else if (command == kPreviousMacro) {
            if (currentMacro > 0)
                --currentMacro;
        } else if (currentMacro + 1 < static_cast<int>(editedMacros.size())) {
            ++currentMacro;
        }
        RefreshMacroPage();
        return;
    case kShowWordList:
        if (!unlocked) {
            ShowMessageBox("Password incorrect!");
            return;
        }
        // The cover and its hint go to the hidden page in exchange for the editor, which occupies
        // the same place.
        unlockArea->page = kOptionsHiddenPage;
        unlockHint->page = kOptionsHiddenPage;
        wordEditor->page = kOptionsFilterTab;
        return;
    case kPasswordPage:
        if (!unlocked) {
            ShowMessageBox("Password incorrect!");
            return;
        }
        page = kOptionsPasswordPage;
        // Both fields are emptied on entry, so a password typed on an earlier visit can't take
        // part in the comparison.
        newPasswordEntry->SetText("");
        newPasswordEntry->Render();
        confirmPasswordEntry->SetText("");
        confirmPasswordEntry->Render();
        return;
    case kSwitchObscenity:
        FlipFilterSwitch(GetOptions().obscenityFilter, unlocked, obscenityToggle);
        return;
    case kSwitchLock:
        // Switching the lock on needs no password; switching it off does.
        FlipFilterSwitch(GetOptions().filterPWOn, !GetOptions().filterPWOn || PasswordMatches(), lockToggle);
        return;
    case kSetPassword:
        if (newPasswordEntry->GetText() != confirmPasswordEntry->GetText()) {
            ShowMessageBox("Passwords did not match!");
            return;
        }
        storedFilterPassword = newPasswordEntry->GetText().substr(0, kFilterPasswordLimit);
        page = kOptionsFilterTab;
        return;
    case kBackToFilter:
        page = kOptionsFilterTab;
        return;
    default:
        return;
    }
}

// Writes the window's values to the program and to storage. The restart mark is cleared before the
// rows apply and read at the end, so the message reflects this run only. The window stays usable
// afterwards; kOk deletes it separately.
void COptionsGump::ApplyAll()
{
    ClearRestartNeeded();
    for (const auto& row : rows)
        row->Apply();
    MacroList() = editedMacros;
    SaveMacros();
    WriteConfigKey(kCfgFilterPWOn, GetOptions().filterPWOn ? "yes" : "no", 0);
    WriteConfigKey(kCfgObscenityFilter, GetOptions().obscenityFilter ? "yes" : "no", 0);
    GetSession().filterPassword = storedFilterPassword;
    // The session gets the password as typed, the configuration file its scrambled form.
    WriteConfigKey(kCfgFilterPassword, ScrambleStoredText(storedFilterPassword), 0);

    WordLists& lists = GetWordLists();
    lists.ignoreCount = 0;
    // Both lists are emptied and rebuilt from their editors, so removed lines disappear. The bound
    // leaves out the final entry line: with three names and "(new)" there are 4 lines, and i runs
    // from 0 to 2.
    for (int i = 0; i + 1 < ignoreEditor->LineCount(); ++i) {
        const CInputControl* line = ignoreEditor->Row(i);
        AddIgnoreEntry(line->GetText(), line->GetValue());
    }
    lists.obsceneCount = 0;
    for (int i = 0; i + 1 < wordEditor->LineCount(); ++i)
        AddObsceneWord(wordEditor->Row(i)->GetText());
    SaveWordList(0);
    SaveWordList(1);
    SaveDesktop();
    RequestFullRedraw();
    if (IsRestartNeeded())
        ShowMessageBox(std::u16string_view(pageTexts[20]));
}

// Resets only the rows of the tab in view, and doesn't apply them. The flag is cleared first, so
// the page is repainted only if a row calls MarkChanged during the loop. The word list editor is a
// child control, outside the painted picture, and needs no such repaint.
void COptionsGump::ResetTabToDefaults()
{
    changed = 0;
    for (COptionItem* row : RowsOfTab(currentTab))
        row->ResetToDefault();
    if (currentTab == kOptionsFilterTab)
        FillWordListEditor(false);
    if (changed)
        RedrawPage();
}

COptionsGump* ShowOptionsGump() { return new COptionsGump; }
