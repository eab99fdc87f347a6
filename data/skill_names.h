#pragma once
// The 8-bit skill names from skills.idx/skills.mul, with their alphabetical order.

#include <cstdint>
#include <string_view>

constexpr int kMaxSkills = 55;

struct SkillNameTable {
    uint8_t usable[kMaxSkills]; // 1 when the skill can be used actively
    char names[kMaxSkills][80];
    int count; // filled slots
    uint8_t order[kMaxSkills]; // slot numbers sorted by name (byte-wise, case-sensitive)
};

// Fills the slots in order from the present skill records and sorts them. Called again whenever the
// skill names may have changed.
void LoadSkillNames();
const SkillNameTable& GetSkillNames();
// The server's name and flag for a slot (cut to 79 characters at its first NUL); the count grows to
// cover the slot and the order is sorted again. False for a slot outside the table.
bool SetSkillName(int index, uint8_t flag, std::string_view name);
