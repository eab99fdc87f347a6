/*
 * Keeps the target callback in one pointer, null until assigned.
 */
#include "gump/gump_services_stand_in.h"

namespace {
TargetCallbackFunction g_targetCallback = nullptr;
} // namespace

TargetCallbackFunction& TargetCallback() { return g_targetCallback; }
