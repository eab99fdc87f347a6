/*
 * Runs the mahjong table window and its side panel, two top-level gumps that hold raw pointers to
 * each other and move, rise and close together. Table state comes in through Refresh, which sets
 * the child controls at once and marks the picture stale; the next draw, hit test or pixel read
 * renders it. Input goes the other way: handlers check whether the local player is seated or may
 * work the table, then call the game model. A seat pick spans two clicks: a panel button arms the
 * client's shared target mode, and a later release calls the callback that reads the pointer.
 * Either destructor takes the other window down, so the links are cut before a delete.
 */
#include "gumps/social/mahjong_board.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/session_commands.h"
#include "comms/messenger_notices.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/toggle_control.h"
#include "gumps/social/dice_gump.h"
#include "gumps/social/mahjong_game.h"
#include "gumps/social/mahjong_pieces.h"
#include "gumps/social/mahjong_text_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

// Set by the board's constructor and cleared by its destructor. Read it through GetMahjongBoard,
// which also checks that the gump is still valid.
CMahjongBoardGump* g_board = nullptr;

constexpr int kCheckArtOff = 11400;
constexpr int kCheckArtOn = 11410;
constexpr uint32_t kCheckTooltip = 1062707;
constexpr uint32_t kCoinsTooltip = 1062709;
constexpr uint32_t kDiceTooltip = 1062769;
constexpr uint32_t kLeaveText = 1062694;
constexpr int kDiceX = 515;
constexpr int kDiceY = 530;
constexpr int kCheckX = 495;
constexpr int kCheckY = 643;
// In pixels on either axis, and the move must exceed it: 4 is still a click on the coins, 5 starts
// a score transfer.
constexpr int kDragSlack = 4;
// The length of a seat's name and score strip. The 413 in Render is this 177 plus the 236 at which
// the coin rows end, so a change here must be made there too.
constexpr int kLabelWidth = 177;
constexpr int kLabelFont = 2;
constexpr uint16_t kLabelColour = 31710;
// The name colour of a player whose state is 1; the score beside it keeps the common colour.
constexpr uint16_t kWorkerColour = 32736;
// Where the left and bottom coin rows start along their side. Render draws from it and
// IsOnLocalCoins tests against it.
constexpr int kCoinRow = 235;
constexpr int kCoinEdge = 152;

// The panel.
constexpr int kButtonArt = 11390;
constexpr int kButtonHoverArt = 11391;
constexpr int kButtonPressedArt = 11392;
constexpr int kOptionOffArt = 9720;
constexpr int kOptionOnArt = 9723;
constexpr uint16_t kPanelTextColour = 1;

struct PanelButton {
    int y;
    uint32_t label;
    uint32_t tooltip;
    void (CMahjongInnerBoardGump::*action)();
};
// The position here is also the index in the panel's `buttons`, and the constructor loops over
// exactly four rows.
const PanelButton kPanelButtons[4] = {
    { 80, 1062700, 1062768, &CMahjongInnerBoardGump::OnFirstCommand },
    { 120, 1062702, 1062767, &CMahjongInnerBoardGump::OnSecondCommand },
    { 160, 1062705, 1062765, &CMahjongInnerBoardGump::OnFirstSeatCommand },
    { 200, 1062706, 1062766, &CMahjongInnerBoardGump::OnSecondSeatCommand },
};
struct PanelOption {
    int y;
    uint32_t label;
    uint32_t tooltip;
};
// The position is the option's bit: ShowOptions shifts by it, and OnChildChanged sends 1 for the
// first box and 2 for the second. Swapping rows would swap what the boxes mean.
const PanelOption kPanelOptions[2] = { { 430, 1062701, 1062764 }, { 470, 1062703, 1062708 } };
constexpr int kOptionX = 25;
constexpr int kOptionLabelX = 60;

// A string without a buffer becomes an empty one, because building a std::u16string from a null
// pointer is undefined.
std::u16string Cliloc(uint32_t number)
{
    CWideString text;
    GetClilocString(text, number);
    return text.GetBuffer() ? std::u16string(text.GetBuffer()) : std::u16string();
}

// Missing art reports no size, so the nominal board size stands in and the positions measured from
// the right and bottom edges stay on the board.
ArtSize BoardArtSize()
{
    ArtSize size = GumpArtSize(kMahjongBoardArt);
    if (size.width <= 0 || size.height <= 0)
        size = { kMahjongBoardSize, kMahjongBoardSize };
    return size;
}

bool IsSeatPick(TargetCallbackFunction callback)
{
    return callback == &PickMahjongSeatForFirstCommand || callback == &PickMahjongSeatForSecondCommand;
}

// A pick of the board's panel still waiting ends without an answer.
void CancelSeatPick()
{
    // Target mode is shared with the rest of the client, so a target that something else is
    // waiting for is left alone.
    if (!IsSeatPick(TargetCallback()))
        return;
    TargetCallback() = nullptr;
    LeaveTargetMode();
    SetCursorForKind(0);
}

// Nothing is sent yet. The next release on the board or the panel calls the callback through
// Release, and PickSeat then sends the command and ends target mode.
void StartSeatPick(TargetCallbackFunction callback)
{
    SetCursorForKind(39);
    EnterTargetMode();
    TargetCallback() = callback;
}

void PickSeat(int command)
{
    CMahjongBoardGump* board = GetMahjongBoard();
    CMahjongGame* game = board ? board->Game() : nullptr;
    if (!game || !game->MayLocalPlayerWorkTable())
        return;
    int x = 0, y = 0;
    // The seat comes from the pointer, not from the callback's object. The hot spot is in screen
    // coordinates and must be made local to the board, even when the release came from the panel.
    GetMouseHotSpot(x, y);
    board->ScreenToLocal(x, y);
    if (const int seat = PickMahjongSeatAt(x, y); seat >= 0)
        game->SendSeatCommand(command, seat);
    // Found or not, the pick is over: a release away from the board ends it quietly.
    SetCursorForKind(0);
    LeaveTargetMode();
    TargetCallback() = nullptr;
}

// The press, click and drag bookkeeping the board and its panel share.
void Press(MahjongPressState& press, CGump& gump, int px, int py)
{
    press.pressed = 1;
    gump.pressX = px;
    gump.pressY = py;
    CountPress(press.clickState, press.clickTime);
}

// Drops a lone press once it is too old to become a double click. The unsigned subtraction holds
// when the tick counter wraps: a press at 0xFFFFFFF0 checked at 0x10 is 32 ms old.
void ForgetExpiredClick(MahjongPressState& press)
{
    if (press.clickState == 1 && platform::GetTickCount32() - press.clickTime > platform::GetDoubleClickTime())
        press.clickState = 0;
}

// The release of the board or the panel: a pick that waits for the pointer takes it now.
void Release(MahjongPressState& press, CGump& gump)
{
    press.pressed = 0;
    press.onCoins = false;
    if (GetTargetModeState().active) {
        // The callback is copied before the call because PickSeat clears the shared slot while it
        // runs. It gets null for the object, which the seat picks ignore.
        if (TargetCallbackFunction answer = TargetCallback())
            answer(nullptr);
    }
    ReleaseMouseCaptureOf(&gump);
}

// The panel is not a child of the board, so it does not move along by itself and has to be placed
// again after each move.
void DragBoard(CMahjongBoardGump& board, int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    board.MoveBy(dx, dy, true);
    board.PlacePanel();
}

// Each byte becomes the character of the same number. Going through unsigned char matters: a
// signed 0xE9 would widen to 0xFFE9 instead of 0x00E9.
std::u16string Widen(const std::string& text)
{
    std::u16string out;
    for (unsigned char c : text)
        out.push_back(c);
    return out;
}

} // namespace

// ---- The board ----

CMahjongBoardGump::CMahjongBoardGump(uint32_t serial)
    : CGump(kOpenX, kOpenY, nullptr, nullptr, 1, kMahjongBoardSize, kMahjongBoardSize)
    , m_game(std::make_unique<CMahjongGame>(serial))
{
    debugName = "mahjong board gump";
    // The model points back at the board without owning it; DetachGame and the destructor clear
    // this link.
    m_game->board = this;
    g_board = this;

    // Checked until the local player's own seat record says otherwise; behind every piece.
    checkBox = new CToggleControl(kCheckX, kCheckY, kCheckArtOff, kCheckArtOn, 0, 0, "", true, 0, 0);
    checkBox->tooltipCliloc = static_cast<int32_t>(kCheckTooltip);
    checkBox->AddToParent(this);
    textPane = new CMahjongTextGump(this);
    textPane->AddToParent(this);
    panel = new CMahjongInnerBoardGump(this);
    // A null parent makes the panel a top-level gump beside the board, which is why the board's
    // destructor deletes it by hand.
    panel->AddToParent(nullptr);
    // The pieces go on back to front, so that they start in their drawing order.
    dealerGump = new CMahjongDealerIndicatorGump(&m_game->dealer);
    dealerGump->AddToParent(this);
    std::array<uint8_t, kMahjongTileCount> stack;
    // The list has the front tile first, so it is walked from its end: with 5, 9, 2 in the list,
    // tile 2 is added first and tile 5 last. `k` starts at the count and is lowered before use, so
    // an empty list adds nothing.
    for (size_t k = m_game->TilesInDrawingOrder(stack); k-- > 0;)
        (new CMahjongTileGump(m_game->tiles[stack[k]].get()))->AddToParent(this);
    dice = new CDiceGump(kDiceX, kDiceY, 2);
    dice->tooltipCliloc = static_cast<int32_t>(kDiceTooltip);
    // The dice on a table show what the server rolled: a double click only asks for a roll.
    dice->onActivate = [](CDiceGump&) { SendMahjongDiceRoll(); };
    dice->AddToParent(this);
    wallBreakGump = new CMahjongWallBreakIndicatorGump(&m_game->wallBreak);
    wallBreakGump->AddToParent(this);
    AddToParent(nullptr);
    // Needs the board's position and width, which the panel's place is worked out from.
    PlacePanel();
    m_game->RestackGumps();
}

CMahjongBoardGump::~CMahjongBoardGump()
{
    SetCursorForKind(0);
    // The pick's callback would otherwise stay armed with no board left to answer for.
    CancelSeatPick();
    if (g_board == this)
        g_board = nullptr;
    // Both directions of the link are cleared before the delete. Without that the panel's
    // destructor would find its board still valid and delete it a second time.
    if (CMahjongInnerBoardGump* controls = std::exchange(panel, nullptr); controls && IsValidGump(controls)) {
        controls->board = nullptr;
        delete controls;
    }
    if (CDiceGump* rolled = std::exchange(dice, nullptr); rolled && IsValidGump(rolled))
        delete rolled;
    if (CGump* open = std::exchange(notice, nullptr); open && IsValidGump(open))
        delete open;
    // Null after DetachGame, and then no leave message is sent. Otherwise the message goes out
    // while the model still exists, and the model lets go of the board before it is destroyed.
    if (m_game) {
        m_game->SendLeave();
        m_game->board = nullptr;
        m_game.reset();
    }
    dealerGump = nullptr;
    wallBreakGump = nullptr;
    textPane = nullptr;
    checkBox = nullptr;
}

// Moving the pointer out leaves the board without a game. Render, Refresh and the destructor allow
// for that and skip what needs one.
std::unique_ptr<CMahjongGame> CMahjongBoardGump::DetachGame()
{
    if (m_game)
        m_game->board = nullptr;
    return std::move(m_game);
}

void CMahjongBoardGump::Render()
{
    // Cleared before the work, so a frame that cannot be allocated is not tried again until the
    // next Refresh.
    m_pictureStale = false;
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    const platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, kMahjongBoardArt, 0, 0, view);
    const ArtSize board = BoardArtSize();
    const ArtSize coin = GumpArtSize(kMahjongCoinArt);
    const int W = board.width, H = board.height, w = coin.width, h = coin.height;
    // Three coins on each side. `i` counts from the left or top end and `n` from the opposite one:
    // for coins 30 wide the top row starts at W - 326, W - 296 and W - 266. The last argument
    // turns the art to face its side, and on the left and right sides the coin's width runs
    // downwards.
    for (int i = 0; i < 3; ++i) {
        const int n = 3 - i;
        ::DrawGumpArtOriented(SpanCopyNonZero, kMahjongCoinArt, W - n * w - 236, kCoinEdge, view, 2);
        ::DrawGumpArtOriented(SpanCopyNonZero, kMahjongCoinArt, i * w + kCoinRow, H - h - kCoinEdge, view, 0);
        ::DrawGumpArtOriented(SpanCopyNonZero, kMahjongCoinArt, kCoinEdge, i * w + kCoinRow, view, 3);
        ::DrawGumpArtOriented(SpanCopyNonZero, kMahjongCoinArt, W - h - 153, H - n * w - 236, view, 1);
    }
    if (!AreUnicodeFontsLoaded())
        LoadUnicodeFonts();
    // Without fonts or a game the table and its coins are still drawn, only the labels are left
    // out.
    if (!AreUnicodeFontsLoaded() || !m_game)
        return;
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(kLabelFont);
    const bool localSeated = m_game->IsLocalPlayerSeated();
    for (int seat = 0; seat < 4; ++seat) {
        const CMahjongPlayer* p = m_game->FindPlayerAtSeat(seat);
        std::u16string score = u"----";
        // The local player's own score shows whenever they are seated. The others show only while
        // option bit 0 is on, and stay as dashes otherwise.
        if (p && ((seat == kMahjongOwnSeat && localSeated) || (m_game->options & 1))) {
            // Enough for any 32-bit score: -2147483648 takes 11 characters and the terminator.
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", p->score);
            score = Widen(digits);
        }
        std::u16string name;
        // An empty seat shows three dashes, so it can be told from a seated player whose name is
        // empty, who shows question marks. Bit 0 of the name flags puts brackets around the name.
        if (!p || p->serial == 0) {
            name = u"[---]";
        } else {
            const std::u16string plain = Widen(p->Name());
            if (p->nameFlags & 1)
                name = plain.empty() ? u"[???]" : u"[" + plain + u"]";
            else
                name = plain.empty() ? u"???" : plain;
        }
        int scoreWidth = 0, scoreHeight = 0, scoreY = 0, nameWidth = 0, nameHeight = 0, nameY = 0;
        MeasureUnicodeText(score, scoreWidth, scoreHeight, scoreY);
        MeasureUnicodeText(name, nameWidth, nameHeight, nameY);
        // The taller of the two texts, and at least 1 so that the label bitmap has a row even when
        // both measure 0.
        const int f = std::max({ scoreHeight, nameHeight, 1 });
        // The label is drawn upright in its own bitmap and turned as a whole when it is copied to
        // the board.
        GumpImage label(kLabelWidth, f);
        const platform::SurfaceView labelView = label.View();
        const GumpRect labelClip { 0, 0, kLabelWidth, f };
        DrawUnicodeText(labelView, score, 0, scoreY, kLabelColour, labelClip);
        // Right-aligned in the strip: a name 100 wide starts at 77. One 200 wide starts at -23 and
        // the clip cuts off its beginning.
        DrawUnicodeText(labelView, name, kLabelWidth - nameWidth, nameY,
            p && p->state == 1 ? kWorkerColour : kLabelColour, labelClip);
        int lx = 0, ly = 0;
        // Seats 0 to 3 are the left, bottom, right and top sides. The strip stands about one coin
        // width clear of the coins: with W = 670 and w = 30 the top label covers 137 to 313 and
        // the first coin starts at 344. On the left and right sides the text height `f` is
        // measured across the board, hence W - f.
        switch (seat) {
        case 0:
            lx = kCoinEdge, ly = 4 * w + 234;
            break;
        case 1:
            lx = 4 * w + 234, ly = H - f - kCoinEdge;
            break;
        case 2:
            lx = W - f - kCoinEdge, ly = H - 4 * w - 413;
            break;
        default:
            lx = W - 4 * w - 413, ly = kCoinEdge;
            break;
        }
        // Turns seats 0, 1, 2, 3 into orientations 3, 0, 1, 2, the same ones the coins on those
        // sides are drawn with.
        BlitImageRowsOriented(SpanCopyNonZero, label.pixels.data(), { 0, 0, frame->width, frame->height }, kLabelWidth,
            f, lx, ly, frame->pixels.data(), frame->width, frame->height, (seat + 3) & 3);
    }
}

void CMahjongBoardGump::RenderIfStale()
{
    if (m_pictureStale)
        Render();
}

void CMahjongBoardGump::Draw(const GumpRect& clip)
{
    RenderIfStale();
    CGump::Draw(clip);
}

// A hit test can come before the first draw or just after a Refresh, so the picture is brought up
// to date first.
bool CMahjongBoardGump::ContainsPoint(int px, int py)
{
    RenderIfStale();
    return CGump::ContainsPoint(px, py);
}

uint16_t* CMahjongBoardGump::GetPixels()
{
    RenderIfStale();
    return CGump::GetPixels();
}

void CMahjongBoardGump::Refresh()
{
    // Marked before the check for a game, so the picture is also redrawn, without labels, once the
    // game is gone.
    m_pictureStale = true;
    if (!m_game)
        return;
    if (dice && IsValidGump(dice)) {
        dice->SetValue(0, m_game->die1, false);
        dice->SetValue(1, m_game->die2, true);
    }
    if (panel && IsValidGump(panel))
        panel->ShowOptions(m_game->options);
    // A player without a record at this table has no flag to show, and the box keeps its state.
    if (const CMahjongPlayer* local = m_game->FindLocalPlayer(); local && checkBox && IsValidGump(checkBox))
        checkBox->SetOn((local->flags & 1) != 0);
}

// Repeats the geometry of the bottom coin row in Render, edges inclusive, and must change with it.
// For coins 30 wide, x runs from 235 to 324.
bool CMahjongBoardGump::IsOnLocalCoins(int px, int py) const
{
    const ArtSize board = BoardArtSize();
    const ArtSize coin = GumpArtSize(kMahjongCoinArt);
    return px >= kCoinRow && px <= 3 * coin.width + kCoinRow - 1 && py >= board.height - coin.height - kCoinEdge
        && py <= board.height - kCoinEdge - 1;
}

void CMahjongBoardGump::PlacePanel()
{
    if (panel && IsValidGump(panel)) {
        panel->x = x + width;
        panel->y = y;
    }
}

void CMahjongBoardGump::StartScoreTransfer()
{
    const CMahjongPlayer* local = m_game ? m_game->FindLocalPlayer() : nullptr;
    if (!local)
        return;
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    auto* prompt = new CMahjongScoreAmountGump(hx, hy, local->score);
    prompt->AddToParent(nullptr);
    // The prompt hangs on the pointer by its centre until the button comes up.
    prompt->pressX = prompt->width / 2;
    prompt->pressY = prompt->height / 2;
    prompt->moving = 1;
    // The capture passes from the board to the prompt while the button is still down, so the same
    // drag goes on with the prompt.
    SetMouseCapture(prompt);
}

void CMahjongBoardGump::CreateScoreToken(int32_t amount)
{
    if (amount <= 0 || !m_game)
        return;
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    CMahjongScoreDragGump* token = m_game->scoreToken;
    // A token still on screen is reused with the new amount instead of opening a second one.
    if (token && IsValidGump(token)) {
        token->amount = amount;
    } else {
        token = new CMahjongScoreDragGump(m_game.get(), amount);
        token->AddToParent(nullptr);
    }
    token->x = hx;
    token->y = hy;
    token->BringToFront();
    token->pressX = token->width / 2;
    token->pressY = token->height / 2;
    // Set as if the token had been pressed at its centre and already dragged, so it follows the
    // pointer without a new press.
    token->buttonDown = 1;
    token->dragged = 1;
    SetMouseCapture(token);
}

void CMahjongBoardGump::ForgetNotice(const CGump* gone)
{
    // Compared first, so that a late call from an older notice does not drop a newer one.
    if (notice == gone)
        notice = nullptr;
}

void CMahjongBoardGump::BringToFront(int keepFocus)
{
    CGump::BringToFront(keepFocus);
    // The qualified call skips the panel's own override, which raises the board in turn; a plain
    // call would recurse without end.
    if (panel && IsValidGump(panel))
        panel->CGump::BringToFront(keepFocus);
}

void CMahjongBoardGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    Press(press, *this, px, py);
    // Decided once, at the press, because the pointer may have left the coins by the time the move
    // passes the slack.
    press.onCoins = IsOnLocalCoins(px, py);
}

void CMahjongBoardGump::HandleCapturedMouseMove(int px, int py)
{
    if (!press.pressed)
        return;
    // A seated player's press on the coins does not move the board, even within the slack. For
    // anyone else the coins are just board to drag.
    if (press.onCoins && m_game && m_game->IsLocalPlayerSeated()) {
        if (std::abs(px - pressX) > kDragSlack || std::abs(py - pressY) > kDragSlack) {
            // The press ends here because the prompt is about to take the capture. Left set, it
            // would make later moves drag the board or open another prompt.
            press.pressed = 0;
            press.onCoins = false;
            press.clickState = 0;
            StartScoreTransfer();
        }
        return;
    }
    DragBoard(*this, px - pressX, py - pressY);
}

void CMahjongBoardGump::OnMouseTick() { ForgetExpiredClick(press); }

void CMahjongBoardGump::OnLeftButtonUp(int, int) { Release(press, *this); }

void CMahjongBoardGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    // A second right click raises the notice already open instead of stacking another.
    if (notice && IsValidGump(notice)) {
        notice->BringToFront(1);
        return;
    }
    notice = new CMessengerNoticeGump(this, 215, 260, 240, 140, 0, Cliloc(kLeaveText), 3);
}

bool CMahjongBoardGump::OnDialogResult(int code, const char16_t*, int)
{
    if (code != 0)
        return true;
    // The notice is the caller here, so it is forgotten first; otherwise the board's destructor
    // would delete it in the middle of its own call. After the delete no member may be touched,
    // and the false return is all that is left to do.
    notice = nullptr;
    delete this;
    return false;
}

void CMahjongBoardGump::OnMouseMove(int, int) { ShowMahjongCursor(); }

void CMahjongBoardGump::OnChildChanged(CGump* child)
{
    // Only a seated player has a flag to set, so a click by an onlooker goes no further.
    if (child == checkBox && checkBox && m_game && m_game->IsLocalPlayerSeated())
        m_game->SetLocalPlayerFlag(checkBox->IsOn());
}

CWideString& CMahjongBoardGump::GetToolTipString(CWideString& out, int px, int py)
{
    if (IsOnLocalCoins(px, py))
        GetClilocString(out, kCoinsTooltip);
    else
        out.Assign(u"");
    return out;
}

// ---- The control panel ----

CMahjongInnerBoardGump::CMahjongInnerBoardGump(CMahjongBoardGump* owner)
    : board(owner)
{
    debugName = "mahjong board gump";
    const ArtSize art = GumpArtSize(kMahjongPanelArt);
    width = art.width;
    height = art.height;
    rowPitch = width;
    // Shown from the first frame on, once it is known who may work the table.
    visible = false;
    for (size_t i = 0; i < 4; ++i) {
        const PanelButton& b = kPanelButtons[i];
        auto* button = new CTextButtonGump(
            19, b.y, CButtonGump::kPush, 0, GumpAction(b.action), kButtonArt, kButtonPressedArt, false);
        button->hoverArt = kButtonHoverArt;
        button->labelColour = kLabelColour;
        button->SetLabelFromCliloc(b.label);
        button->tooltipCliloc = static_cast<int32_t>(b.tooltip);
        button->AddToParent(this);
        buttons[i] = button;
    }
    for (size_t i = 0; i < 2; ++i) {
        const PanelOption& option = kPanelOptions[i];
        auto* box = new CToggleControl(kOptionX, option.y, kOptionOffArt, kOptionOnArt, 0, 0, "", false, 0, 0);
        box->tooltipCliloc = static_cast<int32_t>(option.tooltip);
        box->AddToParent(this);
        optionBoxes[i] = box;
    }
}

CMahjongInnerBoardGump::~CMahjongInnerBoardGump()
{
    SetCursorForKind(0);
    CancelSeatPick();
    // When the board goes first it has already cleared `board`, and nothing happens here. When the
    // panel is closed on its own it takes the board along, after clearing the board's link so that
    // this panel is not deleted twice.
    if (CMahjongBoardGump* owner = std::exchange(board, nullptr); owner && IsValidGump(owner)) {
        owner->panel = nullptr;
        delete owner;
    }
}

void CMahjongInnerBoardGump::RenderIfNone()
{
    // One rendering is enough: the art and labels do not depend on the table's state, and the
    // buttons and boxes are separate children.
    if (GetFrame(0))
        return;
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    const platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, kMahjongPanelArt, 0, 0, view);
    const UnicodeTextStateScope keep;
    const GumpRect clip { 0, 0, width, height };
    for (const PanelOption& option : kPanelOptions)
        DrawUnicodeText(view, Cliloc(option.label), kOptionLabelX, option.y, kPanelTextColour, clip);
}

void CMahjongInnerBoardGump::Draw(const GumpRect& clip)
{
    RenderIfNone();
    CGump::Draw(clip);
}

bool CMahjongInnerBoardGump::ContainsPoint(int px, int py)
{
    RenderIfNone();
    return CGump::ContainsPoint(px, py);
}

uint16_t* CMahjongInnerBoardGump::GetPixels()
{
    RenderIfNone();
    return CGump::GetPixels();
}

void CMahjongInnerBoardGump::ShowOptions(uint32_t options)
{
    // Box 0 shows bit 0 and box 1 bit 1: options of 2 leave the first off and turn the second on.
    for (size_t i = 0; i < 2; ++i)
        if (optionBoxes[i] && IsValidGump(optionBoxes[i]))
            optionBoxes[i]->SetOn((options >> i) & 1);
}

void CMahjongInnerBoardGump::SaveBackground(const GumpRect& clip)
{
    if (board && IsValidGump(board)) {
        const CMahjongGame* game = board->Game();
        // Worked out anew on each call, so gaining or losing the right to work the table shows or
        // hides the panel without a message to it. Both steps come before the base call, which
        // then uses the current visibility and place.
        visible = game && game->MayLocalPlayerWorkTable();
        board->PlacePanel();
    }
    CGump::SaveBackground(clip);
}

void CMahjongInnerBoardGump::BringToFront(int keepFocus)
{
    CGump::BringToFront(keepFocus);
    if (board && IsValidGump(board))
        board->CGump::BringToFront(keepFocus);
}

void CMahjongInnerBoardGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    Press(press, *this, px, py);
}

// Dragging the panel moves the board by the same distance, and DragBoard then puts the panel back
// at the board's edge.
void CMahjongInnerBoardGump::HandleCapturedMouseMove(int px, int py)
{
    if (press.pressed && board && IsValidGump(board))
        DragBoard(*board, px - pressX, py - pressY);
}

void CMahjongInnerBoardGump::OnMouseTick() { ForgetExpiredClick(press); }

void CMahjongInnerBoardGump::OnLeftButtonUp(int, int) { Release(press, *this); }

void CMahjongInnerBoardGump::OnRightButtonUp(int px, int py)
{
    ReleaseMouseCaptureOf(this);
    // A right click on the panel counts as one on the board and brings up the leave notice.
    if (board && IsValidGump(board))
        board->OnRightButtonUp(px, py);
}

void CMahjongInnerBoardGump::OnMouseMove(int, int) { ShowMahjongCursor(); }

void CMahjongInnerBoardGump::OnChildChanged(CGump* child)
{
    CMahjongGame* game = board && IsValidGump(board) ? board->Game() : nullptr;
    if (!game || !game->MayLocalPlayerWorkTable())
        return;
    // The 1 and 2 are the values of the bits that ShowOptions reads back into the same two boxes.
    if (child == optionBoxes[0])
        game->SetOption(1, optionBoxes[0]->IsOn());
    else if (child == optionBoxes[1])
        game->SetOption(2, optionBoxes[1]->IsOn());
}

namespace {
// The one check behind all four buttons: null when the board or its game is gone or the player may
// not work the table.
CMahjongGame* WorkableGame(CMahjongInnerBoardGump& panel)
{
    CMahjongGame* game = panel.board && IsValidGump(panel.board) ? panel.board->Game() : nullptr;
    return game && game->MayLocalPlayerWorkTable() ? game : nullptr;
}
} // namespace

void CMahjongInnerBoardGump::OnFirstCommand()
{
    if (CMahjongGame* game = WorkableGame(*this))
        game->SendPanelCommand(kMahjongPanelCommand1);
}

void CMahjongInnerBoardGump::OnSecondCommand()
{
    if (CMahjongGame* game = WorkableGame(*this))
        game->SendPanelCommand(kMahjongPanelCommand2);
}

void CMahjongInnerBoardGump::OnFirstSeatCommand()
{
    // The game is only tested here; PickSeat looks it up and checks the right again, since both
    // can change before the seat is clicked.
    if (WorkableGame(*this))
        StartSeatPick(&PickMahjongSeatForFirstCommand);
}

void CMahjongInnerBoardGump::OnSecondSeatCommand()
{
    if (WorkableGame(*this))
        StartSeatPick(&PickMahjongSeatForSecondCommand);
}

// ---- The open board ----

CMahjongBoardGump* GetMahjongBoard() { return g_board && IsValidGump(g_board) ? g_board : nullptr; }

void OpenMahjongBoard(uint32_t serial)
{
    // One board at a time: a request for another table is ignored while one is open.
    if (GetMahjongBoard())
        return;
    // The board files itself among the top-level gumps and in the global.
    new CMahjongBoardGump(serial);
}

void RefreshMahjongBoard()
{
    if (CMahjongBoardGump* board = GetMahjongBoard())
        board->Refresh();
}

void CloseMahjongBoard()
{
    if (CMahjongBoardGump* board = GetMahjongBoard())
        delete board;
}

void CloseMahjongBoardQuietly()
{
    CMahjongBoardGump* board = GetMahjongBoard();
    if (!board)
        return;
    // The model goes first, so the board's destructor finds none and sends no leave message.
    board->DetachGame().reset();
    delete board;
}

void CloseMahjongBoardOfTable(uint32_t serial)
{
    // The serial must match, so another table leaving the world does not close this board. The
    // close is the ordinary one, with the leave message.
    if (const CMahjongGame* game = GetMahjongGame(); game && game->serial == serial)
        CloseMahjongBoard();
}

void ShowMahjongCursor() { SetCursorKind(GetTargetModeState().active ? kCursorTarget : kCursorNormal); }

// These two differ only in the command they pass on. Being separate functions also lets IsSeatPick
// recognise them by address.
void PickMahjongSeatForFirstCommand(CWorldObject*) { PickSeat(kMahjongSeatCommand1); }
void PickMahjongSeatForSecondCommand(CWorldObject*) { PickSeat(kMahjongSeatCommand2); }
