/*
 * Shows one bulletin board message in a scrolling window, or lets the player write one and sends
 * it. Frame 1 holds the fixed picture with art, header texts and paper; frame 0 is a copy of it
 * with the visible body lines on top, so scrolling and typing need only Redraw, while a new height
 * needs DrawBackground first. The arrows, the thumb, the mouse and the caret all work from
 * firstShown, the index of the top line. Keys go through OnKey into body[0] by way of a
 * BookTextEditor. Post sends the body and closes the window, while Reply hands over to the board's
 * own window.
 */
#include "gumps/social/bb_message_gump.h"

#include <algorithm>

#include "app/utilities.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_entry.h"
#include "gump/thumb_gump.h"
#include "gump/unicode_input_control.h"
#include "gumps/character/resize_gump.h"
#include "gumps/social/bulletin_board_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kWindowArt = 2080;
constexpr int kNewPostTitleArt = 2179;
constexpr int kDividerArt = 2091;
constexpr int kBodyPaperArt = 2101;
constexpr int kThumbArt = 2088;
constexpr int kScrollUpArt = 2084;
constexpr int kScrollDownArt = 2085;
constexpr int kResizeArt = 2094;
constexpr int kResizePressedArt = 2095;
constexpr int kPostArt = 2182;
constexpr int kReplyArt = 2180;
constexpr int kHeight = 300;
constexpr int kTextFont = 1;
// Only measured, not drawn: its height is the body's line step and its baseline places the header
// texts, which are themselves drawn in the Unicode font.
constexpr int kStepFont = 9;
constexpr int kMarginLeft = 30, kMarginRight = 245, kBodyTop = 120;
constexpr int kLabelGap = 4;
// Text wraps slightly inside the 215 pixels between the margins (245 - 30); the join limit below
// takes that full width.
constexpr int kBodyWrapWidth = 213;
constexpr int kJoinWrapWidth = 215;
// The post and reply windows' texts, as the text drawing takes the colour.
constexpr uint16_t kTextColour = 0x8842 & 0x7FFF;
constexpr uint8_t kPostAction = 5;
// 80 lines of at most 254 bytes with their lengths and NULs, and the header.
constexpr size_t kPostMessageBytes = 32768;

int ArtHeight(int art) { return GumpArtSize(art).height; }

int AsciiBaseline(int font)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, "Aq", w, h, baseline);
    return baseline;
}

// The editor's measuring function. It selects the font itself so that the result does not depend
// on what the caller had selected, and the scope keeps the caller's text state.
int TextWidth(std::u16string_view text)
{
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    return MeasureUnicodeTextWidth(text);
}

} // namespace

void SendBoardPost(
    uint32_t board, uint32_t replyTo, std::u16string_view subject, const std::vector<std::u16string>& lines)
{
    // The views point into lines, so they hold only as long as the caller's vector is unchanged.
    const std::vector<std::u16string_view> views(lines.begin(), lines.end());
    std::vector<uint8_t> buffer(kPostMessageBytes);
    if (BuildBulletinBoardPostMessage(buffer, kPostAction, board, replyTo, subject, views))
        SendGameMessage(buffer);
}

// The order of steps counts: lineStep is measured first, then frame 1 is drawn, then the controls
// are added, and Redraw comes last because it copies frame 1 and steps by lineStep.
CBBMsgGump::CBBMsgGump(CDynamicItem* owner, uint32_t reply, std::u16string_view authorText,
    std::u16string_view subjectText, std::u16string_view timeText, bool isNewPost)
    : CGump(0, 0, nullptr, owner, 2, GumpArtSize(kWindowArt).width, kHeight)
    , author(authorText)
    , subject(subjectText.substr(0, kBoardMessageSubjectChars))
    , time(timeText)
    , replyTo(reply)
    , newPost(isNewPost ? 1 : 0)
{
    debugName = "bbmsg gump";
    artId = kWindowArt;
    // Reply finds the message again by this serial instead of relying on the pointer. 0 stands for
    // no owner.
    ownerSerial = owner ? owner->GetSerial() : 0;
    rowPitch = width;
    if (owner) {
        // Takes the first slot that is empty or holds a window no longer valid. If every slot is
        // in use, the owner gets no link to this window.
        for (CGump*& slot : owner->m_attachedGumps)
            if (!slot || !IsValidGump(slot)) {
                slot = this;
                break;
            }
    }
    int w = 0, step = 0, third = 0;
    MeasureAsciiText(kStepFont, "Aq", w, step, third);
    // At least 1, because line counts divide by it and the drawing loop must advance.
    lineStep = std::max(step, 1);

    const int h94 = ArtHeight(kResizeArt);
    if (newPost) {
        const UnicodeTextStateScope keep;
        SelectUnicodeFont(kTextFont);
        // The same x at which DrawHeader puts the value in a read message, so the field lines up
        // with it.
        const int labelRight = kMarginLeft + MeasureUnicodeTextWidth(u"Subject:") + kLabelGap;
        subjectControl = CUnicodeInputControl::CUnicodeInputControlSized(labelRight, 76 + AsciiBaseline(kStepFont) - 2,
            kMarginRight - labelRight, 20, CUnicodeInputControl::kText, kBoardSubjectMaxChars, kTextFont, 0, true, false,
            false);
        subjectControl->textColour = ScreenColour(kTextColour);
        // A subject passed in, such as the "RE: " text from Reply, is prefilled and the caret set
        // behind its last character.
        subjectControl->SetText(subject);
        subjectControl->caret = static_cast<int>(subjectControl->GetText().size());
        subjectControl->RenderText();
        subjectControl->AddToParent(this);
    }
    DrawBackground();

    thumb = new CThumbGump(254, kBodyTop, true, BodyBottom(), this, kThumbArt);
    thumb->AddToParent(this);
    // Placed up from the lower edge by the handle's own height. The down arrow and the action
    // button are placed from the same edge.
    auto* resize = new CButtonGump(139, height - h94 - 3, CButtonGump::kPush, 0,
        GumpAction(&CBBMsgGump::BeginMessageWindowResize), kResizeArt, kResizePressedArt, false);
    resize->AddToParent(this);
    (new CButtonGump(
         246, 106, CButtonGump::kRepeat, 0, GumpAction(&CBBMsgGump::ScrollUp), kScrollUpArt, kScrollUpArt, false))
        ->AddToParent(this);
    (new CButtonGump(246, height - h94 - 52, CButtonGump::kRepeat, 0, GumpAction(&CBBMsgGump::ScrollDown),
         kScrollDownArt, kScrollDownArt, false))
        ->AddToParent(this);
    actionButton = newPost ? new CButtonGump(37, height - h94 - 24, CButtonGump::kPush, 0,
                                 GumpAction(&CBBMsgGump::Post), kPostArt, kPostArt, false)
                           : new CButtonGump(37, height - h94 - 24, CButtonGump::kPush, 0,
                                 GumpAction(&CBBMsgGump::Reply), kReplyArt, kReplyArt, false);
    actionButton->AddToParent(this);
    UpdateThumb();
    Redraw();
}

// Two pixels above the lower divider. With a handle 10 pixels high, a window of 300 gives 240.
// Drawing, hit tests and line counts all ask here, so they follow a new height without further
// state.
int CBBMsgGump::BodyBottom() const { return height - ArtHeight(kResizeArt) - 50; }

std::u16string CBBMsgGump::PostSubject() const
{
    // The field's present text wins over the subject the window was opened with, which serves only
    // when there is no valid field.
    return subjectControl && IsValidGump(subjectControl) ? subjectControl->GetText() : subject;
}

void CBBMsgGump::TakeFocus()
{
    if (subjectControl && IsValidGump(subjectControl))
        SetKeyboardFocus(subjectControl);
}

void CBBMsgGump::PlaceBeside(const CGump* board)
{
    constexpr int kGap = 8, kPostDrop = 24, kTop = 30;
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    int px = 0, py = kTop;
    if (board && IsValidGump(board)) {
        // A board at x 100 and 300 wide puts the window at 408. If its right edge would then leave
        // the screen, it goes to the board's left with the same gap.
        px = board->x + board->width + kGap;
        if (px + width > screenWidth)
            px = board->x - width - kGap;
        py = board->y;
    }
    if (newPost)
        py += kPostDrop;
    // The inner max keeps the upper bound from falling below 0 when the window is wider than the
    // screen; std::clamp needs its bounds in order.
    px = std::clamp(px, 0, std::max(screenWidth - width, 0));
    // The top limit of 30 gives way on a low screen. For a window of 300, a screen of 600 allows y
    // from 30 to 300, while a screen of 310 makes both bounds 10.
    py = std::clamp(py, std::min(kTop, std::max(screenHeight - height, 0)), std::max(screenHeight - height, 0));
    MoveTo(px, py, false);
    // Read back from x and y after the move, so the saved and icon positions match where the
    // window really stands.
    savedX = iconX = x;
    savedY = iconY = y;
}

// ---- Drawing ----------------------------------------------------------------------------------------------------

void CBBMsgGump::DrawHeader()
{
    // Draws into the background frame, so the header outlasts each Redraw and is drawn again only
    // with a new background.
    GumpImage* background = GetFrame(1);
    if (!background)
        return;
    const platform::SurfaceView view = background->View();
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    const int baseline = AsciiBaseline(kStepFont);
    const GumpRect clip { 0, 0, kMarginRight, background->height };
    const uint16_t colour = ScreenColour(kTextColour);
    const auto row = [&](std::u16string_view label, int top, const std::u16string* value) {
        DrawUnicodeText(view, label, kMarginLeft, top + baseline, colour, clip);
        if (value)
            DrawUnicodeTextEllipsis(
                view, *value, kMarginLeft + MeasureUnicodeTextWidth(label) + kLabelGap, top + baseline, colour, clip);
    };
    row(u"Author:", 40, &author);
    row(u"Time:", 58, &time);
    // A new post gets only the label, because its input field lies on this row.
    row(u"Subject:", 76, newPost ? nullptr : &subject);
}

void CBBMsgGump::DrawBackground()
{
    // Both frames get the same size together, since Redraw refuses to copy between frames with
    // different pixel counts.
    GumpImage* background = AllocateFrame(1, width, height);
    AllocateFrame(0, width, height);
    if (!background || width <= 0 || height <= 0)
        return;
    const platform::SurfaceView view = background->View();
    const int h94 = ArtHeight(kResizeArt);
    DrawVerticalGumpArtStrip(kWindowArt, 2, view, 0, h94);
    if (newPost)
        ::DrawGumpArt(SpanCopyNonZero, kNewPostTitleArt, 97, 12, view);
    ::DrawGumpArt(SpanCopyNonZero, kDividerArt, kMarginLeft, 34, view);
    ::DrawGumpArt(SpanCopyNonZero, kDividerArt, kMarginLeft, height - h94 - 48, view);
    DrawHeader();
    TileGumpArtDown(kMarginLeft, 110, kBodyPaperArt, view, { 0, 0, width, BodyBottom() });
}

// At least 1 even in a very low window; with 0, ScrollCaretIntoView would scroll past the caret's
// line. A body of 120 pixels with a step of 16 holds 7 lines, and the remaining half line is
// neither counted nor drawn.
int CBBMsgGump::ShownLineCount() const { return std::max((BodyBottom() - kBodyTop) / std::max(lineStep, 1), 1); }

void CBBMsgGump::Redraw()
{
    GumpImage* picture = GetFrame(0);
    const GumpImage* background = GetFrame(1);
    if (!picture || !background || picture->pixels.size() != background->pixels.size())
        return;
    // Starting again from the background wipes the old lines and the old caret.
    picture->pixels = background->pixels;
    const platform::SurfaceView view = picture->View();
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kTextFont);
    const GumpRect clip { 0, 0, kMarginRight, BodyBottom() };
    const uint16_t colour = ScreenColour(kTextColour);
    const std::vector<std::u16string>& lines = body[0].lines;
    const int bottom = BodyBottom();
    int y = kBodyTop;
    for (int i = firstShown; i < static_cast<int>(lines.size()) && y + lineStep <= bottom; ++i, y += lineStep)
        DrawUnicodeTextEllipsis(view, lines[static_cast<size_t>(i)], kMarginLeft, y, colour, clip);
    // The caret shows only while the window itself has the focus, not while the subject field has
    // it.
    if (KeyboardFocusGump() != this || !newPost)
        return;
    // A copy is clamped, so that drawing leaves the real caret as it is.
    BookCaret shown = caret;
    Editor().Clamp(shown);
    const int caretY = kBodyTop + (shown.line - firstShown) * lineStep + 3;
    // caretY already includes a drop of 3 pixels, so the limit is raised by the same 3. The caret
    // thus shows exactly where a text line would fit.
    if (shown.line < firstShown || caretY + lineStep > bottom + 3)
        return;
    // The caret may stand one line past the text, as in an empty body, where there is nothing to
    // measure.
    const int caretX = shown.line < static_cast<int>(lines.size())
        ? kMarginLeft + MeasureUnicodeTextPrefix(shown.column, lines[static_cast<size_t>(shown.line)])
        : kMarginLeft;
    DrawUnicodeText(view, u"_", caretX, caretY, colour, clip);
}

void CBBMsgGump::UpdateThumb()
{
    // Must follow a change of firstShown or of the line count, as the thumb's place comes from
    // both.
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(firstShown, static_cast<int>(body[0].lines.size()));
}

void CBBMsgGump::AddBodyLine(std::u16string_view line)
{
    if (static_cast<int>(body[0].lines.size()) >= kBoardBodyMaxLines)
        return;
    body[0].lines.emplace_back(line.substr(0, kBoardBodyLineChars));
    // Only the thumb follows here. Added lines appear after the caller's next Redraw, so a long
    // body can be filled in and drawn once.
    UpdateThumb();
}

// ---- Scrolling and size -----------------------------------------------------------------------------------------

void CBBMsgGump::ScrollUp()
{
    if (firstShown <= 0)
        return;
    --firstShown;
    Redraw();
    UpdateThumb();
}

void CBBMsgGump::ScrollDown()
{
    // The last line may scroll up to the top: with 5 lines firstShown stops at 4. An empty body
    // does not move.
    if (firstShown + 1 >= static_cast<int>(body[0].lines.size()))
        return;
    ++firstShown;
    Redraw();
    UpdateThumb();
}

void CBBMsgGump::OnThumbMoved(int position, int range, CGump*)
{
    const int count = static_cast<int>(body[0].lines.size());
    if (count == 0 || range <= 0)
        return;
    firstShown = std::clamp(static_cast<int>(static_cast<int64_t>(position) * count / range), 0, count - 1);
    Redraw();
}

void CBBMsgGump::ScrollCaretIntoView()
{
    if (caret.line < firstShown)
        firstShown = caret.line;
    else if (caret.line >= firstShown + ShownLineCount())
        firstShown = caret.line - ShownLineCount() + 1;
    UpdateThumb();
}

void CBBMsgGump::BeginMessageWindowResize() { BeginResizeFromHandle(this, ResizeHandleKind::kMessageWindow); }

// Only the height changes; the width and the flag are ignored.
void CBBMsgGump::Resize(int, int newHeight, int)
{
    newHeight = std::max(newHeight, 1);
    const int dh = newHeight - height;
    MoveChildrenForResize(*this, thumb, 0, dh);
    // Set before DrawBackground, which sizes both frames from it. The new frame 0 then has to be
    // filled by Redraw.
    height = newHeight;
    DrawBackground();
    // A lower window can leave the thumb beneath its lowest allowed place.
    if (thumb && thumb->y > thumb->maxY)
        thumb->y = thumb->maxY;
    UpdateThumb();
    Redraw();
}

// ---- The mouse --------------------------------------------------------------------------------------------------

bool CBBMsgGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CBBMsgGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    buttonDown = 1;
    pressX = px;
    pressY = py;
    // A received message, or a press outside the body, takes no caret and leaves the keyboard
    // focus alone; the press can still drag the window.
    if (!newPost || px < kMarginLeft || px > kMarginRight || py < kBodyTop || py > BodyBottom())
        return;
    SetKeyboardFocus(this);
    const std::vector<std::u16string>& lines = body[0].lines;
    const int count = static_cast<int>(lines.size());
    const int line = std::min(firstShown + (py - kBodyTop) / std::max(lineStep, 1), count);
    int column = 0;
    if (line < count) {
        const UnicodeTextStateScope keep;
        SelectUnicodeFont(kTextFont);
        column = CountUnicodeCharsFitting(lines[static_cast<size_t>(line)], px - kMarginLeft);
    }
    caret = { 0, line, column };
    Redraw();
}

void CBBMsgGump::OnLeftButtonUp(int, int)
{
    buttonDown = 0;
    ReleaseMouseCaptureOf(this);
}

void CBBMsgGump::OnRightButtonUp(int, int)
{
    // Closes the window without sending, even when a post has been begun. The capture goes first,
    // and no member may be touched after the delete.
    SetMouseCapture(nullptr);
    delete this;
}

void CBBMsgGump::HandleCapturedMouseMove(int px, int py)
{
    // Both points count from the window's corner, so their difference is the step that brings the
    // pressed spot back under the pointer.
    if (buttonDown)
        MoveBy(px - pressX, py - pressY, true);
}

// ---- Posting and replying -----------------------------------------------------------------------------------

void CBBMsgGump::Post()
{
    // Checked at the moment of posting, because the board may have gone while the player was
    // writing.
    const uint32_t board = ownerObject && IsLiveObject(ownerObject) ? ownerSerial : 0;
    SendBoardPost(board, replyTo, PostSubject(), body[0].lines);
    // The window closes whether or not a message went out, as SendBoardPost reports nothing back.
    delete this;
}

void CBBMsgGump::Reply()
{
    // The message item lies in its board; the board's window composes the answer.
    CDynamicItem* message = FindObjectBySerial(ownerSerial);
    // Each link can be missing: the message may be gone or lie in no container, or the board's
    // window may be closed. The click then does nothing.
    CContainerItem* board = message ? message->m_parent : nullptr;
    CGump* window = board && board->HasCellShift() ? board->m_openGump : nullptr;
    if (!window || !IsValidGump(window) || !window->IsBulletinBoardGump())
        return;
    // The reply's subject has the same room as any other: 79 characters.
    const std::u16string answer = (u"RE: " + subject).substr(0, kBoardMessageSubjectChars);
    // Answers stay in one thread. A message with serial 500 and replyTo 0 passes 500, and an
    // answer to it, whose replyTo is 500, passes 500 as well.
    static_cast<CBulletinBoardGump*>(window)->ComposeMessage(replyTo ? replyTo : ownerSerial, answer);
}

// ---- The body editor ----------------------------------------------------------------------------------------

BookTextEditor CBBMsgGump::Editor()
{
    // Built anew for each use. It works on body itself, so edits are there as soon as a call
    // returns.
    TextFlowLimits limits;
    limits.wrapWidth = kBodyWrapWidth;
    limits.joinWrapWidth = kJoinWrapWidth;
    limits.maxLineChars = kBoardBodyLineChars;
    limits.maxLines = kBoardBodyMaxLines;
    // The page capacity equals the line limit, so the text never needs a second page.
    return BookTextEditor(body, kBoardBodyMaxLines, TextWidth, limits);
}

void CBBMsgGump::OnKey(int code)
{
    if (!newPost)
        return;
    using namespace text_keys;
    constexpr int kPageUp = 0xE021, kPageDown = 0xE022;
    // A new line is refused once the body has 79: the 80th only ever comes from wrapping.
    constexpr int kLastNewLine = kBoardBodyMaxLines - 1;
    BookTextEditor editor = Editor();
    std::vector<std::u16string>& lines = body[0].lines;
    const int count = static_cast<int>(lines.size());
    bool acted = false;
    switch (code) {
    case kBackspace:
        acted = editor.Backspace(caret);
        // A single empty line left by deleting becomes no line at all, so an emptied body is sent
        // without lines.
        if (lines.size() == 1 && lines[0].empty())
            lines.clear();
        break;
    case kEnter:
        acted = count < kLastNewLine && editor.Enter(caret);
        break;
    case kPageUp:
        // The body is a single page, so these two keys go to its first and last line. The column
        // is kept as far as Clamp allows.
        caret = { 0, 0, caret.column };
        editor.Clamp(caret);
        acted = true;
        break;
    case kPageDown:
        caret = { 0, std::max(count - 1, 0), caret.column };
        editor.Clamp(caret);
        acted = true;
        break;
    default: {
        if (editor.MoveForKey(caret, code, acted))
            break;
        if (!IsTypableCharacter(code, kTextFont))
            return;
        // Clamped before the test below, which needs the line the character would really go to.
        editor.Clamp(caret);
        // Typing past the last line would add one, so it meets the same limit as Enter: with 79
        // lines it is refused.
        if (caret.line >= count && count >= kLastNewLine)
            return;
        acted = editor.Insert(caret, static_cast<char16_t>(code));
        break;
    }
    }
    if (!acted)
        return;
    // The flags serve books, which save page by page. A post is sent whole, so they are dropped.
    for (BookPage& page : body)
        page.modified = false;
    ScrollCaretIntoView();
    Redraw();
}
