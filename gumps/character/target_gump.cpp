/*
 * Keeps a small health bar under a mobile. The constructor paints it, lists the gump, takes a
 * status slot and requests the status; the destructor undoes the listing and the slot. Update
 * looks the mobile up again by serial, then repaints and moves the bar, or deletes the gump once
 * the mobile is gone. Draw only copies the finished frame, so changed hits show after the next
 * Redraw.
 */
#include "gumps/character/target_gump.h"

#include <algorithm>
#include <array>
#include <vector>

#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/status_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/draw_grid.h"
#include "render/equipment_order.h"
#include "render/mobile_draw.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kBarLength = 34;
constexpr int kHealthyHue = 89;
constexpr int kPoisonedHue = 63;

// Every live target gump, oldest first.
std::vector<CTargetGump*>& TargetGumps()
{
    // Holds plain pointers that own nothing; the constructor adds and the destructor erases, so an
    // entry lives as long as its gump.
    static std::vector<CTargetGump*> gumps;
    return gumps;
}

CMobile* FindMobile(uint32_t serial)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

bool IsPoisoned(const CMobile& mobile)
{
    const auto flag = mobile.m_statusFlags.find(1);
    return (flag != mobile.m_statusFlags.end() && flag->second) || (mobile.m_flags & 0x04);
}

void RequestStatus(uint32_t serial)
{
    std::array<uint8_t, 10> request {};
    if (BuildStatusRequestMessage(request, 4, serial))
        SendGameMessage(request);
}

} // namespace

CTargetGump::CTargetGump(uint32_t mobileSerial)
{
    debugName = "target gump";
    ownerSerial = mobileSerial;
    const ArtSize size = GumpArtSize(kTargetGumpArt);
    width = size.width;
    height = size.height;
    rowPitch = width;
    // Redraw returns early without frame 0 and finds the mobile through ownerSerial, so both must
    // be set before it runs.
    AllocateFrame(0, width, height);
    Redraw();
    TargetGumps().push_back(this);
    TakeStatusSlotForTarget(mobileSerial);
    RequestStatus(mobileSerial);
}

CTargetGump::~CTargetGump()
{
    std::erase(TargetGumps(), this);
    ReleaseStatusSlotOfTarget(ownerSerial);
}

void CTargetGump::Redraw()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    frame->Clear();
    const CMobile* mobile = FindMobile(ownerSerial);
    platform::SurfaceView view = frame->View();
    SetCurrentHue(GetNotorietyHue(mobile));
    ::DrawGumpArt(SpanHueNonZero, kTargetGumpArt, 0, 0, view);
    if (!mobile)
        return;
    // The whole bar when the maximum is 0 or below the hits.
    const int right = hitsMax <= 0 || hitsMax < hits ? kBarLength - 1 : kBarLength * hits / hitsMax - 1;
    // Integer division: 50 of 100 hits gives 17 - 1 = 16, while 5 of 100 gives 1 - 1 = 0 and no
    // bar at all.
    if (right <= 0)
        return;
    // Set only now, so that the clip shortens the bar art and not the background drawn before it.
    view.SetClip({ 0, 0, right, frame->height });
    SetCurrentHue(IsPoisoned(*mobile) ? kPoisonedHue : kHealthyHue);
    ::DrawGumpArt(SpanHueNonZero, kTargetGumpBarArt, 0, 0, view);
}

void CTargetGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    // The target status bar shows the same mobile better.
    if (const CTargetStatusGump* status = GetTargetStatusGump();
        status && IsValidGump(status) && status->visible && status->serial == ownerSerial)
        return;
    if (const GumpImage* frame = GetFrame(0)) {
        const GumpRect rect = ScreenRect();
        BlitImageOnScreen(*frame, rect.left, rect.top, clip, SpanTranslucentNonZero);
    }
}

void CTargetGump::OnLeftButtonDown(int, int) { ReleaseMouseCaptureOf(this); }
void CTargetGump::OnLeftButtonUp(int, int) { ReleaseMouseCaptureOf(this); }
void CTargetGump::OnRightButtonDown(int, int) { ReleaseMouseCaptureOf(this); }
void CTargetGump::OnRightButtonUp(int, int) { ReleaseMouseCaptureOf(this); }

void CTargetGump::Update()
{
    CMobile* mobile = FindMobile(ownerSerial);
    if (!mobile) {
        // Nothing may touch the gump after this, so a caller of Update must expect it to be gone.
        delete this;
        return;
    }
    Redraw();
    int ax = 0, ay = 0;
    GetMobileAnchor(*mobile, &ax, &ay);
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    // Centres the bar on the anchor, 10 pixels below it: with width 40 and ax - scrollX = 300, x
    // becomes viewX + 280.
    MoveInside(viewX + ax - width / 2 - grid.scrollX, viewY + ay - grid.scrollY + 10);
}

void CTargetGump::MoveInside(int nx, int ny)
{
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    nx = std::clamp(nx, viewX, viewX + GetGameWindowWidth());
    ny = std::clamp(ny, viewY, viewY + GetGameWindowHeight());
    MoveTo(nx, ny, false);
}

CGump* FindTargetGumpBySerial(uint32_t serial)
{
    // The kind is not compared, so when two gumps share a mobile the older one is returned.
    for (CTargetGump* gump : TargetGumps())
        if (gump->ownerSerial == serial)
            return gump;
    return nullptr;
}
