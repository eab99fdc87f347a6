#pragma once
// The skill list message (0x3A): single-skill updates, the server's skill names and whole skill
// lists, kept in the skill table the skills window draws from.

#include <array>
#include <cstdint>
#include <span>

inline constexpr int kSkillCount = 55;
inline constexpr uint16_t kDefaultSkillCap = 1000;

// Values and caps are tenths of a percent; lock 0 up, 1 down, 2 locked.
struct SkillEntry {
    uint16_t value = 0;
    uint16_t baseValue = 0;
    uint8_t lock = 0;
    uint16_t cap = kDefaultSkillCap;

    bool operator==(const SkillEntry&) const = default;
};

std::array<SkillEntry, kSkillCount>& GetSkillTable();
void ClearSkillTable();

void HandleSkillListMessage(std::span<const uint8_t> message); // 0x3A

void RegisterSkillHandlers();
