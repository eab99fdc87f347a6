#include "render/animated_objects.h"

#include <algorithm>
#include <vector>

#include "render/lighting.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
std::vector<CMobile*> g_animated;
std::function<void(CMobile*)> g_endHook;
} // namespace

void AddAnimatedObject(CMobile* mobile)
{
    // A mobile being torn down takes no new animation: the list would keep a dangling pointer.
    if (!mobile || mobile->IsLeaving() || IsAnimatedObject(mobile))
        return;
    g_animated.push_back(mobile);
}

bool IsAnimatedObject(const CMobile* mobile)
{
    return std::find(g_animated.begin(), g_animated.end(), mobile) != g_animated.end();
}

int GetAnimatedObjectCount() { return static_cast<int>(g_animated.size()); }

int RemoveAnimatedObject(CMobile* mobile, bool keep)
{
    if (!mobile)
        return 0;
    auto it = std::find(g_animated.begin(), g_animated.end(), mobile);
    if (it != g_animated.end())
        g_animated.erase(it);
    mobile->m_animation.running = false;
    if (mobile->m_placed && !mobile->IsLeaving())
        mobile->PlaceInGrid();
    if (g_endHook)
        g_endHook(mobile);
    if (mobile->m_dying && !mobile->IsPlayer()) {
        const bool leaving = mobile->IsLeaving();
        RemoveDeathLink(0, mobile->GetSerial(), keep || leaving);
        return 1;
    }
    return 0;
}

void CMobile::StepAnimation()
{
    ServerAnimation& a = m_animation;
    m_animation.delayCounter = 0;
    const bool removeFromGrid = m_placed != 0;
    if (removeFromGrid)
        RemoveFromGrid();
    bool ended = false;
    if (a.backward) {
        if (--a.frame < 0) {
            if (--a.repeatCounter < 0) {
                if (a.repeat) {
                    a.frame = a.frameCount - 1;
                    a.repeatCounter = a.repeatCount - 1;
                } else {
                    ended = true;
                }
            } else {
                a.frame = a.frameCount - 1;
            }
        }
    } else if (++a.frame >= a.frameCount) {
        if (++a.repeatCounter >= a.repeatCount) {
            if (a.repeat) {
                a.frame = 0;
                a.repeatCounter = 0;
            } else {
                ended = true;
            }
        } else {
            a.frame = 0;
        }
    }
    if (ended) {
        // The caller learns nothing of the mobile after this: a finished death destroys it.
        RemoveAnimatedObject(this, false);
        return;
    }
    if (removeFromGrid)
        PlaceInGrid();
}

void TickAnimatedObjects()
{
    // Stepping can end an animation and destroy the mobile, so the list is copied and each entry
    // is checked again before it is stepped.
    const std::vector<CMobile*> listed = g_animated;
    for (CMobile* mobile : listed) {
        if (!IsAnimatedObject(mobile))
            continue;
        const int before = mobile->m_animation.delayCounter++;
        if (before > mobile->m_animation.delay)
            mobile->StepAnimation();
    }
}

void CMobile::InvalidateEquipmentLights()
{
    for (CDynamicItem* item : m_layers)
        if (item && item->m_inLightList)
            InvalidateObjectLight(item);
}

void SetAnimationEndHookForTest(std::function<void(CMobile*)> hook) { g_endHook = std::move(hook); }

void ResetAnimatedObjectsForTest()
{
    g_animated.clear();
    g_endHook = nullptr;
}

int RadiansToAngle256(float radians) { return static_cast<int>(radians * 128 * 0.31831724770174946); }
