// Feeds arbitrary bytes to the readers of the player files a shard may send: the macro file and the
// skill group file. Every macro keeps at most ten steps, every skill stays in a group that exists,
// and what is written reads back as it was.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "app/report.h"
#include "gump/macros.h"
#include "gumps/character/skill_groups.h"
#include "platform/key_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::array<std::string, kMacroKeyNameCount> keyNames = [] {
        SetReportEcho(false);
        std::array<std::string, kMacroKeyNameCount> names;
        for (int code = 0; code < kMacroKeyNameCount; ++code)
            names[size_t(code)] = platform::KeyNameOfScanCode(code);
        return names;
    }();
    const std::span<const uint8_t> bytes(data, size);

    const std::vector<Macro> macros = ParseMacroFile(bytes, keyNames);
    for (const Macro& macro : macros)
        if (macro.steps.size() > size_t(kMaxMacroSteps))
            std::abort();
    const std::string image = BuildMacroFile(macros);
    const std::vector<Macro> again
        = ParseMacroFile(std::span(reinterpret_cast<const uint8_t*>(image.data()), image.size()), keyNames);
    if (BuildMacroFile(again) != image)
        std::abort();

    const SkillGroups groups = ParseSkillGroupFile(bytes, SkillGroups {});
    if (groups.count < 1 || groups.count > kMaxSkillGroups)
        std::abort();
    for (int32_t group : groups.groupOf)
        if (group < 0 || group >= groups.count)
            std::abort();
    const std::string file = BuildSkillGroupFile(groups);
    const SkillGroups back
        = ParseSkillGroupFile(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()), SkillGroups {});
    if (BuildSkillGroupFile(back) != file)
        std::abort();
    return 0;
}
