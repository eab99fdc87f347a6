/*
 * Gathers a snapshot of the machine: kernel release, processor, memory, video, DVD drive and time
 * zone, from uname, /proc, /sys, sysconf and SDL. GetSystemFacts asks an installed replacement
 * function first, or else reads everything afresh. A part that cannot be read leaves its field
 * empty, zero or at its default instead of failing the whole snapshot.
 */
#include "platform/system_facts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {
namespace {

std::function<SystemFacts()> g_source;

// Reads through the stream buffer to the end, because /proc files report a size of zero; a file
// that cannot be opened gives an empty string.
std::string ReadSmallFile(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value after "key<blanks>:" on the first line that starts with the key.
std::string CpuInfoValue(const std::string& info, const char* key)
{
    std::istringstream lines(info);
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(lines, line)) {
        if (line.compare(0, keyLength, key) != 0)
            continue;
        const size_t colon = line.find(':');
        // The colon must be the first non-blank after the key, so looking up "model" passes over
        // "model name : X" and finds "model : 85".
        if (colon == std::string::npos || line.find_first_not_of(" \t", keyLength) != colon)
            continue;
        const size_t start = line.find_first_not_of(" \t", colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
    }
    return {};
}

uint32_t ParseHex(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)); }

SystemFacts ReadSystemFacts()
{
    SystemFacts facts;
    utsname names {};
    if (uname(&names) == 0)
        std::sscanf(names.release, "%u.%u.%u", &facts.osMajor, &facts.osMinor, &facts.osBuild);

    const std::string cpu = ReadSmallFile("/proc/cpuinfo");
    facts.cpuVendor = CpuInfoValue(cpu, "vendor_id");
    const std::string family = CpuInfoValue(cpu, "cpu family");
    const std::string model = CpuInfoValue(cpu, "model");
    if (!facts.cpuVendor.empty() && !family.empty()) {
        facts.cpuIdentified = true;
        facts.cpuFamily = static_cast<uint32_t>(std::strtoul(family.c_str(), nullptr, 10));
        facts.cpuModel = static_cast<uint32_t>(std::strtoul(model.c_str(), nullptr, 10));
    }
    // Adding 0.5 before the cut to an integer rounds to the nearest: 2399.6 becomes 2400, and a
    // missing row becomes 0.
    facts.cpuMhz = static_cast<uint32_t>(std::strtod(CpuInfoValue(cpu, "cpu MHz").c_str(), nullptr) + 0.5);
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    facts.cpuCount = processors > 0 ? static_cast<uint32_t>(processors) : 0;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        facts.memoryBytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);

    facts.videoVendorId = ParseHex(ReadSmallFile("/sys/class/drm/card0/device/vendor"));
    facts.videoDeviceId = ParseHex(ReadSmallFile("/sys/class/drm/card0/device/device"));
    if (const char* driver = SDL_GetCurrentVideoDriver())
        facts.videoDescription = driver;
    SDL_RendererInfo renderer {};
    if (SDL_GetNumRenderDrivers() > 0 && SDL_GetRenderDriverInfo(0, &renderer) == 0 && renderer.name)
        facts.videoDescription += (facts.videoDescription.empty() ? "" : " ") + std::string(renderer.name);

    // The kernel's CD-ROM table has a "Can read DVD:" row with one column per drive.
    const std::string drives = CpuInfoValue(ReadSmallFile("/proc/sys/dev/cdrom/info"), "Can read DVD");
    // A 1 in any column counts, so one capable drive among several is enough.
    facts.dvdDrive = drives.find('1') != std::string::npos;

    // tzset fills timezone with seconds west of UTC, without daylight saving: 18000 becomes 300,
    // and zones east of UTC come out negative.
    tzset();
    facts.timeZoneBiasMinutes = static_cast<int>(timezone / 60);
    return facts;
}

} // namespace

SystemFacts GetSystemFacts() { return g_source ? g_source() : ReadSystemFacts(); }
void SetSystemFactsForTest(std::function<SystemFacts()> source) { g_source = std::move(source); }

} // namespace platform
