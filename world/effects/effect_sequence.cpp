#include "world/effects/effect_sequence.h"

#include <algorithm>
#include <deque>

#include "app/report.h"
#include "audio/sound_effects.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "render/animated_objects.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

bool g_recording = false;
CEffectSequence* g_recorded = nullptr;
// Every sequence alive, so that shut-down can end them and unhook what waits for them.
std::vector<CEffectSequence*> g_live;
// Sequences whose waited-for step has finished, in order. Advance only queues; one drain loop
// plays the next steps, so a run of sounds or skipped steps, over up to 255 passes, never nests.
std::deque<CEffectSequence*> g_due;
bool g_draining = false;

// The mobile a step names, when it is still a live mobile of the world; else null.
CMobile* StepMobile(uint32_t serial)
{
    if (serial == 0)
        return nullptr;
    CDynamicItem* object = FindObjectBySerial(serial);
    if (!object || !object->IsMobile())
        return nullptr;
    return UsableEffectMobile(static_cast<CMobile*>(object));
}

bool NeedsSource(int base)
{
    return base == kStepFixedOnMobile || base == kStepLightning || base == kStepMovingObjToLoc
        || base == kStepMovingObjToObj;
}

bool NeedsTarget(int base) { return base == kStepMovingLocToObj || base == kStepMovingObjToObj; }

// Makes the effect of an effect step; null when a mobile it names is gone.
CMissileGump* MakeStepEffect(const EffectStep& s)
{
    const bool hued = s.type >= kStepHuedOffset;
    const int base = hued ? s.type - kStepHuedOffset : s.type;
    CMobile* source = StepMobile(s.sourceSerial);
    CMobile* target = StepMobile(s.targetSerial);
    if ((NeedsSource(base) && !source) || (NeedsTarget(base) && !target))
        return nullptr;
    auto* effect = new CMissileGump();
    switch (base) {
    case kStepFixedAtLocation:
        effect->InitHuedFixedAtLoc(
            s.source, s.graphic, s.speed, s.duration, s.reverse, s.pingPong, s.hue, s.renderMode);
        break;
    case kStepFixedOnMobile:
        effect->InitHuedFixedOnObj(source, s.graphic, s.speed, s.duration, s.reverse, s.pingPong, s.hue, s.renderMode);
        break;
    case kStepLightning:
        effect->InitHuedLightning(source, s.hue, s.renderMode);
        break;
    case kStepMovingLocToLoc:
        effect->InitHuedMovingLocToLoc(
            s.source, s.target, s.graphic, s.speed, s.fixedDirection, s.explode, s.hue, s.renderMode);
        break;
    case kStepMovingLocToObj:
        effect->InitHuedMovingLocToObj(
            s.source, target, s.graphic, s.speed, s.fixedDirection, s.explode, s.hue, s.renderMode);
        break;
    case kStepMovingObjToLoc:
        effect->InitHuedMovingObjToLoc(
            source, s.target, s.graphic, s.speed, s.fixedDirection, s.explode, s.hue, s.renderMode);
        break;
    default:
        effect->InitHuedMovingObjToObj(
            source, target, s.graphic, s.speed, s.fixedDirection, s.explode, s.hue, s.renderMode);
        break;
    }
    effect->AddToParent(nullptr);
    return effect;
}

// Starts the recorded animation on the mobile; false when it could not start.
bool StartStepAnimation(CMobile* mobile, const EffectStep& s, CEffectSequence* sequence)
{
    // The recorded repeat count, reverse and bounce are not applied: one forward pass.
    const bool placed = mobile->m_placed != 0;
    if (placed)
        mobile->RemoveFromGrid();
    ServerAnimation& a = mobile->m_animation;
    a.action = s.animation[0];
    a.frameCount = s.animation[1];
    a.delay = s.animation[2];
    a.repeatCount = 1;
    a.backward = false;
    a.repeat = false;
    a.running = true;
    a.delayCounter = 0;
    a.frame = 0;
    a.repeatCounter = 0;
    // A sequence that waited for the animation this one replaces would never hear of its end.
    CEffectSequence* replaced = mobile->m_sequence != sequence ? mobile->m_sequence : nullptr;
    mobile->m_sequence = sequence;
    AddAnimatedObject(mobile);
    if (placed)
        mobile->PlaceInGrid();
    if (replaced)
        replaced->Advance();
    if (!IsAnimatedObject(mobile)) {
        mobile->m_sequence = nullptr;
        mobile->m_animation.running = false;
        return false;
    }
    return true;
}

} // namespace

void CEffectSequence::DrainDue()
{
    if (g_draining)
        return;
    g_draining = true;
    while (!g_due.empty()) {
        CEffectSequence* sequence = g_due.front();
        g_due.pop_front();
        sequence->MoveOn();
    }
    g_draining = false;
}

CEffectSequence::CEffectSequence() { g_live.push_back(this); }

CEffectSequence::~CEffectSequence()
{
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
    g_due.erase(std::remove(g_due.begin(), g_due.end(), this), g_due.end());
    if (g_recorded == this) {
        g_recorded = nullptr;
        g_recording = false;
    }
    // Nothing that waits for this sequence may reach it afterwards.
    for (CGump* gump = TopLevelGumpList(); gump && IsValidGump(gump); gump = gump->next)
        if (auto* effect = gump->IsMissileGump() ? dynamic_cast<CMissileGump*>(gump) : nullptr;
            effect && effect->GetSequence() == this)
            effect->SetSequence(nullptr);
    for (CMobile* mobile = GetWorldLists().mobileHead; mobile; mobile = mobile->m_mobileNext)
        if (mobile->m_sequence == this)
            mobile->m_sequence = nullptr;
}

bool CEffectSequence::AddStep(const EffectStep& step)
{
    if (m_steps.size() >= kMaxSequenceSteps) {
        ReportError("CEffectSequence::AddStep - more than %zu steps recorded; step dropped\n", kMaxSequenceSteps);
        return false;
    }
    m_steps.push_back(step);
    return true;
}

void CEffectSequence::Advance()
{
    g_due.push_back(this);
    DrainDue();
}

void CEffectSequence::MoveOn()
{
    if (m_current + 1 < m_steps.size()) {
        ++m_current;
    } else {
        if (m_playsLeft > 0)
            --m_playsLeft;
        if (m_playsLeft == 0 || m_steps.empty()) {
            delete this;
            return;
        }
        m_current = 0;
    }
    PlayStep(m_current);
}

void CEffectSequence::PlayStep(size_t index)
{
    if (index >= m_steps.size()) {
        Advance();
        return;
    }
    const EffectStep& s = m_steps[index];
    if (s.type == kStepSound) {
        PlaySoundAt(s.sound, { s.source.x, s.source.y, s.source.z }, 1.0f, 0, 0, 0);
        Advance();
        return;
    }
    if (s.type == kStepAnimation) {
        CMobile* mobile = StepMobile(s.sourceSerial);
        if (!mobile || mobile->m_parent || !StartStepAnimation(mobile, s, this))
            Advance();
        return;
    }
    if (CMissileGump* effect = MakeStepEffect(s)) {
        effect->SetSequence(this);
        return;
    }
    Advance();
}

CEffectSequence* GetRecordingSequence() { return g_recording ? g_recorded : nullptr; }

void ApplySequenceMessage(uint8_t value)
{
    if (value == 0) {
        if (g_recording) {
            ShowMessageBox("already sequencing!");
            return;
        }
        g_recording = true;
        g_recorded = new CEffectSequence();
        return;
    }
    if (!g_recording) {
        ShowMessageBox("not sequencing!");
        return;
    }
    CEffectSequence* sequence = g_recorded;
    g_recording = false;
    g_recorded = nullptr;
    if (!sequence)
        return;
    if (sequence->m_steps.empty()) {
        delete sequence;
        return;
    }
    sequence->m_playsLeft = value;
    sequence->m_current = 0;
    // The first step plays as a due sequence's next step does, so whatever it sets going (a
    // replaced animation's sequence moving on) is walked by the one loop.
    g_draining = true;
    sequence->PlayStep(0);
    g_draining = false;
    CEffectSequence::DrainDue();
}

void ReleaseMobileSequence(CMobile* mobile)
{
    if (!mobile)
        return;
    if (CEffectSequence* sequence = mobile->m_sequence) {
        mobile->m_sequence = nullptr;
        sequence->Advance();
    }
}

int CountEffectSequences() { return static_cast<int>(g_live.size()); }

void ShutdownEffectSequences()
{
    g_due.clear();
    while (!g_live.empty())
        delete g_live.back();
    g_recording = false;
    g_recorded = nullptr;
}

void ResetEffectSequenceRecorder()
{
    CEffectSequence* recorded = g_recorded;
    g_recording = false;
    g_recorded = nullptr;
    delete recorded;
}
