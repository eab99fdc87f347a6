#pragma once
// The hardware report: with CollectMetrics on, the computer is surveyed once at start-up (system,
// processors, memory, screen, video card, optical drive, installed clients, partial install,
// language), written to "metrics.txt" and sent to the shard in message 0xD9 when the game-server
// list arrives, at most once an hour. Each survey step first records its number in the registry,
// so a survey cut short is never tried again. The start-up step also keeps the time zone.

#include <array>
#include <cstdint>
#include <span>

struct HardwareReportRecord {
    uint32_t instanceId = 0;
    uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    uint8_t cpuManufacturer = 0;
    uint32_t cpuFamily = 0, cpuModel = 0, cpuMhz = 0;
    uint8_t cpuCount = 0;
    uint32_t memoryMb = 0;
    uint32_t screenWidth = 0, screenHeight = 0, colourDepth = 0;
    uint16_t directXMajor = 0, directXMinor = 0;
    std::array<char16_t, 64> videoDescription {};
    uint32_t videoVendorId = 0, videoDeviceId = 0, videoMemoryMb = 0;
    uint8_t distribution = 0;
    uint8_t clientRunning = 0;
    uint8_t clientsInstalled = 0;
    uint8_t flags = 0;
    std::array<char16_t, 4> language {};
};

// 0x01: the install is partial (no map0.mul); 0x10: a DVD drive is present.
constexpr uint8_t kSurveyPartialInstall = 0x01;
constexpr uint8_t kSurveyDvdDrive = 0x10;
constexpr size_t kHardwareReportMessageSize = 268;

// Start-up: keeps the time zone; with CollectMetrics on, surveys and writes metrics.txt.
void RunHardwareSurvey();
void CollectHardwareReport(HardwareReportRecord& record);
void WriteMetricsFile();
// Sends 0xD9 when CollectMetrics is on and the last report is an hour old or more.
void SendHardwareSurveyIfDue();
// 0xD9 from the record; false when the buffer is too small.
bool BuildHardwareReport(std::span<uint8_t> buffer);
// The time zone in whole hours, positive west of UTC; 0 when it cannot be read.
int GetSurveyTimeZoneBias();
bool IsSurveyFlagSet(uint8_t mask);
// No DirectX here: code 0, platform 0.
void ProbeDirectXVersion(uint32_t& code, uint32_t& platform);
// The manufacturer code of a vendor text ("GenuineIntel" 2 ... any other 1).
uint8_t CpuManufacturerCode(const char* vendor);
void IdentifyCpu(uint8_t& manufacturer, uint32_t& family, uint32_t& model);
uint32_t GetCpuSpeedMhz(bool measureAllowed);
// The distribution code of the first "verinfo" line that begins with a build tag; 0 when none does.
int GetClientKind();

// The record the survey filled (all 0 before it ran).
const HardwareReportRecord& GetHardwareReport();
// Test support: the record and the time zone back to their start, and a time zone to report.
void ResetHardwareReportForTest();
void SetSurveyTimeZoneBiasForTest(int hours);
