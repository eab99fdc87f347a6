/*
 * Shows a container's contents as a window: frame 0 holds the window art with the items painted
 * over it, and is repainted by rectangle when items or the highlight change. Lookup tables turn a
 * container graphic into a window art, and the art into an item area and sounds. Mouse presses are
 * sorted into single clicks, double clicks, window moves and pick-ups, while drops become messages
 * to the server. Between events the window remembers the item under the pointer by serial and
 * looks its container up anew through Container(), since either may be gone. The free functions at
 * the end close or repaint open windows.
 */
#include "gumps/character/container_gump.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/options.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "audio/sound_effects.h"
#include "data/tile_data.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/drag_gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "net/container_messages.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "world/item_queries.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

// Not an owner: the constructor sets it for the player's bank box and the destructor clears it.
CContainerGump* g_bankBox = nullptr;
// Frames between two steps of the art-9 animation; each step draws the next.
int g_animationThreshold = 20;

constexpr int kBankBoxLayer = 29;
// The one art that gets a second frame and a minimise button.
constexpr int kMinimisableArt = 60;
constexpr int kMinimisedArt = 80;
constexpr int kAnimatedArt = 9;
constexpr int kTallBoardArt = 2330;
constexpr int kTallBoardExtraHeight = 20;
// Board pieces are drawn from gump art, not static art. The offset turns a piece's graphic into
// its gump art, so 13700 gives 2331 and 13729 gives 2360.
constexpr int kBoardPieceFirst = 13700;
constexpr int kBoardPieceLast = 13729;
constexpr int kBoardPieceArtOffset = 11369;
constexpr int kCensoredArt = 24871;
constexpr int kHighlightHue = 53;
// In pixels on either axis, and it must be exceeded: a move of 4 is still a click, a move of 5
// starts a pick-up.
constexpr int kDragThreshold = 4;
constexpr uint32_t kTileFlagWearable = 0x400000;
// Sent as both coordinates when an item is dropped onto a container lying in this window, where no
// place inside it was chosen.
constexpr uint16_t kIntoContainer = 0xFFFF;

// Both ends are inclusive, and the lookup takes the first row that matches.
struct GraphicRange {
    uint16_t first;
    uint16_t last;
    uint16_t art;
};

// Container item graphics and their window art.
constexpr GraphicRange kWindowArts[] = {
    { 2480, 2480, 60 },
    { 2482, 2482, 60 },
    { 3701, 3701, 60 },
    { 3705, 3705, 60 },
    { 3702, 3702, 61 },
    { 3703, 3704, 62 },
    { 3707, 3707, 62 },
    { 3711, 3711, 62 },
    { 3715, 3715, 62 },
    { 4011, 4011, 62 },
    { 4014, 4014, 62 },
    { 4104, 4104, 62 },
    { 5453, 5453, 62 },
    { 6464, 6464, 62 },
    { 6870, 6871, 62 },
    { 3706, 3706, 63 },
    { 9429, 9430, 63 },
    { 9433, 9434, 63 },
    { 2448, 2448, 65 },
    { 2476, 2476, 65 },
    { 2481, 2481, 65 },
    { 9431, 9432, 65 },
    { 9437, 9437, 65 },
    { 3648, 3649, 66 },
    { 2474, 2474, 67 },
    { 3709, 3709, 67 },
    { 2473, 2473, 68 },
    { 3644, 3647, 68 },
    { 3710, 3710, 68 },
    { 11000, 11000, 71 },
    { 2608, 2611, 72 },
    { 2616, 2619, 72 },
    { 3650, 3651, 73 },
    { 2475, 2475, 74 },
    { 3708, 3708, 74 },
    { 2472, 2472, 75 },
    { 3712, 3712, 75 },
    { 15973, 15973, 76 },
    { 16019, 16019, 76 },
    { 16046, 16046, 76 },
    { 16057, 16057, 76 },
    { 2711, 2718, 77 },
    { 2636, 2637, 78 },
    { 2640, 2641, 78 },
    { 2638, 2639, 79 },
    { 2642, 2643, 79 },
    { 2604, 2607, 81 },
    { 2612, 2615, 81 },
    { 2620, 2635, 81 },
    { 7774, 7774, 82 },
    { 9002, 9003, 258 },
    { 10331, 10332, 260 },
    { 12511, 12514, 260 },
    { 10329, 10330, 262 },
    { 10327, 10328, 263 },
    { 12420, 12423, 263 },
    { 9435, 9436, 264 },
    { 12215, 12215, 264 },
    { 10251, 10254, 265 },
    { 10255, 10256, 266 },
    { 10257, 10260, 267 },
    { 10261, 10264, 268 },
    { 11525, 11532, 268 },
    { 11753, 11754, 268 },
    { 11759, 11766, 268 },
    { 12440, 12443, 268 },
    { 12515, 12518, 268 },
    { 6471, 6474, 278 },
    { 10944, 10944, 1156 },
    { 10947, 10947, 1156 },
    { 4006, 4006, 2330 },
    { 3612, 3612, 2350 },
    { 4013, 4013, 2350 },
    { 9755, 9755, 10851 },
};

// The area holds edges in window coordinates, not a size: the row for art 9 runs from 20 to 124
// across, which is 104 pixels.
struct ArtRange {
    int first;
    int last;
    GumpRect area;
};

// Window arts and the area their items lie in.
constexpr ArtRange kItemAreas[] = {
    { 7, 7, { 30, 30, 270, 170 } },
    { 9, 9, { 20, 85, 124, 196 } },
    { 60, 60, { 44, 65, 186, 159 } },
    { 61, 61, { 29, 34, 137, 128 } },
    { 62, 62, { 33, 36, 142, 148 } },
    { 63, 63, { 19, 47, 182, 123 } },
    { 64, 64, { 16, 38, 152, 125 } },
    { 65, 65, { 35, 38, 145, 116 } },
    { 66, 66, { 18, 105, 162, 178 } },
    { 73, 74, { 18, 105, 162, 178 } },
    { 67, 67, { 16, 51, 184, 124 } },
    { 75, 75, { 16, 51, 184, 124 } },
    { 68, 68, { 20, 10, 170, 100 } },
    { 71, 71, { 16, 10, 148, 138 } },
    { 72, 72, { 16, 10, 154, 94 } },
    { 81, 81, { 16, 10, 154, 94 } },
    { 76, 76, { 46, 74, 196, 184 } },
    { 77, 77, { 76, 12, 140, 68 } },
    { 78, 79, { 24, 96, 196, 152 } },
    { 82, 82, { 0, 0, 110, 62 } },
    { 258, 258, { 35, 10, 190, 95 } },
    { 260, 270, { 10, 10, 160, 105 } },
    { 278, 278, { 40, 25, 140, 110 } },
    { 1156, 1156, { 0, 45, 175, 125 } },
    { 2330, 2330, { 0, 0, 282, 230 } },
    { 2350, 2350, { 0, 0, 282, 210 } },
    { 10851, 10851, { 60, 33, 460, 348 } },
};

struct SoundRange {
    int first;
    int last;
    int opening;
    int closing;
};

// An art in no row, such as 71, gives sound 0, which the constructor and the destructor take as
// silence.
constexpr SoundRange kSounds[] = {
    { 60, 61, 72, 88 },
    { 62, 62, 47, 46 },
    { 72, 72, 47, 46 },
    { 77, 77, 47, 46 },
    { 81, 81, 47, 46 },
    { 260, 263, 47, 46 },
    { 268, 270, 47, 46 },
    { 63, 63, 79, 88 },
    { 65, 65, 79, 88 },
    { 258, 258, 79, 88 },
    { 264, 264, 79, 88 },
    { 66, 68, 45, 44 },
    { 73, 76, 45, 44 },
    { 78, 79, 45, 44 },
    { 265, 267, 45, 44 },
    { 10851, 10851, 391, 457 },
};

CMobile* AsLivingPlayer()
{
    CPlayerMobile* player = GetPlayer();
    return player && !player->IsDead() ? player : nullptr;
}

// False when there is no player at all, so this is not the opposite of AsLivingPlayer, which gives
// null in both cases.
bool IsPlayerDead()
{
    const CPlayerMobile* player = GetPlayer();
    return player && player->IsDead();
}

// Hair and beards are worn, never shown lying in a container; graphics 0 and 1 are nothing.
bool IsDrawnInContainer(const CStaticItem* item)
{
    if (item->m_graphic <= 1)
        return false;
    // Tile flags are looked up only for graphics up to 0x3FFF; a higher graphic is drawn without
    // this test.
    if (item->m_graphic <= 0x3FFF && (GetStaticTileFlags(item->m_graphic) & kTileFlagWearable)) {
        // For a wearable tile the quality field is read as the layer it is worn on. Without tile
        // data the layer counts as 0 and the item is drawn.
        const StaticTileData* data = LookupStaticTileData(item->m_graphic);
        const int layer = data ? data->quality : 0;
        if (layer == 11 || layer == 16)
            return false;
    }
    return true;
}

// The static art an item shows in a container: the pile art by amount, or the substitute under the
// censoring setting; empty when there is none.
ArtImage ItemArt(const CStaticItem* item)
{
    // The substitute is chosen before the test for a negative id, so a censored graphic gets it
    // even when it has no art of its own.
    int id = item->GetArtImageId();
    if (GetOptions().censorFlesh && IsArtReplacedGraphicId(item->m_graphic))
        id = kCensoredArt;
    if (id < 0)
        return {};
    ArtImage art = GetArtImage(kStaticArtBase + id);
    return art && !art.land ? art : ArtImage {};
}

bool IsBoardPiece(int graphic) { return graphic >= kBoardPieceFirst && graphic <= kBoardPieceLast; }

// A container-class item: it holds items (mobiles wear theirs).
CContainerItem* AsContainerItem(CStaticItem* item)
{
    // These tests are what makes the cast below valid; the mobile test keeps creatures from being
    // treated as containers to drop into.
    if (!item || !item->IsDynamic() || item->IsMobile() || !item->HasCellShift())
        return nullptr;
    return static_cast<CContainerItem*>(item);
}

void SendDrop(uint16_t x, uint16_t y, int z, uint32_t container)
{
    // The serial comes from the drag record, so this must run while the record still describes the
    // dragged item.
    std::array<uint8_t, 14> b {};
    if (BuildDropItemMessage(b, GetDragRecord().serial, x, y, static_cast<uint8_t>(z), container))
        SendGameMessage(b);
}

uint32_t SerialOf(const CStaticItem* item)
{
    // Returns 0 for null and for items that are not dynamic. The window uses 0 to mean that no
    // item is under the pointer.
    return item && item->IsDynamic() ? static_cast<const CDynamicItem*>(item)->GetSerial() : 0;
}

} // namespace

// ---- Tables -------------------------------------------------------------------------------------------------------

int ContainerGumpForGraphic(int graphic)
{
    // Graphic 3704 falls in the row 3703 to 3704 and gives art 62; graphic 3000 is in no row and
    // gets art 9.
    for (const GraphicRange& r : kWindowArts)
        if (graphic >= r.first && graphic <= r.last)
            return r.art;
    return kAnimatedArt;
}

void ContainerItemArea(int artId, GumpRect& area)
{
    for (const ArtRange& r : kItemAreas)
        if (artId >= r.first && artId <= r.last) {
            area = r.area;
            return;
        }
    // An art without a row still gets a usable area, so callers need no failure case.
    area = { 0, 0, 200, 200 };
}

int ContainerSoundForArt(int artId, bool opening)
{
    for (const SoundRange& r : kSounds)
        if (artId >= r.first && artId <= r.last)
            return opening ? r.opening : r.closing;
    return 0;
}

// ---- Construction ---------------------------------------------------------------------------------------------

CContainerGump::CContainerGump(
    int px, int py, CGump* parentGump, CWorldObject* container, int frameCount, int w, int h, int art, bool solidFlag)
    : CGump(px, py, parentGump, container, art == kMinimisableArt ? 2 : std::max(frameCount, 1), w, h)
{
    debugName = "container gump";
    artId = art;
    solid = solidFlag ? 1 : 0;
    // The owner may be null or something other than a dynamic item; the serial is then 0 and no
    // back link is made.
    auto* item = dynamic_cast<CDynamicItem*>(container);
    ownerSerial = item ? item->GetSerial() : 0;
    // The back link is how RedrawContainerWindow and RedrawItemInContainerWindow get from a
    // container to its window.
    if (item && item->HasCellShift())
        static_cast<CContainerItem*>(item)->m_openGump = this;

    // The extra 20 rows lie below the height passed in. A non-zero value also makes RedrawRect
    // repaint the whole frame each time.
    extraHeight = art == kTallBoardArt ? kTallBoardExtraHeight : 0;
    height = h + extraHeight;
    rowPitch = width;
    AllocateFrame(0, width, height);

    if (art == kMinimisableArt) {
        // Frame 1 is the minimised picture. It is drawn once here, as RedrawRect touches frame 0
        // alone.
        int mw = 0, mh = 0;
        GetGumpArtSize(kMinimisedArt, mw, mh);
        minimisedWidth = mw;
        minimisedHeight = mh;
        if (GumpImage* small = AllocateFrame(1, mw, mh); small && mw > 0 && mh > 0)
            ::DrawGumpArt(SpanCopyNonZero, kMinimisedArt, 0, 0, small->View());
        CButtonGump* minimise = CButtonGump::CButtonGumpWithSize(
            103, 161, 123, 180, CButtonGump::kPush, 0, static_cast<GumpCallback>(&CGump::Minimise), false);
        minimise->pixelExactHit = false;
        minimise->AddToParent(this);
    }
    // Comes after the frame is allocated and the owner is set, because painting needs both.
    RedrawRect({ 0, 0, width, height });

    // Being worn by the player is not enough: the item must also fill the bank box slot. Only then
    // is this window the one CloseBankBoxWindow closes.
    if (CPlayerMobile* player = GetPlayer();
        item && player && item->m_parent == player && player->m_layers[kBankBoxLayer] == item)
        g_bankBox = this;
    if (const int sound = ContainerSoundForArt(art, true))
        PlaySound(sound, 0, 0, 0, 0, 0);
}

CContainerGump::~CContainerGump()
{
    // Bark gumps attached to this window go first, while the window they point to still exists.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [this](CGump* gump) {
        if (gump->IsBarkGump() && gump->AttachedToGump() == this)
            delete gump;
    });
    CContainerItem* container = Container();
    // Closing the window drops the client's copy of the contents, but a corpse keeps its items.
    // RedrawRect does nothing while the bulk deletion flag is set, which spares a repaint for
    // every item deleted.
    if (container && !container->IsCorpse()) {
        BulkDeletionScope destroying;
        DeleteAllContents(container);
    }
    // The bank box container is destroyed along with its window. The global and the links in both
    // directions are cut first, so that destroying the container cannot lead back into this
    // half-destroyed window.
    if (g_bankBox == this) {
        g_bankBox = nullptr;
        if (container) {
            container->m_openGump = nullptr;
            ownerObject = nullptr;
            container->Destroy();
        }
    }
    if (const int sound = ContainerSoundForArt(artId, false))
        PlaySound(sound, 0, 0, 0, 0, 0);
}

CContainerItem* CContainerGump::Container() const
{
    // The window can outlive its container, so the liveness test must come before the cast reads
    // the object. Callers have to expect null.
    if (!ownerObject || !IsLiveObject(ownerObject))
        return nullptr;
    auto* item = dynamic_cast<CStaticItem*>(ownerObject);
    return item && item->IsDynamic() && item->HasCellShift() ? static_cast<CContainerItem*>(item) : nullptr;
}

// A window placed inside another, as in a trade, is raised and moved through its parent. Only one
// level is climbed.
CGump* CContainerGump::Outermost() { return parent && IsValidGump(parent) ? parent : this; }

// ---- Drawing --------------------------------------------------------------------------------------------------

GumpRect CContainerGump::ItemRect(const CStaticItem* item) const
{
    // The rectangle covers a single copy of the item; callers add 5 pixels where a pile's second
    // copy matters. With no art to measure, it is empty and lies at the item's place.
    int w = 0, h = 0;
    if (IsGameBoard()) {
        GetGumpArtSize(item->m_graphic - kBoardPieceArtOffset, w, h);
    } else if (const ArtImage art = ItemArt(item)) {
        w = art.width;
        h = art.height;
    }
    return { item->m_x, item->m_y, item->m_x + w, item->m_y + h };
}

void CContainerGump::DrawItems(const GumpRect& clip)
{
    // Expects the window art to be in the frame already and the clip to lie inside it, since the
    // conversion loop at the end indexes pixels without checking. RedrawRect provides both.
    CContainerItem* container = Container();
    GumpImage* frame = GetFrame(0);
    if (!container || !frame)
        return;
    // In the 565 format items are drawn apart and converted, as the window art already is.
    const bool convert = IsBackBuffer565();
    // Starts out all zero, so that after drawing a zero pixel means no item touched it.
    GumpImage scratch;
    if (convert)
        scratch = GumpImage(frame->width, frame->height, 0);
    GumpImage& into = convert ? scratch : *frame;
    RenderTarget target = MakeRenderTarget(into.pixels.data(), into.width, into.height).Clipped(clip);
    platform::SurfaceView view = into.View();
    view.SetClip(clip);

    // Items are painted from the tail of the list to its head, leaving the head on top. ItemAt
    // searches from the head, so the item seen on top is the one that is hit.
    CStaticItem* last = container->m_contents;
    while (last && last->m_placedNext)
        last = last->m_placedNext;
    const uint32_t highlighted = itemUnderPointer;
    for (CStaticItem* item = last; item; item = item->m_placedPrev) {
        if (!IsDrawnInContainer(item))
            continue;
        GumpRect rect = ItemRect(item);
        const bool several = item->IsStackOfSeveral();
        // A pile is drawn twice, the second time 5 pixels right and down, so its rectangle grows
        // by that much before the clip test.
        if (several) {
            rect.right += 5;
            rect.bottom += 5;
        }
        if (!RectsIntersect(rect, clip))
            continue;

        // The test for 0 matters because SerialOf gives 0 for items that are not dynamic, and
        // those would otherwise light up when nothing is under the pointer.
        const bool underPointer = highlighted != 0 && SerialOf(item) == highlighted;
        // The value is one less than the display hue, and -1 means uncoloured: display hue 34
        // gives 33, and 0 stays -1. For a mobile the two top bits are masked off first, so 0x4021
        // gives 32. The highlight overrides them all.
        int hue = -1;
        if (underPointer)
            hue = kHighlightHue;
        else if (item->m_displayHue > 60000)
            hue = 1;
        else if (item->IsMobile())
            hue = item->m_displayHue != 0 ? (item->m_displayHue & 0x3FFF) - 1 : -1;
        else if (item->m_displayHue != 0)
            hue = item->m_displayHue - 1;

        const bool board = IsGameBoard();
        SpanRoutine span = board ? SpanCopyNonZero : SpanCopy;
        // The censoring routine is chosen ahead of any hue, so such an item shows no highlight
        // either.
        if (GetOptions().censorBlood && IsOptionBlitGraphicId(item->m_graphic)) {
            span = SpanCensoredBlood;
        } else if (hue >= 0) {
            SetCurrentHue(hue);
            // A highlighted item is coloured all over, even when its tile normally takes the hue
            // on part of its pixels.
            if ((item->GetTileFlags() & kTileFlagPartialHue) && !underPointer)
                span = board ? SpanPartialHueNonZero : SpanPartialHue;
            else if (item->IsMobile() && (item->m_displayHue & 0x4000))
                span = SpanCopyNonZero;
            else
                span = board ? SpanHueNonZero : SpanHue;
        }
        const int copies = several ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            const int ix = item->m_x + copy * 5, iy = item->m_y + copy * 5;
            if (board)
                ::DrawGumpArt(span, item->m_graphic - kBoardPieceArtOffset, ix, iy, view);
            else if (const ArtImage art = ItemArt(item))
                DrawArtInto(span, art, ix, iy, target);
        }
    }
    // Without conversion the items were drawn straight into the frame, so nothing is left to copy.
    if (!convert)
        return;
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x) {
            const uint16_t p = scratch.pixels[static_cast<size_t>(y) * scratch.width + x];
            // Untouched pixels are skipped so that the window art already in the frame stays
            // visible between the items.
            if (p != 0)
                frame->pixels[static_cast<size_t>(y) * frame->width + x] = Convert555To565(p);
        }
}

void CContainerGump::RedrawRect(const GumpRect& rect)
{
    // Skips painting during bulk deletion, when the contents list is being taken apart.
    if (BulkDeletionFlag())
        return;
    GumpImage* frame = GetFrame(0);
    if (!frame || frame->pixels.empty())
        return;
    const GumpRect whole { 0, 0, frame->width, frame->height };
    GumpRect area;
    if (extraHeight != 0)
        area = whole;
    else if (!IntersectRects(rect, whole, area))
        return;
    // Clearing comes first because the window art is copied without its zero pixels; old item
    // pixels would otherwise remain where the art is transparent.
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(frame->pixels.begin() + static_cast<ptrdiff_t>(y) * frame->width + area.left,
            area.right - area.left, uint16_t { 0 });
    platform::SurfaceView view = frame->View();
    view.SetClip(area);
    ::DrawGumpArt(SpanCopyNonZero, artId, 0, 0, view);
    // Items go last so that they lie over the window art.
    DrawItems(area);
}

void CContainerGump::RedrawItem(CStaticItem* item)
{
    if (!item)
        return;
    // The item is first moved inside the window's item area, which changes its stored place. With
    // art 60, whose area spans 44 to 186, an item at x 180 and 20 wide ends at 200, so x becomes
    // 180 + 186 - 200 - 1 = 165 and the item ends at 185.
    GumpRect area;
    ContainerItemArea(artId, area);
    const GumpRect rect = ItemRect(item);
    int x = item->m_x, y = item->m_y;
    // An item that just touches an edge is moved as well: one at x 44 in that area goes to 45.
    if (rect.left <= area.left)
        x = area.left + 1;
    if (rect.right >= area.right)
        x = x + area.right - rect.right - 1;
    if (rect.top <= area.top)
        y = area.top + 1;
    if (rect.bottom >= area.bottom)
        y = y + area.bottom - rect.bottom - 1;
    item->m_x = static_cast<int16_t>(x);
    item->m_y = static_cast<int16_t>(y);
    // During a batch the corrected place is still stored; only the painting is left out.
    if (IsContainerBatchActive())
        return;
    // Measured again because the place may have changed, with 5 pixels added for a pile's second
    // copy.
    GumpRect shown = ItemRect(item);
    shown.right += 5;
    shown.bottom += 5;
    RedrawRect(shown);
}

void CContainerGump::Draw(const GumpRect& clip)
{
    // Falls back to frame 0 when there is no minimised picture; ContainsPoint makes the same
    // choice, so hits match what is shown.
    currentFrame = minimised && GetFrame(1) ? 1 : 0;
    CGump::Draw(clip);
}

bool CContainerGump::ContainsPoint(int px, int py)
{
    if (noHit)
        return false;
    const GumpImage* frame = GetFrame(minimised && GetFrame(1) ? 1 : 0);
    if (!frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height)
        return false;
    // A solid window takes hits over its whole rectangle; for others a zero pixel lets the pointer
    // through.
    return solid || frame->At(px, py) != 0;
}

void CContainerGump::Update()
{
    if (artId != kAnimatedArt)
        return;
    // A threshold lowered by another window's step must not leave this counter beyond it for good.
    if (++animationCounter < g_animationThreshold)
        return;
    // The threshold is shared by the windows with this art, so a step in one also changes when the
    // others step.
    g_animationThreshold = RandomBelow(20) + 5;
    animationCounter = 0;
    // Flips between 0 and 1, which alternates gump arts 69 and 70.
    animationFrame ^= 1;
    if (GumpImage* frame = GetFrame(0))
        ::DrawGumpArt(SpanCopyNonZero, 69 + animationFrame, 45, 30, frame->View());
}

// ---- Items under the pointer ----------------------------------------------------------------------------------

CStaticItem* CContainerGump::ItemAt(int px, int py)
{
    CContainerItem* container = Container();
    const GumpImage* frame = GetFrame(0);
    if (!container || !frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height)
        return nullptr;
    const bool board = IsGameBoard();
    // Tests a point relative to the item against the same picture DrawItems uses, so transparent
    // pixels let the pointer reach an item underneath.
    const auto hit = [&](const CStaticItem* item, int lx, int ly) {
        if (board)
            return GetGumpArtPixel(item->m_graphic - kBoardPieceArtOffset, lx, ly) != 0;
        const ArtImage art = ItemArt(item);
        return art && GetArtPixel(art, lx, ly) != 0;
    };
    for (CStaticItem* item = container->m_contents; item; item = item->m_placedNext) {
        if (!IsDrawnInContainer(item))
            continue;
        const int lx = px - item->m_x, ly = py - item->m_y;
        // A pile is also hit through its second copy. For an item at 50, 60 and a pointer at 57,
        // 66, the first copy is tested at 7, 6 and the second at 2, 1.
        if (hit(item, lx, ly) || (item->IsStackOfSeveral() && hit(item, lx - 5, ly - 5)))
            return item;
    }
    return nullptr;
}

CStaticItem* CContainerGump::PressedItem() const
{
    // The pressed object comes first, and the item under the pointer is used when there is none.
    // Going by serial means an item deleted or moved elsewhere since the press gives null instead
    // of a stale pointer.
    const uint32_t serial = GetPressedObjectSerial() ? GetPressedObjectSerial() : itemUnderPointer;
    CDynamicItem* item = serial ? FindObjectBySerial(serial) : nullptr;
    const CContainerItem* container = Container();
    return item && container && item->m_parent == container ? item : nullptr;
}

void CContainerGump::SetItemUnderPointer(CStaticItem* item)
{
    const uint32_t serial = SerialOf(item);
    if (serial == itemUnderPointer)
        return;
    CContainerItem* container = Container();
    CDynamicItem* old = itemUnderPointer ? FindObjectBySerial(itemUnderPointer) : nullptr;
    // Must be set before the repaints below, because DrawItems reads it to decide which item to
    // highlight.
    itemUnderPointer = serial;
    // Both items are repainted, the old one to lose the highlight and the new one to gain it. An
    // item that has left this container is passed over.
    for (CStaticItem* changed : { static_cast<CStaticItem*>(old), item }) {
        if (!changed || !container || static_cast<CDynamicItem*>(changed)->m_parent != container)
            continue;
        GumpRect rect = ItemRect(changed);
        rect.right += 5;
        rect.bottom += 5;
        RedrawRect(rect);
    }
}

// ---- Mouse ----------------------------------------------------------------------------------------------------

void CContainerGump::OnLeftButtonDown(int px, int py)
{
    Outermost()->BringToFront();
    leftHeld = 1;
    CountPress(clickState, firstPressTime);
    // Kept in window coordinates; HandleCapturedMouseMove measures from here both for moving the
    // window and for starting a pick-up.
    pressX = px;
    pressY = py;
    // A minimised window shows no items, so none is looked up.
    if (!minimised)
        SetItemUnderPointer(ItemAt(px, py));
    SetMouseCapture(this);
}

void CContainerGump::OnLeftButtonUp(int, int)
{
    leftHeld = 0;
    // A finished drag is no click. Two counted presses make a double click, and a press already
    // settled makes a single one. With clickState still 1 nothing is chosen: OnMouseTick settles
    // it once the double-click time has run out.
    enum { kNothing, kDouble, kSingle } action = kNothing;
    if (dragging) {
        dragging = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        action = kDouble;
    } else if (!pressHandled && clickState == 0) {
        action = kSingle;
    }
    pressHandled = 0;
    ReleaseMouseCaptureOf(this);
    // The actions come last: what they start may close this window.
    if (action == kSingle) {
        SingleClick();
    } else if (action == kDouble && !GetTargetModeState().active) {
        if (minimised) {
            Restore();
        } else if (CStaticItem* item = PressedItem(); item && !IsPlayerDead()) {
            UseWorldItem(item);
        }
    }
}

void CContainerGump::SingleClick()
{
    CStaticItem* item = PressedItem();
    if (!item)
        return;
    // In target mode the click hands the item to the waiting target and requests neither a menu
    // nor a single click.
    if (GetTargetModeState().active && TargetCallback()) {
        SelectTargetObject(item);
        return;
    }
    // The menu request comes in addition to the single-click request below.
    if (WantsContextMenu())
        RequestPopupMenu(SerialOf(item));
    SendSingleClickRequest(item);
}

void CContainerGump::HandleCapturedMouseMove(int px, int py)
{
    CStaticItem* item = PressedItem();
    if (!item) {
        // With no item pressed, the drag moves the window. A press at 10, 10 followed by a pointer
        // at 13, 12 moves it by 3, 2, after which the pointer is back at 10, 10 in window
        // coordinates.
        if (leftHeld && (px != pressX || py != pressY))
            Outermost()->MoveBy(px - pressX, py - pressY, true);
        return;
    }
    if (leftHeld && clickState != 0
        && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold))
        StartPickUp();
}

// Decides what a lone first press meant: a button still held starts a pick-up, a released one is a
// single click. The state is cleared first so the press cannot be settled twice.
void CContainerGump::SettleFirstPress()
{
    clickState = 0;
    if (leftHeld)
        StartPickUp();
    else
        SingleClick();
}

void CContainerGump::OnMouseTick()
{
    // Only a single counted press waits for the timer; a second press is dealt with on release.
    if (clickState == 1 && platform::GetTickCount32() - firstPressTime > platform::GetDoubleClickTime())
        SettleFirstPress();
}

void CContainerGump::OnMouseMove(int px, int py)
{
    SetCursorKind(GetTargetModeState().active && !minimised ? 19 : 0);
    if (minimised)
        return;
    CStaticItem* item = ItemAt(px, py);
    // Moving within the same item ends here, so its properties are not asked for again at every
    // step.
    if (SerialOf(item) == itemUnderPointer)
        return;
    SetItemUnderPointer(item);
    if (item)
        ShowItemProperties(SerialOf(item), 0, 1);
    else
        HideItemProperties();
}

void CContainerGump::OnMouseLeave()
{
    SetCursorKind(0);
    SetItemUnderPointer(nullptr);
    HideItemProperties();
    // The wait for a second press ends as the pointer leaves. The item under the pointer has just
    // been cleared, so PressedItem now depends on the pressed object's serial.
    if (clickState == 1)
        SettleFirstPress();
}

void CContainerGump::OnRightButtonUp(int px, int py)
{
    if (parent && IsValidGump(parent)) {
        // Adding this window's position turns the point into the parent's coordinates. The parent
        // decides whether to close.
        parent->OnRightButtonUp(px + x, py + y);
        return;
    }
    closing = 1;
    {
        BulkDeletionScope children;
        // Relies on a deleted child unlinking itself, which brings the next one to firstChild.
        while (firstChild && IsValidGump(firstChild))
            delete firstChild;
    }
    ReleaseMouseCaptureOf(this);
    // No member may be touched after this.
    delete this;
}

void CContainerGump::StartPickUp()
{
    // Set before the checks so that, if no pick-up follows, the coming release ends a drag instead
    // of counting as a click.
    dragging = 1;
    clickState = 0;
    // Items in the partner's half of a trade cannot be taken; only the highlight is dropped.
    if (IsPartnerOfferArea()) {
        SetItemUnderPointer(nullptr);
        return;
    }
    CStaticItem* item = PressedItem();
    // One drag at a time, and only for a living player.
    if (!item || GetDragGump() || GetDragRecord().dragging || !AsLivingPlayer())
        return;
    // The press is over for this window, since its release will go to whatever holds the capture
    // next.
    leftHeld = 0;
    dragging = 0;
    clickState = 0;
    // The drag picture (or the amount window) takes the capture from here.
    PickUpWorldItem(item, 0);
}

// ---- Drops ----------------------------------------------------------------------------------------------------

bool CContainerGump::DropItemAt(int px, int py, int w, int h)
{
    Outermost()->BringToFront();
    // Raised after the window, so the dragged picture stays above it.
    if (CDragGump* drag = GetDragGump())
        drag->BringToFront();
    if (IsPartnerOfferArea())
        return false;
    CContainerItem* container = Container();
    if (!container)
        return false;
    const DragRecord& drag = GetDragRecord();
    CStaticItem* target = ItemAt(px, py);
    // A drop onto a container in this window goes inside it, but only if the picture fits that
    // container's item area. Art 61 has an area of 108 by 94, so a picture 110 wide is refused
    // outright, not placed beside the container.
    if (CContainerItem* inner = AsContainerItem(target)) {
        GumpRect area;
        ContainerItemArea(ContainerGumpForGraphic(inner->m_graphic), area);
        if (area.right - area.left < w || area.bottom - area.top < h)
            return false;
        SendDrop(kIntoContainer, kIntoContainer, 0, inner->GetSerial());
        return true;
    }
    // Two piles merge when both are stackable, have an amount and share graphic and hue. The
    // target pile's own serial is then sent in place of a container's.
    if (target && target->IsDynamic() && target->m_amount != 0
        && (GetStaticTileFlags(target->GetTileIndex()) & kTileFlagStackable) && drag.amount != 0
        && (drag.tileFlags & kTileFlagStackable) && target->m_graphic == drag.graphic && target->m_hue == drag.hue) {
        SendDrop(static_cast<uint16_t>(target->m_x), static_cast<uint16_t>(target->m_y), target->m_z, SerialOf(target));
        return true;
    }
    GumpRect area;
    ContainerItemArea(ContainerGumpForGraphic(container->m_graphic), area);
    // The picture is centred on the pointer, then pushed inside the area. With edges 44 and 186, a
    // pointer at 180 and a width of 40, the left side starts at 160 and is pulled back to 146.
    int dx = px - w / 2, dy = py - h / 2;
    if (dx + w > area.right)
        dx = area.right - w;
    if (dy + h > area.bottom)
        dy = area.bottom - h;
    // Applied last, so a picture larger than the area lines up with its left and top edges.
    dx = std::max<int>(dx, area.left);
    dy = std::max<int>(dy, area.top);
    SendDrop(static_cast<uint16_t>(dx), static_cast<uint16_t>(dy), 0, container->GetSerial());
    return true;
}

// ---- The windows of containers ------------------------------------------------------------------------------

CContainerGump* BankBoxWindow() { return g_bankBox && IsValidGump(g_bankBox) ? g_bankBox : nullptr; }

// Does nothing when no bank box is open, as deleting null has no effect.
void CloseBankBoxWindow() { delete BankBoxWindow(); }

void CloseContainersOutOfReach()
{
    // The bank box is closed whether or not it is in reach.
    CloseBankBoxWindow();
    // Closing a window may close others (the windows of the containers inside it), so the walk
    // starts again from the front after each.
    for (bool closed = true; closed;) {
        closed = false;
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
            if (!gump->IsContainerGump())
                continue;
            CContainerItem* container = static_cast<CContainerGump*>(gump)->Container();
            // A window whose container no longer exists is left open, as there is nothing to
            // measure the reach to.
            if (container && !CanPlayerReach(container)) {
                delete gump;
                closed = true;
                break;
            }
        }
    }
}

void RedrawContainerWindow(CContainerItem* container)
{
    // The container's link may name a gump that has since been closed, so it is checked before
    // use.
    if (!container || !container->m_openGump || !IsValidGump(container->m_openGump))
        return;
    // Called before the type is known, because the open gump may be something other than a
    // container window; the cast below is made only after the test.
    RebuildSpellbookPages(container->m_openGump);
    if (container->m_openGump->IsContainerGump()) {
        auto* window = static_cast<CContainerGump*>(container->m_openGump);
        window->RedrawRect({ 0, 0, window->width, window->height });
    }
}

// Goes through RedrawItem, so the item may also be moved into the window's item area.
void RedrawItemInContainerWindow(CContainerItem* container, CStaticItem* item)
{
    if (container && container->m_openGump && IsValidGump(container->m_openGump)
        && container->m_openGump->IsContainerGump())
        static_cast<CContainerGump*>(container->m_openGump)->RedrawItem(item);
}

void RedrawItemPlaceInContainerWindows(const CContainerItem* container, const CStaticItem* item)
{
    if (!container || !item || BulkDeletionFlag())
        return;
    int w = 0, h = 0;
    // No particular window is known yet, so the kind of art is told from the item's graphic
    // instead of from the window.
    if (IsBoardPiece(item->m_graphic)) {
        GetGumpArtSize(item->m_graphic - kBoardPieceArtOffset, w, h);
    } else if (const ArtImage art = ItemArt(item)) {
        w = art.width;
        h = art.height;
    }
    // The second copy of a pile that shows several lies 5 pixels further.
    const GumpRect rect { item->m_x, item->m_y, item->m_x + w + 5, item->m_y + h + 5 };
    const auto redraw = [&](CGump* gump) {
        // Windows are matched by their owner and not through the container's link, so each one
        // showing this container is repainted.
        if (gump->IsContainerGump() && gump->ownerObject == container)
            static_cast<CContainerGump*>(gump)->RedrawRect(rect);
    };
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        redraw(gump);
        // The container windows inside a trade are its children and do not appear in the top-level
        // list.
        if (gump->IsTradeGump())
            for (CGump* child = gump->firstChild; child; child = child->next)
                redraw(child);
    }
}
