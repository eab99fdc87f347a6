/*
 * Draws a 20 x 10 grid of hue cells for one of five shades and turns presses, drags, the shade
 * thumb and the two shade buttons into one current hue. Both forms fill in their fields first and
 * then run BuildChildren, which sizes the frame, paints it and adds the controls. A change of hue
 * or shade ends in DrawHueGrid, which repaints the frame from currentHue and shade. The choice
 * leaves in the destructor, so OK and cancel both work by deleting the picker. Two file-wide flags
 * hold what the current press does and whether a cancel caused the deletion.
 */
#include "gumps/login/hue_gump.h"

#include <algorithm>
#include <array>

#include "data/tile_data.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gumps/character/options_gump.h"
#include "gumps/login/login_controls.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "world/world_objects.h"

namespace {

constexpr int kArt = 2310;
constexpr int kShadeCount = 5;
constexpr int kColumns = 20;
constexpr int kNormalCursor = 17;

// Whether the press that is going on started inside the grid (it picks while dragged) or outside it
// (it moves the picker).
bool g_picking = false;
// Tells the destructor that the picker was cancelled; cleared by every destructor.
bool g_cancelled = false;

} // namespace

CHueGump::CHueGump()
{
    debugName = "hue gump";
    frames.resize(1);
}

CHueGump::CHueGump(int px, int py, int art, int textModeFlag, std::string_view text, int initialHue)
    : CHueGump()
{
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    previewArt = art;
    textMode = textModeFlag != 0;
    previewArtMode = !textMode;
    label = std::string(text);
    // The field holds 16 bits, so the value is clamped before the cast; a negative hue becomes 0
    // instead of wrapping to a high number.
    currentHue = static_cast<uint16_t>(std::clamp(initialHue, 0, 0xFFFF));
    // Hue n has shade (n - 2) % 5; hues 0 and 1 lie before the grid and start at shade 0.
    shade = static_cast<uint16_t>(currentHue >= 2 ? (currentHue - 2) % kShadeCount : 0);
    BuildChildren();
}

CHueGump* CHueGump::CHueGumpForDye(uint32_t objectSerial, uint16_t value, uint16_t graphic)
{
    auto* gump = new CHueGump();
    gump->serial = objectSerial;
    gump->ownerSerial = objectSerial;
    gump->messageValue = value;
    gump->itemGraphic = graphic;
    gump->itemMode = true;
    gump->replyOnClose = true;
    // Hue and shade have to agree: (3 - 2) % 5 = 1, which puts the mark in the first cell.
    gump->currentHue = 3;
    gump->shade = 1;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    const ArtSize size = GumpArtSize(kArt);
    gump->x = gump->savedX = gump->iconX = (screenW - size.width) / 2;
    gump->y = gump->savedY = gump->iconY = (screenH - size.height) / 2;
    // Comes last because it paints at once from itemMode, itemGraphic, currentHue and shade.
    gump->BuildChildren();
    return gump;
}

void CHueGump::BuildChildren()
{
    SizeToArtBackground(this, kArt);
    // Read only after SizeToArtBackground, which sets the width from the art.
    rowPitch = width;
    DrawHueGrid();

    shadeThumb = new CThumbGump(38, 142, false, 186, this, 2117);
    shadeThumb->hoverArt = 2118;
    shadeThumb->SetPosition(shade, 4);
    shadeThumb->AddToParent(this, 0);

    shadeDownButton = CButtonGump::CButtonGumpWithSize(
        26, 142, 39, 158, CButtonGump::kRepeat, 0, GumpAction(&CHueGump::OnShadeDown), false);
    shadeDownButton->pixelExactHit = false;
    shadeDownButton->AddToParent(this, 0);
    shadeUpButton = CButtonGump::CButtonGumpWithSize(
        184, 142, 197, 158, CButtonGump::kRepeat, 0, GumpAction(&CHueGump::OnShadeUp), false);
    shadeUpButton->pixelExactHit = false;
    shadeUpButton->AddToParent(this, 0);

    AddPushButton(this, 208, 138, 2311, 2312, 2313, 0, GumpAction(&CHueGump::OnOk));
}

CHueGump::~CHueGump()
{
    // The dye reply takes precedence over the options answer, and a picker with neither flag set
    // tells nobody. On the options path -1 stands for a cancelled choice.
    if (replyOnClose) {
        std::array<uint8_t, 9> buffer {};
        if (BuildDyeResponseMessage(buffer, serial, messageValue, currentHue))
            SendGameMessage(buffer);
    } else if (optionsRow) {
        OnOptionHuePicked(g_cancelled ? -1 : currentHue);
    }
    // The flag outlives the window, so leaving it set would make the next options picker report a
    // cancel even after OK.
    g_cancelled = false;
}

void CHueGump::DrawHueGrid()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    // The frame is rebuilt from nothing on each call, because the old mark and preview were
    // painted into the same pixels.
    image->Clear();
    const platform::SurfaceView view = image->View();
    ::DrawGumpArt(SpanCopy, kArt, 0, 0, view);

    // Cell (r, c) shows hue shade + 2 + 5 (20 r + c): record shade + 1 + 5 (20 r + c).
    for (int r = 0; kGridTop + r * kCell <= kGridBottom; ++r)
        for (int c = 0; kGridLeft + c * kCell <= kGridRight; ++c) {
            // The record is one less than the hue number. With shade 1, row 1 and column 2 it is 1
            // + 1 + 5 * 22 = 112, the colour of hue 113.
            const int record = shade + 1 + kShadeCount * (kColumns * r + c);
            const int left = kGridLeft + c * kCell, top = kGridTop + r * kCell;
            view.FillRect({ left, top, left + kCell, top + kCell }, ScreenColour(HueColour(record, 0)));
        }

    // The mark: a small white cross in the cell of the current hue.
    const int k = currentHue - 2;
    // Undoes the cell formula: hue 113 gives k = 111, so the column is (111 % 100) / 5 = 2 and the
    // row 111 / 100 = 1. Hues 0 and 1 have no cell and get no mark.
    if (k >= 0) {
        const int mx = kGridLeft + 3 + ((k % 100) / kShadeCount) * kCell;
        const int my = kGridTop + 3 + (k / 100) * kCell;
        const auto put = [&](int px, int py) {
            // An initial hue may be as high as 0xFFFF, whose row lies far below the grid, so each
            // pixel is checked against the image before it is written.
            if (px >= 0 && py >= 0 && px < image->width && py < image->height)
                image->pixels[static_cast<size_t>(py) * static_cast<size_t>(image->width) + static_cast<size_t>(px)]
                    = ScreenWhite();
        };
        for (int i = 0; i < 3; ++i) {
            put(mx + i, my + 1);
            put(mx + 1, my + i);
        }
    }

    if (previewArtMode) {
        if (currentHue != 0) {
            // The hued spans take the record, one less than the hue number; hue 0 has none, so the
            // art is then drawn in its own colours.
            SetCurrentHue(currentHue - 1);
            ::DrawGumpArt(SpanHueNonZero, previewArt, kGridRight - 40, kGridTop - 70, view);
        } else {
            ::DrawGumpArt(SpanCopyNonZero, previewArt, kGridRight - 40, kGridTop - 70, view);
        }
    } else if (textMode) {
        int textW = 0, textH = 0, baseline = 0;
        MeasureAsciiText(3, label, textW, textH, baseline);
        const platform::SurfaceRect box { 200, 50, 254, 100 };
        const int tx = box.left + (box.right - box.left - textW) / 2;
        // The text is centred in the box and the baseline offset added, so the y handed on is that
        // of the baseline and not the top of the letters. A text 16 high with baseline 12 gives 50
        // + 17 + 12 = 79.
        const int ty = box.top + (box.bottom - box.top - textH) / 2 + baseline;
        DrawAsciiText(tx, ty, 3, currentHue, label, view, { 0, 0, image->width, image->height });
    } else if (itemMode) {
        ArtImage art = GetArtImage(kStaticArtBase + itemGraphic);
        if (!art)
            art = GetArtImage(kStaticArtBase);
        if (art) {
            const int right = width - 10;
            // Centres the item between the grid's right edge and a 10 pixel margin. In a window
            // 300 wide, art 44 wide starts at 193 + (290 - 193 - 44) / 2 = 219.
            const int ax = kGridRight + (right - kGridRight - art.width) / 2;
            const int ay = (height - art.height) / 2;
            SpanRoutine span = SpanCopyNonZero;
            if (currentHue != 0) {
                const StaticTileData* tile = GetStaticTileData(itemGraphic);
                // Items whose tile data carries the partial hue flag get the partial span; an item
                // without tile data is hued in full.
                span = tile && (tile->flags & kTileFlagPartialHue) ? SpanPartialHueNonZero : SpanHueNonZero;
                SetCurrentHue(currentHue - 1);
            }
            DrawArtInto(span, art, ax, ay, MakeRenderTarget(view));
        }
    }
}

int CHueGump::HueAt(int px, int py) const
{
    // The inverse of the cell drawing. With shade 1, the point (50, 42) lies in column 2 of row 1
    // and gives (2 + 20) * 5 + 1 + 2 = 113. The point must lie in the grid, as nothing is clamped
    // here.
    return ((px - kGridLeft) / kCell + ((py - kGridTop) / kCell) * kColumns) * kShadeCount + shade + 2;
}

void CHueGump::PickAt(int px, int py)
{
    currentHue = static_cast<uint16_t>(HueAt(px, py));
    DrawHueGrid();
}

void CHueGump::OnLeftButtonDown(int px, int py)
{
    BringToFront(0);
    dragging = true;
    pressX = px;
    pressY = py;
    // Both edges are inclusive and still stay within the last cell: (193 - 34) / 8 = 19 and (113 -
    // 34) / 8 = 9.
    if (px >= kGridLeft && px <= kGridRight && py >= kGridTop && py <= kGridBottom) {
        PickAt(px, py);
        g_picking = true;
    } else {
        g_picking = false;
        SetCursorKind(kNormalCursor);
    }
}

void CHueGump::OnLeftButtonUp(int, int)
{
    dragging = false;
    ReleaseMouseCaptureOf(this);
}

void CHueGump::OnRightButtonUp(int, int)
{
    // The server waits for the dye form's answer: only OK closes it.
    if (replyOnClose)
        return;
    g_cancelled = true;
    delete this;
}

void CHueGump::HandleCapturedMouseMove(int px, int py)
{
    if (!dragging)
        return;
    // The place of the press decides for the whole drag. A picking drag that leaves the grid keeps
    // its last hue and does not start to move the window.
    if (!g_picking) {
        MoveBy(px - pressX, py - pressY, true);
        SetCursorKind(kNormalCursor);
    } else if (px >= kGridLeft && px <= kGridRight && py >= kGridTop && py <= kGridBottom) {
        PickAt(px, py);
    }
}

void CHueGump::OnThumbMoved(int position, int range, CGump* thumb)
{
    if (thumb != shadeThumb)
        return;
    // A thumb as wide as its track has no range: it stays at the first shade.
    const int newShade = range > 0 ? std::clamp(position * 4 / range, 0, 4) : 0;
    // Takes the old shade out and puts the new one in, so the cell stays the same: hue 113 going
    // from shade 1 to 3 becomes 115. This has to happen before shade is overwritten.
    currentHue = static_cast<uint16_t>(std::max(currentHue - shade + newShade, 0));
    shade = static_cast<uint16_t>(newShade);
    DrawHueGrid();
}

void CHueGump::OnShadeDown()
{
    // Both fields are unsigned, so neither may be lowered from 0. They step together to keep the
    // choice in its cell.
    if (shade > 0 && currentHue > 0) {
        --shade;
        --currentHue;
    }
    ShadeChanged();
}

void CHueGump::OnShadeUp()
{
    if (shade <= 3) {
        ++shade;
        ++currentHue;
    }
    ShadeChanged();
}

void CHueGump::ShadeChanged()
{
    DrawHueGrid();
    if (shadeThumb && IsValidGump(shadeThumb))
        shadeThumb->SetPosition(shade, 4);
}

// The destructor delivers the choice, so no member may be touched after this.
void CHueGump::OnOk() { delete this; }
