#include "data/map_view.h"

namespace {
MapViewState g_view;
}

MapViewState& GetMapViewState() { return g_view; }

void ResetMapViewStateForTest() { g_view = MapViewState {}; }
