/*
 * Builds a movable text window between four edge strips and keeps its scroll bar and text area in
 * step. Content notices place the bar's thumb, while thumb and button notices scroll the text. The
 * settings sit in one file-level struct that the constructor, the scroll handlers and the rebuild
 * read. The text area takes its font from a global override, so code here that lays out or scrolls
 * text holds a PopupFontScope while it does.
 */
#include "gump/text_popup_gump.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "app/options.h"
#include "data/language.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_area.h"

namespace {

constexpr int kScrollBarArt = 252;

HelpWindowSettings g_helpWindow;

// The pop-up's font for the text area while it builds or scrolls its text.
class PopupFontScope {
public:
    // The old override is saved before it is replaced, so leaving the scope gives other text areas
    // their font back, and nested scopes unwind in order.
    PopupFontScope()
        : saved_(CTextAreaGump::FontOverride())
    {
        CTextAreaGump::FontOverride() = g_helpWindow.font;
    }
    ~PopupFontScope() { CTextAreaGump::FontOverride() = saved_; }
    // A copy would restore the saved font a second time, possibly over a value set in between.
    PopupFontScope(const PopupFontScope&) = delete;
    PopupFontScope& operator=(const PopupFontScope&) = delete;

private:
    int saved_;
};

CChildPanelGump* MakeEdge(CGump* popup, bool vertical, int art, int x, int y, int length)
{
    auto* edge = new CChildPanelGump(popup);
    edge->MakeStrip(vertical, art, x, y, length);
    return edge;
}

} // namespace

CTextPopupGump::CTextPopupGump(int px, int py, int w, int h, std::u16string_view text)
    : CChildPanelGump(nullptr, false)
{
    debugName = "text popup gump";
    x = px;
    y = py;
    width = std::max(w, 1);
    height = std::max(h, 1);
    // With no frame left, the base Draw paints the children.
    frames.clear();
    const ArtSize across = GumpArtSize(kHorizontalEdgeArt);
    const ArtSize down = GumpArtSize(kVerticalEdgeArt);
    const int barWidth = GumpArtSize(kScrollBarArt).width;
    // Height left between the top and bottom strips: 200 with strips 10 high gives 180.
    const int inside = height - 2 * across.height;

    textArea = new CTextAreaGump(this, true, false, 1, 0, 0);
    scrollBar = new CScrollBarGump(this);
    topEdge = MakeEdge(this, false, kHorizontalEdgeArt, 0, 0, width);
    bottomEdge = MakeEdge(this, false, kHorizontalEdgeArt, 0, height - across.height, width);
    leftEdge = MakeEdge(this, true, kVerticalEdgeArt, 0, across.height, inside);
    rightEdge = MakeEdge(this, true, kVerticalEdgeArt, width - down.width, across.height, inside);
    scrollBar->SetRect(down.width, across.height, inside);
    {
        PopupFontScope font;
        // The text starts right of the bar and ends at the right edge: width 300, edges 10 and a
        // bar of 15 give x 25 and width 265, which ends at 290.
        textArea->Resize(down.width + barWidth, across.height, width - 2 * down.width - barWidth, inside);
        textArea->AddLine(text, g_helpWindow.textColor, 0, -1, -1);
        textArea->ScrollTo(0);
    }
    AddToParent(nullptr, 0);
    // The saved place replaces px and py. Drags store it whether or not sticky is set, so
    // switching the flag on later still finds the last place.
    if (g_helpWindow.sticky) {
        const DesktopSavedPlaces& places = GetDesktopSavedPlaces();
        MoveTo(places.helpTextX, places.helpTextY, false);
    }
    HelpTextPopupGump() = this;
}

CTextPopupGump::~CTextPopupGump()
{
    // A newer pop-up may have registered itself before this one is destroyed; its entry must stay.
    if (HelpTextPopupGump() == this)
        HelpTextPopupGump() = nullptr;
}

void CTextPopupGump::Draw(const GumpRect& clip)
{
    // The base draws the children when the gump has no frame.
    CGump::Draw(clip);
}

bool CTextPopupGump::ContainsPoint(int px, int py) { return ChildContainsPoint(*this, px, py); }

void CTextPopupGump::OnLeftButtonDown(int px, int py)
{
    // The press point stays fixed for the whole drag. It is local to the window, which follows the
    // pointer: pressed at 10 and now at 14, the window moves by 4 and the pointer is at 10 again.
    dragging = true;
    pressX = px;
    pressY = py;
}

void CTextPopupGump::OnLeftButtonUp(int, int) { dragging = false; }
void CTextPopupGump::OnRightButtonDown(int, int) { }
void CTextPopupGump::OnRightButtonUp(int, int) { }

void CTextPopupGump::HandleCapturedMouseMove(int px, int py)
{
    if (!dragging)
        return;
    MoveBy(px - pressX, py - pressY, true);
    // Read after the move, since the screen clamp may have shortened it.
    DesktopSavedPlaces& places = GetDesktopSavedPlaces();
    places.helpTextX = x;
    places.helpTextY = y;
}

void CTextPopupGump::OnContentChanged(int offset, int extent, int)
{
    ScrollBarSetThumbPosition(scrollBar, offset, extent);
}

void CTextPopupGump::OnScrollBarThumb(int position, int range, CGump*)
{
    // The member can still point at a text area that has been deleted, so null alone is not enough
    // to test.
    if (!textArea || !IsValidGump(textArea))
        return;
    PopupFontScope font;
    textArea->SetScrollFromThumb(position, range);
}

void CTextPopupGump::OnScrollBarButton(int id, CGump*)
{
    if (!textArea || !IsValidGump(textArea))
        return;
    PopupFontScope font;
    textArea->ScrollLine(id == 1);
}

const HelpWindowSettings& GetHelpWindowSettings() { return g_helpWindow; }

void SetHelpWindowFlags(bool sticky, bool persistent)
{
    // Nothing is moved here: the constructor reads sticky, so an open pop-up stays where it is.
    g_helpWindow.sticky = sticky;
    g_helpWindow.persistent = persistent;
}

namespace {

// Lays the open pop-up's text out again with the current colour and font, keeping it at the top.
void RebuildOpenHelpText()
{
    auto* popup = dynamic_cast<CTextPopupGump*>(HelpTextPopupGump());
    if (!popup || !IsValidGump(popup) || !popup->textArea || !IsValidGump(popup->textArea))
        return;
    CTextAreaGump* area = popup->textArea;
    if (area->Lines().empty())
        return;
    // A copy, because Clear drops the line it comes from. The first line is the whole text, as the
    // constructor adds just one.
    const std::u16string text = area->Lines().front().text;
    PopupFontScope font;
    area->Clear();
    area->AddLine(text, g_helpWindow.textColor, 0, -1, -1);
    area->ScrollTo(0);
}

} // namespace

void SetHelpTextColor(int32_t colour)
{
    // An unchanged value stops here; a rebuild would throw the reader back to the top.
    if (g_helpWindow.textColor == colour)
        return;
    g_helpWindow.textColor = colour;
    RebuildOpenHelpText();
}

void SetHelpFont(int32_t font)
{
    if (g_helpWindow.font == font)
        return;
    // Stored before the rebuild, which reads the font from the settings.
    g_helpWindow.font = font;
    RebuildOpenHelpText();
}

// A negative delay would wrap into a wait of weeks in the tick arithmetic.
void SetHelpDelay(int32_t milliseconds) { g_helpWindow.delay = std::max(milliseconds, 0); }

void ResetHelpWindowSettings() { g_helpWindow = HelpWindowSettings {}; }

void DetectNonEnglishSystem()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitLanguage();
    const char* name = GetLanguageName();
    ConfigOptions& options = GetOptions();
    // A missing language name counts as not English and turns the help on; the comparison ignores
    // case. A value read from the settings file is left alone.
    if (!options.popupHelpEnabledRead)
        options.popupHelpEnabled = !(name && strcasecmp(name, "english") == 0);
}
