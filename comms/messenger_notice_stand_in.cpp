/*
 * Shows a short question in a framed window and hands the player's answer to the window that
 * asked. The constructor draws the frame and the wrapped text once into the gump's own image, then
 * adds the two buttons, whose commands are handled in OnCommand. Either answer normally ends in
 * the notice deleting itself, and the destructor tells a mahjong board parent that its notice is
 * gone.
 */
#include "comms/messenger_notice_stand_in.h"

#include <algorithm>

#include "app/hook_trace.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gumps/social/mahjong_board.h"
#include "render/gump_composition.h"
#include "render/unicode_fonts.h"

namespace {
constexpr int kPanelFrame = 3500;
constexpr int kOkArt = 249;
constexpr int kCancelArt = 243;
constexpr int kMargin = 12;
constexpr int kTextFont = 1;
constexpr uint16_t kTextColour = 0x0421;
} // namespace

CMessengerNoticeGump::CMessengerNoticeGump(
    CGump* owner, int px, int py, int w, int h, int code, std::u16string_view message, int frameStyle)
    : CGump(px, py, nullptr, nullptr, 1, w, h)
    , resultCode(code)
    , style(frameStyle)
    , text(message)
{
    TraceHook("CMessengerNoticeGump");
    debugName = "messenger notice gump";
    GumpImage* frame = AllocateFrame(0, width, height);
    if (frame) {
        const platform::SurfaceView view = frame->View();
        DrawGumpArtFrame(kPanelFrame, view, true);
        const UnicodeTextStateScope keep;
        SelectUnicodeFont(kTextFont);
        const GumpRect clip { kMargin, kMargin, width - kMargin, height - kMargin };
        DrawWrappedUnicodeText(
            view, width - 2 * kMargin, text, kMargin, kMargin, ScreenColour(kTextColour), clip, true);
    }
    const ArtSize ok = GumpArtSize(kOkArt);
    const ArtSize cancel = GumpArtSize(kCancelArt);
    // The taller button sets the top of the row, so neither reaches into the bottom margin: with
    // height 100 and buttons 20 and 22 high, the row starts at 100 - 12 - 22 = 66.
    const int buttonY = height - kMargin - std::max(ok.height, cancel.height);
    // The buttons stand 16 pixels apart around the middle: at width 200 a 60 wide OK covers 32 to
    // 92 and Cancel starts at 108.
    auto* okButton = new CButtonGump(
        width / 2 - ok.width - 8, buttonY, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, kOkArt, kOkArt, false);
    okButton->SetCommand(kOkCommand);
    okButton->AddToParent(this);
    auto* cancelButton = new CButtonGump(
        width / 2 + 8, buttonY, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, kCancelArt, kCancelArt, false);
    cancelButton->SetCommand(kCancelCommand);
    cancelButton->AddToParent(this);
    AddToParent(owner);
}

CMessengerNoticeGump::~CMessengerNoticeGump()
{
    // The cast is allowed only after IsMahjongBoardGump has answered true; other parents need no
    // notice.
    if (parent && IsValidGump(parent) && parent->IsMahjongBoardGump())
        static_cast<CMahjongBoardGump*>(parent)->ForgetNotice(this);
}

void CMessengerNoticeGump::OnCommand(int command)
{
    if (command == kOkCommand) {
        // False: the parent closed itself, and this notice with it.
        if (parent && IsValidGump(parent) && !parent->OnDialogResult(resultCode, 0, 0))
            return;
        delete this;
    } else if (command == kCancelCommand) {
        delete this;
    }
}
