#pragma once
// The world object classes: statics and multi components, server items, maps, containers, corpses,
// spellbooks, mobiles, the player and placement previews.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/narrow_string.h"
#include "app/wide_string.h"
#include "render/world_object.h"

class CGump;
class CBarkGump;
class CMultiComponentList;
class CContainerItem;
class CMobile;
class CMissileGump;
class CEffectSequence;
struct ArtEntry;

// Static tile-data flag bits the world model and its drawing test.
constexpr uint32_t kTileFlagBackground = 0x1;
constexpr uint32_t kTileFlagTranslucent = 0x8;
constexpr uint32_t kTileFlagWall = 0x10;
constexpr uint32_t kTileFlagImpassable = 0x40;
constexpr uint32_t kTileFlagSurface = 0x200;
constexpr uint32_t kTileFlagBridge = 0x400;
constexpr uint32_t kTileFlagStackable = 0x800;
constexpr uint32_t kTileFlagNoDraw = 0x10000;
constexpr uint32_t kTileFlagFoliage = 0x20000;
constexpr uint32_t kTileFlagPartialHue = 0x40000;
constexpr uint32_t kTileFlagMap = 0x100000;
constexpr uint32_t kTileFlagContainer = 0x200000;
constexpr uint32_t kTileFlagGivesLight = 0x800000;
constexpr uint32_t kTileFlagAnimation = 0x1000000;
constexpr uint32_t kTileFlagRoof = 0x10000000;

constexpr uint32_t kItemSerialBit = 0x40000000;
constexpr uint32_t kDyingSerialBit = 0x80000000;
constexpr uint16_t kCorpseGraphic = 8198;
constexpr int kLayerCount = 30;
constexpr int kMountLayer = 25;
constexpr int kCorpseEquipmentLayers = 26;
constexpr int kMoveQueueSize = 4;
constexpr int kDefaultUpdateRange = 18;

// The static tile-data record of a tile index, or null for an index outside the table; every
// lookup from a graphic plus an offset goes through here.
const struct StaticTileData* LookupStaticTileData(int index);
// Flags of a tile index; 0 outside the table.
uint32_t GetStaticTileFlags(int index);

class CStaticItem : public CWorldObject {
public:
    CStaticItem();
    ~CStaticItem() override;

    void Destroy() override;
    void Draw(const WorldRect& clip) override;
    void UpdateBounds() override;
    void PlaceInGrid() override;
    bool IsGameObject() const override { return true; }
    bool IsDynamic() const override { return false; }
    uint32_t GetTileFlags() const override;
    // Hidden by the roof and ground cuts, the house designer, its tile flags, or as foliage in
    // front of the player.
    bool IsHidden() const override;
    // z + tile height; a bridge (tile flag 0x400) stands at z + half its height.
    int GetSurfaceZ() const override;
    void RemoveFromWorld() override;
    bool IsWithinRange(int range, int x, int y) const override;

    virtual void PlaceAt(int x, int y, int z);
    virtual void MoveTo(int x, int y, int z);
    virtual bool IsCorpse() const { return false; }
    virtual bool IsWorn() const { return false; }
    virtual bool IsMovable() const { return false; }
    virtual bool IsSpellbook() const { return false; }
    virtual bool IsMapItem() const { return false; }
    virtual bool IsMagerySpellbookGraphic() const { return false; }
    virtual bool IsMultiComponent() const { return (m_objectFlags & 1) != 0; }
    virtual bool IsMultiPreview() const { return false; }
    // The house designer's floor markers: the designer owns them, so world clears leave them be.
    virtual bool IsDesignerFloorMarker() const { return false; }
    virtual void MarkMultiComponent() { m_objectFlags |= 1; }
    virtual int GetTileHeight() const;
    virtual int GetTileWord16() const;
    // The art record drawn for the object, or null when it has none.
    virtual const ArtEntry* GetArtImage() const;
    // The static art id GetArtImage looks up (pile art by amount), or -1 for none.
    int GetArtImageId() const;
    virtual bool IsStackOfSeveral() const;
    virtual bool IsPileGraphic() const;

    // Overhead texts: at most three without the keep flag; the newest is the first.
    void PruneOverheadTexts();
    void RemoveOverheadTexts();
    void AddOverheadText(const char* text, uint16_t hue, int font, CGump* parent, int extra);
    void ReplaceOverheadText(const char* text, uint16_t hue, int font, CGump* parent);
    void AddOverheadTextW(const char16_t* text, uint16_t hue, int font, const char* language, CGump* parent);
    int CountOverheadTexts() const;

    // The tile-data name with its article, plural for a pile of more than one.
    CNarrowString GetNameWithArticle() const;
    // The localised name; a pile of more than one (other than the special-name graphics) gets
    // " : " and its amount.
    CWideString GetName() const;

    // The tile-data index of the object: graphic + graphic offset.
    int GetTileIndex() const { return m_graphic + m_graphicOffset; }
    // Sets the graphic (masked 0x3FFF) and recomputes the art graphic and the display hue.
    void SetGraphic(int graphic);
    // Sets the stored hue (normalised) and the display hue by the art remap rule.
    void SetHue(uint16_t hue);
    // Recomputes the art graphic from the art remap table.
    void RecomputeArtGraphic();
    bool IsOffWorld() const { return m_offWorld != 0; }
    // Light from the tile flags or the two lamp graphic ranges.
    bool GivesLight() const;
    void JoinMultiComponents();
    void LeaveMultiComponents();
    bool IsInMultiComponentList() const;

    uint16_t m_graphic = 0;
    uint16_t m_artGraphic = 0;
    int8_t m_graphicOffset = 0;
    uint16_t m_amount = 0;
    uint16_t m_hue = 0;
    uint16_t m_displayHue = 0;
    // Placed-object list, or the container's contents list while the object lies in one.
    CStaticItem* m_placedNext = nullptr;
    CStaticItem* m_placedPrev = nullptr;
    CStaticItem* m_lightNext = nullptr;
    CStaticItem* m_lightPrev = nullptr;
    CStaticItem* m_animatedNext = nullptr;
    CStaticItem* m_animatedPrev = nullptr;
    CStaticItem* m_foliageNext = nullptr;
    CStaticItem* m_foliagePrev = nullptr;
    CStaticItem* m_multiNext = nullptr;
    CStaticItem* m_multiPrev = nullptr;
    CBarkGump* m_firstOverheadText = nullptr;
    uint8_t m_offWorld = 1;
    uint8_t m_inLightList = 0;
    uint8_t m_direction = 0;
    uint8_t m_objectFlags = 0;
    CWorldObject* m_roofCutLink = nullptr;
    uint16_t m_extraDrawFlags = 0;
    // Kept by the world model: an item whose shown flag is clear is not placed.
    uint8_t m_shown = 1;
    // The hidden answer of the foliage rule, worked out only while the roof cut is updated.
    int32_t m_foliageHidden = 0;

protected:
    // The steps every destruction or return shares: leave the world, the overhead texts and the
    // multi-component list.
    void ReleaseStaticParts();
};

class CDynamicItem : public CStaticItem {
public:
    // Links the object at the head of the world list.
    CDynamicItem();
    ~CDynamicItem() override;

    void Destroy() override;
    bool IsDynamic() const override { return true; }
    void RemoveFromWorld() override;
    bool CanDiscardOffGrid() const override { return m_componentList == nullptr; }
    bool IsWorn() const override;
    bool IsMovable() const override;
    virtual void GetScreenAnchor(int* x, int* y) const;

    uint32_t GetSerial() const { return m_serial; }
    // Changes the serial and keeps the serial index in step.
    void SetSerial(uint32_t serial);
    // Puts the object into a container, in the container's order.
    void AddToContainer(CContainerItem* container, int x, int y, int z);
    // Wears the object on a mobile. False (and nothing changes) for a layer outside 0..29, a slot
    // that holds another item, or a wearer that is the object or lies inside it.
    bool AttachToLayer(CMobile* wearer, int layer);
    bool IsInWorldList() const { return m_inWorldList; }
    // For flag types 1 and 2: redraws every top-level status gump that shows this object.
    void RefreshStatusGumps(int flagType);
    // Takes the object out of the world list (the stay-in-world-list flag 0 of the constructors).
    void LeaveWorldList();
    // Loads the multi's components when the object has none; true when it has a list afterwards.
    bool EnsureMultiComponents(int multiId);
    // Stands every component at the position plus its offset; false without a component list.
    bool PlaceMultiComponents(int x, int y, int z);

    CContainerItem* m_parent = nullptr;
    CDynamicItem* m_worldNext = nullptr;
    CDynamicItem* m_worldPrev = nullptr;
    CGump* m_attachedGumps[2] = { nullptr, nullptr };
    CGump* m_nameLabel = nullptr;
    CGump* m_stackGump = nullptr;
    CMultiComponentList* m_componentList = nullptr;
    uint8_t m_flags = 0;
    uint8_t m_layer = 0;
    int32_t m_lightChange = 0;
    std::map<uint16_t, uint8_t> m_statusFlags;
    // A vendor's goods: the price and name from the buy list (0 and empty when none was given).
    uint32_t m_shopPrice = 0;
    std::string m_shopName;

private:
    friend class CSerialIndex;
    friend void LinkIntoWorldList(CDynamicItem* object);
    friend void UnlinkFromWorldList(CDynamicItem* object);
    uint32_t m_serial = 0;
    bool m_inWorldList = false;
    // Order of linking into the world list; the newest of two equal serials has the larger value.
    uint64_t m_worldSequence = 0;
    // Older objects with the same serial, for the serial index.
    CDynamicItem* m_sameSerialOlder = nullptr;

protected:
    void ReleaseDynamicParts();
};

class CContainerItem : public CDynamicItem {
public:
    CContainerItem(uint32_t serial, int graphic, int graphicOffset, bool stayInWorldList);
    ~CContainerItem() override;

    void Destroy() override { delete this; }
    bool HasCellShift() const override { return true; }
    bool IsMagerySpellbookGraphic() const override { return m_graphic == 3834 || m_graphic == 3643; }

    CStaticItem* m_contents = nullptr;
    CGump* m_openGump = nullptr;
    CWorldObject* m_firstDrawProxy = nullptr;
    int32_t m_cellShift = 0;
    int32_t m_footLine = 0;
};

struct CoursePin {
    int16_t x = 0;
    int16_t y = 0;
};

class CMapItem : public CDynamicItem {
public:
    CMapItem(uint32_t serial, int graphic, int graphicOffset, bool stayInWorldList);
    ~CMapItem() override;

    void Destroy() override { delete this; }
    bool IsMapItem() const override { return true; }
    // Operations 1 append, 2 insert, 3 move, 4 remove, 5 clear; the new count for 1, 2, 4 and 5.
    // An index outside the pins (or, to insert, outside 0..count) changes nothing.
    int EditPin(int operation, int index, int x, int y);
    int GetPinCount() const { return static_cast<int>(m_pins.size()); }

    std::vector<CoursePin> m_pins;
    CGump* m_courseGump = nullptr;
};

class CCorpseItem : public CContainerItem {
public:
    CCorpseItem(uint32_t serial, int graphic);
    ~CCorpseItem() override;

    void Draw(const WorldRect& clip) override;
    void UpdateBounds() override;
    void PlaceInGrid() override;
    void RemoveFromGrid() override;
    uint32_t GetTileFlags() const override { return 0; }
    bool IsCorpse() const override { return true; }
    int GetTileHeight() const override { return 6; }
    // Stores the serial worn in a layer 1..26; other layers are ignored.
    void SetEquipment(int layer, uint32_t serial);

    uint32_t m_equipment[kCorpseEquipmentLayers] = {};
};

class CSpellbookItem : public CContainerItem {
public:
    CSpellbookItem(uint32_t serial, int graphic, int graphicOffset, bool stayInWorldList);
    bool IsSpellbook() const override { return true; }
    // The spells the book holds, in the order the server reported them.
    int GetSpellCount() const { return static_cast<int>(m_spellIds.size()); }
    // The id at a 0-based index; -1 for an index below 0 or not below the count.
    int GetSpellId(int index) const;

    std::vector<int32_t> m_spellIds;
};

struct MobileMove {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t graphic = 0;
    uint8_t direction = 0;
    uint8_t flags = 0;
    uint16_t hue = 0;
};

struct ServerAnimation {
    bool running = false;
    int32_t frame = 0;
    int32_t action = 0;
    int32_t frameCount = 0;
    int32_t delay = 0;
    bool backward = false;
    bool repeat = false;
    int32_t repeatCount = 0;
    int32_t repeatCounter = 0;
    // Animation ticks since the last frame step.
    int32_t delayCounter = 0;
};

// An action and frame of a mobile as drawn and as its footsteps hear it.
struct MobileActionFrame {
    int action = 0;
    int frame = 0;
};

class CMobile : public CContainerItem {
public:
    CMobile(uint32_t serial, int body, int graphicOffset);
    ~CMobile() override;

    void Draw(const WorldRect& clip) override;
    void UpdateBounds() override;
    void PlaceInGrid() override;
    void RemoveFromGrid() override;
    bool IsMobile() const override { return true; }
    // Not placed, above the roof cut, under the ground cut, or covered by roofs and floors all round.
    bool IsHidden() const override;
    uint32_t GetTileFlags() const override { return 0; }
    bool IsMovable() const override { return false; }
    int GetTileHeight() const override { return 15; }
    int GetTileWord16() const override { return 1; }
    const ArtEntry* GetArtImage() const override;
    void GetScreenAnchor(int* x, int* y) const override;

    // ComputeDrawRect into the bounds.
    virtual void ComputeScreenBox();
    // 1 while the mobile sits on a seat (the seat test), else 0.
    virtual int GetSitPose() const;
    virtual int GetServerAnimationFrame() const { return m_animation.running ? m_animation.frame : -1; }
    virtual void ComputeStepDrawZ();
    virtual bool IsDead() const;
    virtual void PlayFootstepSound();
    virtual void SetNotoriety(int32_t notoriety);
    // The stored notoriety modulo 100; each query clears the attack-warning wording flag the
    // first time it meets a stored value of 100 or more.
    int GetNotoriety() const;
    virtual bool IsNotInnocent() const;
    virtual bool CanBeHelpedFreely() const;
    // The mount frame box of a mount graphic centred on (x, y) (GetMountFrameBox), written back as
    // its top-left corner; false for a graphic outside the mount table.
    virtual bool GetGraphicBox(int graphic, int* x, int* y) const;
    // The rectangle covering body, mount, equipment and fixed effects; stores the foot line, the
    // cell shift and the widening margins.
    void ComputeDrawRect(WorldRect* out);
    // The box of the mount table's extra size for a mount graphic, centred on (x, y).
    static bool GetMountFrameBox(int graphic, int x, int y, WorldRect* out);
    // The seated figure's hit test (scroll-space point).
    bool HitTestSitting(int x, int y);

    void SetDeadFlag(bool dead);
    bool IsMounted() const { return m_mounted != 0; }
    // Starts a server animation (or records it while an effect sequence records).
    void PlayAnimation(int action, int frameCount, int delay, int repeatCount, bool backward, bool repeatFlag);
    void StopAnimationNow();
    // Marks the serial dying, links the corpse and plays the death action.
    void StartDeath(uint32_t corpseSerial, int alternate);
    // Frames of one step (at least 1, so callers may divide by it).
    int GetStepTime() const;
    // The action and frame the mobile shows now.
    MobileActionFrame GetCurrentActionAndFrame() const;
    // Advances a server animation by one frame; ends it at its end.
    void StepAnimation();
    void InvalidateEquipmentLights();
    // True from the start of the destructor: a mobile being torn down takes no new effects or
    // animations.
    bool IsLeaving() const { return m_leaving != 0; }

    // The worn item of a layer; null for an empty slot or a layer outside 0..29.
    CDynamicItem* GetLayer(int layer) const;

    CMobile* m_mobileNext = nullptr;
    CMobile* m_mobilePrev = nullptr;
    CDynamicItem* m_layers[kLayerCount] = {};
    int32_t m_stepCountdown = 0;
    int32_t m_frameCounter = 0;
    uint8_t m_running = 0;
    uint8_t m_atRest = 0;
    uint32_t m_lastActivity = 0;
    uint8_t m_warMode = 0;
    MobileMove m_moveQueue[kMoveQueueSize] {};
    int32_t m_moveCount = 0;
    int16_t m_previousX = 0;
    int16_t m_previousY = 0;
    int16_t m_previousZ = 0;
    int32_t m_stepOffsetX = 0;
    int32_t m_stepOffsetY = 0;
    int32_t m_drawZ = 0;
    uint8_t m_mounted = 0;
    uint8_t m_dropStep = 0;
    int32_t m_dropSize = 0;
    uint8_t m_weaponChanged = 0;
    ServerAnimation m_animation;
    int32_t m_animatedListIndex = -1;
    int16_t m_drawValueA = 10;
    int16_t m_drawValueB = 0;
    int32_t m_notoriety = 0;
    // How far the fixed effects widen the rectangle, horizontally and vertically.
    int32_t m_widenX = 0;
    int32_t m_widenY = 0;
    // Hit points, mana and stamina with their maximums, as the server last sent them.
    uint16_t m_hits = 0;
    uint16_t m_hitsMax = 0;
    uint16_t m_mana = 0;
    uint16_t m_manaMax = 0;
    uint16_t m_stamina = 0;
    uint16_t m_staminaMax = 0;
    uint8_t m_dying = 0;
    uint8_t m_dead = 0;
    // The race byte of the server's status (2 for the elven figure); 0 until a status says.
    uint8_t m_race = 0;
    // The head of the chain of effects fixed on the mobile (each links the next).
    CMissileGump* m_effects = nullptr;
    // The effect sequence waiting for the end of the animation the mobile plays, or null.
    CEffectSequence* m_sequence = nullptr;
    CGump* m_tradeGump = nullptr;
    uint8_t m_leaving = 0;

protected:
    // The cell the mobile is filed in while a step is shown.
    virtual void GetFilingCell(int* cx, int* cy) const;
};

class CPlayerMobile : public CMobile {
public:
    CPlayerMobile(uint32_t serial, int body, int graphicOffset);
    ~CPlayerMobile() override;

    bool IsPlayer() const override { return true; }
    bool IsHidden() const override { return CWorldObject::IsHidden(); }
    // The mobile's drawing and rectangle with the player's own step offsets, counter and running.
    void Draw(const WorldRect& clip) override;
    void UpdateBounds() override;
    void GetScreenAnchor(int* x, int* y) const override;
    void ComputeStepDrawZ() override;
    void SetNotoriety(int32_t notoriety) override;
    bool IsNotInnocent() const override;
    bool CanBeHelpedFreely() const override;
    // Walk keys: five slots; 0 is an empty slot.
    int PushWalkKey(uint32_t key);
    int SetWalkKey(uint32_t key, int index);
    uint32_t PopWalkKey();
    // Bodies with the second set of pain sounds.
    bool IsAltVoiceBody() const { return m_graphic == 401 || m_graphic == 606; }
    int GetUpdateRange() const { return m_updateRange; }
    void SetUpdateRange(uint8_t range) { m_updateRange = range; }
    void ResetUpdateRange() { m_updateRange = kDefaultUpdateRange; }
    // The player's personal light, kept as its light change: the global level moves by the
    // difference (clamped) and, while the player is in the world, the view is redrawn.
    void SetPersonalLight(int32_t level);

    int32_t m_tithingPoints = -1;
    int32_t m_lastStrength = -1;
    int32_t m_lastDexterity = -1;
    int32_t m_lastIntelligence = -1;
    CStaticItem* m_combatTarget = nullptr;
    uint8_t m_following = 0;
    uint32_t m_followedSerial = 0;
    int32_t m_followOffsetX = 0;
    int32_t m_followOffsetY = 0;
    CGump* m_hoverGump = nullptr;
    uint32_t m_hoverSerial = 0;
    uint32_t m_walkKeys[5] = {};
    uint8_t m_updateRange = kDefaultUpdateRange;
    uint8_t m_movementMode = 0;
    // The player's step phase (walking); the filing cell follows it.
    int32_t m_stepPhase = 0;

protected:
    void GetFilingCell(int* cx, int* cy) const override;
};

class CMultiPreviewItem : public CStaticItem {
public:
    CMultiPreviewItem(int graphic, int x, int y, uint16_t hue, bool floorFlag);
    ~CMultiPreviewItem() override;

    void Destroy() override { delete this; }
    bool IsMultiPreview() const override { return true; }
    // Drawn as an item, translucent when the component was made with its translucent flag.
    void Draw(const WorldRect& clip) override;

    CMultiPreviewItem* m_previewNext = nullptr;
    CMultiPreviewItem* m_previewPrev = nullptr;
    bool m_floorFlag = false;
};

// The class of a new server object by serial and graphic; a worn item skips the mobile, corpse and
// map steps. Returns null when the object cannot be made.
CDynamicItem* CreateServerObject(uint32_t serial, int graphic, int graphicOffset, bool worn = false);

// Set at start-up; cleared for good the first time a notoriety query meets a stored value of 100
// or more. The attack warning then uses its second wording.
bool GetAttackWarningWordingFlag();
void ResetAttackWarningWordingFlagForTest();
// The mobile's idle animation, now and then, while it rests.
void PlayRandomIdleAnimation(CMobile* mobile);
// The figurine item graphic of a body, 0 when it has none.
int GetFigurineGraphic(int body);
