#pragma once
// The least of the data layer that the world resets call before the map and remap parts are on
// this branch; their own headers (data/map.h, data/season.h) replace these declarations with the
// same signatures.

// Switches the map to a facet (0 to 4); false for an unknown facet.
bool SetCurrentFacet(int facet);
int GetCurrentFacetForTest();
// Switches the season (0 to 4); false for an unknown season.
bool SetSeason(int season);
int GetCurrentSeasonForTest();
// Forgets every loaded map block.
void ResetMapBlockWindow();
// The world reset: deletes every world object but the player.
void DeleteWorldObjectsExceptPlayer();
