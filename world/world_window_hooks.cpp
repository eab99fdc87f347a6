#include "world/world_window_hooks.h"

#include <utility>

namespace {
WorldWindowHooks g_hooks;
}

WorldWindowHooks& GetWorldWindowHooks() { return g_hooks; }

WorldWindowHooks SetWorldWindowHooks(WorldWindowHooks hooks) { return std::exchange(g_hooks, std::move(hooks)); }

std::vector<HookState> DescribeWorldWindowHooks()
{
    const WorldWindowHooks& h = g_hooks;
    const char* gumps = "gump framework";
    const char* windows = "character windows";
    return {
        { "isMouseNearViewCentre", gumps, bool(h.isMouseNearViewCentre) },
        { "moveEffectGumps", gumps, bool(h.moveEffectGumps) },
        { "relayoutOverheadGumps", gumps, bool(h.relayoutOverheadGumps) },
        { "forgetNameWaitControl", gumps, bool(h.forgetNameWaitControl) },
        { "isReopeningContainers", gumps, bool(h.isReopeningContainers) },
        { "queueContainerReopen", gumps, bool(h.queueContainerReopen) },
        { "pickWorldObjectAt", "world rendering", bool(h.pickWorldObjectAt) },
        { "createGumpByArtId", gumps, bool(h.createGumpByArtId) },
        { "openSpellbookGump", windows, bool(h.openSpellbookGump) },
        { "deleteRadarGump", windows, bool(h.deleteRadarGump) },
        { "deleteShopGumpOf", "server-described windows", bool(h.deleteShopGumpOf) },
        { "redrawContainerWindow", windows, bool(h.redrawContainerWindow) },
        { "closeContainersOutOfReach", windows, bool(h.closeContainersOutOfReach) },
        { "showLastAttackerGump", "target lists", bool(h.showLastAttackerGump) },
        { "loadPreviewFromMultiFile", "multi placement preview", bool(h.loadPreviewFromMultiFile) },
        { "loadPreviewFromObjectList", "multi placement preview", bool(h.loadPreviewFromObjectList) },
    };
}
