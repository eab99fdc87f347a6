#pragma once
// CHouseDesigner: the state of design mode for one customisable house (one global object). The
// server starts and stops design mode; between the two the player's edits go to the server as
// encoded commands and are applied at once to the client's copy of the house. This header holds
// the state and floors, the commands, and the tools with their placement rules and previews.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "housing/house_components.h"
#include "housing/house_design_grid.h"
#include "world/multi_components.h"

class CDynamicItem;
class CStaticItem;
class CWorldObject;
class CHousePreviewItem;
class CMessageReader;

// A component drawn in a hue of the designer's choosing.
struct ComponentMark {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
};

// Hues of the designer's marks.
constexpr uint16_t kReplaceMarkHue = 52;
constexpr uint16_t kEraseMarkHue = 38;
constexpr int kIllegalComponentHue = 43;
// The bare foundation tile, never erased.
constexpr int kFoundationTile = 12788;

// Encoded commands (0xD7) the designer sends.
enum HouseCommand : uint16_t {
    kHouseCommandBackup = 2,
    kHouseCommandRestore = 3,
    kHouseCommandCommit = 4,
    kHouseCommandDelete = 5,
    kHouseCommandPlace = 6,
    kHouseCommandEnd = 12,
    kHouseCommandPlaceStairs = 13,
    kHouseCommandSynch = 14,
    kHouseCommandDesignReceived = 15,
    kHouseCommandClear = 16,
    kHouseCommandSelectFloor = 18,
    kHouseCommandPlaceRoof = 19,
    kHouseCommandDeleteRoof = 20,
    kHouseCommandRevert = 26,
};

struct HouseDesignerState {
    std::unique_ptr<CHouseDesignGrid> grid;
    HouseCatalogues catalogues;
    int mode = -1;
    int selectedItem = -1;
    int baseZ = -999;
    std::array<int, 4> floorDisplayModes {};
    uint32_t houseSerial = 0;
    std::vector<ComponentMark> hueMarks;
    // Owned; a marker destroyed elsewhere (a world reset) takes itself out, so every entry is live.
    std::vector<CHousePreviewItem*> floorMarkers;
    CHousePreviewItem* highlightedMarker = nullptr;
    uint16_t savedHue = 81;
    int componentCount = 0;
    int fixtureCount = 0;
    int shownComponentCount = -1;
    int shownFixtureCount = -1;
    int roofLevel = 0;
    bool roofMode = false;
    std::array<int, 4> bounds {};
    // The tools' memory between calls.
    int lastPreviewX = -1;
    int lastPreviewY = -1;
    CWorldObject* lastErasePick = nullptr;
};

class CHouseDesigner {
public:
    static HouseDesignerState& State();

    // ---- State and floors ----
    static void Begin(uint32_t serial);
    static void SetMode(int mode);
    static int GetMode() { return State().mode; }
    static void End();
    static void Clear();
    static bool IsActive();
    static void RecountComponents();
    static bool CountsChanged();
    static void AddComponent(uint32_t serial, const DesignRecord& record);
    static void RemoveComponent(uint32_t serial, const DesignRecord& record);
    static void SelectFloor(int floor);
    static void SetFloorDisplayMode(int floor, int mode, bool force);
    static void ApplyFloorDisplayModes();
    static void CycleFloorDisplayMode(int floor);
    static int GetFloorDisplayMode(int floor);
    static void ResetFloorDisplayModes();
    static void RefreshFloorTiles();
    static void AddFloorMarker(int x, int y, int z);
    static void RemoveFloorMarkersAt(int x, int y, int z);
    static void HighlightFloorMarker(int x, int y);
    static void DeleteFloorMarkers();
    // Called by a marker's destructor: the list and the highlight let go of it.
    static void ForgetFloorMarker(CHousePreviewItem* marker);
    static void HideItemsAbovePlayer();
    static bool ShouldHideObject(const CWorldObject* object);
    static int GetComponentCode(const CWorldObject* object);
    static int GetViewZShift();
    static bool GetFloorZRange(int& low, int& high, int floor);
    static int GetCurrentFloor();
    static bool GetHouseBounds(int& minX, int& minY, int& maxX, int& maxY, uint32_t serial);
    static int GetFloorCount();
    static int GetMaxComponents();
    static int GetMaxFixtures();
    static int GetDesignCost();
    static bool HasLoweredRoofOffset(int graphic);
    // The house object being designed (null without one).
    static CDynamicItem* GetHouse();
    // True when the component belongs to the floor (roof pieces 3, or 6, below the floor's range).
    static bool IsOnFloor(int graphic, int z, int floor);

    // ---- Catalogues ----
    static void LoadCatalogues();
    static bool FindComponentType(int itemId, int& type, int& category, int& style, int& alternate);
    static bool IsFixture(int itemId);

    // ---- Commands ----
    static void SendCommand(uint16_t command, std::initializer_list<int32_t> arguments = {});
    static void Commit();

    // ---- Tools ----
    static void ArmPlacementTool();
    static void ArmEraseTool();
    static void ArmPickTool();
    static void ArmStairsTool();
    static void DisarmTool();
    static void ClearMarks();
    static void UpdatePreviewAtCursor(bool force);
    static bool CanPlaceAt(int x, int y);
    static void ChangeRoofLevel(int step);
    static int GetRoofLevelNumber();
    static void SetRoofMode(bool flag);
    static bool HasComponentInBox(bool surface, bool tall, bool stairs, int x1, int y1, int z1, int x2, int y2, int z2);
    static CStaticItem* FindComponentAt(const DesignRecord& worldRecord, bool matchGraphic, bool tallOnly);
    static CDynamicItem* FindHouseAt(int x, int y);
    static void UpdatePlacementPreview(CDynamicItem* house, int x, int y, bool force);
    static void UpdateErasePreview(CDynamicItem* house, int x, int y);
    static void PlaceComponent(CDynamicItem* house);
    static void PlaceStairs(CDynamicItem* house);
    static void PlaceStairsLocally(CDynamicItem* house, int multiId, int dx, int dy, int dz);
    static void ApplyLocalPlacement(CDynamicItem* house, int x, int y, int z, int graphic, uint16_t hue, int window);
    static void DeleteComponent(CDynamicItem* house, CWorldObject* object);
    static void RemoveStairFlight(const DesignRecord& piece);
    static void RemoveTallComponentsAt(int dx, int dy, bool all);
    // The cell under the cursor's hot spot on the designer's floor; false when none.
    static bool GetCellUnderCursor(int& x, int& y);

    // ---- Wiring and tests ----
    // Frees everything (at exit).
    static void Shutdown();
    // Test support: back to the state at start, catalogues kept.
    static void ResetForTest();
};

// The target callback of the designer's tools.
void HouseDesignerClickCallback(CWorldObject* object);
// True while the designer's placement tool (modes 0, 2, 4) answers the target cursor: the world
// view's press places at the preview, so its release does not answer the cursor again.
bool IsHouseDesignerPlacing();

// The commands without arguments of the tool window's action page.
void SendHouseBackup();
void SendHouseRestore();
void SendHouseSynch();
void SendHouseClear();
void SendHouseRevert();

// The extended message's readers: 0x1D the design revision, 0x20 house customisation.
void HandleHouseDesignRevision(CMessageReader& reader);
void HandleHouseCustomisation(CMessageReader& reader);
// After a design for the house was stored: the designer follows it when it designs that house.
void OnHouseDesignStored(uint32_t serial);

// Start-up: the catalogues and suppinfo.txt; exit: their release.
void CreateHouseDesigner();
void FreeHouseDesigner();
