/*
 * Hands out references to two file-local globals, so callers change them directly.
 */
#include "render/view_state.h"

#include <cstddef>

namespace {
ViewDrawStateValues g_viewState;
CWorldObject* g_highlighted = nullptr;
} // namespace

ViewDrawStateValues& ViewDrawState() { return g_viewState; }

CWorldObject*& HighlightedObject() { return g_highlighted; }
