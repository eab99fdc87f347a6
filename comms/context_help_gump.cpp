#include "comms/context_help_gump.h"

#include <algorithm>

#include "app/wide_chars.h"
#include "comms/help_index.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/child_panel.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "gump/unicode_input_control.h"
#include "render/gump_composition.h"
#include "render/unicode_fonts.h"

namespace {

CContextHelpGump* g_help = nullptr;

constexpr int kViewX = 20;
constexpr int kViewY = 42;
constexpr int kViewWidth = 362;
constexpr int kViewHeight = 216;
constexpr int kButtonY = 260;
constexpr int kTitleTop = 20;
constexpr int kTitleBottom = 40;

// Case-insensitive prefix test for the help addresses.
bool StartsNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (WideToLowerAscii(text[i]) != WideToLowerAscii(prefix[i]))
            return false;
    return true;
}

// "?RelatedTopics%d": the letters must match exactly, then a number; 0 otherwise.
int32_t RelatedTopicNumber(std::u16string_view address)
{
    constexpr std::u16string_view kPrefix = u"?RelatedTopics";
    if (!address.starts_with(kPrefix))
        return 0;
    const std::u16string rest(address.substr(kPrefix.size()));
    size_t i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == u'-' || rest[i] == u'+'))
        negative = rest[i++] == u'-';
    int64_t value = 0;
    const size_t first = i;
    for (; i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9' && i - first < 10; ++i)
        value = value * 10 + (rest[i] - u'0');
    if (i == first)
        return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX));
}

} // namespace

CContextHelpGump* GetContextHelpGump() { return g_help && IsValidGump(g_help) ? g_help : nullptr; }

CContextHelpGump::CContextHelpGump()
    : CGump(0, 0, nullptr, nullptr, 1, kWidth, kHeight)
{
    debugName = "Context Help";
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    x = (screenWidth - kWidth) / 2;
    y = (screenHeight - kHeight) / 2;
    rowPitch = width;
    // One window: a second would leave the first unreachable through the global.
    if (GetContextHelpGump())
        delete g_help;
    g_help = this;

    pageView = new CRichTextGump(this, 0, CRichTextGump::kReadOnly | CRichTextGump::kFieldFrame);
    pageView->SetRect(kViewX, kViewY, kViewWidth, kViewHeight);

    // Four buttons along the bottom; when four of the wide art would not fit the window, the narrow
    // one. gap = 4 (79 - w) / 3, rounded toward zero.
    int art = kButtonArt;
    if (4 * GumpArtSize(art).width + 84 >= kWidth)
        art = kNarrowButtonArt;
    const int w = GumpArtSize(art).width;
    const int gap = (4 * (79 - w)) / 3;
    const GumpCallback actions[4]
        = { GumpAction(&CContextHelpGump::ContextHelpButton0), GumpAction(&CContextHelpGump::ContextHelpButton1),
              GumpAction(&CContextHelpGump::ContextHelpButton2), GumpAction(&CContextHelpGump::ContextHelpButton3) };
    for (int k = 0; k < 4; ++k) {
        auto* button
            = new CTextButtonGump(42 + k * (w + gap), kButtonY, CButtonGump::kPush, 0, actions[k], art, art, false);
        button->hoverArt = art;
        button->SetLabelFromCliloc(kFirstButtonCliloc + static_cast<uint32_t>(k));
        button->AddToParent(this);
        buttons[k] = button;
    }
    searchInputX = 3 * (w + gap) + 38 - GumpArtSize(kSearchInputArt).width;

    AddToParent(nullptr);
    DrawBackground();
    SetPage(u" ");
    StopHelpButtonFlash();
}

// The buttons are the open help window's children, so it is there whenever they fire; the check
// keeps a button that outlived its window harmless.
static void RunOpenHelpCommand(int command)
{
    if (CContextHelpGump* help = GetContextHelpGump())
        help->OnCommand(command);
}

void CContextHelpGump::ContextHelpButton0() { RunOpenHelpCommand(kBack); }
void CContextHelpGump::ContextHelpButton1() { RunOpenHelpCommand(kIndex); }
void CContextHelpGump::ContextHelpButton2() { RunOpenHelpCommand(kRecent); }
void CContextHelpGump::ContextHelpButton3() { RunOpenHelpCommand(kSearch); }

CContextHelpGump::~CContextHelpGump()
{
    if (g_help == this)
        g_help = nullptr;
}

void CContextHelpGump::DrawBackground()
{
    GumpImage* image = AllocateFrame(0, width, height);
    if (!image)
        return;
    DrawGumpArtFrameRect(0, 0, width, height, kFrameArt, image->View(), true);
    DrawTitle();
}

// The title lies in the band from y 20 to 40, centred across the window, under the children.
void CContextHelpGump::DrawTitle()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    CWideString title;
    GetClilocString(title, kTitleCliloc);
    const std::u16string text = title.GetBuffer() ? title.GetBuffer() : u"";
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(0);
    PushUnicodeTextStyle(0);
    int w = 0, h = 0, third = 0;
    MeasureUnicodeText(text, w, h, third);
    const int top = kTitleTop + std::max(0, (kTitleBottom - kTitleTop - h) / 2);
    const GumpRect band { 0, kTitleTop, width, kTitleBottom };
    DrawUnicodeText(image->View(), text, (width - w) / 2, top, ScreenColour(kTitleColour), band);
    PopUnicodeTextStyle();
}

void CContextHelpGump::SetPage(std::u16string_view page)
{
    if (!pageView || !IsValidGump(pageView))
        return;
    pageView->SetText(page, 1);
    if (CHtmlDocument* document = pageView->Document())
        document->linkColour = kHelpLinkColour;
    pageView->scrollOffset = pageView->scrollRange < 0 ? pageView->scrollRange : 0;
    ScrollBarSetThumbPosition(pageView->scrollBar, pageView->scrollOffset, pageView->scrollRange);
    pageView->Render();
}

void CContextHelpGump::OnHelpCommand(int command)
{
    std::u16string page;
    switch (command) {
    case kBack:
        ShowPreviousHelpPage(page);
        SetPage(page);
        break;
    case kIndex:
        PushHelpHistory(HelpHistoryEntry::kIndex, 0, u"");
        BuildCurrentHelpPage(page);
        SetPage(page);
        break;
    case kRecent:
        // The history does not change: "back" afterwards goes behind the page on view before.
        BuildRecentTopicsPage(page);
        SetPage(page);
        break;
    case kSearch:
        if (!searchInput || !IsValidGump(searchInput)) {
            searchInput = new CUnicodeInputControl(searchInputX, searchInputY, kSearchInputArt, kSearchInputArt,
                CUnicodeInputControl::kText, kSearchInputLength, 1, kSearchInputHue, true, false, 0);
            searchInput->AddToParent(this);
            for (int k = 0; k < 3; ++k)
                buttons[k]->visible = false;
            // A press and a release on the input give it the keyboard focus and its caret.
            searchInput->OnLeftButtonDown(1, 1);
            if (searchInput && IsValidGump(searchInput))
                searchInput->OnLeftButtonUp(1, 1);
            SetMouseCapture(nullptr);
        } else {
            const std::u16string text = searchInput->GetText();
            PushHelpHistory(HelpHistoryEntry::kSearch, 0, text);
            BuildCurrentHelpPage(page);
            SetPage(page);
            delete searchInput;
            searchInput = nullptr;
            for (int k = 0; k < 3; ++k)
                buttons[k]->visible = true;
        }
        break;
    default:
        break;
    }
}

void CContextHelpGump::OnLinkClicked(std::u16string_view address)
{
    std::u16string page;
    if (StartsNoCase(address, u"?RelatedTopics")) {
        PushHelpHistory(HelpHistoryEntry::kRelated, RelatedTopicNumber(address), u"");
    } else if (StartsNoCase(address, u"?Index")) {
        PushHelpHistory(HelpHistoryEntry::kIndex, 0, u"");
    } else {
        const std::u16string rest(address.size() > 1 ? address.substr(1) : std::u16string_view());
        const int32_t topic = WideToInt(rest.c_str());
        if (topic == 0)
            return;
        PushHelpHistory(HelpHistoryEntry::kTopic, topic, u"");
    }
    BuildCurrentHelpPage(page);
    SetPage(page);
}

// ---- Mouse and keys ----

void CContextHelpGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    dragging = 1;
    BringToFront(0);
}

void CContextHelpGump::OnLeftButtonUp(int, int)
{
    dragging = 0;
    SetMouseCapture(nullptr);
}

void CContextHelpGump::OnRightButtonUp(int, int)
{
    SetMouseCapture(nullptr);
    if (!closeLock)
        delete this;
}

void CContextHelpGump::HandleCapturedMouseMove(int px, int py)
{
    if (dragging && movable)
        MoveBy(px - pressX, py - pressY, true);
}

void CContextHelpGump::OnEnterKey()
{
    if (searchInput && IsValidGump(searchInput))
        OnHelpCommand(kSearch);
}

// ---- Ways in ----

namespace {

// The open help window comes forward, kept on the screen: true when there is one.
bool RaiseOpenContextHelp()
{
    CContextHelpGump* help = GetContextHelpGump();
    if (!help)
        return false;
    help->KeepOnScreen();
    help->BringToFront(0);
    return true;
}

} // namespace

void OpenContextHelpForKey()
{
    if (RaiseOpenContextHelp())
        return;
    std::u16string page;
    BuildCurrentHelpPage(page);
    auto* help = new CContextHelpGump;
    if (help->PageView())
        help->PageView()->SetText(page, 1);
}

void OpenContextHelpForButton()
{
    if (RaiseOpenContextHelp())
        return;
    std::u16string page;
    BuildCurrentHelpPage(page);
    auto* help = new CContextHelpGump;
    help->SetPage(page);
}
