#include "world/world_messages_stand_in.h"

#include <string>

#include "app/hook_trace.h"

namespace {
uint32_t g_rememberedTarget = 0;
} // namespace

uint32_t GetRememberedTargetSerial() { return g_rememberedTarget; }
void SetRememberedTargetSerialForTest(uint32_t serial) { g_rememberedTarget = serial; }
void CloseTargetGumpOfKind(int kind) { TraceHook("CloseTargetGumpOfKind " + std::to_string(kind)); }
int ClassifyTargetCandidate(const CDynamicItem*) { return -1; }
void RebuildTargetLists() { TraceHook("RebuildTargetLists"); }
void StopWeather() { TraceHook("StopWeather"); }
