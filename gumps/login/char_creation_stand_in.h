#pragma once
// The least of the character creation windows (profession choice, appearance and name, start map)
// that the login flow and the login-phase messages use before those windows are built. The
// creation windows replace this file with the same names.

#include <array>
#include <cstdint>
#include <string>

#include "gump/gump.h"

// The profession choice: until it exists, a plain window that only holds its place in the flow.
class CProfessionGump final : public CGump {
public:
    CProfessionGump();
    ~CProfessionGump() override;
    // Back: the character selection again when it lists a character, else a new account login.
    void OnBack();
    void OnEscapeKey() override { OnBack(); }
    bool IsClosable() const override { return false; }
};
class CCharCreationGump final : public CGump {
public:
    ~CCharCreationGump() override;
    bool IsCharCreationGump() const override { return true; }
};
class CStartMapGump final : public CGump {
public:
    ~CStartMapGump() override;
};

// What the creation windows collected; the create-character request sends it.
struct CharacterCreationChoices {
    std::string name;
    uint8_t flags = 0; // bits 0 and 1: the two creation flags (sex, race)
    std::array<uint8_t, 3> stats {};
    std::array<uint8_t, 6> skills {}; // (skill id, value) x 3
    uint16_t skinHue = 0, hairStyle = 0, hairHue = 0, beardStyle = 0, beardHue = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
    uint8_t profession = 0;
    uint8_t serverIndex = 0;
    uint8_t startLocation = 0;
    uint32_t slot = 0;
};
CharacterCreationChoices& GetCharacterCreationChoices();
// Copies the windows' choices into the globals above (the windows fill them as they go here).
void CollectCharacterCreationChoices();
