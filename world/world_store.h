#pragma once
// The world lists threaded through the objects, the serial index behind FindObjectBySerial, the
// death links, the global light level and the operations that clear the world.

#include <cstdint>
#include <vector>

class CWorldObject;
class CStaticItem;
class CDynamicItem;
class CContainerItem;
class CMobile;
class CPlayerMobile;
class CMultiPreviewItem;

// The nine global lists. Each object is linked by its own members (see the classes).
struct WorldLists;
WorldLists& GetWorldLists();

// The player object, or null; set by its constructor, cleared by its destructor.
CPlayerMobile* GetPlayer();
void SetPlayer(CPlayerMobile* player);
int GetMobileCount();

// The player when the serial is the player's, else the newest server object with that serial
// (the one nearest the head of the world list); null when none carries it.
CDynamicItem* FindObjectBySerial(uint32_t serial);

// True when the container is among the object's parents, walking up from its own parent.
bool IsContainedIn(const CDynamicItem* object, const CDynamicItem* container);
// The outermost parent of an object (the object itself at the top level).
const CDynamicItem* GetOutermostParent(const CDynamicItem* object);
void SetObjectFlags(CDynamicItem* object, uint8_t flags);
// The stored form of a hue: index 0 keeps only bit 0x8000, an index of 3000 or more becomes 1.
uint16_t NormalizeHue(uint16_t hue);

// Death links.
int AddDeathLink(uint32_t corpseSerial, uint32_t mobileSerial, uint8_t direction, int flag);
bool IsInDeathLinks(uint32_t corpseSerial, uint32_t mobileSerial);
CDynamicItem* FindCorpseOfDyingMobile(uint32_t mobileSerial);
// Removes every record matching either serial (a corpse serial of 0 matches none by corpse).
void RemoveDeathLink(uint32_t corpseSerial, uint32_t mobileSerial, bool keep);
int GetDeathLinkCount();

int GetSurfaceZAt(int x, int y);
CStaticItem* FindObjectAtHeight(int x, int y, int z);
void ClearGridCellObjects(int x, int y);
void ClearWorldObjects();
// Destroys every object of the placed-object list but the player, walking from the head. A multi
// owner leaves its placed components to the walk instead of destroying them itself.
void DestroyPlacedObjectsExceptPlayer();
// Destroys the objects a container holds, head first. An object still at the head after its
// destruction did not unlink itself: its memory is gone, so the walk stops there with an error line
// and the container forgets its contents.
void DestroyContents(CContainerItem* container);
// The windows attached to an item follow it out of the world: a message's line leaves its board; a
// book or a board message closes when the item only leaves its place, and forgets the item when it
// is destroyed. Other attached windows (a mobile's status and shop windows) stay, and forget the
// item when it is destroyed.
void ReleaseAttachedWindows(CDynamicItem* item, bool destroying);
// Forgets the heads of every world list (tile data set-up at start, before any object exists).
void ClearWorldListHeads();
// After tile data changed: empties the light and animated-tile lists and fills them again from the
// placed objects by their new flags.
void RebuildLightAndAnimatedLists();
// Adds a light change to the global level (clamped) and asks for a full redraw.
void ApplyGlobalLightChange(int32_t change);

// Test support: true when every object is in exactly one place (placed list and grid, one
// container's contents, one layer slot, or off-world) and every list and the serial index agree;
// the first failure is written to `problem`.
bool CheckWorldInvariants(const char** problem);
// Test support: empties every list (the objects must be gone) and the death links.
void ResetWorldStoreForTest();

// The lists as the world model keeps them; intrusive, newest at the head.
struct WorldLists {
    CDynamicItem* worldHead = nullptr;
    CDynamicItem* worldTail = nullptr;
    CMobile* mobileHead = nullptr;
    int mobileCount = 0;
    CStaticItem* placedHead = nullptr;
    CStaticItem* placedTail = nullptr;
    CStaticItem* animatedHead = nullptr;
    CStaticItem* foliageHead = nullptr;
    CStaticItem* foliageTail = nullptr;
    CStaticItem* lightHead = nullptr;
    CStaticItem* lightTail = nullptr;
    CStaticItem* multiHead = nullptr;
    CStaticItem* multiTail = nullptr;
    CMultiPreviewItem* previewHead = nullptr;
};

// List operations used by the classes.
void LinkIntoWorldList(CDynamicItem* object);
void UnlinkFromWorldList(CDynamicItem* object);
void LinkIntoMobileList(CMobile* mobile);
void UnlinkFromMobileList(CMobile* mobile);
void LinkIntoPreviewList(CMultiPreviewItem* item);
void UnlinkFromPreviewList(CMultiPreviewItem* item);
