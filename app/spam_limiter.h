#pragma once
// The speech spam limiter: every line the player says adds its length to a counter that drains
// at SpamLimit units per second; while the counter is at or above SpamLimit new lines wait in a
// first-in first-out queue, and a system line tells the player for how long.

#include <cstddef>
#include <cstdint>

// True while the counter is below SpamLimit.
bool IsUnderSpamLimit();
void AddSpamCount(int n);
// Appends an 8-bit line (the length is cut at the text's terminator).
void QueueSpeechForSpam(const char* text, int length, int mode);
// Appends a 16-bit line; the 16-bit speech sender queues through it.
void QueueSpeechForSpamW(const char16_t* text, int length, int mode);
// The world tick's decay step: the counter drops by the elapsed ticks x SpamLimit / 1000 (never
// below 0); the decay time moves on by the time those whole units took (to now at 0).
void DecaySpamCounter();
// Sends queued lines, oldest first, while the counter is below SpamLimit.
void DrainSpamQueue();
// "[Spam detected, speech queued for N seconds]".
void ShowSpamQueuedMessage();

// The session set-up's start: counter 0, the decay time now, the queue untouched.
void ResetSpamCounter();
int GetSpamCounter();
size_t GetSpamQueueCount();
// SpamLimit as the limiter uses it: values below 1 count as 1.
int GetEffectiveSpamLimit();
// Test support: empties the queue too.
void ResetSpamLimiterForTest();
