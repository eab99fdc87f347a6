/*
 * Breaks a text into lines and shows them on a resizable parchment, either as a tip with two
 * buttons and a check box or as a plain notice. Scrolling counts whole lines: the thumb handlers
 * set firstLine, and Render draws from there until the text area is full. PlaceTextArea derives
 * that area from the window's size, so it has to run before Render whenever the size changes.
 * Closing a tip stores the check box's state in the options and the settings file.
 */
#include "gumps/social/tips_gump.h"

#include <algorithm>

#include "app/options.h"
#include "app/settings_file.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gump/toggle_control.h"
#include "gumps/character/resize_gump.h"
#include "gumps/social/parchment_frame.h"
#include "render/ascii_fonts.h"

namespace {

constexpr int kResizeHoverArt = 2095;
constexpr int kTipTitleArt = 2506;
constexpr int kTipIconArt = 2507;
constexpr int kPreviousArt = 2508;
constexpr int kNextArt = 2509;
constexpr int kCheckOffArt = 2510;
constexpr int kCheckOnArt = 2511;
constexpr int kNoticeTitleArt = 2514;
constexpr int kNoticeIconArt = 2515;
constexpr int kHeight = 300;
constexpr int kLineStep = 14;
constexpr int kPageLines = 10;
constexpr int kIndent = 2;
constexpr int kCheckFont = 9;
constexpr int kCheckHue = 648;

// Rounds up to a multiple of 8: 8 stays 8 and 13 becomes 16.
int RoundUpTo8(int value) { return (value + 7) & ~7; }

} // namespace

// Splits into paragraphs first, then each paragraph into lines that fit. Blank lines survive: "a",
// two CR LF pairs and "b" give "a", an empty line and "b". Sets cut when text is left over after
// kTipMaxLines lines.
std::vector<std::string> BreakTipText(std::string_view text, bool& cut)
{
    cut = false;
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    // Carriage returns (and line feeds, alone or after one) end paragraphs; so does a NUL.
    std::vector<std::string_view> paragraphs;
    size_t start = 0;
    // Runs one step past the last character so that the final paragraph is closed as well.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '\0')
            continue;
        paragraphs.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text ending in a line break has no paragraph after it.
    if (paragraphs.size() > 1 && paragraphs.back().empty())
        paragraphs.pop_back();
    for (std::string_view paragraph : paragraphs) {
        // The test comes last so that an empty paragraph still yields one empty line.
        do {
            if (static_cast<int>(lines.size()) >= kTipMaxLines) {
                cut = true;
                return lines;
            }
            const int split = FindAsciiLineBreak(kTipFont, paragraph, kTipLineWidth);
            // A negative split means that the rest fits on one line. Otherwise the character at
            // the split stays on this line, so a split at 11 takes 12 characters.
            size_t take = split < 0 ? paragraph.size() : static_cast<size_t>(split) + 1;
            const bool atBlank = split >= 0;
            // A line of narrow characters still holds no more than the record does; the rest goes on.
            take = std::min(take, kTipLineChars);
            // At least one character is taken from a paragraph that has any; without that the loop
            // could go round forever.
            take = std::max<size_t>(std::min(take, paragraph.size()), paragraph.empty() ? 0 : 1);
            lines.emplace_back(paragraph.substr(0, take));
            // The space after a break is dropped only when the line ended at the split. If the
            // character limit cut it shorter, a following space is part of the text and is kept.
            const bool brokeAtBlank = atBlank && take == static_cast<size_t>(split) + 1;
            paragraph.remove_prefix(take);
            if (brokeAtBlank && !paragraph.empty() && paragraph.front() == ' ')
                paragraph.remove_prefix(1);
        } while (!paragraph.empty());
    }
    return lines;
}

// The position arguments count only for a tip; a notice opens at (20, 20).
CTipsGump::CTipsGump(int px, int py, const std::vector<std::string>& text, bool isTip)
    : CGump(
        isTip ? px : 20, isTip ? py : 20, nullptr, nullptr, 2, RoundUpTo8(GumpArtSize(kParchmentArt).width), kHeight)
    , tipMode(isTip ? 1 : 0)
{
    debugName = "tips gump";
    artId = kParchmentArt;
    savedX = iconX = x;
    savedY = iconY = y;
    for (const std::string& line : text) {
        if (static_cast<int>(lines.size()) >= kTipMaxLines)
            break;
        lines.push_back(line.substr(0, std::min(line.find('\0'), kTipLineChars)));
    }
    MakeParchmentIcon(*this, kTipIconArt, tipMode ? kTipIconArt : kNoticeIconArt);
    AllocateFrame(0, width, height);
    // Render reads the text area's edges, so they are set before the first drawing.
    PlaceTextArea();
    Render();

    thumb
        = AddParchmentControls(*this, GumpAction(&CTipsGump::BeginHeightResize), kParchmentHandleArt, kResizeHoverArt);
    AddParchmentSteps(*this, nullptr, nullptr);
    if (tipMode) {
        const int h94 = ParchmentHandleHeight();
        (new CButtonGump(35, height - h94 - 24, CButtonGump::kRepeat, 0, GumpAction(&CTipsGump::OnLeftButton),
             kPreviousArt, kPreviousArt, false))
            ->AddToParent(this);
        (new CButtonGump(251, height - h94 - 24, CButtonGump::kRepeat, 0, GumpAction(&CTipsGump::OnRightButton),
             kNextArt, kNextArt, false))
            ->AddToParent(this);
        // The box states the opposite of the option: it starts ticked when showTips is off.
        checkBox = new CToggleControl(96, height - h94 - 27, kCheckOffArt, kCheckOnArt, kCheckFont, kCheckHue,
            "Don't show again", !GetOptions().showTips, 0, 0);
        checkBox->AddToParent(this);
    }
    thumb->SetPosition(firstLine, static_cast<int>(lines.size()));
    AddToParent(nullptr);
}

// Runs for each way of closing, and only a tip saves. If the check box is gone or no longer valid,
// tips count as wanted.
CTipsGump::~CTipsGump()
{
    if (!tipMode)
        return;
    const bool show = !(checkBox && IsValidGump(checkBox) && checkBox->IsOn());
    GetOptions().showTips = show;
    WriteConfigKey(kCfgShowTips, show ? "yes" : "no", 0);
}

void CTipsGump::PlaceTextArea()
{
    textLeft = 38;
    textTop = 68;
    textRight = width - 49;
    // The right edge is inclusive and kept odd, which with the left edge at 38 gives an even
    // number of columns: width 272 gives 223, or 186 columns.
    if (textRight % 2 == 0)
        textRight = width - 50;
    textBottom = height - 78;
}

void CTipsGump::Render()
{
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame || width <= 0 || height <= 0)
        return;
    const platform::SurfaceView image = frame->View();
    if (tipMode)
        DrawParchment(image, height, kTipTitleArt, 127, 9);
    else
        DrawParchment(image, height, kNoticeTitleArt, 112, 11);
    const GumpRect clip { textLeft, textTop, textRight + 1, textBottom + 1 };
    int y = textTop;
    // Starts at the first visible line and stops once a line would begin below the area. The clip
    // cuts off a last line that only partly fits.
    for (size_t i = static_cast<size_t>(std::max(firstLine, 0)); i < lines.size() && y <= textBottom; ++i) {
        const int drawn = DrawAsciiTextWrapped(
            textLeft, y, kTipFont, 0, lines[i], textRight - textLeft + 1, image, clip, kIndent, 0, false);
        // A line wider than a narrow parchment wraps once more; the next line goes below it rather than over it.
        y += std::max(kLineStep, drawn);
    }
}

// Both picture buttons of a tip just close the window, which also saves the check box.
void CTipsGump::OnRightButton() { delete this; }

void CTipsGump::OnLeftButton() { delete this; }

void CTipsGump::OnThumbMoved(int position, int range, CGump*)
{
    const int count = static_cast<int>(lines.size());
    if (position <= 1)
        firstLine = 0;
    else if (position == range)
        firstLine = std::max(count - 1, 0);
    else
        firstLine = range > 0 ? std::clamp(static_cast<int>(static_cast<int64_t>(position) * count / range), 0,
                        std::max(count - 1, 0))
                              : 0;
    Render();
}

void CTipsGump::PageTrack(int px, int py)
{
    const int count = static_cast<int>(lines.size());
    // Only the strip holding the thumb counts, and an empty text is refused because count - 1
    // would be negative below.
    if (px < width - 48 || px > width - 25 || py < textTop || py > textBottom || count == 0 || !thumb)
        return;
    const int target = py - 8;
    // Moves a page of 10 lines towards the pointer. If that leaves the thumb short of the target,
    // the thumb is put there and OnThumbMoved works out the line from it. With target 100, a page
    // that brings the thumb from 180 to 150 ends at 100, while one that brings it to 90 stays
    // there.
    if (target < thumb->y) {
        firstLine = std::max(firstLine - kPageLines, 0);
        thumb->SetPosition(firstLine, count);
        const int stop = std::max(target, thumb->minY);
        if (thumb->y <= stop) {
            Render();
            return;
        }
        thumb->y = stop;
    } else {
        firstLine = std::min(firstLine + kPageLines, count - 1);
        thumb->SetPosition(firstLine, count);
        if (thumb->y >= target) {
            Render();
            return;
        }
        thumb->y = target;
    }
    // OnThumbMoved counts from the top of the track, so minY is subtracted.
    OnThumbMoved(thumb->y - thumb->minY, thumb->maxY - thumb->minY, thumb);
    Render();
}

void CTipsGump::BeginHeightResize() { BeginResizeFromHandle(this, ResizeHandleKind::kHeight); }

// The text is not broken again: the lines keep the split they were given, and Render wraps those
// too wide for the new area. The differences are taken before width and height are overwritten, as
// the children move by them.
void CTipsGump::Resize(int newWidth, int newHeight, int)
{
    newWidth = RoundUpTo8(std::max(newWidth, 8));
    newHeight = std::max(newHeight, 1);
    const int dw = newWidth - width;
    const int dh = newHeight - height;
    MoveChildrenForResize(*this, thumb, dw, dh);
    width = newWidth;
    height = newHeight;
    PlaceTextArea();
    if (thumb) {
        thumb->SetPosition(firstLine, static_cast<int>(lines.size()));
        thumb->y = std::min(thumb->y, thumb->maxY);
    }
    Render();
}

// ---- Drawing and the mouse, as the journal window ---------------------------------------------------------------

void CTipsGump::Draw(const GumpRect& clip) { DrawWindowOrIcon(*this, clip); }

bool CTipsGump::ContainsPoint(int px, int py) { return ShownFrameContainsPoint(*this, px, py); }

void CTipsGump::OnLeftButtonDown(int px, int py) { mouse.Press(*this, px, py); }

void CTipsGump::HandleCapturedMouseMove(int px, int py) { mouse.Move(*this, px, py); }

// A page step repeats at the point of the press, not at the pointer's present place.
void CTipsGump::OnMouseTick()
{
    if (mouse.TickPage())
        PageTrack(pressX, pressY);
    mouse.TickDoubleClick();
}

void CTipsGump::OnLeftButtonUp(int, int) { mouse.Release(*this); }

void CTipsGump::OnRightButtonUp(int, int)
{
    // Cleared first, so that the capture does not outlive the window.
    SetMouseCapture(nullptr);
    delete this;
}
