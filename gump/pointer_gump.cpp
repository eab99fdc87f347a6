/*
 * Keeps one arrow on screen that points from the player towards a target cell. ShowPointerGump
 * creates the gump on its first call and afterwards only retargets, shows or hides it. Update
 * picks the direction, moves the arrow beside the target and redraws frame 0, which Draw then
 * copies to the screen. A left or right click is reported through SendQuestArrowClick.
 */
#include "gump/pointer_gump.h"

#include <algorithm>
#include <string>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/world_view_gump.h"
#include "net/message_builders.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "render/world_object.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kFlashHue = 34;
// The counter must exceed this, so the flash falls on every 11th Update.
constexpr int kFlashEvery = 10;
// Where the arrow stands beside the target point, in halves of its size, by direction.
constexpr double kXFactor[8] = { 0.0, -0.75, -1.5, -0.75, 0.0, 0.75, 1.5, 0.75 };
constexpr double kYFactor[8] = { 1.0, 0.75, 0.0, -1.0, -2.0, -1.0, 0.0, 0.75 };

// Cleared by the destructor, so the next ShowPointerGump after a deletion makes a new arrow.
CPointerGump* g_pointer = nullptr;

} // namespace

CPointerGump::CPointerGump(int px, int py, int set)
    : targetX(px)
    , targetY(py)
    , artSet(set)
{
    debugName = "pointer gump";
    // The first arrow's size serves all eight directions; the frame is allocated once and reused.
    const ArtSize size = GumpArtSize(kPointerArtBase);
    width = size.width;
    height = size.height;
    rowPitch = width;
    AllocateFrame(0, width, height);
}

CPointerGump::~CPointerGump()
{
    ReleaseMouseCaptureOf(this);
    if (g_pointer == this)
        g_pointer = nullptr;
}

void CPointerGump::Draw(const GumpRect& clip)
{
    if (!visible || !IsInGame())
        return;
    if (const GumpImage* frame = GetFrame(0)) {
        const GumpRect rect = ScreenRect();
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    }
}

void CPointerGump::OnLeftButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    SendQuestArrowClick(0);
}

void CPointerGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    SendQuestArrowClick(1);
}

void CPointerGump::Update()
{
    bool flash = false;
    if (++flashCounter > kFlashEvery) {
        flashCounter = 0;
        flash = true;
    }
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    // The 256-step angle in eight sectors, turned one step to the arrows' order.
    int d = DirectionAngle(player->m_x, player->m_y, targetX, targetY) / 32;
    // Sector 6 becomes 7, sector 7 wraps to 0 and sector 0 becomes 1.
    d = d == 7 ? 0 : d + 1;
    d = std::clamp(d, 0, 7);

    int sx = 0, sy = 0;
    TileToScreen(targetX, targetY, &sx, &sy);
    // With a width of 40 and direction 2 this gives sx - 20 - 30 = sx - 50, so the arrow's right
    // edge stops 10 short of the target.
    int nx = sx - width / 2 + static_cast<int>(0.5 * width * kXFactor[d]);
    int ny = sy - height / 2 + static_cast<int>(0.5 * height * kYFactor[d]);
    if (GetWorldViewGump()) {
        int viewX = 0, viewY = 0;
        GetWorldViewOffset(viewX, viewY);
        // Keeps the whole arrow inside the game window. The max matters when the window is
        // narrower than the arrow, because std::clamp needs an upper bound not below the lower
        // one.
        nx = std::clamp(nx + viewX, viewX, std::max(viewX, viewX + GetGameWindowWidth() - width));
        ny = std::clamp(ny + viewY, viewY, std::max(viewY, viewY + GetGameWindowHeight() - height));
    }
    MoveBy(nx - x, ny - y, true);

    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    // Both span routines skip zero pixels, so without this the previous arrow would show through.
    frame->Clear();
    // The bitmap is this arrow; the in-bitmap test reads it.
    artId = kPointerArtBase + d;
    SpanRoutine span = SpanCopyNonZero;
    if (flash) {
        SetCurrentHue(kFlashHue);
        span = SpanHueNonZero;
    }
    ::DrawGumpArt(span, artId, 0, 0, frame->View());
}

void ShowPointerGump(int px, int py, bool show)
{
    if (IsHookTracing())
        TraceHook("ShowPointerGump " + std::to_string(px) + "," + std::to_string(py) + (show ? " show" : " hide"));
    // A hide request also creates the gump, only invisible.
    if (!g_pointer) {
        g_pointer = new CPointerGump(px, py, show ? 1 : 0);
        g_pointer->AddToParent(nullptr);
        g_pointer->visible = show;
        // Drawn at once, since the new frame has no arrow in it until Update runs.
        if (show)
            g_pointer->Update();
        return;
    }
    if (show) {
        g_pointer->targetX = px;
        g_pointer->targetY = py;
        g_pointer->visible = true;
        g_pointer->Update();
    } else {
        // Hiding ignores px and py and keeps the old target.
        g_pointer->visible = false;
    }
}

CPointerGump* GetPointerGump() { return g_pointer; }
