/*
 * Keeps one shared set of skill groups and moves it between memory and a small binary file.
 * LoadSkillGroups reads the character's file, or failing that the one in the current folder, and
 * ParseSkillGroupFile turns its bytes into groups; SaveSkillGroups goes the other way through
 * BuildSkillGroupFile. g_savedImage ties the two together: a save that would give the same bytes
 * as the last load or write does nothing. The editing functions change just the set they are
 * given, so a caller must save afterwards to keep the change.
 */
#include "gumps/character/skill_groups.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/server_config_sync.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "comms/system_messages.h"
#include "platform/path_resolve.h"

namespace {

constexpr const char* kFileName = "skillgrp.mul";
constexpr int32_t kWideFormMarker = -1;
// A real file is under 300 bytes; anything this large is not one.
constexpr size_t kMaxFileSize = 64 * 1024;

SkillGroups g_groups;
bool g_toldWriteFailure = false;
// The file image of the groups as last read or written: an unchanged set is not written again.
std::string g_savedImage = BuildSkillGroupFile(SkillGroups {});

// Reads without bounds checks of its own: a caller must ask Has() or Left() before each run of
// I32() or U8() calls, as ParseSkillGroupFile does for a whole block at a time.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
    size_t Left() const { return bytes_.size() - at_; }
    int32_t I32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += 4;
        return static_cast<int32_t>(v);
    }
    uint8_t U8() { return bytes_[at_++]; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

std::string CurrentFolderFile()
{
    const std::string& dir = GetSession().currentDir;
    std::string path = dir.empty() ? std::string("./") : dir;
    if (path.back() != '/')
        path.push_back('/');
    return platform::ResolvePathNoCase(path + kFileName);
}

// False sends LoadSkillGroups on to its next place to look. An empty file is still a success: it
// gives no bytes, and the parser then reports it as cut short.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    if (size > kMaxFileSize) {
        ReportError("LoadSkillGroups - %s is too large for a skill group file; not read\n", path.c_str());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    out.resize(static_cast<size_t>(size));
    // Cut to what fread really delivered, so a short read is seen as a short file and not as zero
    // bytes.
    out.resize(out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file));
    std::fclose(file);
    return true;
}

std::string SafeName(std::string name)
{
    // One less than the 17-byte slot, so a stored name keeps at least one zero byte at its end.
    if (name.size() > kSkillGroupNameLimit)
        name.resize(kSkillGroupNameLimit);
    return name;
}

} // namespace

SkillGroups& GetSkillGroups() { return g_groups; }

std::string SkillGroupFilePath()
{
    const SessionState& session = GetSession();
    if (session.acctId.empty() || session.shardName.empty() || session.characterName.empty())
        return {};
    return CServerConfigSync::UsesServerFiles() ? GetCommonFilePath(kFileName) : GetCharacterFilePath(kFileName);
}

SkillGroups ParseSkillGroupFile(std::span<const uint8_t> bytes, const SkillGroups& start)
{
    SkillGroups groups = start;
    groups.count = 1;
    groups.names = {};
    groups.names[0] = kMiscellaneousGroup;
    LittleEndianReader in(bytes);
    const auto cutShort = [&] {
        ReportError("LoadSkillGroups - the skill group file ends early; one group is used\n");
        SkillGroups single;
        return single;
    };
    if (!in.Has(4))
        return cutShort();
    int32_t count = in.I32();
    const bool wide = count == kWideFormMarker;
    if (wide) {
        if (!in.Has(4))
            return cutShort();
        count = in.I32();
    }
    if (count < 1 || count > kMaxSkillGroups) {
        ReportError(
            "LoadSkillGroups - the skill group file names %d groups (1 to %d are kept)\n", count, kMaxSkillGroups);
    }
    // The names are in the file whatever their number; only twelve have a place.
    const int64_t stored = std::max<int64_t>(count, 1) - 1;
    const size_t slot = wide ? 2 * kSkillGroupNameSlot : kSkillGroupNameSlot;
    // Checked in 64 bits and before remap is sized, so a wild count in a damaged file ends here
    // instead of in a huge allocation. With 3 groups in the wide form, 2 names of 34 bytes must be
    // left.
    if (static_cast<uint64_t>(stored) * slot > in.Left())
        return cutShort();
    // The new index of each group of the file; -1 for a group left out.
    std::vector<int> remap(static_cast<size_t>(stored) + 1, -1);
    remap[0] = 0;
    int kept = 1;
    int emptyNames = 0;
    // Every stored name is read even when it will not be kept, since the indexes come straight
    // after the last slot. Names "Magic", "" and "Combat" in slots 1 to 3 give remap 0, 1, -1, 2:
    // a skill with index 3 ends up in group 2.
    for (int64_t g = 1; g <= stored; ++g) {
        std::string name;
        bool ended = false;
        for (int i = 0; i < kSkillGroupNameSlot; ++i) {
            uint8_t c = in.U8();
            if (wide) {
                in.U8(); // the high byte: each unit is narrowed to its low byte
                // The last wide unit is treated as the end whatever it holds, which caps these
                // names at 16 characters.
                if (i == kSkillGroupNameSlot - 1)
                    c = 0;
            }
            if (c == 0)
                ended = true;
            if (!ended)
                name.push_back(static_cast<char>(c));
        }
        if (name.empty()) {
            ++emptyNames;
            continue;
        }
        if (kept >= kMaxSkillGroups)
            continue;
        remap[static_cast<size_t>(g)] = kept;
        groups.names[static_cast<size_t>(kept)] = SafeName(name);
        ++kept;
    }
    if (emptyNames)
        ReportError("LoadSkillGroups - %d skill group(s) without a name were left out; their skills are in %s\n",
            emptyNames, kMiscellaneousGroup);
    groups.count = kept;
    if (!in.Has(4 * kSkillGroupSkills))
        return cutShort();
    int badIndexes = 0;
    for (int skill = 0; skill < kSkillGroupSkills; ++skill) {
        const int32_t index = in.I32();
        int group = 0;
        // Two cases fall back to group 0: an index of a group that was left out, which is silent
        // here, and one the file never had, which is counted for the report.
        if (index >= 0 && index <= stored && remap[static_cast<size_t>(index)] >= 0)
            group = remap[static_cast<size_t>(index)];
        else if (!(index >= 0 && index <= stored))
            ++badIndexes;
        groups.groupOf[static_cast<size_t>(skill)] = group;
    }
    if (badIndexes)
        ReportError("LoadSkillGroups - %d skill(s) named a group the file does not have; they are in %s\n", badIndexes,
            kMiscellaneousGroup);
    if (in.Left() > 0)
        ReportError("LoadSkillGroups - %zu byte(s) after the 55 skills were ignored\n", in.Left());
    return groups;
}

std::string BuildSkillGroupFile(const SkillGroups& groups)
{
    std::string out;
    const auto i32 = [&out](int32_t value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
    };
    // The clamp, the cut names and the check on each index below keep the layout valid whatever
    // the set holds. Three groups make 4 + 2 * 17 + 55 * 4 = 258 bytes. Group 0's name is not
    // stored.
    const int count = std::clamp(groups.count, 1, kMaxSkillGroups);
    i32(count);
    for (int g = 1; g < count; ++g) {
        std::string slot = SafeName(groups.names[static_cast<size_t>(g)]);
        slot.resize(kSkillGroupNameSlot, '\0');
        out += slot;
    }
    for (int32_t group : groups.groupOf)
        i32(group >= 0 && group < count ? group : 0);
    return out;
}

void LoadSkillGroups()
{
    g_groups.count = 1;
    g_groups.names = {};
    g_groups.names[0] = kMiscellaneousGroup;
    std::vector<uint8_t> bytes;
    if (!ReadFile(SkillGroupFilePath(), bytes) && !ReadFile(CurrentFolderFile(), bytes)) {
        // Without a file there is one group, and every skill is in it.
        g_groups.groupOf.fill(0);
        // With the defaults as the saved image, no file is created until a group is changed.
        g_savedImage = BuildSkillGroupFile(g_groups);
        return;
    }
    g_groups = ParseSkillGroupFile(bytes, g_groups);
    // The image is rebuilt from the parsed groups, not copied from the file, so a file in the wide
    // form or with left-out parts is not rewritten until the groups change.
    g_savedImage = BuildSkillGroupFile(g_groups);
}

bool SaveSkillGroups()
{
    const std::string image = BuildSkillGroupFile(g_groups);
    if (image == g_savedImage)
        return true;
    const std::string path = SkillGroupFilePath();
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (FileManager::ReplacePathContent(path, image)) {
            // Updated just after a successful write, so after a failure the next save tries again.
            g_savedImage = image;
            return true;
        }
    }
    if (FileManager::ReplacePathContent(CurrentFolderFile(), image)) {
        g_savedImage = image;
        return true;
    }
    ReportError("SaveSkillGroups - the skill groups could not be written\n");
    if (!g_toldWriteFailure) {
        g_toldWriteFailure = true;
        ShowSystemMessage(0, 3, "Your skill groups could not be saved.");
    }
    return false;
}

int AddSkillGroup(SkillGroups& groups, std::string_view name)
{
    if (groups.count >= kMaxSkillGroups)
        return -1;
    const int index = groups.count++;
    groups.names[static_cast<size_t>(index)] = SafeName(std::string(name));
    return index;
}

int DeleteSkillGroup(SkillGroups& groups, int group)
{
    if (group <= 0 || group >= groups.count)
        return -1;
    int moved = 0;
    // Deleting group 2 of 4 sends its skills to 0 and turns index 3 into 2, matching the names
    // shifted below; both must move together or skills would land under the wrong heading.
    for (int32_t& g : groups.groupOf) {
        if (g == group) {
            g = 0;
            ++moved;
        } else if (g > group) {
            --g;
        }
    }
    for (int g = group; g + 1 < groups.count; ++g)
        groups.names[static_cast<size_t>(g)] = groups.names[static_cast<size_t>(g) + 1];
    // Cleared so that equal sets also compare equal in the unused slots.
    groups.names[static_cast<size_t>(groups.count) - 1].clear();
    --groups.count;
    return moved;
}

bool RenameSkillGroup(SkillGroups& groups, int group, std::string_view name)
{
    if (group < 0 || group >= groups.count || name.empty())
        return false;
    groups.names[static_cast<size_t>(group)] = SafeName(std::string(name));
    return true;
}

bool MoveSkillToGroup(SkillGroups& groups, int skill, int group)
{
    if (skill < 0 || skill >= kSkillGroupSkills || group < 0 || group >= groups.count)
        return false;
    groups.groupOf[static_cast<size_t>(skill)] = group;
    return true;
}

int CountSkillsInGroup(const SkillGroups& groups, int group, int skillCount)
{
    int n = 0;
    for (int skill = 0; skill < std::min(skillCount, kSkillGroupSkills); ++skill)
        if (groups.groupOf[static_cast<size_t>(skill)] == group)
            ++n;
    return n;
}

void ResetSkillGroupsForTest()
{
    g_groups = SkillGroups {};
    g_toldWriteFailure = false;
    g_savedImage = BuildSkillGroupFile(g_groups);
}
