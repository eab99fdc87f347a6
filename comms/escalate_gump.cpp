#include "comms/escalate_gump.h"

#include <algorithm>
#include <array>
#include <string>

#include "comms/page_queue.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "gump/text_entry.h"
#include "gump/thumb_gump.h"
#include "gumps/character/resize_gump.h"
#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kX = 170;
constexpr int kY = 90;
constexpr int kThumbX = 256;
constexpr int kThumbY = 72;
constexpr int kButtonY = 240;
constexpr int kEscalateX = 65;
constexpr int kCancelX = 190;
constexpr int kGripX = 137;
constexpr int kTextFont = 1;

int ArtWidth(int art) { return GumpArtSize(art).width; }
int ArtHeight(int art) { return GumpArtSize(art).height; }

// Unicode font 1 for the scope; the previous font and style come back afterwards.
class EscalateFontScope {
public:
    EscalateFontScope() { SelectUnicodeFont(kTextFont); }

private:
    UnicodeTextStateScope keep_;
};

int WrappedHeight(std::u16string_view text, int width)
{
    int widest = 0, height = 0, third = 0;
    MeasureWrappedUnicodeText(text, std::max(width, 1), widest, height, third);
    return height;
}

} // namespace

CEscalateGump::CEscalateGump(int code, CRichTextGump* view)
    : CGump(kX, kY, nullptr, nullptr, 2, std::max(ArtWidth(kBackgroundArt), 1), kHeight)
    , ownerView(view)
    , closeCode(code)
{
    debugName = "escalate gump";
    rowPitch = width;
    const ArtSize picture = GumpArtSize(kMinimisedArt);
    minimisedWidth = std::max(picture.width, 1);
    minimisedHeight = std::max(picture.height, 1);
    if (GumpImage* image = AllocateFrame(1, minimisedWidth, minimisedHeight))
        ::DrawGumpArt(SpanCopy, kMinimisedArt, 0, 0, image->View());
    thumbTrackEnd = height - ArtHeight(kGripArt) - 56;

    thumb = new CThumbGump(kThumbX, kThumbY, true, thumbTrackEnd, this, kThumbArt);
    thumb->AddToParent(this);
    auto* escalate = new CButtonGump(
        kEscalateX, kButtonY, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, 2074, 2075, false);
    escalate->hoverArt = 2076;
    escalate->SetCommand(kEscalate);
    escalate->AddToParent(this);
    auto* cancel
        = new CButtonGump(kCancelX, kButtonY, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, 2071, 2072, false);
    cancel->hoverArt = 2073;
    cancel->SetCommand(kCancel);
    cancel->AddToParent(this);
    auto* grip = new CButtonGump(kGripX, height - ArtHeight(kGripArt) - 3, CButtonGump::kPush, 0,
        GumpAction(&CEscalateGump::BeginHeightResize), kGripArt, kGripArt, false);
    grip->hoverArt = kGripHoverArt;
    grip->AddToParent(this);

    AllocateFrame(0, width, height);
    Render();
    AddToParent(nullptr);
}

CEscalateGump::~CEscalateGump() = default;

void CEscalateGump::BeginHeightResize() { BeginResizeFromHandle(this, ResizeHandleKind::kHeight); }

void CEscalateGump::Resize(int newWidth, int newHeight, int)
{
    const int dw = newWidth - width;
    const int dh = std::max(newHeight, 1) - height;
    for (CGump* child = firstChild; child; child = child->next) {
        if (child == thumb)
            continue;
        if (child->x > width / 2)
            child->x += dw;
        if (child->y > height / 2)
            child->y += dh;
    }
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    rowPitch = width;
    thumbTrackEnd += dh;
    if (thumb && IsValidGump(thumb)) {
        thumb->x += dw;
        thumb->maxX += dw;
        thumb->minX += dw;
        thumb->maxY += dh;
        thumb->SetPosition(1, 1);
    }
    AllocateFrame(0, width, height);
    Render();
}

void CEscalateGump::Render()
{
    GumpImage* image = AllocateFrame(0, width, height);
    if (!image)
        return;
    const platform::SurfaceView view = image->View();
    const EscalateFontScope font;
    // The parchment: art 2080's top, middle and bottom pieces down the window.
    DrawVerticalGumpArtStrip(kBackgroundArt, 1, view, 0, 0);

    const int s = scrollOffset;
    const uint16_t colour = ScreenColour(kTextColour);
    const int promptHeight = WrappedHeight(prompt, width - 160);
    const GumpRect promptClip { 90, 60, std::max(width - 70, 90), std::max(height - 70, 60) };
    DrawWrappedUnicodeText(view, width - 160, prompt, 90, 61 - s, colour, promptClip, false);

    // The separator under the prompt: art 92, art 93 repeated, art 94 ending at width - 45.
    const int lineY = promptHeight + 35 - s;
    const int leftEnd = 40 + ArtWidth(92);
    const int rightStart = width - 45 - ArtWidth(94);
    ::DrawGumpArt(SpanCopyNonZero, 92, 40, lineY, view);
    if (ArtWidth(93) > 0)
        for (int px = leftEnd; px < rightStart; px += ArtWidth(93))
            ::DrawGumpArt(SpanCopyNonZero, 93, px, lineY, view);
    ::DrawGumpArt(SpanCopyNonZero, 94, rightStart, lineY, view);

    const int textTop = promptHeight + 85 - s;
    const GumpRect textClip { 40, 60, std::max(width - 50, 40), std::max(height - 70, 60) };
    DrawWrappedUnicodeText(view, width - 90, text, 40, textTop, colour, textClip, false);
    if (editing) {
        int cx = 0, cy = 0;
        GetWrappedUnicodeCharPos(caret, text, width - 90, cx, cy);
        DrawUnicodeText(view, u"_", 40 + cx, textTop + cy, colour, textClip);
    }

    const int textHeight = WrappedHeight(text, width - 90);
    // Typing at the end keeps the end in view.
    if (changed) {
        changed = false;
        if (caret == static_cast<int>(text.size()) && textTop + textHeight > height - 70) {
            scrollOffset += textTop + textHeight - (height - 70);
            bottomScrollOffset = scrollOffset;
            if (thumb && IsValidGump(thumb))
                thumb->SetPosition(1, 1);
            Render();
            return;
        }
    }
    maxScrollOffset = std::max(0, promptHeight + 85 + textHeight - height + 100);
    if (scrollOffset > maxScrollOffset) {
        scrollOffset = maxScrollOffset;
        Render();
    }
}

void CEscalateGump::ScrollToBottom()
{
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(1, 1);
    scrollOffset = bottomScrollOffset;
}

void CEscalateGump::StartEditing()
{
    if (editing)
        return;
    editing = true;
    SetKeyboardFocus(this);
    ScrollToBottom();
    caret = static_cast<int>(text.size());
    Render();
}

void CEscalateGump::EndTextEntry()
{
    editing = false;
    Render();
}

void CEscalateGump::OnLeftButtonDown(int px, int py)
{
    BringToFront(0);
    pressX = px;
    pressY = py;
    dragging = 1;
    const uint32_t now = platform::GetTickCount32();
    if (clickState == 1 && now <= doubleClickDeadline) {
        clickState = 2;
    } else {
        clickState = 1;
        doubleClickDeadline = now + platform::GetDoubleClickTime();
    }
}

void CEscalateGump::OnLeftButtonUp(int, int)
{
    dragging = 0;
    SetMouseCapture(nullptr);
    if (clickState == 2) {
        clickState = 0;
        return;
    }
    StartEditing();
}

void CEscalateGump::HandleCapturedMouseMove(int px, int py)
{
    if (dragging)
        MoveBy(px - pressX, py - pressY, true);
}

void CEscalateGump::OnThumbMoved(int position, int range, CGump*)
{
    scrollOffset = range > 0 ? static_cast<int>(int64_t { position } * maxScrollOffset / range) : 0;
    Render();
}

void CEscalateGump::OnKey(int code)
{
    using namespace text_keys;
    const int length = static_cast<int>(text.size());
    caret = std::clamp(caret, 0, length);
    switch (code) {
    case kBackspace:
        if (caret > 0) {
            text.erase(static_cast<size_t>(--caret), 1);
            changed = true;
        }
        break;
    case kTab:
        return;
    case kEscape:
        ReleaseKeyboardFocus();
        return;
    case kEnd:
    case kDown:
        caret = length;
        ScrollToBottom();
        break;
    case kHome:
    case kUp:
        caret = 0;
        scrollOffset = 0;
        if (thumb && IsValidGump(thumb))
            thumb->SetPosition(0, 1);
        break;
    case kLeft:
        caret = std::max(caret - 1, 0);
        break;
    case kRight:
        caret = std::min(caret + 1, length);
        break;
    case kDelete:
        if (caret < length) {
            text.erase(static_cast<size_t>(caret), 1);
            changed = true;
        }
        break;
    default: {
        bool insert = code == kEnter;
        if (!insert && code > 0 && code <= 0xFFFF) {
            const EscalateFontScope font;
            insert = HasUnicodeGlyph(static_cast<char16_t>(code));
        }
        if (insert && length < kMaxText) {
            text.insert(static_cast<size_t>(caret++), 1, code == kEnter ? u'\n' : static_cast<char16_t>(code));
            changed = true;
        }
        break;
    }
    }
    Render();
}

void CEscalateGump::OnCommand(int command)
{
    if (command == kCancel) {
        delete this;
        return;
    }
    if (command != kEscalate)
        return;
    const PageQueueCall& call = GetCurrentPageCall();
    const std::string code = std::to_string(closeCode);
    std::array<uint8_t, 2048> buffer {};
    bool built = false;
    if (call.number == PageQueueCall::kTextIdentified) {
        built = BuildHelpPageCommandMessage(
            buffer, call.identifier, "ESCALATE", std::u16string(code.begin(), code.end()), text);
    } else {
        // After the code: u16 byte length of the typed text and its units, little-endian, no NUL.
        built = BuildTextCommandMessage(buffer, 0xEF, code)
            && AppendUInt16(buffer, static_cast<uint16_t>(2 * text.size()))
            && AppendWideChars(buffer, text.data(), text.size());
    }
    if (built)
        SendGameMessage(buffer);
    // The details view it was opened from goes with the sent escalation (a view that went meanwhile
    // cleared the owner, and a later view is not this window's to close).
    if (ownerView && ownerView == GetPageDetailsView())
        RunPageQueueCommand(1);
    delete this;
}
