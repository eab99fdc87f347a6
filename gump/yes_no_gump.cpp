/*
 * Builds two answer windows and runs the operation tied to the button pressed. Each constructor
 * paints the background into frame 0 and adds the buttons as child gumps; a press reaches OnOk or
 * OnCancel, which hand the stored operation to Answer. The owner registration made in the
 * constructor is undone in the destructor. The question also takes over the modal pointer, which
 * the notice leaves alone when it is created.
 */
#include "gump/yes_no_gump.h"

#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gump/rich_text_gump.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/present.h"
#include "render/view_state.h"

namespace {

constexpr int kOkArt = 2074;
constexpr int kCancelArt = 2071;
constexpr int kQuestionFont = 1;
constexpr int kNoticeFrameArt = 5054;
constexpr int kNoticeTextFrameArt = 3500;
constexpr int kTextViewFlags = 0x2082;

// Runs an answer's operation with the dialog; without one the dialog closes. The operation is
// copied first: it may delete the dialog that holds it.
void Answer(CGump& dialog, const DialogAnswer& answer)
{
    if (!answer) {
        DeleteGumpCallback(dialog);
        return;
    }
    const DialogAnswer run = answer;
    // The dialog may be gone when the operation returns, so neither Answer nor its callers touch
    // it afterwards.
    run(dialog);
}

// The button's pictures have consecutive ids, with art + 2 for hovering: the OK button at 2074
// uses 2074 to 2076.
CButtonGump* AddButton(CGump* dialog, int x, int y, int art, GumpCallback action)
{
    auto* button = new CButtonGump(x, y, CButtonGump::kPush, 0, action, art, art + 1, false);
    button->hoverArt = art + 2;
    button->AddToParent(dialog, 0);
    return button;
}

// The gump's width and height must be set beforehand. A 400 x 300 window on an 800 x 600 picture
// lands at (200, 150).
void CentreOnScreen(CGump& gump)
{
    // Centred in what the screen shows, which can be less than the buffer before login.
    const auto [shownWidth, shownHeight] = ShownPictureSize();
    gump.x = gump.savedX = gump.iconX = shownWidth / 2 - gump.width / 2;
    gump.y = gump.savedY = gump.iconY = shownHeight / 2 - gump.height / 2;
}

} // namespace

// ---- CYesNoGump -----------------------------------------------------------------------------------------

CYesNoGump::CYesNoGump(std::string_view question, DialogAnswer ok, DialogAnswer cancel, CGump* dialogOwner)
    : owner(dialogOwner)
    , previousModal(ModalGump())
    , ok_(std::move(ok))
    , cancel_(std::move(cancel))
{
    RegisterOwnerDialog(this);
    debugName = "YesNo gump";
    const ArtSize size = GumpArtSize(kArt);
    width = size.width;
    height = size.height;
    rowPitch = width;
    CentreOnScreen(*this);
    GumpImage* image = AllocateFrame(0, width, height);
    ::DrawGumpArt(SpanCopyNonZero, kArt, 0, 0, image->View());
    // The question is cut at its box.
    DrawAsciiTextWrapped(
        33, 30, kQuestionFont, kDefaultTextHue, question, 115, image->View(), { 33, 30, 148, 63 }, 0, 0, false);
    okButton_ = AddButton(this, 100, 75, kOkArt, GumpAction(&CYesNoGump::OnOk));
    cancelButton_ = AddButton(this, 37, 75, kCancelArt, GumpAction(&CYesNoGump::OnCancel));
    // previousModal was read in the initialiser list, before this assignment; read afterwards it
    // would name the dialog itself.
    ModalGump() = this;
}

CYesNoGump::~CYesNoGump()
{
    UnregisterOwnerDialog(this);
    // If another gump has become modal since, it keeps the pointer. The covered gump may have gone
    // in the meantime, so it is checked before it is made modal again.
    if (ModalGump() == this)
        ModalGump() = previousModal && IsValidGump(previousModal) ? previousModal : nullptr;
}

void CYesNoGump::OnOk() { Answer(*this, ok_); }
void CYesNoGump::OnCancel() { Answer(*this, cancel_); }

// The whole rectangle counts, even where the art has no pixels. The right and bottom edges lie
// outside: px equal to width misses.
bool CYesNoGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

// ---- CUnicodeYesNoGump ------------------------------------------------------------------------------------

CUnicodeYesNoGump::CUnicodeYesNoGump(std::u16string_view text, DialogAnswer ok, CGump* dialogOwner)
    : owner(dialogOwner)
    , ok_(std::move(ok))
{
    RegisterOwnerDialog(this);
    debugName = "YesNo gump";
    width = kWidth;
    height = kHeight;
    rowPitch = width;
    CentreOnScreen(*this);
    GumpImage* image = AllocateFrame(0, width, height);
    DrawGumpArtFrame(kNoticeFrameArt, image->View(), false);
    // The inner frame is 380 x 250 from (10, 10) and ends at y 260, which leaves the strip below
    // it for the button.
    DrawGumpArtFrameRect(10, 10, width - 20, height - 50, kNoticeTextFrameArt, image->View(), false);
    view_ = new CRichTextGump(this, 0, kTextViewFlags);
    view_->SetRect(25, 30, width - 50, height - 100);
    view_->SetText(text, 1);
    // The button's size decides its place: one of 60 x 20 would stand at (170, 270), centred and
    // 10 pixels above the bottom edge.
    const ArtSize button = GumpArtSize(kOkArt);
    okButton_ = AddButton(this, (width - button.width) / 2, height - button.height - 10, kOkArt,
        GumpAction(&CUnicodeYesNoGump::OnOk));
}

// The modal pointer is compared first: a question opened later stays modal.
CUnicodeYesNoGump::~CUnicodeYesNoGump()
{
    UnregisterOwnerDialog(this);
    if (ModalGump() == this)
        ModalGump() = nullptr;
}

void CUnicodeYesNoGump::OnOk() { Answer(*this, ok_); }

bool CUnicodeYesNoGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }
