// Feeds arbitrary bytes to the launcher hand-off's readers: as a command file carried out in a
// scratch install folder (nothing may be touched outside it), and as a version file read, changed
// in place and read again (the change must keep every other pair).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/launcher_handoff.h"
#include "app/report.h"
#include "testkit/datakit/datakit.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The run's own scratch folder, in memory where the system offers it; it goes when the run ends.
    static const datakit::TempInstallFolder folder((SetReportEcho(false), datakit::MemoryTempBase()));
    const fs::path root = folder.Path();
    const fs::path install = root / "install";
    const fs::path outside = root / "outside.txt";
    fs::remove_all(install);
    fs::create_directories(install);
    std::ofstream(outside) << "keep";
    std::ofstream(install / "art.mul") << "old";
    std::ofstream(install / "art.new") << "new";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(install / "verinfo", std::ios::binary) << bytes;
    SetHandOffFolder(install.string());

    RunPatchCommands(bytes);
    std::ifstream kept(outside);
    std::string text;
    kept >> text;
    if (text != "keep" || fs::exists(root / "art.mul") || fs::exists(root / "art.new"))
        std::abort();

    // The version file: a change of one name leaves the pairs of other names as they were.
    std::ofstream(install / "verinfo", std::ios::binary) << bytes;
    std::vector<std::string> names, after;
    std::vector<int32_t> numbers, numbersAfter;
    const bool read = ReadVersionFile((install / "verinfo").string(), names, numbers);
    if (names.size() != numbers.size() || names.size() > 512)
        std::abort();
    if (read && !names.empty() && ChangePatchNumber((install / "verinfo").string(), names[0], 77)) {
        ReadVersionFile((install / "verinfo").string(), after, numbersAfter);
        if (after.size() < names.size())
            std::abort();
        for (size_t i = 0; i < names.size(); ++i)
            if (after[i] != names[i] || (names[i] == names[0] ? numbersAfter[i] != 77 : numbersAfter[i] != numbers[i]))
                std::abort();
    }
    SetHandOffFolder("");
    return 0;
}
