#pragma once
// The world model's share of the frame tick that is still empty: weather
// and the current weapon. Same names as the world model's, so the frame tick
// needs no change when they arrive. Path walking and the player's step are world/movement/. The object refresh, the
// animation tick and the ageing of saved overhead texts are real: object_updates.h,
// world_helpers.h and overhead_texts.h.

void UpdateWeather();
// The view scrolled by (dx, dy) pixels: the weather particles move with it.
void ShiftWeatherParticles(int dx, int dy);
void UpdateCurrentWeapon();

// World ticks left before an action is allowed again; 0 allows actions.
int& ActionDelay();
