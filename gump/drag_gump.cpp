/*
 * Runs a drag of an item under the mouse: a window that shows the item's picture, follows the
 * pointer and decides what releasing it does. The item's data sits in a drag record shared with
 * other code; the constructor registers the window there, takes the mouse capture and draws the
 * picture, and the destructor undoes this. Moves go through Follow, which also marks a paperdoll
 * whose layer is free, and the left release acts on that mark. An accepted drop ends in "delete
 * this", so nothing may touch the object afterwards; a refused one leaves the item held.
 */
#include "gump/drag_gump.h"

#include <array>
#include <cstdlib>

#include "app/main_window.h"
#include "app/options.h"
#include "app/utilities.h"
#include "audio/sound_effects.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/picking.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "world/item_queries.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kTileFlagWearable = 0x400000;
constexpr int kCensoredArt = 24871;
// Stands in for a container's serial when the item goes to the ground.
constexpr uint32_t kNoContainer = 0xFFFFFFFF;
constexpr int kReach = 3;

// Gives 0 for a tile without data, which Follow treats as not wearable because it asks for a layer
// above 0.
int TileLayer(int tileIndex)
{
    const StaticTileData* data = LookupStaticTileData(tileIndex);
    return data ? data->quality : 0;
}

// The height travels as one byte, so a negative one wraps: -5 is sent as 251.
void SendDrop(uint16_t x, uint16_t y, int z, uint32_t container)
{
    std::array<uint8_t, 14> b {};
    if (BuildDropItemMessage(b, GetDragRecord().serial, x, y, static_cast<uint8_t>(z), container))
        SendGameMessage(b);
}

// The caller knows the container but no spot in it, so both coordinates are 0xFFFF.
void SendDropInto(uint32_t container) { SendDrop(0xFFFF, 0xFFFF, 0, container); }

void SendWear(int layer, uint32_t mobile)
{
    std::array<uint8_t, 10> b {};
    if (BuildWearItemMessage(b, GetDragRecord().serial, static_cast<uint8_t>(layer), mobile))
        SendGameMessage(b);
}

bool HoldsItems(const CWorldObject* object)
{
    const auto* item = dynamic_cast<const CStaticItem*>(object);
    return item && item->IsDynamic() && !item->IsMobile() && dynamic_cast<const CContainerItem*>(item) != nullptr;
}

// Gives 0 for null and for objects that are not dynamic items.
uint32_t SerialOf(const CWorldObject* object)
{
    const auto* item = dynamic_cast<const CDynamicItem*>(object);
    return item ? item->GetSerial() : 0;
}

// Within reach: three cells of the player and in his line of sight. Land has no item of its own, so
// its cell stands for it.
bool PlayerReaches(const CWorldObject* object)
{
    if (const auto* item = dynamic_cast<const CStaticItem*>(object))
        return CanPlayerReach(item);
    // A null object fails the cast above and is turned away here. The reach is a square: three
    // cells off on both axes still counts.
    const CPlayerMobile* player = GetPlayer();
    if (!object || !player || std::abs(object->m_x - player->m_x) > kReach
        || std::abs(object->m_y - player->m_y) > kReach)
        return false;
    return HasLineOfSight({ object->m_x, object->m_y, object->m_z }, { player->m_x, player->m_y, player->m_z + 12 },
               kTileFlagImpassable)
        != 0;
}

// The height an item dropped on the cell object comes to rest at: the first land or surface at or
// below it; false when an impassable object lies in the way.
bool DropHeight(const CWorldObject* cellObject, int& z)
{
    // Walks down the cell's chain; the first object that settles the matter ends it.
    for (const CWorldObject* o = cellObject; o; o = o->m_prev) {
        if (o->IsLand()) {
            const int8_t* corners = GetCornerHeights(o->m_x, o->m_y);
            // Takes the mean of two opposite corners, cut toward zero: 4 and 7 give 5, -3 and 0
            // give -1.
            z = (corners[1] + corners[3]) / 2;
            return true;
        }
        const auto* item = dynamic_cast<const CStaticItem*>(o);
        if (!item)
            continue;
        const uint32_t flags = item->GetTileFlags();
        // Tested before the impassable flag, so an item with both flags carries the drop on its
        // top: at z 10 with height 6 the result is 16.
        if (flags & kTileFlagSurface) {
            z = item->m_z + item->GetTileHeight();
            return true;
        }
        if (flags & kTileFlagImpassable)
            return false;
    }
    // A chain with neither land, surface nor obstacle counts as height 0.
    z = 0;
    return true;
}

} // namespace

CDragGump* GetDragGump() { return GetDragRecord().gump; }

CDragGump::CDragGump()
{
    debugName = "drag gump";
    DragRecord& drag = GetDragRecord();
    // An earlier picture must go before this one is registered: its destructor clears the record
    // while it is still the one named there, and would otherwise leave the new drag unrecorded or
    // two pictures alive.
    if (drag.gump && drag.gump != this && IsValidGump(drag.gump))
        delete drag.gump;
    drag.gump = this;
    drag.dragging = true;
    SetMouseCapture(this);
    // Sets width and height, which the centring below needs.
    BuildPicture();
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    x = hx - width / 2;
    y = hy - height / 2;
    AddToParent(nullptr, 0);
    SetCursorForKind(kCursorAutomatic);
    // Follows once without waiting for a move, so a paperdoll already under the pointer is marked
    // at once.
    int lx = hx, ly = hy;
    ScreenToLocal(lx, ly);
    Follow(lx, ly);
}

CDragGump::~CDragGump()
{
    DragRecord& drag = GetDragRecord();
    // A picture that has been replaced in the record must not end its successor's drag.
    if (drag.gump == this) {
        drag.gump = nullptr;
        drag.dragging = false;
    }
    ReleaseMouseCaptureOf(this);
    SetMarkedPaperdoll(nullptr, -1);
}

void CDragGump::BuildPicture()
{
    const DragRecord& drag = GetDragRecord();
    const int g = drag.artGraphic;
    // These graphics are drawn from gump art instead of tile art; 13700 maps to gump 2331 and
    // 13729 to 2360.
    if (g >= 13700 && g <= 13729) {
        const int gumpId = g - 11369;
        int w = 0, h = 0;
        GetGumpArtSize(gumpId, w, h);
        GumpImage* image = AllocateFrame(0, w, h);
        width = w;
        height = h;
        rowPitch = w;
        if (image && w > 0 && h > 0)
            ::DrawGumpArt(SpanCopyNonZero, gumpId, 0, 0, image->View());
        return;
    }
    int artId = g;
    bool twice = false;
    if (IsPileGraphicId(g)) {
        // Piles have three pictures in a row: one piece uses g, two to five g + 1, more g + 2.
        artId = g + (drag.amount <= 1 ? 0 : drag.amount <= 5 ? 1 : 2);
    } else {
        if (GetOptions().censorFlesh && IsArtReplacedGraphicId(g))
            artId = kCensoredArt;
        // Two or more of a stackable item show as two copies, the second shifted by 5 pixels.
        twice = drag.amount >= 2 && (GetStaticTileFlags(drag.graphic + drag.graphicOffset) & kTileFlagStackable);
    }
    // A missing picture, or one that turns out to be land, is replaced by the first static art.
    ArtImage art = GetArtImage(kStaticArtBase + artId);
    if (!art || art.land)
        art = GetArtImage(kStaticArtBase);
    // Room for the shifted copy: art of 30 by 20 gets a frame of 35 by 25.
    const int extra = twice ? 5 : 0;
    width = art ? art.width + extra : 0;
    height = art ? art.height + extra : 0;
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    if (!image || !art || width <= 0 || height <= 0)
        return;

    SpanRoutine span = SpanCopy;
    // The blood option wins over the item's hue.
    if (GetOptions().censorBlood && IsOptionBlitGraphicId(g)) {
        span = SpanCensoredBlood;
    } else if (drag.displayHue != 0) {
        // 0 means no hue, so the stored value is one above the index: 1 selects hue 0.
        SetCurrentHue(drag.displayHue - 1);
        span = (GetStaticTileFlags(drag.graphic) & kTileFlagPartialHue) ? SpanPartialHue : SpanHue;
    }
    const RenderTarget target = MakeRenderTarget(image->pixels.data(), width, height);
    DrawArtInto(span, art, 0, 0, target);
    if (twice)
        DrawArtInto(span, art, 5, 5, target);
    // Converted once, after both copies are drawn, so that no pixel is converted twice.
    if (IsBackBuffer565())
        for (uint16_t& p : image->pixels)
            p = Convert555To565(p);
}

// Keeps at most one paperdoll marked; null with -1 clears the mark. The old paperdoll may have
// closed meanwhile, so it is touched only if still valid. Redraws are asked for only on a change,
// because Follow calls this on each move.
void CDragGump::SetMarkedPaperdoll(CPaperdollGump* paperdoll, int layer)
{
    CPaperdollGump* old = markedPaperdoll && IsValidGump(markedPaperdoll) ? markedPaperdoll : nullptr;
    markedPaperdoll = paperdoll;
    if (old && old != paperdoll) {
        old->markedLayer = -1;
        old->previewOff = 0;
        old->SetNeedsRedraw();
    }
    if (paperdoll && (paperdoll != old || paperdoll->markedLayer != layer)) {
        paperdoll->markedLayer = layer;
        paperdoll->previewOff = 0;
        paperdoll->SetNeedsRedraw();
    }
}

void CDragGump::Follow(int px, int py)
{
    // The point is local to the picture, so this brings its centre under the pointer: 40 wide with
    // the pointer at 50 moves it right by 30.
    MoveBy(px - width / 2, py - height / 2, true);
    int sx = 0, sy = 0;
    GetMouseHotSpot(sx, sy);
    CGump* under = GumpAtPoint(sx, sy, this, false);

    const DragRecord& drag = GetDragRecord();
    const int layer = TileLayer(drag.graphic);
    CPaperdollGump* mark = nullptr;
    // The layer bounds also keep the index into m_layers below in range.
    if (under && under->IsPaperdollGump() && (GetStaticTileFlags(drag.graphic) & kTileFlagWearable) && layer > 0
        && layer < kLayerCount) {
        auto* paperdoll = static_cast<CPaperdollGump*>(under);
        const auto* mobile = dynamic_cast<const CMobile*>(FindObjectBySerial(paperdoll->ownerSerial));
        // A layer already in use gets no mark, and so no wear request on release.
        if (mobile && !mobile->m_layers[layer])
            mark = paperdoll;
    }
    SetMarkedPaperdoll(mark, mark ? layer : -1);

    // The picture holds the capture, so the world view gets its moves from here while the right
    // button is down.
    if (rightButtonHeld && under && under->IsWorldViewGump()) {
        int lx = sx, ly = sy;
        under->ScreenToLocal(lx, ly);
        under->HandleCapturedMouseMove(lx, ly);
    }
}

void CDragGump::OnMouseMove(int px, int py)
{
    SetMouseCapture(this);
    HandleCapturedMouseMove(px, py);
}

void CDragGump::HandleCapturedMouseMove(int px, int py) { Follow(px, py); }

void CDragGump::OnMouseTick()
{
    if (CMapGump* view = GetWorldViewGump(); view && IsValidGump(view))
        view->OnMouseTick();
}

void CDragGump::OnRightButtonDown(int px, int py)
{
    rightButtonHeld = 1;
    LocalToScreen(px, py);
    if (CGump* under = GumpAtPoint(px, py, this, false); under && under->IsWorldViewGump()) {
        // The move goes first so that the view knows the pointer's place before the button
        // arrives.
        under->ScreenToLocal(px, py);
        under->OnMouseMove(px, py);
        under->OnRightButtonDown(px, py);
    }
}

void CDragGump::OnRightButtonUp(int px, int py)
{
    // Cleared first, so later moves are no longer passed on to the world view.
    rightButtonHeld = 0;
    LocalToScreen(px, py);
    if (CGump* under = GumpAtPoint(px, py, this, false); under && under->IsWorldViewGump()) {
        under->ScreenToLocal(px, py);
        under->OnMouseMove(px, py);
        under->OnRightButtonUp(px, py);
    }
    // The world view lets the capture go only when no drag holds it; the picture keeps it.
    SetMouseCapture(this);
}

// Only a sound; the picture and the record stay, so the player can try elsewhere.
void CDragGump::Refuse() { PlaySoundIfEnabled(kRefusalSound, 0, 0); }

// True means the matter is settled, by a drop or a refusal, and this object may already be
// deleted. False means land or a surface, where the caller has to find the cell and height itself.
bool CDragGump::DropOnObject(CWorldObject* object)
{
    if (!PlayerReaches(object)) {
        Refuse();
        return true;
    }
    const DragRecord& drag = GetDragRecord();
    if (object->IsMobile() || HoldsItems(object)) {
        SendDropInto(SerialOf(object));
        delete this;
        return true;
    }
    const auto* item = dynamic_cast<const CStaticItem*>(object);
    // Stacking needs both items stackable, with non-zero amounts and the same graphic and hue; the
    // lower item's serial is then sent as the container.
    if (item && item->IsDynamic() && item->m_amount != 0
        && (GetStaticTileFlags(item->GetTileIndex()) & kTileFlagStackable) && drag.amount != 0
        && (drag.tileFlags & kTileFlagStackable) && item->m_graphic == drag.graphic && item->m_hue == drag.hue) {
        SendDrop(static_cast<uint16_t>(item->m_x), static_cast<uint16_t>(item->m_y), item->m_z, SerialOf(item));
        delete this;
        return true;
    }
    if (object->IsLand() || (item && (item->GetTileFlags() & kTileFlagSurface)))
        return false;
    Refuse();
    return true;
}

void CDragGump::DropOnWorldView(CGump* view, int sx, int sy)
{
    int wx = sx, wy = sy;
    view->ScreenToLocal(wx, wy);
    // The object under the pointer has first say. On true the function must leave at once, since
    // the picture may be gone.
    if (CWorldObject* object = PickSelectableObjectAt(wx, wy, false); object && DropOnObject(object))
        return;
    // The cell is sought near the picture's foot, not at the pointer: with a picture of 44 by 60
    // and the pointer at (200, 200), the point is (200, 208), 22 above the lower edge.
    CWorldObject* cell = PickWorldObjectAt(wx + width / 2 - 22, wy + height / 2 - 22, false, false);
    if (!cell)
        return;
    const CPlayerMobile* player = GetPlayer();
    if (!player || std::abs(cell->m_x - player->m_x) > kReach || std::abs(cell->m_y - player->m_y) > kReach
        || !HasLineOfSight(
            { player->m_x, player->m_y, player->m_z + 12 }, { cell->m_x, cell->m_y, 0 }, kTileFlagImpassable)) {
        Refuse();
        return;
    }
    int z = 0;
    if (!DropHeight(cell, z)) {
        Refuse();
        return;
    }
    SendDrop(static_cast<uint16_t>(cell->m_x), static_cast<uint16_t>(cell->m_y), z, kNoContainer);
    delete this;
}

void CDragGump::OnLeftButtonUp(int px, int py)
{
    LocalToScreen(px, py);
    CGump* target = GumpAtPoint(px, py, this, true);
    // Released over nothing that takes drops, the item silently stays held.
    if (!target || !target->AcceptsDrop())
        return;
    const DragRecord& drag = GetDragRecord();
    if (drag.serial == 0xFFFFFFFF) {
        // An object the server does not know: only the ground takes it, silently.
        if (!target->IsWorldViewGump())
            return;
        int wx = px, wy = py;
        target->ScreenToLocal(wx, wy);
        if (PickWorldObjectAt(wx + width / 2 - 22, wy + height / 2 - 22, false, false))
            delete this;
        return;
    }
    if (target->IsWorldViewGump()) {
        DropOnWorldView(target, px, py);
        return;
    }
    if (target->IsPaperdollGump()) {
        auto* paperdoll = static_cast<CPaperdollGump*>(target);
        int lx = px, ly = py;
        paperdoll->ScreenToLocal(lx, ly);
        // A worn container is tried before wearing, so releasing on it puts the item inside.
        if (CWorldObject* worn = paperdoll->WornItemAt(lx, ly); worn && HoldsItems(worn)) {
            SendDropInto(SerialOf(worn));
            SetMarkedPaperdoll(nullptr, -1);
            delete this;
            return;
        }
    }
    if (target == markedPaperdoll && IsValidGump(markedPaperdoll)) {
        // Read before the mark is cleared, which sets markedPaperdoll to null.
        const uint32_t mobile = markedPaperdoll->ownerSerial;
        SetMarkedPaperdoll(nullptr, -1);
        SendWear(TileLayer(drag.graphic), mobile);
        delete this;
        return;
    }
    if (target->IsNameLabelGump()) {
        // The label follows its object by serial.
        if (CWorldObject* object = FindObjectBySerial(target->ownerSerial))
            DropOnObject(object);
        return;
    }
    if (target->IsContainerGump()) {
        auto* window = static_cast<CContainerGump*>(target);
        const auto* container = dynamic_cast<const CStaticItem*>(window->LiveOwner());
        int lx = px, ly = py;
        window->ScreenToLocal(lx, ly);
        // DropItemAt gets the picture's size along with the point; false from it refuses the drop
        // like a container out of reach.
        if (container && CanPlayerReach(container) && window->DropItemAt(lx, ly, width, height)) {
            delete this;
            return;
        }
        Refuse();
        return;
    }
    if (target->IsSpellbookGump()) {
        // The book takes only graphics that pass this test, and only while its owner object
        // exists.
        if (const CWorldObject* book = target->LiveOwner(); IsSpecialNameGraphic(drag.graphic) && book) {
            SendDropInto(SerialOf(book));
            delete this;
            return;
        }
        Refuse();
        return;
    }
    // Reached, among others, by a paperdoll without a mark, such as one whose layer is occupied.
    Refuse();
}
