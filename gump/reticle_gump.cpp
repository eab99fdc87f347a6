/*
 * Marks a target with two gumps, an upper and a lower half, held by the CReticle in g_reticle. On
 * each Update a half looks its target up by serial, redraws its frame and moves along with it.
 * Holder and halves point at each other, and deleting any of them takes down the rest; dying_ and
 * the cleared pointers keep that from happening twice. ShowHitsOnReticle feeds the health bar,
 * which the lower half draws for mobiles.
 */
#include "gump/reticle_gump.h"

#include <algorithm>
#include <array>

#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/draw_grid.h"
#include "render/mobile_draw.h"
#include "render/pixel_format.h"
#include "world/target_lists.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// This and the two lower tables are indexed by the size class, 0 to 2.
constexpr int kUpperArt[3] = { 30063, 30062, 30061 };
constexpr int kLowerMobileArt[3] = { 30060, 30059, 30058 };
constexpr int kLowerObjectArt[3] = { 30075, 30076, 30077 };
constexpr int kPoisonedHue = 63;
constexpr int kHealthyHue = 89;
constexpr int kBarLeft = 31;
constexpr int kBarLength = 30;

CReticle* g_reticle = nullptr;

void RequestStatus(uint32_t serial)
{
    std::array<uint8_t, 10> request {};
    if (BuildStatusRequestMessage(request, 4, serial))
        SendGameMessage(request);
}

CMobile* AsMobile(CDynamicItem* object)
{
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

// Notoriety 1 (and any value without an overlay of its own) and every object that is no mobile.
int OverlayArt(const CMobile* mobile)
{
    switch (mobile ? mobile->GetNotoriety() : 1) {
    case 2:
        return 30065;
    case 3:
    case 4:
        return 30066;
    case 5:
        return 30067;
    case 6:
        return 30070;
    case 7:
        return 30069;
    default:
        return 30064;
    }
}

bool IsPoisoned(const CMobile& mobile)
{
    // Either source is enough: status flag 1 being present and set, or bit 0x04 of m_flags.
    const auto flag = mobile.m_statusFlags.find(1);
    return (flag != mobile.m_statusFlags.end() && flag->second) || (mobile.m_flags & 0x04);
}

// The object's place in the world view (scroll space): a mobile's feet, an item's foot line.
void DrawAnchor(CDynamicItem& object, int& ax, int& ay)
{
    if (CMobile* mobile = AsMobile(&object)) {
        GetMobileAnchor(*mobile, &ax, &ay);
        return;
    }
    ax = (object.m_bounds.left + object.m_bounds.right) / 2;
    ay = object.m_bounds.bottom;
}

} // namespace

// Both limits belong to the smaller class: 65 gives 0, 66 and 100 give 1, 101 gives 2.
int ReticleSizeClass(int screenWidth) { return screenWidth <= 65 ? 0 : screenWidth <= 100 ? 1 : 2; }

// ---- A half ---------------------------------------------------------------------------------------------

CReticleGump::CReticleGump(uint32_t serial, bool lower, CReticle* owner)
    : lowerHalf(lower ? 1 : 0)
    , reticle(owner)
{
    debugName = "reticle gump";
    // The frame takes the size of the art for class 2 and keeps it when a later target changes the
    // class.
    const ArtSize size = GumpArtSize(lower ? kLowerMobileArt[2] : kUpperArt[2]);
    width = size.width;
    height = size.height;
    rowPitch = width;
    AllocateFrame(0, width, height);
    // AimAt comes before Redraw, which needs the serial and the size class it sets.
    AimAt(serial);
    Redraw();
}

CReticleGump::~CReticleGump()
{
    CReticle* owner = reticle;
    reticle = nullptr;
    // A missing or dying owner means that the holder is already being taken down and must not be
    // deleted again.
    if (!owner || owner->dying_)
        return;
    // The holder forgets this half before it is deleted, so its destructor deletes only the other
    // one.
    if (owner->upper_ == this)
        owner->upper_ = nullptr;
    if (owner->lower_ == this)
        owner->lower_ = nullptr;
    delete owner;
}

void CReticleGump::AimAt(uint32_t serial)
{
    ownerSerial = serial;
    CDynamicItem* target = FindObjectBySerial(serial);
    // For an unknown object only the serial changes; size class and offset keep their former
    // values.
    if (!target)
        return;
    sizeClass = ReticleSizeClass(target->m_bounds.right - target->m_bounds.left);
    // Lifts the upper half over the target: a mobile 60 high gives 60 + 30 = 90, another object of
    // that height 80.
    if (!lowerHalf)
        verticalOffset = target->m_bounds.bottom - target->m_bounds.top + (target->IsMobile() ? 30 : 20);
}

bool CReticleGump::Redraw()
{
    CDynamicItem* target = FindObjectBySerial(ownerSerial);
    GumpImage* frame = GetFrame(0);
    if (!target || !frame)
        return false;
    frame->Clear();
    const CMobile* mobile = AsMobile(target);
    const int size = std::clamp(sizeClass, 0, 2);
    platform::SurfaceView view = frame->View();
    if (!lowerHalf) {
        ::DrawGumpArt(SpanCopyNonZero, kUpperArt[size], 0, 0, view);
        ::DrawGumpArt(SpanCopyNonZero, OverlayArt(mobile), 0, 0, view);
        return true;
    }
    ::DrawGumpArt(SpanCopyNonZero, mobile ? kLowerMobileArt[size] : kLowerObjectArt[size], 0, 0, view);
    if (!mobile)
        return true;
    // The bar is full when the maximum is 0 or below the current hits, which also avoids a
    // division by zero. With 25 of 50 the ratio is 0.5 and the clip's third value 30 + 15 = 45; at
    // full hits it is 60.
    const double ratio = hitsMax >= hits && hitsMax != 0 ? static_cast<double>(hits) / hitsMax : 1.0;
    view.SetClip({ kBarLeft, 0, kBarLength + static_cast<int>(kBarLength * ratio), frame->height });
    SetCurrentHue(IsPoisoned(*mobile) ? kPoisonedHue : kHealthyHue);
    ::DrawGumpArt(SpanHueNonZero, kReticleHealthBarArt, 0, 0, view);
    return true;
}

void CReticleGump::Draw(const GumpRect& clip)
{
    if (visible)
        CGump::Draw(clip);
}

void CReticleGump::Update()
{
    CDynamicItem* target = FindObjectBySerial(ownerSerial);
    if (!target || !Redraw()) {
        // The whole reticle goes: the other half and the holder with this one.
        delete this;
        // This object no longer exists here, so no member may be used after the delete.
        return;
    }
    int ax = 0, ay = 0;
    DrawAnchor(*target, ax, ay);
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    // Half the width is taken off to centre the gump on the anchor. The scroll offset turns the
    // anchor's scroll-space position into one inside the view.
    int nx = viewX + ax - width / 2 - grid.scrollX;
    int ny = viewY + ay - grid.scrollY + (lowerHalf ? 10 : -verticalOffset);
    // The clamp applies to the upper left corner, so a target outside the view leaves its marker
    // at the border.
    nx = std::clamp(nx, viewX, viewX + GetGameWindowWidth());
    ny = std::clamp(ny, viewY, viewY + GetGameWindowHeight());
    MoveTo(nx, ny, false);
}

// ---- The reticle ------------------------------------------------------------------------------------------

CReticle::CReticle(uint32_t serial)
    : serial_(serial)
{
    upper_ = new CReticleGump(serial, false, this);
    upper_->AddToParent(nullptr);
    lower_ = new CReticleGump(serial, true, this);
    lower_->AddToParent(nullptr);
    RequestStatus(serial);
}

CReticle::~CReticle()
{
    // Must be set before a half is deleted, so that the half's destructor does not delete this
    // holder again.
    dying_ = true;
    if (g_reticle == this)
        g_reticle = nullptr;
    for (CReticleGump* half : { upper_, lower_ }) {
        if (half && IsValidGump(half)) {
            half->reticle = nullptr;
            delete half;
        }
    }
    upper_ = lower_ = nullptr;
}

void CReticle::SetTarget(uint32_t serial)
{
    serial_ = serial;
    // All halves are aimed before any is redrawn. The old hits stay on the bar until SetHits
    // brings those of the new target.
    for (CReticleGump* half : { upper_, lower_ })
        if (half && IsValidGump(half))
            half->AimAt(serial);
    RequestStatus(serial);
    for (CReticleGump* half : { upper_, lower_ })
        if (half && IsValidGump(half))
            half->Redraw();
}

void CReticle::SetHits(int current, int maximum)
{
    for (CReticleGump* half : { upper_, lower_ }) {
        if (half && IsValidGump(half)) {
            half->hits = current;
            half->hitsMax = maximum;
            half->Redraw();
        }
    }
}

CReticle* GetReticle() { return g_reticle; }

CReticle* CreateReticle(uint32_t serial)
{
    // Only one reticle exists at a time. The old one must go first, since its destructor clears
    // g_reticle.
    DeleteReticle();
    g_reticle = new CReticle(serial);
    return g_reticle;
}

// The destructor sets g_reticle to null, and deleting null does nothing, so repeated calls do no
// harm.
void DeleteReticle() { delete g_reticle; }

void ShowHitsOnReticle(uint32_t serial, int current, int maximum)
{
    // Hits of any other serial are ignored, so the bar belongs to the current target.
    if (CReticle* reticle = GetReticle(); reticle && reticle->GetTarget() == serial)
        reticle->SetHits(current, maximum);
}

bool IsInServerTargetList(const CWorldObject* object)
{
    const auto* item = object && object->IsDynamic() ? dynamic_cast<const CDynamicItem*>(object) : nullptr;
    if (!item)
        return false;
    // The search is linear and compares serials, so the object itself need not be the one that was
    // listed.
    const std::vector<uint32_t>& list = FollowerSerialList();
    return std::find(list.begin(), list.end(), item->GetSerial()) != list.end();
}
