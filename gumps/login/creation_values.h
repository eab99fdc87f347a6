#pragma once
// The character-creation values the creation windows collect and the create request carries.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct CharacterCreationChoices {
    std::string name;
    uint8_t flags = 0; // bit 0 female, bit 1 elf
    std::array<uint8_t, 3> stats {};
    std::array<uint8_t, 6> skills {}; // (skill number, value) x 3
    uint16_t skinHue = 0, hairStyle = 0, hairHue = 0, beardStyle = 0, beardHue = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
    uint8_t profession = 0;
    uint8_t serverIndex = 0;
    uint8_t startLocation = 0;
    uint32_t slot = 0;
};
CharacterCreationChoices& GetCharacterCreationChoices();

// The start location sent for the chosen index of the start map: the table's entry at it (a
// negative index counts as 0), 255 when the character list gave no table or the index is past it.
uint8_t StartLocationForChoice(int chosen, const std::vector<int32_t>& table);
// The lowest slot number no listed character uses (listed slot values, at most six are looked at).
uint32_t LowestFreeSlot(std::span<const int32_t> usedSlots);

// Fills the start location, the slot and the name's settings from the start map's choice, then
// sends the create request.
void CollectCharacterCreationChoices();
