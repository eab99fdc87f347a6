/*
 * Holds the current season and swaps land and static graphic ids for their seasonal counterparts
 * through small tables. Season 4 also depends on where the player stands, which is asked through
 * an installed callback at each query. Seasons without a table for the kind of id asked about
 * return it unchanged.
 */
#include "data/season.h"

#include <utility>

namespace {

int g_season = kDefaultSeason;
PlayerXSource g_playerX;

struct Substitution {
    int from;
    int to;
};

// Season 3 land: bare earth and snow in place of grass.
constexpr Substitution kWinterLand[] = {
    { 196, 282 },
    { 197, 283 },
    { 198, 284 },
    { 199, 285 },
    { 206, 1472 },
    { 248, 282 },
    { 804, 913 },
    { 805, 914 },
    { 806, 915 },
    { 807, 916 },
    { 808, 917 },
    { 809, 918 },
};

// Season 0 statics: blossoming plants.
constexpr Substitution kSpringGraphics[] = {
    { 3239, 3204 },
    { 3244, 3142 },
    { 3346, 3128 },
};

// Season 2 statics: bare and fallen foliage.
constexpr Substitution kAutumnGraphics[] = {
    { 3204, 6946 },
    { 3211, 3270 },
    { 3212, 3270 },
    { 3213, 3270 },
    { 3214, 3270 },
    { 3248, 6946 },
    { 3477, 3479 },
};

// Season 4 statics: the blighted look.
constexpr Substitution kDesolationGraphics[] = {
    { 3148, 6934 },
    { 3239, 7068 },
    { 7038, 7732 },
};

// One pass with exact matches; a replacement is not looked up again, and an id without a row comes
// back as it was.
template <size_t N> int Lookup(const Substitution (&table)[N], int id)
{
    for (const Substitution& row : table)
        if (row.from == id)
            return row.to;
    return id;
}

// Without an installed source the result is empty, the same as when the source reports no player.
std::optional<int> PlayerX() { return g_playerX ? g_playerX() : std::nullopt; }

} // namespace

int GetSeason() { return g_season; }

bool SetSeason(int season)
{
    if (season < 0 || season > 4)
        return false;
    g_season = season;
    return true;
}

int GetEffectiveSeason()
{
    // With season 4 stored, x 6143 gives 4 and x 6144 gives 1; with no player it stays 4. The
    // stored season is not changed.
    if (g_season == 4) {
        std::optional<int> x = PlayerX();
        if (x && *x >= kDesolationEastEdgeX)
            return 1;
    }
    return g_season;
}

int RemapLandForSeason(int id)
{
    if (id < 0 || id > 16383 || g_season != 3)
        return id;
    return Lookup(kWinterLand, id);
}

int RemapGraphicForSeason(int graphic)
{
    switch (g_season) {
    case 0:
        return Lookup(kSpringGraphics, graphic);
    case 2:
        return Lookup(kAutumnGraphics, graphic);
    case 4: {
        std::optional<int> x = PlayerX();
        // A known player position is required here: graphic 3148 becomes 6934 at x 6143, but stays
        // 3148 at x 6144 or with no player.
        if (x && *x < kDesolationEastEdgeX)
            return Lookup(kDesolationGraphics, graphic);
        return graphic;
    }
    default:
        return graphic;
    }
}

void SetSeasonPlayerXSource(PlayerXSource source) { g_playerX = std::move(source); }
bool HasSeasonPlayerXSource() { return static_cast<bool>(g_playerX); }
