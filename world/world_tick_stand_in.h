#pragma once
// The world model's share of the frame tick, empty until the world model provides it: path
// following, the player's walk, object refresh, weather, the update range, auto-cast targets, the
// current weapon, animations and the ageing of saved overhead texts. Same names as the world
// model's, so the frame tick needs no change when they arrive.

void AutoWalkStep();
void AdvancePlayerWalk();
void RefreshWorldObjects();
void UpdateWeather();
void UpdateRangeTick();
void ProcessAutoCastTarget();
void UpdateCurrentWeapon();
void TickAnimations();
void AgeSavedBarks();

// Set when an auto-cast spell waits for its target; the frame tick then serves it.
bool& AutoTargetPending();
// World ticks left before an action is allowed again; 0 allows actions.
int& ActionDelay();
