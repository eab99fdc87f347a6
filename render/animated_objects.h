#pragma once
// The least of the renderer's animated-object list that the world model calls before the renderer
// is built: mobiles playing a server animation, stepped one frame per animation tick, and the
// 256-step angle helper. The renderer replaces this file with the same names.

#include <functional>

class CMobile;

// Puts the mobile on the animated-object list once.
void AddAnimatedObject(CMobile* mobile);
// Ends the mobile's server animation: takes it off the list and re-files it. When the animation
// ended a death and the mobile is not the player, its death link is removed (the mobile is
// destroyed unless kept) and 1 is returned; otherwise 0.
int RemoveAnimatedObject(CMobile* mobile, bool keep);
// One animation tick: each listed mobile's delay counter rises, and a mobile whose counter was
// above its delay is stepped one frame.
void TickAnimatedObjects();
bool IsAnimatedObject(const CMobile* mobile);
int GetAnimatedObjectCount();
// Test support: called whenever a mobile leaves the list, as an effect sequence advancing there would.
void SetAnimationEndHookForTest(std::function<void(CMobile*)> hook);
void ResetAnimatedObjectsForTest();

// The truncation toward zero of angle x 128 x 0.31831724770174946; callers keep the low 8 bits.
int RadiansToAngle256(float radians);
