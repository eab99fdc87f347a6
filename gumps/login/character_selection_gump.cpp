/*
 * Builds the character selection window and the two dialogs opened from it. Filled rows stay
 * packed from row 0 up to count_, and slots_ holds the server's slot value for the same row
 * number, so row and slot may differ. Logging in and deleting both start from selected_ and treat
 * an empty name as "no character there". The dialogs keep no row of their own: on confirmation
 * they look the window up again and read its selection. Their destructors make the window visible
 * again, so any code that wants it hidden must hide it after the dialog is deleted.
 */
#include "gumps/login/character_selection_gump.h"

#include <algorithm>

#include "app/login_steps.h"
#include "app/session.h"
#include "app/server_config_sync.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/toggle_control.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/profession_gump.h"
#include "gumps/login/start_map_gump.h"
#include "net/message_builders.h"
#include "net/net_socket.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

constexpr const char* kNoCharacterToLogin = "No character to login with.";
constexpr const char* kNoCharacterToDelete = "No character to delete.";

// Negative sizes are raised to 0, so a layout computed from W and H does not shrink below its
// fixed parts.
void FrameArtSize(int& w, int& h)
{
    GetGumpArtSize(2600, w, h);
    w = std::max(w, 0);
    h = std::max(h, 0);
}

// The character password the server listed for that slot value ("" when none).
std::string CharacterPasswordOfSlot(int slot)
{
    // Matches on the index stored in the table row, not on its position. The slot >= 0 test keeps
    // a row without a character (-1) from matching a table row that also has a negative index.
    for (const CharacterSlot& row : GetLoginTables().slots)
        if (row.index == slot && slot >= 0)
            return row.password;
    return std::string();
}

// Runs from the dialogs' destructors, when the selection window may already be gone, hence the
// null test.
void ShowSelection()
{
    if (CLoginGump* selection = LoginGumpGlobal())
        selection->visible = true;
}

} // namespace

// ---- The character selection ------------------------------------------------------------------------

CLoginGump::CLoginGump()
    : CGump(0, 0, nullptr, nullptr, 1, 640, 480)
{
    debugName = "Login gump";
    artId = 1100;
    int W = 0, H = 0;
    FrameArtSize(W, H);
    GumpImage* image = AllocateFrame(0, 640, 480);
    DrawGumpArtFrameRect(160, 70, 2 * W + 320, 2 * H + 300, 2600, image->View(), false);

    AddLabel(this, "Character Selection", W + 220, H + 60, 320, 30, 2, 847);

    // -1 means no character, because 0 is a valid slot value.
    slots_.fill(-1);
    // All six rows are created hidden, with tops at 150, 190 and so on to 350. AddCharacter only
    // fills and shows them, so the rest of the class can use rows_ without null tests.
    for (int k = 0; k < kRows; ++k) {
        auto* row = new CFramedInputControl(W + 180, 150 + 40 * k, 280, 30, 0, 30, 5, 902, true, false, false);
        row->readOnly = true;
        row->centred = true;
        row->hoverHue = 696;
        row->selectedHue = 35;
        row->leftMargin = 22;
        row->topMargin = 0;
        row->tooltipCliloc = 100023;
        row->visible = false;
        row->Render();
        row->AddToParent(this, 0);
        rows_[static_cast<size_t>(k)] = row;
    }
    // Clamping keeps the remembered number a valid index into rows_, for example 7 becomes 5. The
    // row may still be empty, which the login and delete handlers check for.
    selected_ = std::clamp(GetSession().currentSlot, 0, kRows - 1);
    rows_[static_cast<size_t>(selected_)]->selected = true;
    rows_[static_cast<size_t>(selected_)]->Render();

    // This button is kept in a member because AddCharacter and RemoveCharacter switch its
    // visibility with the row count.
    new_ = AddPushButton(this, W + 180, 395, 5533, 5535, 5534, 100025, GumpAction(&CLoginGump::OnNewCharacter));
    AddPushButton(this, W + 398, 395, 5530, 5532, 5531, 100024, GumpAction(&CLoginGump::OnDelete));
    login_ = AddPushButton(this, 610, 435, 5540, 5542, 5541, 100027, GumpAction(&CLoginGump::OnLogin));
    relogin_ = AddPushButton(this, 586, 435, 5537, 5539, 5538, 100026, GumpAction(&CLoginGump::OnRelogin));

    // Without server files configToggle_ stays null, so later uses must test it.
    if (CServerConfigSync::UsesServerFiles()) {
        configToggle_ = new CToggleControl(
            200, 420, 210, 211, 1, 902, "", CServerConfigSync::GetLoginConfigFlag() != 0, 210, 211);
        configToggle_->AddToParent(this, 0);
        // The toggle's own label is empty: what it switches is written beside it.
        CWideString label;
        GetClilocString(label, 1043323);
        const platform::SurfaceView view = image->View();
        if (const char16_t* text = label.GetBuffer())
            DrawUnicodeText(view, text, 230, 420, 0x7BDE, view.Clip());
    }
    AddLoginScreenButtons(this);
}

// The shared pointer is cleared only while it still names this window, so a newer window
// registered there is not lost.
CLoginGump::~CLoginGump()
{
    if (LoginFlowGumps().characterSelection == this)
        LoginFlowGumps().characterSelection = nullptr;
}

// Any row outside the filled ones, including -1, gives an empty string. The callers use that as
// their single test for "no character here".
std::string CLoginGump::NameOfRow(int row) const
{
    if (row < 0 || row >= count_)
        return std::string();
    return rows_[static_cast<size_t>(row)]->GetText();
}

// Names are appended in call order. An empty name takes no row, and a name that arrives when six
// rows are filled is dropped.
void CLoginGump::AddCharacter(std::string_view name, int slot)
{
    if (name.empty())
        return;
    if (count_ < kRows) {
        CFramedInputControl* row = rows_[static_cast<size_t>(count_)];
        row->SetText(name);
        row->visible = true;
        row->tooltipCliloc = 100022;
        row->Render();
        if (KeyboardFocusGump() == row)
            row->OnKey(0xE023);
        slots_[static_cast<size_t>(count_)] = slot;
        ++count_;
    }
    // The sixth character hides the New button; RemoveCharacter shows it again once a row is free.
    if (count_ >= kRows && new_)
        new_->visible = false;
}

int CLoginGump::RemoveCharacter(int slot)
{
    int found = -1;
    for (int i = 0; i < count_; ++i)
        if (slots_[static_cast<size_t>(i)] == slot) {
            found = i;
            break;
        }
    // An unknown slot value changes nothing and returns the present count.
    if (found < 0)
        return count_;
    // Closes the gap by copying name and slot together, so the two stay paired. With slots 0, 2, 4
    // and slot 2 removed, row 1 takes the name and slot of row 2, then row 2 is emptied and count_
    // becomes 2. selected_ is a row number and does not follow a character that moves.
    for (int i = found; i + 1 < count_; ++i) {
        CFramedInputControl* row = rows_[static_cast<size_t>(i)];
        row->SetText(rows_[static_cast<size_t>(i + 1)]->GetText());
        row->tooltipCliloc = 100023;
        row->Render();
        slots_[static_cast<size_t>(i)] = slots_[static_cast<size_t>(i + 1)];
    }
    // A match was found, so count_ is at least 1 and this index is valid.
    CFramedInputControl* last = rows_[static_cast<size_t>(count_ - 1)];
    last->SetText("");
    last->Render();
    slots_[static_cast<size_t>(count_ - 1)] = -1;
    last->readOnly = true;
    last->visible = false;
    --count_;
    if (count_ < kRows && new_)
        new_->visible = true;
    return count_;
}

// Compares pointers. Other children, such as the buttons and the toggle, give -1, which the
// callers take as "not a row".
int CLoginGump::RowOf(const CGump* child) const
{
    for (int k = 0; k < kRows; ++k)
        if (rows_[static_cast<size_t>(k)] == child)
            return k;
    return -1;
}

// Ignoring negative rows lets callers pass the result of RowOf straight in. The old and the new
// row are both rendered again, since changing the selected flag alone does not redraw them.
void CLoginGump::SelectRow(int row)
{
    if (row < 0 || row == selected_)
        return;
    rows_[static_cast<size_t>(selected_)]->selected = false;
    rows_[static_cast<size_t>(selected_)]->Render();
    selected_ = row;
    rows_[static_cast<size_t>(row)]->selected = true;
    rows_[static_cast<size_t>(row)]->Render();
}

void CLoginGump::OnChildPressed(CGump* child)
{
    SelectRow(RowOf(child));
    // The rows are read-only and take no focus, and the press brought this window to the front,
    // which let go of the focus: the window takes it back so that Enter and Escape still reach it.
    if (RowOf(child) >= 0 && IsValidGump(this) && visible)
        SetKeyboardFocus(this);
}

// Releasing the button on a named row selects it and logs in at once, with no separate press of
// the login button; on a row without a name it starts character creation.
void CLoginGump::OnChildReleased(CGump* child)
{
    const int row = RowOf(child);
    if (row < 0)
        return;
    SelectRow(row);
    if (!NameOfRow(row).empty()) {
        // The toggle is stored before OnLogin, because this window may no longer exist when that
        // call returns.
        if (configToggle_ && CServerConfigSync::UsesServerFiles())
            CServerConfigSync::SetLoginConfigFlag(configToggle_->IsOn() ? 1 : 0);
        OnLogin();
    } else {
        OnNewCharacter();
    }
}

void CLoginGump::OnLogin()
{
    ReleaseKeyboardFocus();
    const std::string name = NameOfRow(selected_);
    if (name.empty()) {
        visible = false;
        ShowMessageBox(kNoCharacterToLogin, this);
        return;
    }
    const int slot = slots_[static_cast<size_t>(selected_)];
    // A character with a listed password gets the password box, whose OnOk continues the login.
    // Any other character is played right away with an empty password.
    if (!CharacterPasswordOfSlot(slot).empty())
        (new CPlayCharGump(name))->AddToParent(nullptr, 0);
    else
        PlayCharacterRow(selected_, slot, name, "");
    // PlayCharacterRow may have destroyed this window, so the member is touched only after the
    // validity test.
    if (IsValidGump(this))
        visible = false;
}

void CLoginGump::OnNewCharacter()
{
    // The limit is tested here as well as through the hidden New button, and the window stays
    // visible in this case.
    if (count_ >= kRows) {
        ShowMessageBox("You already have the maximum number of characters.");
        return;
    }
    visible = false;
    // An earlier profession window is removed first so that two do not exist together; deleting a
    // null pointer does nothing.
    delete LoginFlowGumps().profession;
    (new CProfessionGump)->AddToParent(nullptr, 0);
}

void CLoginGump::OnDelete()
{
    // The window is hidden before the name is checked. When the confirmation box opens, its
    // destructor brings the window back.
    visible = false;
    const std::string name = NameOfRow(selected_);
    if (name.empty()) {
        ShowMessageBox(kNoCharacterToDelete, this);
        return;
    }
    (new CDeleteCharGump(name))->AddToParent(nullptr, 0);
}

void CLoginGump::OnRelogin() { Relogin(this); }
void CLoginGump::OnEscapeKey() { CancelToMainMenu(this); }

// The whole rectangle takes the mouse, whatever the frame shows at that point, unlike the password
// box, which tests its pixels.
bool CLoginGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }
void CLoginGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }
void CLoginGump::OnRightButtonUp(int, int) { SetMouseCapture(nullptr); }

void CLoginGump::OnMouseMove(int px, int py)
{
    for (CFramedInputControl* row : rows_)
        row->Render();
    CGump::OnMouseMove(px, py);
}

// Only Enter (13) and Escape (27) act. Other codes are dropped here and not passed to the base
// class.
void CLoginGump::OnKey(int code)
{
    if (code == 13)
        OnEnterKey();
    else if (code == 27)
        OnEscapeKey();
}

// ---- The password box -------------------------------------------------------------------------------

CPlayCharGump::CPlayCharGump(std::string_view name)
{
    debugName = "PlayChar gump";
    x = 121;
    y = 102;
    const platform::SurfaceView view = SizeToArtBackground(this, 1140)->View();
    // Read after the call that sizes the box to its background, since the wrapping width and the
    // clip rectangle depend on them.
    const int w = width, h = height;
    const platform::SurfaceRect whole { 0, 0, w, h };
    int tw = 0, th = 0, baseline = 0;
    MeasureAsciiText(2, "Password", tw, th, baseline);
    DrawAsciiText(60, 125 + baseline, 2, 902, "Password", view, whole);
    const std::string question = "Play as " + std::string(name) + "?";
    // Leaves 60 pixels free on both sides: a box 300 wide wraps at 180. The lower bound of 1 keeps
    // the width positive for narrow art.
    DrawAsciiTextWrapped(60, 50, 2, 902, question, std::max(1, w - 120), view, whole, 0, 0, false);

    password_ = new CInputControl(60, 130, 1141, 1141, 0, 30, 1, 902, true, false, 0);
    password_->hoverArt = 1142;
    password_->selectedArt = 1143;
    password_->leftMargin = 12;
    password_->topMargin = 5;
    password_->password = true;
    password_->selected = true;
    password_->Render();
    password_->AddToParent(this, 0);
    // Typing goes to the password field without a click first.
    SetKeyboardFocus(password_);

    AddPushButton(this, 117, 190, 1147, 1148, 1149, 0, GumpAction(&CPlayCharGump::OnOk));
    AddPushButton(this, 204, 190, 1144, 1145, 1146, 0, GumpAction(&CPlayCharGump::OnCancel));
}

// OK, Cancel, Escape and the right button all end by deleting the box, so this one place restores
// the selection window.
CPlayCharGump::~CPlayCharGump() { ShowSelection(); }

// Pixels with value 0 count as outside, so the box takes the mouse only where its frame is
// painted.
bool CPlayCharGump::ContainsPoint(int px, int py)
{
    const GumpImage* frame = GetFrame(0);
    return frame && frame->At(px, py) != 0;
}

void CPlayCharGump::OnRightButtonUp(int, int)
{
    SetMouseCapture(nullptr);
    delete this;
}

void CPlayCharGump::OnOk()
{
    CLoginGump* selection = LoginGumpGlobal();
    const int row = selection ? selection->SelectedRow() : -1;
    const std::string name = selection ? selection->NameOfRow(row) : std::string();
    // A non-empty name also proves that selection is not null, which the slot lookup below relies
    // on.
    if (name.empty()) {
        visible = false;
        ShowMessageBox(kNoCharacterToLogin, this);
        return;
    }
    const std::string password = password_->GetText();
    const int slot = selection->SlotOfRow(row);
    // The password, slot, row and name are copied to locals before this point, because the field
    // dies with the box. No member may be used after it.
    delete this;
    PlayCharacterRow(row, slot, name, password);
}

// ---- The deletion confirmation ----------------------------------------------------------------------

CDeleteCharGump::CDeleteCharGump(std::string_view name)
{
    debugName = "DeleteChar gump";
    int W = 0, H = 0;
    FrameArtSize(W, H);
    // The inside of the frame is a fixed 268 by 124, with the corner art added on both sides.
    // Corners of 30 by 30 give a box of 328 by 184, centred on the 640 by 480 screen at 156, 148.
    width = 2 * W + 268;
    height = 2 * H + 124;
    x = (640 - width) / 2;
    y = (480 - height) / 2;
    GumpImage* image = AllocateFrame(0, width, height);
    const platform::SurfaceView view = image->View();
    DrawGumpArtFrame(2600, view, false);
    const std::string question = "Permanently delete " + std::string(name) + "?";
    // The clip rectangle is the area inside the frame, so a long name cannot paint over the
    // border.
    DrawAsciiTextWrapped(60, 50, 2, 902, question, std::max(1, width - 120), view,
        platform::SurfaceRect { W, H, W + 268, H + 124 }, 0, 0, true);
    int bw = 0, bh = 0;
    GetGumpArtSize(1150, bw, bh);
    const int by = height - 2 * bh;
    // The pair spans four button widths, with two of them as the gap. For a width of 328 and
    // buttons 60 wide, OK starts at 44 and Cancel at 224, leaving 44 free at each end.
    const int okX = (width - 4 * bw) / 2;
    AddPushButton(this, okX, by, 1153, 1155, 1154, 0, GumpAction(&CDeleteCharGump::OnConfirm));
    AddPushButton(this, okX + 3 * bw, by, 1150, 1152, 1151, 0, GumpAction(&CDeleteCharGump::OnCancel));
}

CDeleteCharGump::~CDeleteCharGump() { ShowSelection(); }

void CDeleteCharGump::OnRightButtonUp(int, int)
{
    SetMouseCapture(nullptr);
    delete this;
}

void CDeleteCharGump::OnConfirm() { OnDeleteCharConfirmed(this); }

// Deletes the box on both paths, so a caller must not use it after this returns.
void OnDeleteCharConfirmed(CDeleteCharGump* box)
{
    CLoginGump* selection = LoginGumpGlobal();
    const int row = selection ? selection->SelectedRow() : -1;
    if (!selection || selection->NameOfRow(row).empty()) {
        ShowMessageBox(kNoCharacterToDelete);
        delete box;
        return;
    }
    DeleteLoginWaitBox();
    // The box's destructor shows the selection window, so the hiding at the end of this function
    // has to come later; the other way round the list would reappear.
    delete box;
    ShowLoginWaitBox("Deleting character... ", selection, false);
    // The request carries the slot value and not the row number: with slots 0, 2, 4, row 1 sends
    // 2. Nothing is sent if the builder reports failure. The row itself stays in the list here;
    // RemoveCharacter is a separate step.
    std::array<uint8_t, 48> buffer {};
    if (BuildDeleteCharacterMessage(
            buffer, "", static_cast<uint32_t>(selection->SlotOfRow(row)), GetLocalIPv4Address()))
        SendGameMessage(buffer);
    selection->visible = false;
}
