#pragma once
// The player's skill groups: up to twelve named groups, group 0 always "Miscellaneous", and the group
// of each of the 55 skills. Shared by every skills window and kept per character in skillgrp.mul
// (little-endian: the group count, the names of groups 1 and on in 17-byte slots, or 17 UTF-16
// units each after a -1 marker, then 55 group indexes).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

inline constexpr int kMaxSkillGroups = 12;
inline constexpr int kSkillGroupNameSlot = 17;
inline constexpr int kSkillGroupNameLimit = 16;
inline constexpr int kSkillGroupSkills = 55;
inline constexpr const char* kMiscellaneousGroup = "Miscellaneous";

struct SkillGroups {
    // 1 to kMaxSkillGroups.
    int32_t count = 1;
    std::array<std::string, kMaxSkillGroups> names { kMiscellaneousGroup };
    // 0 .. count - 1 for every skill.
    std::array<int32_t, kSkillGroupSkills> groupOf {};

    bool operator==(const SkillGroups&) const = default;
};

SkillGroups& GetSkillGroups();

// One group, "Miscellaneous", then the file (a missing file keeps the skills' groups as they were).
void LoadSkillGroups();
// Writes the file in its 8-bit form (a temporary file renamed over the old one); a failed write
// keeps the old file and the groups in memory, tells the player once, and the game goes on.
bool SaveSkillGroups();
// The file of the character (Desktop/common while the shard keeps the files), or "" when the
// account, shard or character is not known.
std::string SkillGroupFilePath();

// The groups a file image gives, on top of `start` (its names of group 0 and its skills' groups are
// kept where the file gives none). Counts outside 1..12, names that are empty, group indexes outside
// the groups and bytes past the 55 indexes are each left out with one error line; a file cut short
// gives the single group "Miscellaneous".
SkillGroups ParseSkillGroupFile(std::span<const uint8_t> bytes, const SkillGroups& start);
// The file image SaveSkillGroups writes: count, names of groups 1.. (17 bytes each), 55 indexes.
std::string BuildSkillGroupFile(const SkillGroups& groups);

// Editing. Each returns what a caller must tell the player or redraw.
// Appends a group with the name; -1 (nothing changed) at twelve groups.
int AddSkillGroup(SkillGroups& groups, std::string_view name);
// Deletes a group other than group 0: its skills go to group 0 and the later groups move down one.
// The number of skills moved; -1 when nothing was deleted (group 0 or no such group).
int DeleteSkillGroup(SkillGroups& groups, int group);
// A non-empty name (cut to 16 characters) replaces the group's name; false otherwise.
bool RenameSkillGroup(SkillGroups& groups, int group, std::string_view name);
// The skill's group becomes the given one; false when the skill or group does not exist.
bool MoveSkillToGroup(SkillGroups& groups, int skill, int group);
// The number of the first `skillCount` skills that belong to the group.
int CountSkillsInGroup(const SkillGroups& groups, int group, int skillCount = kSkillGroupSkills);

// Test support: one group and every skill in it, and the once-per-run notice re-armed.
void ResetSkillGroupsForTest();
