#include "render/animated_objects.h"

#include <algorithm>
#include <vector>

#include "app/options.h"
#include "render/lighting.h"
#include "render/transparency_circle.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
std::vector<CMobile*> g_animated;
std::function<void(CMobile*)> g_endHook;

// Takes the mobile out of the grid for a change and puts it back after, so that its rectangle,
// cell and proxies follow the new frame.
template <typename Fn> void Refile(CMobile& mobile, Fn&& change)
{
    const bool placed = mobile.m_placed != 0;
    if (placed)
        mobile.RemoveFromGrid();
    change();
    if (placed && !mobile.IsLeaving())
        mobile.PlaceInGrid();
}
} // namespace

void AddAnimatedObject(CMobile* mobile)
{
    // A mobile being torn down takes no new animation: the list would keep a dangling pointer.
    if (!mobile || mobile->IsLeaving() || mobile->m_animatedListIndex != -1)
        return;
    mobile->m_animatedListIndex = 1;
    g_animated.push_back(mobile);
}

bool IsAnimatedObject(const CMobile* mobile) { return mobile && mobile->m_animatedListIndex != -1; }

int GetAnimatedObjectCount() { return static_cast<int>(g_animated.size()); }

int RemoveAnimatedObject(CMobile* mobile, bool keep)
{
    if (!mobile)
        return 0;
    if (IsAnimatedObject(mobile)) {
        Refile(*mobile, [&] { mobile->m_animation.running = false; });
        g_animated.erase(std::find(g_animated.begin(), g_animated.end(), mobile));
        mobile->m_animatedListIndex = -1;
        // After the mobile has left the list: the step that moves on may start its next animation.
        if (g_endHook)
            g_endHook(mobile);
    }
    const bool deathEnded = mobile->m_dying != 0;
    mobile->m_dying = 0;
    if (deathEnded && !mobile->IsPlayer()) {
        // The link's removal lets the corpse be drawn; it destroys the mobile unless kept.
        RemoveDeathLink(0, mobile->GetSerial(), keep || mobile->IsLeaving());
        return 1;
    }
    return 0;
}

void CMobile::StepAnimation()
{
    ServerAnimation& a = m_animation;
    // A damaged order of no frames or no passes still ends.
    const int frames = std::max(a.frameCount, 1);
    const int passes = std::max(a.repeatCount, 1);
    auto change = [&](auto&& fn) {
        Refile(*this, [&] {
            fn();
            a.delayCounter = 0;
        });
    };
    if (a.backward) {
        if (a.frame > 0 && a.frame <= frames)
            return change([&] { --a.frame; });
        if (a.repeatCounter > 0)
            return change([&] {
                --a.repeatCounter;
                a.frame = frames - 1;
            });
        if (a.repeat)
            return change([&] {
                a.backward = false;
                a.repeat = false;
                ++a.frame;
            });
    } else {
        if (a.frame < frames - 1)
            return change([&] { ++a.frame; });
        if (a.repeatCounter + 1 < passes)
            return change([&] {
                ++a.repeatCounter;
                a.frame = 0;
            });
        if (a.repeat)
            return change([&] {
                a.backward = true;
                a.repeat = false;
                --a.frame;
            });
    }
    // The caller learns nothing of the mobile after this: a finished death destroys it.
    RemoveAnimatedObject(this, false);
}

void TickAnimatedObjects()
{
    // Stepping can end an animation and destroy the mobile, so the list is copied and each entry
    // is checked again before it is stepped.
    const std::vector<CMobile*> listed = g_animated;
    for (CMobile* mobile : listed) {
        if (std::find(g_animated.begin(), g_animated.end(), mobile) == g_animated.end())
            continue;
        const int before = mobile->m_animation.delayCounter++;
        if (mobile->m_animation.delay < before)
            mobile->StepAnimation();
    }
}

void CMobile::InvalidateEquipmentLights()
{
    for (CDynamicItem* item : m_layers)
        if (item && item->m_inLightList)
            InvalidateObjectLight(item);
    if (IsPlayer() && GetOptions().useCircleTrans)
        InvalidateTransparencyCircle();
}

void SetAnimationEndHook(std::function<void(CMobile*)> hook) { g_endHook = std::move(hook); }

bool HasAnimationEndHook() { return static_cast<bool>(g_endHook); }

void ResetAnimatedObjectsForTest()
{
    for (CMobile* mobile : g_animated)
        mobile->m_animatedListIndex = -1;
    g_animated.clear();
}

int RadiansToAngle256(float radians) { return static_cast<int>(radians * 128 * 0.31831724770174946); }
