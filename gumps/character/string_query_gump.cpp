/*
 * Shows a prompt from the server as a window and sends back one reply carrying the same serial and
 * id. The constructor paints both texts into the window's picture, then adds the optional entry
 * and the buttons. Accept, cancel, Enter and Escape all lead to Answer, which sends the reply and
 * deletes the window. A window destroyed any other way replies from its destructor, and the
 * answered flag keeps the two paths from both sending.
 */
#include "gumps/character/string_query_gump.h"

#include <algorithm>

#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"

namespace {

constexpr int kTextFont = 2;
constexpr int kEntryFont = 1;
constexpr int kHue = 902;
constexpr int kEntryArt = 1141;

// The three pictures must be consecutive: art 1147 also uses 1148, and 1149 for hovering.
CButtonGump* MakeButton(CGump* window, int x, int art, GumpCallback callback)
{
    auto* button = new CButtonGump(x, 190, CButtonGump::kPush, 0, callback, art, art + 1, false);
    button->hoverArt = art + 2;
    button->AddToParent(window);
    return button;
}

} // namespace

CStringqueryGump::CStringqueryGump(uint32_t serial, uint16_t id, std::string_view prompt, uint8_t cancel,
    uint8_t entryStyle, uint32_t maximum, std::string_view description)
    : CGump(121, 102, nullptr, nullptr, 1, 0, 0)
{
    debugName = "Stringquery gump";
    artId = kArt;
    dialogSerial = serial;
    queryId = id;
    cancelAllowed = cancel;
    // A style above kNumberEntry counts as no entry, so an unexpected value still gives a window
    // that can be answered.
    style = entryStyle <= kNumberEntry ? entryStyle : static_cast<uint8_t>(kNoEntry);
    const platform::SurfaceView view = SizeToArtPicture(*this, kArt)->View();
    const GumpRect all { 0, 0, width, height };
    DrawAsciiTextWrapped(60, 50, kTextFont, kHue, prompt, std::max(width - 120, 1), view, all, 0, 0, false);
    int dw = 0, dh = 0, baseline = 0;
    MeasureAsciiText(kTextFont, description, dw, dh, baseline);
    DrawAsciiText(60, 125 + baseline, kTextFont, kHue, description, view, all);

    if (style != kNoEntry) {
        // The server's limit never passes what the entry and the answer can hold.
        const int64_t limit = style == kNumberEntry
            ? std::min<int64_t>(maximum, INT32_MAX)
            : std::min<int64_t>(maximum, CInputControl::kCapacity);
        entry = new CInputControl(60, 130, kEntryArt, 0, style == kNumberEntry ? CInputControl::kNumber : CInputControl::kText,
            limit, kEntryFont, kHue, true, false, 0);
        entry->hoverArt = 1142;
        entry->selectedArt = 1143;
        entry->AddToParent(this);
        SetKeyboardFocus(entry);
        entry->Render();
    }
    // Only the lowest bit counts: 1 or 3 gives both buttons, 0 or 2 a lone accept button.
    // OnEscapeKey makes the same test.
    if (cancelAllowed & 1) {
        MakeButton(this, 117, 1147, GumpAction(&CStringqueryGump::AcceptStringQuery));
        MakeButton(this, 204, 1144, GumpAction(&CStringqueryGump::CancelStringQuery));
    } else {
        MakeButton(this, 161, 1147, GumpAction(&CStringqueryGump::AcceptStringQuery));
    }
}

CStringqueryGump::~CStringqueryGump()
{
    // Sends the same code as cancelling, 0, even where the window offered no cancel button.
    if (!answered) {
        answered = true;
        uint8_t buffer[512];
        if (BuildStringQueryResponseMessage(buffer, dialogSerial, queryId, 0, ""))
            SendGameMessage(buffer);
    }
}

void CStringqueryGump::Answer(uint8_t accepted)
{
    // Set before the delete below, whose destructor would otherwise send a second reply.
    answered = true;
    std::string text;
    if (entry && IsValidGump(entry)) {
        // The number is sent as plain decimal digits of its value. The constructor cuts the
        // entry's limit to INT32_MAX to suit this cast: a maximum of 4000000000 becomes
        // 2147483647.
        if (style == kNumberEntry)
            entry->SetText(std::to_string(static_cast<int32_t>(entry->GetValue())));
        text = entry->GetText();
    }
    uint8_t buffer[512];
    if (BuildStringQueryResponseMessage(buffer, dialogSerial, queryId, accepted, text))
        SendGameMessage(buffer);
    // No member may be touched after this, here or in the callers.
    delete this;
}

void CStringqueryGump::AcceptStringQuery() { Answer(1); }
void CStringqueryGump::CancelStringQuery() { Answer(0); }

void CStringqueryGump::OnEnterKey() { AcceptStringQuery(); }

void CStringqueryGump::OnEscapeKey()
{
    if (cancelAllowed & 1)
        CancelStringQuery();
}

bool CStringqueryGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CStringqueryGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    dragging = 1;
    pressX = px;
    pressY = py;
}

void CStringqueryGump::OnLeftButtonUp(int, int) { dragging = 0; }

void CStringqueryGump::HandleCapturedMouseMove(int px, int py)
{
    // Points are relative to the window, so the press point stays fixed while the window moves.
    // Pressed at (10, 10) with the mouse now at (15, 12), it moves by (5, 2), which puts the press
    // point under the mouse again.
    if (dragging && (px != pressX || py != pressY))
        MoveBy(px - pressX, py - pressY, true);
}

void CStringqueryGump::OnRightButtonUp(int, int) { ReleaseMouseCaptureOf(this); }
