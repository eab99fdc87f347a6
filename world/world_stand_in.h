#pragma once
// The least of the world model that the session needs before the world model itself is built:
// the object base, mobiles, the player object, the selected target, the target lists, the walk
// state, the update range and the multi placement preview. The world model replaces this file;
// its names and signatures are the world model's own, so callers need no change.

#include <cstdint>

class CWorldObject {
public:
    CWorldObject();
    virtual ~CWorldObject();
    CWorldObject(const CWorldObject&) = delete;
    CWorldObject& operator=(const CWorldObject&) = delete;

    virtual bool IsMobile() const { return false; }
    virtual bool IsPlayer() const { return false; }
    virtual void PlaceInGrid() { placed_ = true; }
    virtual void RemoveFromGrid() { placed_ = false; }
    bool IsPlaced() const { return placed_; }

    uint32_t m_guard;
    uint32_t serial = 0;
    int16_t x = 0, y = 0, z = 0;

private:
    bool placed_ = false;
};

class CMobile : public CWorldObject {
public:
    explicit CMobile(uint32_t mobileSerial) { serial = mobileSerial; }
    bool IsMobile() const override { return true; }
    // Body 402, 403, 607 or 608, or the dead flag.
    bool IsDead() const { return deadFlag || body == 402 || body == 403 || body == 607 || body == 608; }

    uint16_t body = 400;
    bool deadFlag = false;
    bool warMode = false;
};

class CPlayerMobile final : public CMobile {
public:
    explicit CPlayerMobile(uint32_t playerSerial)
        : CMobile(playerSerial)
    {
    }
    bool IsPlayer() const override { return true; }
    // The player's personal light change (0 when none).
    void SetPersonalLight(int level) { personalLight = level; }
    void ResetUpdateRange() { updateRange = 18; }

    int personalLight = 0;
    int updateRange = 18;
};

// The player object; null outside the world.
CPlayerMobile* GetPlayerMobile();
void SetPlayerMobile(CPlayerMobile* player);

// Target lists and the selected target.
void SetSelectedTarget(CWorldObject* object);
CWorldObject* GetSelectedTarget();
void ClearSelectedTarget();
void ClearTargetLists();

// The multi placement preview.
namespace CMultiTargetPreview {
// Drops an active set (false); true when a set exists that is not active (nothing is dropped).
bool Clear();
// Test support: a set exists, active or not.
void SetForTest(bool exists, bool active);
bool ExistsForTest();
} // namespace CMultiTargetPreview
void RemoveMultiPreviewItems();
int GetRemovedPreviewItemPassesForTest();

void ResetWalkState();
void ResetUpdateRange();
