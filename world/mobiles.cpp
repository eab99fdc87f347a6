// Mobiles: notoriety queries, server and idle animations, death, step timing, footsteps, figurines
// and the player's walk keys.

#include <array>

#include "app/options.h"
#include "app/shared_random.h"
#include "app/utilities.h"
#include "audio/sound_effects.h"
#include "data/art_access.h"
#include "data/def_table.h"
#include "data/mob_types.h"
#include "render/animated_objects.h"
#include "world/effects/effect_sequence.h"
#include "world/movement/walk_queue.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
// One flag for all mobiles, not one per mobile; only the test reset turns it on again.
bool g_attackWarningWording = true;

// The flag is cleared for good the first time a query meets a stored value of 100 or more.
void NoteNotorietyQuery(int32_t stored)
{
    if (stored >= 100)
        g_attackWarningWording = false;
}
} // namespace

bool GetAttackWarningWordingFlag() { return g_attackWarningWording; }
void ResetAttackWarningWordingFlagForTest() { g_attackWarningWording = true; }

// ---- Notoriety and state ----

int CMobile::GetNotoriety() const
{
    // The stored value may carry hundreds on top of the notoriety: 103 clears the wording flag and
    // is reported as 3.
    NoteNotorietyQuery(m_notoriety);
    return m_notoriety % 100;
}

bool CMobile::IsNotInnocent() const
{
    NoteNotorietyQuery(m_notoriety);
    // Only 1 is innocent, so an unset value of 0 also counts as not innocent.
    return m_notoriety % 100 != 1;
}

bool CMobile::CanBeHelpedFreely() const
{
    NoteNotorietyQuery(m_notoriety);
    const int n = m_notoriety % 100;
    return n != 4 && n != 5 && n != 6;
}

bool CPlayerMobile::IsNotInnocent() const
{
    // The answer is fixed for the player, but the query is still noted, because a stored value of
    // 100 or more must clear the wording flag here too.
    NoteNotorietyQuery(m_notoriety);
    return true;
}

bool CPlayerMobile::CanBeHelpedFreely() const
{
    NoteNotorietyQuery(m_notoriety);
    return true;
}

void CMobile::SetDeadFlag(bool dead)
{
    m_dead = dead ? 1 : 0;
    InvalidateWorldObject(this);
}

// ---- Animation ----

void CMobile::PlayAnimation(int action, int frameCount, int delay, int repeatCount, bool backward, bool repeatFlag)
{
    // Worn as a mount or inside a container: nothing to animate. A mobile being torn down takes
    // nothing new, or the animation list would keep a pointer to it.
    if (m_parent || IsLeaving())
        return;
    // While a sequence records, the request is stored and nothing on the mobile changes. The step
    // names the mobile by serial, so it holds no pointer that could outlive it.
    if (CEffectSequence* sequence = GetRecordingSequence()) {
        EffectStep step;
        step.type = kStepAnimation;
        step.sourceSerial = GetSerial();
        // The order of these six values is the layout of the step's animation array; whatever
        // plays the step has to read them in the same order.
        const int values[6] = { action, frameCount, delay, repeatCount, backward ? 1 : 0, repeatFlag ? 1 : 0 };
        for (int i = 0; i < 6; ++i)
            step.animation[i] = static_cast<uint16_t>(values[i]);
        sequence->AddStep(step);
        return;
    }
    // Restarts the idle wait. Idle animations also come through here, so each one postpones the
    // next.
    m_lastActivity = GetFrameMilliseconds();
    // Remembered before the removal, so that a mobile that was not in the grid is not put there by
    // an animation.
    const bool wasPlaced = m_placed != 0;
    if (wasPlaced)
        RemoveFromGrid();
    ServerAnimation& a = m_animation;
    a.action = static_cast<uint16_t>(action);
    a.frameCount = static_cast<uint16_t>(frameCount);
    a.delay = static_cast<uint16_t>(delay);
    a.repeatCount = static_cast<uint16_t>(repeatCount);
    a.backward = backward;
    a.repeat = repeatFlag;
    a.running = true;
    a.delayCounter = 0;
    a.frame = backward ? a.frameCount - 1 : 0;
    // The repeat counter is added to the action when the current picture is asked for, so repeats
    // step through consecutive actions. Action 10 with a repeat count of 3, played backward,
    // starts at action 12 and counts from 2.
    a.repeatCounter = backward ? a.repeatCount - 1 : 0;
    AddAnimatedObject(this);
    if (wasPlaced)
        PlaceInGrid();
}

void CMobile::StopAnimationNow()
{
    if (!m_animation.running)
        return;
    // Cleared before the removal, so the mobile already answers with its standing or walking
    // action when it leaves the list.
    m_animation.running = false;
    // Kept: the caller goes on using the mobile.
    RemoveAnimatedObject(this, true);
}

void CMobile::StartDeath(uint32_t corpseSerial, int alternate)
{
    // The bit goes on first: the death link below, and an animation step recorded by
    // PlayAnimation, then both carry the changed serial.
    SetSerial(GetSerial() | kDyingSerialBit);
    // A corpse serial of 0 means there is no corpse to tie to this mobile, so no link is made.
    if (corpseSerial != 0)
        AddDeathLink(corpseSerial, GetSerial(), m_direction, alternate);
    int action = 0;
    int frames = 5;
    switch (GetBodyTypeTable().GetType(m_graphic)) {
    case kMobMonster:
        action = alternate ? 2 : 3;
        break;
    case kMobSeaMonster:
        action = 8;
        frames = 15;
        break;
    case kMobAnimal:
        action = alternate ? 8 : 12;
        break;
    default:
        action = alternate ? 21 : 22;
        break;
    }
    PlayAnimation(action, frames, 0, 1, false, false);
    // Set even when PlayAnimation returned early or only recorded a step, so the dying state does
    // not depend on an animation having started.
    m_dying = 1;
}

void PlayRandomIdleAnimation(CMobile* mobile)
{
    if (!mobile || mobile->GetLayer(kMountLayer))
        return;
    const int count = GetMobileCount();
    // Crowded scenes and an existing preview list rule out idle animations before a random number
    // is drawn.
    if (count > 20 || GetWorldLists().previewHead)
        return;
    if (TickDelta(GetFrameMilliseconds(), mobile->m_lastActivity) <= 15000)
        return;
    // Only 0 and 1 go on, and the value then picks between two animations. With 5 mobiles the
    // divisor is 140, so 2 values in 140 pass; with 20 it is 200, which makes each mobile less
    // likely to move as the world fills. The draw advances the shared generator even when nothing
    // plays.
    const int r = NextSharedRandom() % (4 * count + 120);
    if (r > 1)
        return;
    int body = mobile->m_graphic;
    // The replacement body only steers the choice of animation below; the mobile's own graphic
    // stays as it is.
    if (const CDefTable* table = GetDefTableSet().Get(CDefTableSet::kBody))
        body = table->PickAlternative(body, 0);
    const CMobTypeTable& types = GetBodyTypeTable();
    switch (types.GetType(body)) {
    case kMobMonster:
        mobile->PlayAnimation(r == 0 ? 18 : 17, 5, 0, 1, false, body == 21);
        break;
    case kMobSeaMonster:
        if (r == 0)
            mobile->PlayAnimation(4, 20, 0, 1, false, false);
        else
            mobile->PlayAnimation(3, 15, 0, 1, false, false);
        break;
    case kMobAnimal:
        // A body with flag 0x02 gets action 9 for both values of r.
        if (r == 0 && !types.HasFlag0x02(body))
            mobile->PlayAnimation(10, 3, 0, 1, false, false);
        else
            mobile->PlayAnimation(9, 5, 0, 1, false, false);
        break;
    default:
        if (r == 0)
            mobile->PlayAnimation(6, 5, 0, 1, false, false);
        else
            mobile->PlayAnimation(5, 5, 0, 1, false, true);
        break;
    }
}

// ---- Movement ----

int CMobile::GetStepTime() const
{
    // Graphics from 1000 up share the timing of entry 50.
    const AnimTiming& timing = GetAnimTiming(m_graphic >= 1000 ? 50 : m_graphic);
    int frames;
    if (m_dropStep)
        frames = timing.walk + (m_dropSize / 11) * 2;
    else
        frames = m_running ? timing.run : timing.walk;
    // The ticks are signed bytes of a data file; a step never lasts less than one frame, so the
    // step offsets and the fall heights can divide by it.
    return frames < 1 ? 1 : frames;
}

MobileActionFrame CMobile::GetCurrentActionAndFrame() const
{
    // A running server animation wins over everything derived from movement below.
    if (m_animation.running)
        return { m_animation.action + m_animation.repeatCounter, m_animation.frame };
    const int body = m_graphic;
    const CMobTypeTable& types = GetBodyTypeTable();
    const int type = types.GetType(body);
    // The player's running state comes from its own query, not from m_running as for other
    // mobiles.
    const bool running = IsPlayer() ? IsPlayerRunning() : m_running != 0;
    int action = 0;
    int frames = 10;
    // Animals with flag 0x20 are handled like monsters, so this test must come before the plain
    // animal case.
    if (type == kMobMonster || type == kMobSeaMonster || (type == kMobAnimal && types.HasFlag0x20(body))) {
        if (types.HasFlag0x40(body)) {
            action = running ? 1 : 0;
            frames = 5;
        } else {
            action = running && types.HasFlag0x08(body) ? 19 : 0;
        }
    } else if (type == kMobAnimal) {
        action = running ? 1 : 0;
        frames = 5;
    } else if (IsMounted()) {
        action = running ? 24 : 23;
        frames = 5;
    } else {
        // Only the player's hand is looked at; other mobiles on foot use the actions without a
        // light.
        const CDynamicItem* hand = IsPlayer() ? GetLayer(1) : nullptr;
        const bool light = hand && (hand->GetTileFlags() & kTileFlagGivesLight);
        if (running)
            action = light ? 6 : 4;
        else
            action = light ? 2 : 0;
    }
    // The cycle is one shorter than the frame count: 10 gives frames 0 to 8 and 5 gives 0 to 3. A
    // counter of 13 yields frame 4 in the first case and 1 in the second.
    return { action, m_frameCounter % (frames - 1) };
}

void CMobile::PlayFootstepSound()
{
    if (m_graphic >= 1000 || IsDead() || m_atRest || (m_flags & 0x80))
        return;
    if (!GetBodyTypeTable().IsHuman(m_graphic) || !GetOptions().footsteps)
        return;
    // Sounds are tied to particular frames of the cycle, and nothing remembers the last one
    // played, so a second call on the same frame sounds again.
    const MobileActionFrame current = GetCurrentActionAndFrame();
    int sound = 0;
    if ((current.action >= 0 && current.action <= 7) || current.action == 23) {
        if (current.frame == 1)
            sound = 299;
        else if (current.frame == 6)
            sound = 300;
    } else if (current.action == 24) {
        if (current.frame == 1)
            sound = 297;
        else if (current.frame == 3)
            sound = 298;
    }
    if (sound == 0)
        return;
    // The player's own steps are played without a world position; those of others are placed at
    // their cell.
    if (IsPlayer())
        PlaySound(sound, 0, -1000, 0, 14, 1);
    else
        PlaySoundAt(sound, { m_x, m_y, m_z }, 1.0f, 0, 14, 1);
}

// ---- Figurines ----

namespace {
// One row of the table below, with both body bounds included.
struct FigurineRange {
    uint16_t firstBody;
    uint16_t lastBody;
    uint16_t firstGraphic;
    // 1: the graphic counts up with the body; 0: every body of the range has the same one.
    uint8_t step;
};

// Bodies with a figurine, in rows of one body or of a run.
constexpr FigurineRange kFigurines[] = {
    { 1, 1, 8415, 0 },
    { 2, 2, 8408, 0 },
    { 4, 4, 9613, 0 },
    { 12, 12, 8406, 0 },
    { 18, 18, 8408, 0 },
    { 46, 46, 8406, 0 },
    { 49, 49, 8406, 0 },
    { 59, 61, 8406, 0 },
    { 103, 104, 8406, 0 },
    { 106, 106, 8406, 0 },
    { 135, 135, 8415, 0 },
    { 141, 141, 8454, 0 },
    { 180, 180, 8406, 0 },
    { 256, 267, 11650, 1 },
    { 300, 319, 9760, 1 },
    { 400, 400, 8454, 0 },
    { 401, 401, 8455, 0 },
    { 744, 744, 8454, 0 },
    { 745, 745, 8455, 0 },
    { 747, 747, 9770, 0 },
    { 750, 750, 8454, 0 },
    { 751, 751, 8455, 0 },
    { 753, 755, 9613, 0 },
    { 758, 758, 9613, 0 },
};
} // namespace

int GetFigurineGraphic(int body)
{
    if (body < 1 || body > 808)
        return 0;
    // Body 260 lies in the row starting at 256, which counts up, so it gives 11650 + 4 = 11654;
    // body 104 gives the fixed 8406.
    for (const FigurineRange& row : kFigurines)
        if (body >= row.firstBody && body <= row.lastBody)
            return row.firstGraphic + (row.step ? body - row.firstBody : 0);
    return 0;
}

const ArtEntry* CMobile::GetArtImage() const
{
    const int figurine = GetFigurineGraphic(m_graphic);
    // A figurine of 0 means the body has none, so callers must be ready for null.
    return figurine == 0 ? nullptr : GetArtCache()->GetStaticArtEntry(figurine);
}

// ---- The player's walk keys ----

int CPlayerMobile::PushWalkKey(uint32_t key)
{
    // A slot holding 0 is free, so 0 cannot serve as a key. The lowest free slot is taken.
    for (int i = 0; i < 5; ++i) {
        if (m_walkKeys[i] == 0) {
            m_walkKeys[i] = key;
            return i;
        }
    }
    // One past the last index tells the caller that all slots are full and the key was not stored.
    return 5;
}

int CPlayerMobile::SetWalkKey(uint32_t key, int index)
{
    if (index >= 0 && index < 5)
        m_walkKeys[index] = key;
    // The index comes back unchanged even when it was out of range and nothing was stored.
    return index;
}

uint32_t CPlayerMobile::PopWalkKey()
{
    // Takes the lowest filled slot, which is not always the oldest key: after storing A and B and
    // taking A, a new key C lands in slot 0 and is returned before B. A result of 0 means no keys
    // are left.
    for (uint32_t& slot : m_walkKeys) {
        if (slot != 0) {
            const uint32_t key = slot;
            slot = 0;
            return key;
        }
    }
    return 0;
}
