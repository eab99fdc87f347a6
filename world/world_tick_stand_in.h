#pragma once
// The world model's share of the frame tick that is still empty: the current weapon. Same names
// as the world model's, so the frame tick needs no change when they arrive. Path walking and the
// player's step are world/movement/, the weather world/weather/. The object refresh, the animation
// tick and the ageing of saved overhead texts are real: object_updates.h, world_helpers.h and
// overhead_texts.h.

void UpdateCurrentWeapon();

// World ticks left before an action is allowed again; 0 allows actions.
int& ActionDelay();
