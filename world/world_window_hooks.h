#pragma once
// What walking, the path search and the movement, target, placement and container messages ask of
// windows and view services that live elsewhere (the gump framework, the container and target
// windows, the placement preview, the world view's picking). Start-up installs each hook whose
// owner exists; an unset hook does nothing and answers false or null, and is listed with its owner
// in the waiting table (app/waiting_hooks.cpp) until that owner is built.

#include <cstdint>
#include <functional>
#include <span>

class CGump;
class CWorldObject;
class CDynamicItem;
class CContainerItem;
class CMobile;

struct WorldWindowHooks {
    // ---- Gump framework ----
    // True while the pointer lies inside the ellipse round the view centre (walk rather than run).
    std::function<bool()> isMouseNearViewCentre;
    // The view scrolled by (dx, dy): world-anchored gumps (missiles) move with it.
    std::function<void(int dx, int dy)> moveEffectGumps;
    // Gumps bound to world objects (overhead texts, name labels) are laid out again.
    std::function<void()> relayoutOverheadGumps;
    // The text input control that waited for a picked player stops waiting.
    std::function<void()> forgetNameWaitControl;
    // True while the desktop's container windows are being reopened.
    std::function<bool()> isReopeningContainers;
    // Gives a reopened container (or spellbook) window its saved position.
    std::function<void(uint32_t serial, CGump* container, CGump* spellbook)> queueContainerReopen;

    // ---- World view ----
    // The topmost object (land included) under a game-area point, or null.
    std::function<CWorldObject*(int screenX, int screenY)> pickWorldObjectAt;

    // ---- Container and character windows ----
    // The existing window of the object brought to the front, or a new one by art id (as a
    // container window when asked); null when none can be made.
    std::function<CGump*(CWorldObject* object, int artId, bool asContainer)> createGumpByArtId;
    // The spellbook window of a book: the open one rebuilds its pages, else a new one is made at
    // the default position. Returns the window.
    std::function<CGump*(CDynamicItem* book)> openSpellbookGump;
    std::function<void()> deleteRadarGump;
    // The shop window that is the first gump attached to a mobile, when it has one, is deleted.
    std::function<void(CMobile* wearer)> deleteShopGumpOf;
    // The open window of a container after its contents changed: a spellbook rebuilds its pages, a
    // container window is redrawn whole.
    std::function<void(CContainerItem* container)> redrawContainerWindow;
    // Closes the bank box window, then every container window whose container is out of reach.
    std::function<void()> closeContainersOutOfReach;
    // The wearer's worn items changed: its open paperdolls compose their figure again.
    std::function<void(CMobile* wearer)> redrawPaperdollsOf;

    // ---- Social windows ----
    // The object of the serial is gone from the world: the mahjong board of that table closes.
    std::function<void(uint32_t serial)> closeMahjongBoardOf;

    // ---- Target windows and the placement preview ----
    // The last-attacker target gump (kind 2) for the object.
    std::function<void(CDynamicItem* object)> showLastAttackerGump;
    // Loads the preview's components from the multi file, less the offsets; nothing without a preview.
    std::function<void(int multiId, int dx, int dy, int dz)> loadPreviewFromMultiFile;
    // Loads the preview's components from {graphic, hue, x, y, z} records, less the offsets.
    std::function<void(std::span<const int16_t> values, int dx, int dy, int dz)> loadPreviewFromObjectList;
};

WorldWindowHooks& GetWorldWindowHooks();
// Replaces every hook; returns the previous set.
WorldWindowHooks SetWorldWindowHooks(WorldWindowHooks hooks);
