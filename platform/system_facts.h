#pragma once
// What the system tells about the computer for the hardware report: the kernel's version, the
// processors, the memory, the video card, an optical drive and the standard time zone. Every fact
// that cannot be read stays 0 or empty. Tests install their own facts.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct SystemFacts {
    uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    std::string cpuVendor; // the processor's 12-character vendor text, e.g. "GenuineIntel"
    bool cpuIdentified = false;
    uint32_t cpuFamily = 0, cpuModel = 0;
    uint32_t cpuMhz = 0;
    uint32_t cpuCount = 0;
    uint64_t memoryBytes = 0;
    std::string videoDescription; // the video driver and renderer
    uint32_t videoVendorId = 0, videoDeviceId = 0;
    uint64_t videoMemoryBytes = 0;
    bool dvdDrive = false;
    // Minutes west of UTC, standard time; nothing when the time zone cannot be read.
    std::optional<int> timeZoneBiasMinutes;
};

// The installed facts, else the system's: uname, /proc/cpuinfo and /proc/meminfo, /sys/class/drm,
// /proc/sys/dev/cdrom/info and the C library's time zone.
SystemFacts GetSystemFacts();
// Test support: a source of facts in place of the system's; null restores the system.
void SetSystemFactsForTest(std::function<SystemFacts()> source);

} // namespace platform
