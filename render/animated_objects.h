#pragma once
// Animated objects: the mobiles playing an animation the server ordered (an attack, a gesture, a
// death), stepped one frame at a time at their own pace (forwards or backwards, repeated,
// bouncing) until they fall back to the animation of their movement state; and the 256-step
// angle helper of the effects.

#include <functional>

class CMobile;

// Puts the mobile on the list once (its list index goes from -1 to 1).
void AddAnimatedObject(CMobile* mobile);
// Ends the mobile's running animation: it returns to its state frame and leaves the list. When
// the animation was a death and the mobile is not the player, its death link is removed (the
// mobile is destroyed unless `keep`) and 1 is returned; otherwise 0.
int RemoveAnimatedObject(CMobile* mobile, bool keep);
// Once per frame tick: every listed mobile whose delay has passed shows its next frame.
void TickAnimatedObjects();
bool IsAnimatedObject(const CMobile* mobile);
int GetAnimatedObjectCount();
// The end step of an animation, run whenever a mobile leaves the list: the effect sequence waiting
// for the animation moves on there. Installed by the client's wiring.
void SetAnimationEndHook(std::function<void(CMobile*)> hook);
bool HasAnimationEndHook();
// Test support: empties the list (the end step stays installed).
void ResetAnimatedObjectsForTest();

// The truncation toward zero of angle x 128 x 0.31831724770174946; callers keep the low 8 bits.
int RadiansToAngle256(float radians);
