#pragma once
// The 8-bit skill names from skills.idx/skills.mul, with their alphabetical order.

#include <cstdint>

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
