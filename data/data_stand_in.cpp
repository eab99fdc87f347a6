#include "data/data_stand_in.h"

namespace {
int g_facet = 0;
int g_season = 0;
} // namespace

bool SetCurrentFacet(int facet)
{
    if (facet < 0 || facet > 4)
        return false;
    g_facet = facet;
    return true;
}

int GetCurrentFacetForTest() { return g_facet; }

bool SetSeason(int season)
{
    if (season < 0 || season > 4)
        return false;
    g_season = season;
    return true;
}

int GetCurrentSeasonForTest() { return g_season; }

void ResetMapBlockWindow() { }

// The object store is not on this branch yet; nothing but the player exists to delete.
void DeleteWorldObjectsExceptPlayer() { }
