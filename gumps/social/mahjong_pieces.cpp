/*
 * Draws the mahjong pieces from their records and turns mouse gestures into calls on the table's
 * model. A piece's record and gump point at each other; constructors set the link and destructors
 * clear it. Data comes in through Update, which takes the record's place and art, with tiles
 * gliding there and painting late. Gestures go the other way: a permission check, a drag under the
 * placement rules, then on release a model call if the place changed or a restack if not. For
 * points, the amount prompt asks the board for a token, and releasing it picks the receiving seat.
 */
#include "gumps/social/mahjong_pieces.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/mahjong_game.h"
#include "platform/clock.h"
#include "render/art.h"
#include "render/spans.h"

namespace {

constexpr uint32_t kDealerTooltip = 1062710; // + ((value - 1) & 3)
constexpr uint32_t kWallBreakTooltip = 1062770;
constexpr int kEnter = 13;

// Adding 7 and clearing the low three bits gives the next multiple: 20 becomes 24, and 24 stays
// 24.
int RoundUpTo8(int value) { return (value + 7) & ~7; }

// The gump art turned the way the piece faces: direction 1 shows it unturned.
int TurnsForDirection(int direction) { return (direction - 1) & 3; }

// A piece's size for one art: the art's, swapped for directions 0 and 2, with its rows rounded up
// to a multiple of 8 pixels.
void SizePiece(CGump& piece, int art, int direction)
{
    const ArtSize size = GumpArtSize(art);
    const MahjongSize laid = GetMahjongFootprint(direction, size.width, size.height);
    piece.width = laid.width;
    piece.height = laid.height;
    // Only the pitch is rounded; the width stays exact. Art of 20 x 30 facing direction 0 is laid
    // 30 x 20 with a pitch of 32.
    piece.rowPitch = RoundUpTo8(laid.width);
}

// Redraws a sized piece's bitmap with its art, turned the way the piece faces.
void PaintPiece(CGump& piece, int art, int direction)
{
    // The frame takes its dimensions from the pitch and height already on the piece, so SizePiece
    // must have run for the same art and direction.
    GumpImage* frame = piece.AllocateFrame(0, piece.rowPitch, piece.height);
    if (const ArtSize size = GumpArtSize(art); !frame || size.width <= 0 || size.height <= 0)
        return;
    ::DrawGumpArtOriented(SpanCopyNonZero, art, 0, 0, frame->View(), TurnsForDirection(direction));
}

void DrawPiece(CGump& piece, int art, int direction)
{
    SizePiece(piece, art, direction);
    PaintPiece(piece, art, direction);
}

bool HasArt(int art) { return GumpArtSize(art).width > 0; }

// Looked up on each call and possibly null. The handlers below use the result unchecked only after
// MayTouch or MayWorkTable has passed in the same call.
CMahjongGame* TableGame() { return GetMahjongGame(); }

// The gate for moving, turning and advancing the markers; with no table open nobody may.
bool MayWorkTable()
{
    const CMahjongGame* game = TableGame();
    return game && game->MayLocalPlayerWorkTable();
}

// A held press carries the piece: it comes to the front, follows the pointer and is no click any
// more. The board keeps the piece on itself (each piece's drop rule); a screen clamp would keep it
// from the board's far strips in a small window.
void FollowPress(CIconGump& piece, int px, int py)
{
    piece.BringToFront();
    // Moves by the pointer's distance from the press point: pressed at (5, 5) and now at (12, 9),
    // the piece goes 7 right and 4 down.
    piece.MoveBy(px - piece.pressX, py - piece.pressY, false);
    piece.dragged = 1;
    piece.clickState = 0;
}

// A marker of w x h, turned by `direction`, put on the board where it lies; returns the place.
MahjongPlace SnapMarker(CIconGump& marker, int direction, int w, int h)
{
    // A grid of 1 leaves the marker on any unit, so only the clamp to the board can shift it. A
    // dealer marker 40 wide at x 650 comes back to 630, because 630 + 40 is the board's 670.
    const MahjongPlace place = MahjongSnapToBoard(direction, w, h, 1, 1, { marker.x, marker.y, 0 });
    marker.x = place.x;
    marker.y = place.y;
    return place;
}

} // namespace

// ---- Tiles ----

CMahjongTileGump::CMahjongTileGump(CMahjongTile* record)
    : CIconGump(record ? record->x : 0, record ? record->y : 0)
    , tile(record)
{
    debugName = "mahjong tile gump";
    if (tile)
        tile->gump = this;
    // This settles the size only; the first draw or pixel request paints the picture.
    Rebuild();
}

CMahjongTileGump::~CMahjongTileGump()
{
    // The record can outlive its gump, so its link is cleared rather than left dangling.
    if (tile)
        tile->gump = nullptr;
}

void CMahjongTileGump::Rebuild()
{
    if (!tile)
        return;
    int art = tile->FaceUp() ? kMahjongTileBackArt + tile->face : kMahjongTileBackArt;
    // A face the art files do not have shows the back rather than nothing at all.
    if (art != kMahjongTileBackArt && !HasArt(art))
        art = kMahjongTileBackArt;
    // The size now, for the placement rules and the pointer; the picture when it is next drawn (a
    // deal moves every tile many times before a frame shows one).
    SizePiece(*this, art, tile->direction);
    // Art and direction are stored together with the size worked out from them, so a later paint
    // matches that size even if the record has changed since.
    m_art = art;
    m_artDirection = tile->direction;
    m_pictureStale = true;
}

void CMahjongTileGump::PaintIfStale()
{
    // Reading the flag also clears it, so several Rebuild calls before a frame cost one paint.
    if (!std::exchange(m_pictureStale, false))
        return;
    PaintPiece(*this, m_art, m_artDirection);
}

uint16_t* CMahjongTileGump::GetPixels()
{
    // A caller may ask for pixels before the tile has been drawn, so the picture is brought up to
    // date here too.
    PaintIfStale();
    return CIconGump::GetPixels();
}

void CMahjongTileGump::PlaceAtRecord()
{
    m_gliding = false;
    if (!tile)
        return;
    x = tile->x;
    y = tile->y;
}

void CMahjongTileGump::ShowTurnedRecord()
{
    PlaceAtRecord();
    Rebuild();
}

void CMahjongTileGump::Update()
{
    if (!tile)
        return;
    BringToFront(1);
    Rebuild();
    // During a glide the record is compared with the glide's target, not with the passing x and y.
    // Otherwise an update that only flips the tile would restart the clock. A tile at 40 on its
    // way to 100 keeps its timing as long as the record still says 100.
    const bool moved = m_gliding ? (m_toX != tile->x || m_toY != tile->y) : (x != tile->x || y != tile->y);
    if (moved) {
        m_gliding = true;
        m_glideStart = platform::GetTickCount32();
        // The start is where the tile is seen now, so a new target in mid-glide bends the path
        // without a jump and gets a full glide time of its own.
        m_fromX = x;
        m_fromY = y;
        m_toX = tile->x;
        m_toY = tile->y;
        m_toLevel = tile->level;
    }
    // This has to follow the tile's own BringToFront, which would otherwise leave it covering the
    // marker.
    if (CMahjongBoardGump* board = GetMahjongBoard();
        board && board->wallBreakGump && IsValidGump(board->wallBreakGump))
        board->wallBreakGump->BringToFront(1);
}

void CMahjongTileGump::AdvanceGlide()
{
    if (!m_gliding)
        return;
    // Unsigned subtraction gives the right elapsed time even when the tick counter wraps past zero
    // during the glide.
    const uint32_t elapsed = platform::GetTickCount32() - m_glideStart;
    if (elapsed >= kMahjongGlideMilliseconds) {
        x = m_toX;
        y = m_toY;
        m_gliding = false;
        return;
    }
    const int t = static_cast<int>(elapsed);
    // Multiplying before dividing matters, as t / 1000 alone would be 0 until the end. From 100 to
    // 300 after 250 ms: 100 + 200 * 250 / 1000 = 150.
    x = m_fromX + (m_toX - m_fromX) * t / static_cast<int>(kMahjongGlideMilliseconds);
    y = m_fromY + (m_toY - m_fromY) * t / static_cast<int>(kMahjongGlideMilliseconds);
}

void CMahjongTileGump::Draw(const GumpRect& clip)
{
    // The glide's position is worked out at draw time from the clock, so slow frames make it
    // coarser but not longer. It must precede the base class's draw, which would otherwise show
    // the previous step.
    AdvanceGlide();
    PaintIfStale();
    CIconGump::Draw(clip);
}

bool CMahjongTileGump::MayTouch() const
{
    const CMahjongGame* game = TableGame();
    if (!tile || !game || !game->IsLocalPlayerSeated())
        return false;
    // Judged by the record's place, not by x and y, so a tile in mid-drag or mid-glide is tested
    // where the model has it. A true result also guarantees that the tile and the game are not
    // null.
    return MahjongMayTouchTile(game->TileStates(), kMahjongOwnSeat, tile->direction, tile->Place(), tile->number);
}

void CMahjongTileGump::OnLeftButtonDown(int px, int py)
{
    // Cleared before the check, so a refused press cannot leave an earlier one standing for the
    // release to act on.
    m_pressed = false;
    if (!MayTouch())
        return;
    if (m_gliding) {
        // The tile is taken where it really lies; the press point moves with it, so taking it is
        // no move yet.
        const int dx = tile->x - x, dy = tile->y - y;
        // The offsets must be taken before this call overwrites x and y. A tile drawn at 90 with
        // its record at 100 jumps by 10, so a press at 15 within it becomes 5.
        PlaceAtRecord();
        px -= dx;
        py -= dy;
    }
    m_pressed = true;
    CIconGump::OnLeftButtonDown(px, py);
}

void CMahjongTileGump::HandleCapturedMouseMove(int px, int py)
{
    // A move event at the press point itself is no drag, which keeps a plain click a click.
    // Permission is asked again on each move because the table can change while the button is
    // held.
    if (!m_pressed || !buttonDown || (px == pressX && py == pressY) || !MayTouch())
        return;
    FollowPress(*this, px, py);
    MahjongPlace place;
    const CMahjongGame* game = TableGame();
    // The tile shows the snapped place while still held, but the model hears nothing until
    // release. When no place is allowed, it stays where the pointer took it.
    if (MahjongDropTile(
            game->TileStates(), kMahjongOwnSeat, tile->direction, tile->Place(), { x, y, 0 }, tile->number, place)) {
        x = place.x;
        y = place.y;
    }
}

void CMahjongTileGump::OnLeftButtonUp(int px, int py)
{
    const bool pressed = std::exchange(m_pressed, false);
    CIconGump::OnLeftButtonUp(px, py);
    // Only the press this tile took ends in a drop; a release alone moves nothing.
    if (!pressed || !MayTouch())
        return;
    CMahjongGame* game = TableGame();
    MahjongPlace place;
    if (!MahjongDropTile(
            game->TileStates(), kMahjongOwnSeat, tile->direction, tile->Place(), { x, y, 0 }, tile->number, place)) {
        // The drag left x and y away from the record, so Update sees a difference and glides the
        // tile back.
        Update();
        return;
    }
    // Set before the model is told, so once the record holds this same place, Update finds no
    // difference and starts no glide.
    x = place.x;
    y = place.y;
    // The level counts in this comparison too. A tile dropped where it began still came to the
    // front while dragged, so the drawing order is restored.
    if (place == tile->Place())
        game->RestackGumps();
    else
        game->MoveTile(tile->number, place.x, place.y, place.level);
}

void CMahjongTileGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    if (MayTouch())
        TableGame()->RotateTile(tile->number);
    BringToFront();
}

void CMahjongTileGump::Activate()
{
    if (!MayTouch())
        return;
    BringToFront();
    TableGame()->FlipTile(tile->number);
}

// ---- The dealer marker ----

CMahjongDealerIndicatorGump::CMahjongDealerIndicatorGump(CMahjongDealerIndicator* record)
    : CIconGump(record ? record->x : 0, record ? record->y : 0)
    , marker(record)
{
    debugName = "mahjong dealer indicator gump";
    if (marker)
        marker->gump = this;
    // Unlike a tile, the marker is sized and painted at once, with no glide or late painting.
    Update();
}

CMahjongDealerIndicatorGump::~CMahjongDealerIndicatorGump()
{
    if (marker)
        marker->gump = nullptr;
}

void CMahjongDealerIndicatorGump::Update()
{
    if (!marker)
        return;
    x = marker->x;
    y = marker->y;
    // A value past 3 is kept as the server sent it; without art of its own it shows its seat's.
    int art = kMahjongDealerArt + marker->value;
    // A value of 5 without art of its own falls back to 5 & 3 = 1, which is art 11301.
    if (!HasArt(art))
        art = kMahjongDealerArt + (marker->value & 3);
    DrawPiece(*this, art, marker->direction);
}

void CMahjongDealerIndicatorGump::OnLeftButtonDown(int px, int py)
{
    // Without permission the press is not passed on to the base class at all.
    if (MayWorkTable())
        CIconGump::OnLeftButtonDown(px, py);
}

void CMahjongDealerIndicatorGump::HandleCapturedMouseMove(int px, int py)
{
    if (!buttonDown || (px == pressX && py == pressY) || !marker || !MayWorkTable())
        return;
    FollowPress(*this, px, py);
    SnapMarker(*this, marker->direction, kMahjongDealerWidth, kMahjongDealerHeight);
}

void CMahjongDealerIndicatorGump::OnLeftButtonUp(int px, int py)
{
    // Read before the base class handles the release, since that handling may reset it.
    const bool pressed = buttonDown != 0;
    CIconGump::OnLeftButtonUp(px, py);
    if (!pressed || !marker || !MayWorkTable())
        return;
    const MahjongPlace place = SnapMarker(*this, marker->direction, kMahjongDealerWidth, kMahjongDealerHeight);
    // The record still holds the place from before the drag, so comparing with it tells a real
    // move from a drag that ended where it started.
    if (place.x != marker->x || place.y != marker->y)
        TableGame()->MoveDealerIndicator(place.x, place.y);
    else
        TableGame()->RestackGumps();
}

void CMahjongDealerIndicatorGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    if (MayWorkTable())
        TableGame()->RotateDealerIndicator();
}

void CMahjongDealerIndicatorGump::Activate()
{
    if (MayWorkTable())
        TableGame()->AdvanceDealer();
}

CWideString& CMahjongDealerIndicatorGump::GetToolTipString(CWideString& out, int, int)
{
    // The mask keeps the offset within 0 to 3: value 1 gives 1062710, value 4 gives 1062713, and
    // value 0 wraps through -1 to 1062713 as well.
    GetClilocString(out, kDealerTooltip + ((marker ? marker->value - 1 : 0) & 3));
    return out;
}

// ---- The wall break marker ----

CMahjongWallBreakIndicatorGump::CMahjongWallBreakIndicatorGump(CMahjongWallBreakIndicator* record)
    : CIconGump(record ? record->x : 0, record ? record->y : 0)
    , marker(record)
{
    debugName = "mahjong wall break indicator gump";
    tooltipCliloc = static_cast<int32_t>(kWallBreakTooltip);
    if (marker)
        marker->gump = this;
    Update();
}

CMahjongWallBreakIndicatorGump::~CMahjongWallBreakIndicatorGump()
{
    if (marker)
        marker->gump = nullptr;
}

void CMahjongWallBreakIndicatorGump::Update()
{
    if (!marker)
        return;
    x = marker->x;
    y = marker->y;
    // The direction is fixed at 1, so this marker's art is always shown unturned.
    DrawPiece(*this, kMahjongWallBreakArt, 1);
}

void CMahjongWallBreakIndicatorGump::HandleCapturedMouseMove(int px, int py)
{
    // This class does not filter the press itself, so the right to move the marker is tested here
    // and again on release.
    if (!buttonDown || (px == pressX && py == pressY) || !marker || !MayWorkTable())
        return;
    FollowPress(*this, px, py);
    // The marker is square, so direction 0 swaps two equal sides and changes nothing; x and y end
    // between 0 and 645.
    SnapMarker(*this, 0, kMahjongWallBreakSize, kMahjongWallBreakSize);
}

void CMahjongWallBreakIndicatorGump::OnLeftButtonUp(int px, int py)
{
    const bool pressed = buttonDown != 0;
    CIconGump::OnLeftButtonUp(px, py);
    if (!pressed || !marker || !MayWorkTable())
        return;
    const MahjongPlace place = SnapMarker(*this, 0, kMahjongWallBreakSize, kMahjongWallBreakSize);
    if (place.x != marker->x || place.y != marker->y)
        TableGame()->SendWallBreakPosition(place.x, place.y);
    else
        TableGame()->RestackGumps();
}

void CMahjongWallBreakIndicatorGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    BringToFront();
}

void CMahjongWallBreakIndicatorGump::Activate() { BringToFront(); }

// ---- Score transfer ----

CMahjongScoreAmountGump::CMahjongScoreAmountGump(int px, int py, int maximumAmount)
    : CStackGump(px, py, nullptr)
{
    // A player in debt has nothing to give.
    maximum = std::max(maximumAmount, 0);
    amount = 0;
    std::snprintf(amountText, sizeof amountText, "%d", 0);
    // The slider's range follows the clamped maximum, so a score of -500 gives a range of 0 to 0.
    if (thumb)
        thumb->SetPosition(0, maximum);
    if (okButton)
        okButton->callback = GumpAction(&CMahjongScoreAmountGump::Confirm);
    Redraw();
}

void CMahjongScoreAmountGump::OnKey(int code)
{
    // Enter ends in Confirm, which deletes the prompt, so nothing may touch a member after that
    // call.
    if (code == kEnter)
        Confirm();
    else
        CStackGump::OnKey(code);
}

void CMahjongScoreAmountGump::Confirm()
{
    const int32_t chosen = amount;
    ReleaseMouseCaptureOf(this);
    if (CMahjongBoardGump* board = GetMahjongBoard())
        board->CreateScoreToken(chosen);
    // The prompt must have been created with new, and this must stay the last statement. It goes
    // away even when there is no board to make the token.
    delete this;
}

CMahjongScoreDragGump::CMahjongScoreDragGump(CMahjongGame* table, int32_t points)
    : CIconGump(0, 0)
    , game(table)
    , amount(points)
{
    debugName = "mahjong score drag gump";
    const ArtSize coin = GumpArtSize(kMahjongCoinArt);
    // Three coins side by side, drawn at 0, one and two coin widths. A coin 30 wide would give a
    // width of 90 and a pitch of 96.
    width = 3 * coin.width;
    height = coin.height;
    rowPitch = RoundUpTo8(width);
    if (GumpImage* frame = AllocateFrame(0, rowPitch, height); frame && coin.width > 0)
        for (int i = 0; i < 3; ++i)
            ::DrawGumpArt(SpanCopyNonZero, kMahjongCoinArt, i * coin.width, 0, frame->View());
    if (game)
        game->scoreToken = this;
}

CMahjongScoreDragGump::~CMahjongScoreDragGump()
{
    // Cleared only if the game still points at this token; a later one may have taken the slot,
    // and its link must survive.
    if (game && game->scoreToken == this)
        game->scoreToken = nullptr;
}

void CMahjongScoreDragGump::OnLeftButtonUp(int px, int py)
{
    CIconGump::OnLeftButtonUp(px, py);
    CMahjongBoardGump* board = GetMahjongBoard();
    // The points go out only if the open board shows the same table the token was made for.
    if (game && board && board->Game() == game) {
        int bx = px, by = py;
        // The release point is relative to the token, so it goes through screen coordinates to
        // reach the board frame that the seat lookup expects.
        LocalToScreen(bx, by);
        board->ScreenToLocal(bx, by);
        if (const int seat = PickMahjongSeatAt(bx, by); seat >= 0)
            game->SendScoreTransfer(seat, amount);
    }
    // The token is used up by its release, whether or not a seat was found.
    delete this;
}
