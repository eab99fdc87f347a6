#pragma once
// Icon gumps: small windows that stand on the desktop by themselves, move with the mouse and do one
// thing on a double click. CIconGump is their base; the spell icon casts its spell, the skill icon
// uses its skill and the ability icon arms the weapon-in-hand's primary or secondary ability. The
// desktop file keeps the three with their place and id.

#include <cstdint>

#include "gump/gump.h"

class CIconGump : public CGump {
public:
    // Every icon field 0, no owner object, at (x, y). The member gives the art, size and frame.
    CIconGump(int x, int y);
    ~CIconGump() override;

    // The current frame at the icon's place, colour 0 see-through; children are not drawn.
    void Draw(const GumpRect& clip) override;
    // Anywhere inside the width and height.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    // Releases the mouse capture and closes the icon.
    void OnRightButtonUp(int px, int py) override;
    // While the button is down the icon follows the pointer, the press point staying under it.
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    // Close-all operations leave icons alone.
    bool IsClosable() const override { return false; }
    // What a double click does; the base does nothing.
    virtual void Activate();

    // The drag that made the icon goes on on it: the button is down with the press point at the
    // icon's centre, and the icon holds the mouse capture.
    void TakeOverDrag();

    // The press turned into a plain drag (no click follows).
    int32_t dragged = 0;
    int32_t buttonDown = 0;
    uint32_t pressTime = 0;
    // 0 none, 1 a first press, 2 a second press within the double-click time.
    int32_t clickState = 0;
};

class CSpellIconGump final : public CIconGump {
public:
    CSpellIconGump(int x, int y, int spellId);
    ~CSpellIconGump() override;
    bool IsSpellIconGump() const override { return true; }
    // Casts the spell without a book and remembers it as the last spell.
    void Activate() override;
    // Draws the spell's icon again, in hue 33 while the server marks the spell.
    void Render();

    int32_t spellId = 0;
};

class CSkillIconGump final : public CIconGump {
public:
    CSkillIconGump(int x, int y, int skillId);
    ~CSkillIconGump() override;
    bool IsSkillIconGump() const override { return true; }
    // Uses the skill (text command 0x24 "skill 0") and makes it the last used skill.
    void Activate() override;

    int32_t skillId = 0;
};

class CAbilityIconGump final : public CIconGump {
public:
    // Slot 1 is the weapon-in-hand's primary ability, 2 its secondary.
    CAbilityIconGump(int x, int y, int slot);
    ~CAbilityIconGump() override;
    bool IsAbilityIconGump() const override { return true; }
    // Arms the slot's ability, or disarms it when it is the armed one.
    void Activate() override;
    // Takes the slot's ability of the weapon in hand: its icon, its tooltip, hue 33 while armed.
    void Refresh();

    int32_t slot = 0;
};

// True for the ids an icon can be made of: a spell of the catalogue, a skill of the skill table, an
// ability slot 1 or 2.
bool IsValidSpellIconId(int spellId);
bool IsValidSkillIconId(int skillId);
bool IsValidAbilityIconSlot(int slot);

// The open spell icons of the spell draw themselves again.
void RenderSpellIconGumps(int spellId);
// Every open ability icon takes the weapon in hand and the armed ability again.
void RefreshAbilityIconGumps();
// The open icon of the spell, or of the ability slot; null when none is open.
CSpellIconGump* FindSpellIconGump(int spellId);
CAbilityIconGump* FindAbilityIconGump(int slot);
