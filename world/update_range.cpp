/*
 * Holds one shared request state through which each wish for an update range passes. The world
 * tick and the player's actions both end in AskFor, which limits the value and marks it pending;
 * SendIfDue then sends it once the world view, the session and the time gap allow. Asking never
 * changes the range in force: that is kept in the player object and set by ApplyUpdateRange. The
 * colouring functions use the same state to remember the cell the last redraw was measured from.
 */
#include "world/update_range.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/hook_trace.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "gumps/character/world_view_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/movement_messages.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "render/draw_grid.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

UpdateRangeState g_range;

int Clamp(int range) { return std::clamp(range, kMinUpdateRange, kMaxUpdateRange); }

// A waiting request counts before the range in force, so AskFor measures a new wish against what
// will be sent next.
int RangeInUse()
{
    if (g_range.pending)
        return g_range.pendingRange;
    if (const CPlayerMobile* player = GetPlayer())
        return player->GetUpdateRange();
    return g_range.desired;
}

// A request belongs to the game session: a primary connection still (or again) in its login phase
// never carries one, and a request left from the ended session is dropped.
bool OnLoginConnection()
{
    const CGameConnection* connection = CurrentGameConnection();
    return connection && !connection->GamePhase();
}

// A request held back here stays pending, and UpdateRangeTick tries it again; only a login
// connection discards it.
void SendIfDue()
{
    if (!g_range.pending || !GetWorldViewGump())
        return;
    if (OnLoginConnection()) {
        g_range.pending = false;
        return;
    }
    // The same value is not repeated while it is unanswered. ApplyUpdateRange sets lastSent back
    // to -1, which lifts this block.
    if (g_range.lastSent != -1 && g_range.lastSent == g_range.pendingRange)
        return;
    const uint32_t now = platform::GetTickCount32();
    // The gap must be exceeded: at exactly 750 ms the request still waits.
    if (TickDelta(now, g_range.lastSendTime) <= kUpdateRangeRequestGapMs)
        return;
    std::array<uint8_t, 2> b {};
    if (BuildUpdateRangeMessage(b, static_cast<uint8_t>(g_range.pendingRange)))
        SendGameMessage(b);
    g_range.lastSent = g_range.pendingRange;
    g_range.lastSendTime = now;
    g_range.pending = false;
}

void AskFor(int range)
{
    range = Clamp(range);
    if (range != RangeInUse()) {
        g_range.pending = true;
        g_range.pendingRange = range;
        g_range.desired = range;
    }
    SendIfDue();
}

// A player's choice: only while the world view exists, and it ends the automatic range.
void Choose(int range)
{
    if (!GetWorldViewGump())
        return;
    g_range.automatic = false;
    AskFor(range);
}

void RedrawChangedObjects(int oldRange, int newRange, bool force)
{
    if (const CPlayerMobile* player = GetPlayer())
        InvalidateObjectsChangingRange(player->m_x, player->m_y, oldRange, player->m_x, player->m_y, newRange, force);
}

} // namespace

UpdateRangeState& GetUpdateRangeState() { return g_range; }

void ResetUpdateRange()
{
    // The colouring switch is the one field that survives; the automatic range and the full redraw
    // on the next move come back on.
    const bool colouring = g_range.colouring;
    g_range = UpdateRangeState {};
    g_range.colouring = colouring;
    if (CPlayerMobile* player = GetPlayer())
        player->ResetUpdateRange();
}

void ApplyUpdateRange(int range, int /*fromServer*/)
{
    CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    g_range.lastSent = -1;
    const int old = player->GetUpdateRange();
    player->SetUpdateRange(static_cast<uint8_t>(range));
    // Only a shrinking range can leave objects already held outside it.
    if (range < old)
        RefreshObjectsForRange();
    if (g_range.colouring)
        RedrawChangedObjects(old, range, false);
}

// The width is divided by 44, rounded up, and 3 is added: 640 gives 15 + 3 = 18, while 800 gives
// 19 + 3 = 22, limited to 18.
int RangeForWindowWidth(int width) { return Clamp((width + 43) / 44 + 3); }

void UpdateRangeTick()
{
    TraceHook("UpdateRangeTick");
    if (!GetWorldViewGump())
        return;
    // Runs on each tick, but AskFor ignores a value already in use, so an unchanged window causes
    // no new request.
    if (g_range.automatic)
        AskFor(RangeForWindowWidth(GetGameWindowWidth()));
    SendIfDue();
}

void SetUpdateRangeAction(int range) { Choose(range); }
void ModifyUpdateRange(int delta)
{
    // A macro's number can be any 32-bit value; the sum is taken wide so that it cannot overflow.
    Choose(static_cast<int>(std::clamp<int64_t>(int64_t { g_range.desired } + delta, kMinUpdateRange, kMaxUpdateRange)));
}
// Steps from the desired range, not the one in force, so quick presses add up before the server
// answers. At 18, the step to 19 is limited back to 18.
void IncreaseUpdateRange() { Choose(g_range.desired + 1); }
void DecreaseUpdateRange() { Choose(g_range.desired - 1); }
void MinUpdateRange() { Choose(kMinUpdateRange); }
void MaxUpdateRange() { Choose(kMaxUpdateRange); }

void UpdateRangeInfo()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player || !GetWorldViewGump())
        return;
    char text[80];
    // The two differ while a request is unanswered or when the server settles on another value,
    // because ApplyUpdateRange leaves desired alone.
    const int current = player->GetUpdateRange();
    if (current == g_range.desired)
        std::snprintf(text, sizeof text, "Current update range is %d", current);
    else
        std::snprintf(text, sizeof text, "Desired update range is %d, current is %d", g_range.desired, current);
    ShowSystemMessage(0, 3, text);
}

void RefreshRangeColouring(int x, int y)
{
    const CPlayerMobile* player = GetPlayer();
    if (!g_range.colouring || !player)
        return;
    const int range = player->GetUpdateRange();
    if (g_range.recolourAll || g_range.refreshX == -1)
        InvalidateObjectsChangingRange(x, y, range, x, y, range, true);
    else
        InvalidateObjectsChangingRange(g_range.refreshX, g_range.refreshY, range, x, y, range, false);
    // This cell becomes the old centre for the next move's comparison.
    g_range.recolourAll = false;
    g_range.refreshX = x;
    g_range.refreshY = y;
}

void SetRangeColorEnabled(bool on)
{
    if (g_range.colouring == on)
        return;
    g_range.colouring = on;
    if (const CPlayerMobile* player = GetPlayer()) {
        // Centre and range are the same on both sides, so no object changes state; force asks for
        // the redraw anyway.
        RedrawChangedObjects(player->GetUpdateRange(), player->GetUpdateRange(), true);
        // Without this, the next move could be compared with a cell remembered from before
        // colouring was last switched off.
        g_range.refreshX = player->m_x;
        g_range.refreshY = player->m_y;
    }
}

bool IsRangeColorEnabled() { return g_range.colouring; }
void EnableRangeColor() { SetRangeColorEnabled(true); }
void DisableRangeColor() { SetRangeColorEnabled(false); }
void ToggleRangeColor() { SetRangeColorEnabled(!g_range.colouring); }
