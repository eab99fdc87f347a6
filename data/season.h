#pragma once
// The season (0 to 4) and the land tiles and static graphics it shows in place of the usual ones.

#include <functional>
#include <optional>

// The season at start: 1.
constexpr int kDefaultSeason = 1;
// Season 4 applies only west of this x; the land beyond it keeps its season 1 look.
constexpr int kDesolationEastEdgeX = 6144;

int GetSeason();
// Stores a season 0 to 4; any other value is refused (false) and the season is left as it was.
bool SetSeason(int season);
// The season, except that season 4 reads as 1 while the player stands at x 6144 or beyond.
int GetEffectiveSeason();

// The land tile to show for `id` in the current season.
int RemapLandForSeason(int id);
// The static graphic to show for `graphic` in the current season.
int RemapGraphicForSeason(int graphic);

// Where the player object stands: its x while it exists, nothing otherwise. The world model installs this;
// without it there is no player.
using PlayerXSource = std::function<std::optional<int>()>;
void SetSeasonPlayerXSource(PlayerXSource source);
bool HasSeasonPlayerXSource();
