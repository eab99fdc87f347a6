/*
 * Walks the player ahead of the server's answer. A request is checked, queued under a sequence
 * number and sent; a tick function shows the queued steps frame by frame, and acknowledgements are
 * matched to them by sequence. Being shown and being acknowledged can happen in either order, and
 * a step leaves the queue when the second of the two happens. An acknowledgement that does not fit
 * the queue drops it, blocks walking and asks for the position, while a refusal empties the queue
 * and puts the player back. All of this works on one shared walk state, which the draw height code
 * also reads.
 */
#include "world/movement/walk_queue.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/session.h"
#include "app/utilities.h"
#include "audio/sound_effects.h"
#include "data/map_view.h"
#include "gumps/social/bark_gump.h"
#include "housing/house_customization_gump.h"
#include "housing/house_designer.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "render/dirty_rects.h"
#include "render/draw_grid.h"
#include "render/world_pass.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_test.h"
#include "world/weather/weather.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

WalkState g_walk;

constexpr intptr_t kKeyRepeatBit = 0x40000000;
// A move at least this far down falls; one at least twice as far hurts.
constexpr int kFallDrop = 11;
constexpr int kPainfulDrop = 22;

void CloseContainersOutOfReach()
{
    if (const auto& close = GetWorldWindowHooks().closeContainersOutOfReach)
        close();
}

void SendWalkRequest(const WalkStep& step, uint32_t key)
{
    std::array<uint8_t, 7> buffer {};
    // The low three bits carry the direction and the top bit the run flag: running in direction 2
    // gives 0x82.
    const uint8_t direction = static_cast<uint8_t>((step.direction & 7) | (step.run ? 0x80 : 0));
    if (BuildWalkRequestMessage(buffer, direction, step.sequence, key))
        SendGameMessage(buffer);
}

void AdvanceSequence()
{
    // The counter is one byte, so 255 wraps to 0 and is moved on to 1. Sequence 0 thus marks only
    // the first step after a reset or a refusal.
    ++g_walk.sequence;
    if (g_walk.sequence == 0)
        g_walk.sequence = 1;
}

void RecordRequestTime()
{
    g_walk.lastRequestSeconds = GetFrameSeconds();
    g_walk.lastRequestMilliseconds = GetFrameMilliseconds();
}

// Once until the next player update the server is asked for the position; walking stops and the
// queue is dropped meanwhile.
void Resynchronise()
{
    // The flag limits the message, not the rest: a second mismatch still blocks walking and drops
    // the queue, but sends nothing.
    if (!g_walk.resyncSent) {
        std::array<uint8_t, 3> buffer {};
        if (BuildResyncRequestMessage(buffer))
            SendGameMessage(buffer);
        g_walk.resyncSent = true;
    }
    g_walk.blocked = true;
    g_walk.queue.count = 0;
    g_walk.queue.nextIndex = 0;
}

void RemoveQueuedStep(int index)
{
    WalkQueue& q = g_walk.queue;
    for (int i = index; i + 1 < q.count; ++i)
        q.steps[i] = q.steps[i + 1];
    --q.count;
    // Removing an entry before nextIndex shifts the next step to show down by one place. When the
    // entry at nextIndex itself goes, the index stays and already points at the one after it.
    if (q.nextIndex > index)
        --q.nextIndex;
}

// The acknowledgement's effect on the queue, shared by the server's 0x22 and forced steps.
void ApplyAcknowledgement(int sequence)
{
    WalkQueue& q = g_walk.queue;
    int index = -1;
    for (int i = 0; i < q.count; ++i) {
        if (q.steps[i].sequence == sequence) {
            index = i;
            break;
        }
    }
    // No queued step has this sequence, for example because the queue was dropped after the
    // request went out, so the client can no longer tell where the server has the player.
    if (index < 0) {
        Resynchronise();
        return;
    }
    const WalkStep step = q.steps[index];
    // The view centre always stands where the server has confirmed the player.
    if (step.IsMove())
        MoveViewCenter(kWalkDeltaX[step.direction & 7], kWalkDeltaY[step.direction & 7], step.newZ);
    // A step not yet shown is only marked, and AdvancePlayerWalk removes it once shown. A shown
    // step must be the oldest entry. With two shown steps waiting, an acknowledgement for the
    // second means the first was passed over, and the queue no longer matches the server.
    if (index >= q.nextIndex)
        q.steps[index].acknowledged = true;
    else if (index == 0)
        RemoveQueuedStep(0);
    else
        Resynchronise();
}

// Queues a step entry; returns it, or null when the step test allows neither a step nor a turn.
WalkStep* QueueEntry(int direction, bool run, bool allowMove)
{
    CPlayerMobile* player = GetPlayer();
    WalkQueue& q = g_walk.queue;
    if (!player || q.count >= kWalkQueueSize)
        return nullptr;
    // Passed by address with newZ: the direction and height left here after the test are the ones
    // queued, not the ones asked for.
    int d = direction & 7;
    int newZ = player->m_z;
    if (!CheckWalkStep(&d, &newZ, allowMove))
        return nullptr;
    WalkStep& step = q.steps[q.count];
    // The slot may still hold an earlier step, whose acknowledged flag must not carry over.
    step = WalkStep {};
    step.sequence = g_walk.sequence;
    step.run = run;
    // The facing is the one the player will have once the steps before this one are shown. Facing
    // 2 with an empty queue, a request for 4 is a turn, and a second request for 4 compares with
    // the queued 4 and is a move.
    step.previousFacing = static_cast<uint8_t>(q.count > 0 ? q.steps[q.count - 1].direction : player->m_direction & 7);
    step.requestTime = platform::GetTickCount32();
    step.newZ = static_cast<int8_t>(std::clamp(newZ, -128, 127));
    step.direction = static_cast<uint8_t>(d);
    // IsMove compares direction with previousFacing, so both must be set before this line. A move
    // from height 20 to 9 drops 11 and falls; one to 10 does not.
    step.fall = step.IsMove() && player->m_z - newZ >= kFallDrop;
    ++q.count;
    return &step;
}

void StopFollowingForWalk()
{
    CPlayerMobile* player = GetPlayer();
    if (!player || !player->m_following)
        return;
    player->m_following = 0;
    player->m_followedSerial = 0;
    player->AddOverheadText("Stopped following.", 0, 3, nullptr, 0);
}

// True for an empty queue too, and also while shown steps still wait for their acknowledgement.
bool EveryStepShown() { return g_walk.queue.nextIndex == g_walk.queue.count; }

// The length of the current step in frames. Mounts and movement mode bit 0x01 halve the time and
// are tested first, so a fall does not lengthen their step. Otherwise a fall adds two frames for
// each full 11 of height: a drop of 25 adds 4.
int FramesOfStep(const CPlayerMobile* player)
{
    const AnimTiming& timing = GetAnimTiming(player->m_graphic);
    int frames;
    if (player->GetLayer(kMountLayer) || (player->m_movementMode & 0x01))
        frames = (g_walk.running ? timing.run : timing.walk) / 2;
    else if (g_walk.falling)
        frames = timing.walk + 2 * ((g_walk.fallStartZ - g_walk.fallEndZ) / kFallDrop);
    else
        frames = g_walk.running ? timing.run : timing.walk;
    // The table holds signed bytes and mounts halve them; a step lasts at least one frame, since the
    // scroll offset divides by its length.
    return std::max(frames, 1);
}

void ShowOuch(CPlayerMobile* player)
{
    const SessionState& session = GetSession();
    player->AddOverheadText("ouch!", static_cast<uint16_t>(session.speechHue), session.speechFont, nullptr, 0);
    const int base = player->IsAltVoiceBody() ? 331 : 340;
    PlaySoundIfEnabled(base + RandomBelow(5), 0, 0);
}

// Step 7 of the animation: the scroll offset, the draw height and the view scroll, and everything
// that moves with the view.
void ScrollWithStep(CPlayerMobile* player, int direction)
{
    WorldDrawGrid& grid = GetWorldDrawGrid();
    // ComputeStepDrawZ overwrites the grid's scroll, so the old values are kept to work out how
    // far the picture moves.
    const int oldX = grid.scrollX;
    const int oldY = grid.scrollY;
    // Must run before ComputeStepDrawZ, which adds these offsets to the view scroll.
    ComputeWalkScrollOffset(direction, g_walk.framesIntoStep, &g_walk.scrollOffsetX, &g_walk.scrollOffsetY);
    player->ComputeStepDrawZ();
    const int dx = oldX - grid.scrollX;
    const int dy = oldY - grid.scrollY;
    ShiftWeatherParticles(dx, dy);
    const WorldWindowHooks& hooks = GetWorldWindowHooks();
    if (hooks.moveEffectGumps)
        hooks.moveEffectGumps(dx, dy);
    if (dx == 0 && dy == 0)
        return;
    if (std::abs(dx) < GetGameWindowWidth() && std::abs(dy) < GetGameWindowHalfHeight())
        ScrollViewAndInvalidate(dx, dy);
    else
        RequestFullRedraw();
    if (hooks.relayoutOverheadGumps)
        hooks.relayoutOverheadGumps();
}

} // namespace

WalkState& GetWalkState() { return g_walk; }

void ResetWalkState()
{
    g_walk.queue.count = 0;
    g_walk.queue.nextIndex = 0;
    g_walk.sequence = 0;
    g_walk.framesIntoStep = 0;
    g_walk.walkFrameCounter = 0;
    g_walk.running = false;
    g_walk.blocked = false;
    g_walk.confirmedOnly = false;
    g_walk.outstanding = 0;
    if (CPlayerMobile* player = GetPlayer())
        player->m_stepPhase = 0;
}

bool IsPlayerStepPending() { return g_walk.queue.count > 0; }
uint32_t GetLastWalkRequestTime() { return g_walk.lastRequestMilliseconds; }
bool IsPlayerRunning() { return g_walk.running; }

bool IsRunByCursorDistance()
{
    // Without the hook the answer is false, so run mode -1 walks.
    const auto& near = GetWorldWindowHooks().isMouseNearViewCentre;
    return near && !near();
}

void WalkTowardCell(int screenDirection, int runMode)
{
    StopFollowingForWalk();
    // Following has already been stopped by now, even when no step is requested.
    if (!g_walk.blocked && EveryStepShown())
        RequestWalkStep(screenDirection, runMode, true);
}

void WalkInDirection(int screenDirection, intptr_t keyFlags)
{
    StopFollowingForWalk();
    const int run = (platform::CurrentKeyModifiers() & platform::kModCtrl) ? 1 : 0;
    // Only repeats are held back here. A fresh key press may queue another step behind ones not
    // yet shown, up to the limit RequestWalkStep checks.
    if ((keyFlags & kKeyRepeatBit) && (g_walk.blocked || !EveryStepShown()))
        return;
    RequestWalkStep(screenDirection, run, true);
}

void RequestWalkStep(int screenDirection, int runMode, bool allowMove)
{
    RecordRequestTime();
    if (g_walk.blocked || g_walk.queue.count >= kWalkQueueSize || !CanSendGameMessages())
        return;
    CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    bool run = runMode == -1 ? IsRunByCursorDistance() : runMode != 0;
    if (GetOptions().alwaysRun)
        run = true;
    // Comes after the always-run option so that it overrides it: a living player with stamina 1 or
    // less walks whatever was asked for.
    if ((player->m_movementMode & 0x02) || (!player->IsDead() && player->m_stamina <= 1))
        run = false;
    // World directions are one behind screen directions. Screen 0 (up) becomes -1, which
    // QueueEntry masks to 7, and screen 2 becomes 1.
    WalkStep* step = QueueEntry(screenDirection - 1, run, allowMove);
    if (!step)
        return;
    // The key is taken only once the step is queued, so a step that fails the test uses none up.
    SendWalkRequest(*step, player->PopWalkKey());
    ++g_walk.outstanding;
    AdvanceSequence();
    CloseContainersOutOfReach();
}

void AcknowledgeWalkStep(int sequence)
{
    // An acknowledgement can arrive after a reset or a refusal has zeroed the count, which must
    // not go negative.
    if (g_walk.outstanding > 0)
        --g_walk.outstanding;
    ApplyAcknowledgement(sequence);
}

void RejectWalk(int sequence, int x, int y, int z)
{
    g_walk.outstanding = 0;
    CPlayerMobile* player = GetPlayer();
    // The player leaves the grid before the coordinates change and is filed again under the new
    // ones below.
    if (player)
        player->RemoveFromGrid();
    g_walk.framesIntoStep = 0;
    g_walk.sequence = 0;
    g_walk.queue.count = 0;
    g_walk.queue.nextIndex = 0;
    // ComputeStepDrawZ below adds these to the view scroll; left over from a half-shown step, they
    // would keep the view off the player.
    g_walk.scrollOffsetX = 0;
    g_walk.scrollOffsetY = 0;
    g_walk.blocked = false;
    MapViewState& view = GetMapViewState();
    // With -1 the view centre is the source of the cell, and the x and y passed in are not read.
    if (sequence != -1) {
        SetViewCenter(x, y, z, view.regionByte);
        if (player) {
            player->m_x = static_cast<int16_t>(x);
            player->m_y = static_cast<int16_t>(y);
            player->m_z = static_cast<int16_t>(z);
        }
    } else if (player) {
        player->m_x = static_cast<int16_t>(view.centerX);
        player->m_y = static_cast<int16_t>(view.centerY);
    }
    if (!player)
        return;
    player->m_stepPhase = 0;
    player->PlaceInGrid();
    RequestFullRedraw();
    player->ComputeStepDrawZ();
    UpdateRoofCut();
}

void QueueForcedStep(int direction) { QueueWalkStep(direction & 7); }

void QueueWalkStep(int direction)
{
    RecordRequestTime();
    if (g_walk.blocked)
        return;
    // The server's step is taken even into a full queue: the queue is dropped and the position
    // asked for, and the forced step still goes in.
    if (g_walk.queue.count >= kWalkQueueSize)
        Resynchronise();
    if (!CanSendGameMessages())
        return;
    WalkStep* step = QueueEntry(direction, IsRunByCursorDistance(), true);
    if (!step)
        return;
    // The forced step takes a sequence number although no request is sent, and is acknowledged at
    // once. As the newest entry it is not yet shown, so it is marked, moves the view centre and
    // stays queued for AdvancePlayerWalk. The outstanding count is untouched.
    const int sequence = step->sequence;
    AdvanceSequence();
    ApplyAcknowledgement(sequence);
}

void ComputeWalkScrollOffset(int direction, int framesIntoStep, int* x, int* y)
{
    // framesOfStep is 0 until a first step has been shown, and the divisions below need at least
    // 1.
    const int n = std::max(g_walk.framesOfStep, 1);
    const int a = framesIntoStep;
    // A step moves the view 22 pixels on both axes or 44 on one. Halfway through a 10-frame step,
    // direction 1 gives 22, 0 and direction 2 gives 11, 11.
    const int half = 22 * a / n;
    const int full = 44 * a / n;
    switch (direction & 7) {
    case 0:
        *x = half, *y = -22 * a / n;
        break;
    case 1:
        *x = full, *y = 0;
        break;
    case 2:
        *x = half, *y = half;
        break;
    case 3:
        *x = 0, *y = full;
        break;
    case 4:
        *x = -22 * a / n, *y = half;
        break;
    case 5:
        *x = -44 * a / n, *y = 0;
        break;
    case 6:
        *x = -22 * a / n, *y = -22 * a / n;
        break;
    default:
        *x = 0, *y = -44 * a / n;
        break;
    }
}

void AdvancePlayerWalk()
{
    TraceHook("AdvancePlayerWalk");
    CPlayerMobile* player = GetPlayer();
    if (!player || DeathFadeCounter() != 0)
        return;
    WalkQueue& q = g_walk.queue;
    // Set again on every tick from the next step to show, before FramesOfStep and the draw height
    // use it. The player's own height changes only when the step ends, so the start stays the same
    // throughout the fall.
    if (q.nextIndex < q.count && q.steps[q.nextIndex].fall) {
        g_walk.falling = true;
        g_walk.fallStartZ = player->m_z;
        g_walk.fallEndZ = q.steps[q.nextIndex].newZ;
    } else {
        g_walk.falling = false;
    }
    if (player->m_placed) {
        // A walking player is filed by its walking direction, a resting one by its own cell.
        if (q.count == 0 && !player->m_atRest) {
            player->m_atRest = 1;
            player->PlaceInGrid();
            g_walk.walkFrameCounter = 3;
        } else if (q.count > 0 && player->m_atRest) {
            player->m_atRest = 0;
            player->PlaceInGrid();
        }
    }

    // Kept to find out at the end whether the roof cut must be worked out again.
    const int oldX = player->m_x;
    const int oldY = player->m_y;
    const int oldZ = player->m_z;
    if (q.nextIndex >= q.count)
        return;
    if (g_walk.confirmedOnly && !q.steps[q.nextIndex].acknowledged)
        return;

    player->StopAnimationNow();
    player->InvalidateEquipmentLights();
    // The player must leave the grid before the position changes; PlaceInGrid files it again at
    // the end.
    player->RemoveFromGrid();
    player->m_lastActivity = GetFrameMilliseconds();
    ++g_walk.walkFrameCounter;
    ++g_walk.framesIntoStep;
    g_walk.framesOfStep = FramesOfStep(player);

    // A copy, because RemoveQueuedStep may shift another entry into this slot while the direction
    // is still needed for scrolling.
    const WalkStep step = q.steps[q.nextIndex];
    // A turn ends on its first frame. A move of 4 frames shows offsets on frames 1 to 3; on the
    // fourth the cell changes and the offset returns to 0, so the view runs on without a jump.
    if (g_walk.framesIntoStep >= g_walk.framesOfStep || !step.IsMove()) {
        if (g_walk.falling && !player->IsDead() && g_walk.fallStartZ - g_walk.fallEndZ >= kPainfulDrop)
            ShowOuch(player);
        // Cleared before ScrollWithStep, so the landing height comes from the surface and not from
        // the fall.
        g_walk.falling = false;
        g_walk.framesIntoStep = 0;
        // Set only when a step ends, so FramesOfStep times a step by the pace of the one before
        // it.
        g_walk.running = step.run;
        player->m_direction = step.direction;
        if (step.IsMove()) {
            player->m_x = static_cast<int16_t>(player->m_x + kWalkDeltaX[step.direction & 7]);
            player->m_y = static_cast<int16_t>(player->m_y + kWalkDeltaY[step.direction & 7]);
            player->m_z = step.newZ;
            if (CHouseDesigner::IsActive()) {
                CHouseDesigner::HideItemsAbovePlayer();
                if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
                    window->Redraw();
            }
        }
        // If the acknowledgement came first, the entry is finished and nextIndex then points at
        // the following step. Otherwise the entry stays behind nextIndex until
        // ApplyAcknowledgement removes it.
        if (step.acknowledged) {
            RemoveQueuedStep(q.nextIndex);
            CloseContainersOutOfReach();
        } else {
            ++q.nextIndex;
        }
    }
    player->m_stepPhase = g_walk.framesIntoStep;
    ScrollWithStep(player, step.direction);
    player->PlaceInGrid();
    if (player->m_x != oldX || player->m_y != oldY || player->m_z != oldZ)
        UpdateRoofCut();
}
