#pragma once
// The combat ability book: the 29 weapon abilities with the weapons that have each, and the weapon
// in hand's primary and secondary ability, which a double click arms or disarms and a drag takes
// out as an ability icon. Six index pages, then two pages per ability.

#include <cstdint>

#include "gumps/social/book_gump.h"

class CCombatAbilityBookGump final : public CBookGump {
public:
    // At (x, y); x = -1 centres it on the game window. Not linked: the gump factory adds it.
    CCombatAbilityBookGump(int x, int y);
    ~CCombatAbilityBookGump() override;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    // Also points the book's tooltip at the ability icon under the pointer.
    void OnMouseTick() override;
    bool IsCombatAbilityBookGump() const override { return true; }
    void Render() override;
    void NextPage() override;
    void PrevPage() override;
    void OnSingleClick(int px, int py) override;
    void OnDoubleClick(int px, int py) override;

    // The ability of the index entry under a local point; 0 for none.
    int IndexEntryAt(int px, int py) const;
    // 1 on the primary ability's icon of an index spread, 2 on the secondary's, 0 elsewhere.
    int SlotIconAt(int px, int py) const;

    static constexpr int kIndexPages = 6;
    static constexpr int kPageCount = 64;

    // 1 (primary) or 2 (secondary) for a press on an icon; 0 for none.
    int32_t pressedSlot = 0;
    int32_t dragging = 0;

private:
    void DrawIndexSpread();
    void DrawAbilitySpread(int ability);
    void TurnTo(int page);
    bool OnIndexSpread() const { return current <= kIndexPages; }
};

// Every open combat ability book draws its pages again (the weapon in hand or the armed ability
// changed).
void RefreshCombatAbilityBookGumps();
