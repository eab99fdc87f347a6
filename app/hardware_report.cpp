/*
 * Surveys the machine once at start-up, keeps the result in one record, writes it out as a text
 * file and sends it to the server at most once an hour. RunHardwareSurvey must come first: it
 * fills the record that WriteMetricsFile, BuildHardwareReport and the getters read. During
 * collection a stage number in the registry tracks progress, so a run that dies partway is
 * recognised at the next start. With the metrics option off only the time zone is taken, and
 * nothing is collected, written or sent.
 */
#include "app/hardware_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/text_utf.h"
#include "data/language.h"
#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/registry_store.h"
#include "platform/system_facts.h"

namespace {

constexpr const char* kCompanyKey = "SOFTWARE\\Tessaly Worlds Online";
constexpr const char* kClassicKey = "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online";
constexpr const char* kEmberfallKey = "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online Emberfall";
// A stored stage of this value or more means an earlier collection started and never reached its
// closing Stage(0).
constexpr uint32_t kFirstStage = 21;
constexpr int64_t kReportIntervalSeconds = 3600;

// Filled by CollectHardwareReport and zero-valued until then; the file writer, the message builder
// and the getters share it.
HardwareReportRecord g_record;
int g_timeZoneHours = 0;
// While set, it wins over the surveyed hours in GetSurveyTimeZoneBias.
std::optional<int> g_timeZoneForTest;

std::optional<platform::RegistryKey> CompanyKey()
{
    return platform::OpenRegistryKey(platform::RegistryRoot::LocalMachine, kCompanyKey, platform::RegistryAccess::Write);
}

// Stores the step about to run. If the key cannot be opened the write is skipped, and the survey
// goes on without its progress mark.
void Stage(uint32_t stage)
{
    if (auto key = CompanyKey())
        key->SetDword("HarvestStage", stage);
}

bool FileInFolder(const char* folder, const char* name) { return folder && FileManager::FindInDir(folder, name); }

// Counts started units and scales them to megabytes, so the result never understates the size.
// With a 4194304-byte unit and step 4, 10000000 bytes touch 3 units and give 12; 0 bytes give 0.
uint32_t RoundUpMb(uint64_t bytes, uint64_t unit, uint32_t step)
{
    return static_cast<uint32_t>((bytes + unit - 1) / unit) * step;
}

// Stops at the first zero unit, so the array passed in must hold one.
std::string Utf8(const char16_t* text)
{
    std::u16string wide;
    for (; *text; ++text)
        wide.push_back(*text);
    return Utf16ToUtf8(wide);
}

} // namespace

// Needs an exact, case-sensitive match with the vendor text; a null or unlisted vendor gives 1.
uint8_t CpuManufacturerCode(const char* vendor)
{
    static const struct {
        const char* text;
        uint8_t code;
    } kVendors[] = { { "GenuineIntel", 2 }, { "AuthenticAMD", 3 }, { "AMD ISBETTER", 3 }, { "CyrixInstead", 4 },
        { "UMC UMC UMC", 5 }, { "NexGenDriven", 6 }, { "CentaurHauls", 7 }, { "RiseRiseRise", 8 },
        { "GenuineTMx86", 9 } };
    for (const auto& v : kVendors)
        if (vendor && std::strcmp(vendor, v.text) == 0)
            return v.code;
    return 1;
}

void ProbeDirectXVersion(uint32_t& code, uint32_t& platform)
{
    // No DirectX exists on this platform: the report says so with code 0.
    code = 0;
    platform = 0;
}

// An unidentified processor is reported as manufacturer 1, family 5, model 0, so the three outputs
// are always set.
void IdentifyCpu(uint8_t& manufacturer, uint32_t& family, uint32_t& model)
{
    const platform::SystemFacts facts = platform::GetSystemFacts();
    if (!facts.cpuIdentified) {
        manufacturer = 1;
        family = 5;
        model = 0;
        return;
    }
    manufacturer = CpuManufacturerCode(facts.cpuVendor.c_str());
    family = facts.cpuFamily;
    model = facts.cpuModel;
}

uint32_t GetCpuSpeedMhz(bool measureAllowed)
{
    // The system states the clock; nothing needs measuring (and start-up never waits for it).
    (void)measureAllowed;
    return platform::GetSystemFacts().cpuMhz;
}

// Scans the file line by line for a known tag at the start of a line and stops at the first hit. 0
// means the file is missing or holds no tag.
int GetClientKind()
{
    // Tags are compared as prefixes, so a longer tag must stand before the shorter one it begins
    // with: with "Win32_DGZ3D" first, a "Win32_DGZ3D_FanEvent" line would give 7 instead of 6.
    static const struct {
        const char* tag;
        int code;
    } kTags[] = { { "Win32_KT", 10 }, { "Win32_PWX3D", 9 }, { "Win32_PWX2D", 8 }, { "Win32_DGZ3D_FanEvent", 6 },
        { "Win32_DGZ3D", 7 }, { "Win32_DGZ2D_FanEvent", 4 }, { "Win32_DGZ2D", 5 }, { "Win32_VHYF", 3 },
        { "Win32_VH_Opal", 2 }, { "Win32_client_555", 1 } };
    FILE* file = FileManager::Open("verinfo", "r");
    if (!file)
        return 0;
    int kind = 0;
    char line[256];
    while (kind == 0 && std::fgets(line, sizeof line, file))
        for (const auto& t : kTags)
            if (std::strncmp(line, t.tag, std::strlen(t.tag)) == 0) {
                kind = t.code;
                break;
            }
    FileManager::Close(file);
    return kind;
}

// Fills the record step by step, storing a stage number ahead of the steps. Fields whose source is
// missing keep the value they had.
void CollectHardwareReport(HardwareReportRecord& record)
{
    // The company key stands where an installer would have made it.
    platform::CreateRegistryKey(platform::RegistryRoot::LocalMachine, kCompanyKey);
    uint32_t stage = 0;
    if (auto key = CompanyKey(); key && key->QueryDword("HarvestStage", stage) == platform::RegistryResult::Ok
        && stage >= kFirstStage) {
        // The last collection stopped at this stage. It is not tried again, so a step that kills
        // the process cannot do so at every start; the stage, say 29 for the processor step, goes
        // out in place of the instance id. The stored stage stays, so later starts also end here.
        record.instanceId = stage;
        return;
    }
    const platform::SystemFacts facts = platform::GetSystemFacts();

    Stage(21);
    Stage(22);
    if (auto key = CompanyKey()) {
        uint32_t id = 0;
        if (key->QueryDword("UniqueInstanceId", id) != platform::RegistryResult::Ok) {
            // The first survey takes the current time as the id and stores it; later surveys read
            // the same id back.
            id = static_cast<uint32_t>(platform::GetCalendarSeconds());
            key->SetDword("UniqueInstanceId", id);
        }
        record.instanceId = id;
    }

    Stage(23);
    record.osMajor = facts.osMajor;
    record.osMinor = facts.osMinor;
    record.osBuild = facts.osBuild;

    Stage(24);
    record.memoryMb = RoundUpMb(facts.memoryBytes, 4194304, 4);

    Stage(25);
    if (const auto display = platform::GetDisplayFacts()) {
        // A negative size would turn into a huge unsigned number, so it is held at 0.
        record.screenWidth = static_cast<uint32_t>(std::max(display->desktopWidth, 0));
        record.screenHeight = static_cast<uint32_t>(std::max(display->desktopHeight, 0));
        record.colourDepth = static_cast<uint32_t>(std::max(display->bitsPerPixel, 0));
    }

    Stage(26);
    if (auto version = platform::QueryRegistryString(
            platform::RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\DirectX", "Version")) {
        unsigned major = 0, minor = 0;
        // The first number is read but not stored or counted, hence the test for 2: "4.09.00.0904"
        // gives major 9, minor 0.
        if (std::sscanf(version->substr(0, 79).c_str(), "%*u.%u.%u", &major, &minor) == 2) {
            record.directXMajor = static_cast<uint16_t>(major);
            record.directXMinor = static_cast<uint16_t>(minor);
        }
    }
    // Reached when the value is missing, unreadable or has major 0; the probe's code then replaces
    // both parts, high byte as major and low byte as minor.
    if (record.directXMajor == 0) {
        uint32_t code = 0, platformCode = 0;
        ProbeDirectXVersion(code, platformCode);
        record.directXMajor = static_cast<uint16_t>(code >> 8);
        record.directXMinor = static_cast<uint16_t>(code & 0xFF);
    }

    Stage(27);
    // Cleared first so that a short or missing code leaves zeros behind it. Up to three letters
    // are copied, with A to Z lowered.
    record.language = {};
    if (const char* code = GetLanguageCode())
        for (size_t i = 0; i < 3 && code[i]; ++i)
            record.language[i] = static_cast<char16_t>(code[i] >= 'A' && code[i] <= 'Z' ? code[i] + 32 : code[i]);

    Stage(28);
    record.flags = static_cast<uint8_t>(facts.dvdDrive ? record.flags | kSurveyDvdDrive : record.flags & ~kSurveyDvdDrive);

    Stage(29);
    // Capped before narrowing: 256 processors would otherwise be stored as 0.
    record.cpuCount = static_cast<uint8_t>(std::min<uint32_t>(facts.cpuCount, 255));
    IdentifyCpu(record.cpuManufacturer, record.cpuFamily, record.cpuModel);
    record.cpuMhz = GetCpuSpeedMhz(record.cpuFamily > 4);

    Stage(30);
    record.distribution = static_cast<uint8_t>(GetClientKind());
    record.clientRunning = 2;
    // Built up as bits, so both products together give 6. Either the registry key or the program
    // in the current folder is enough.
    record.clientsInstalled = 0;
    if (platform::RegistryKeyExists(platform::RegistryRoot::LocalMachine, kClassicKey)
        || access("client.exe", F_OK) == 0)
        record.clientsInstalled |= 0x02;
    if (platform::RegistryKeyExists(platform::RegistryRoot::LocalMachine, kEmberfallKey)
        || access("vhyf.exe", F_OK) == 0)
        record.clientsInstalled |= 0x04;
    // Only the first search folder is checked, and a null folder counts as not having the file.
    // The other flag bits are left alone.
    if (FileInFolder(FileManager::GetSearchEntry(0), "map0.mul"))
        record.flags &= static_cast<uint8_t>(~kSurveyPartialInstall);
    else
        record.flags |= kSurveyPartialInstall;

    Stage(31);
    Stage(32);
    Stage(33);
    record.videoDescription = {};
    const std::string description = facts.videoDescription.empty() ? "Unknown" : facts.videoDescription;
    // At most 63 characters are copied into the cleared array. The cast to unsigned char keeps a
    // byte such as 0xE9 at 0x00E9 instead of sign-extending it to 0xFFE9.
    for (size_t i = 0; i < 63 && i < description.size(); ++i)
        record.videoDescription[i] = static_cast<unsigned char>(description[i]);
    record.videoVendorId = facts.videoVendorId;
    record.videoDeviceId = facts.videoDeviceId;
    Stage(34);
    Stage(39);
    // The desktop's own frame is added to the reported memory, with the product widened to 64 bits
    // first. A 1920x1080x32 desktop adds 8294400 bytes.
    const uint64_t video = facts.videoMemoryBytes
        + static_cast<uint64_t>(record.screenWidth) * record.screenHeight * record.colourDepth / 8;
    // Sizes from 16777216 bytes up are rounded to 8 MB steps, smaller ones to 2 MB steps: 8294400
    // bytes become 8.
    record.videoMemoryMb = video >= 16777216 ? RoundUpMb(video, 8388608, 8) : RoundUpMb(video, 2097152, 2);
    // Marks the collection as complete; without it the next start would take this run for a broken
    // one.
    Stage(0);
}

void WriteMetricsFile()
{
    const HardwareReportRecord& r = g_record;
    std::string text;
    char line[512];
    // Formats into the shared line buffer and appends it; a line over 511 characters would be cut.
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
    };
    add("Instance Id: %lu\n\n", static_cast<unsigned long>(r.instanceId));
    add("OS Version: %lu.%lu.%lu\n\n", static_cast<unsigned long>(r.osMajor), static_cast<unsigned long>(r.osMinor),
        static_cast<unsigned long>(r.osBuild));
    add("CPU Manufacturer: %d\n", r.cpuManufacturer);
    add("CPU Family: %lu\n", static_cast<unsigned long>(r.cpuFamily));
    add("CPU Model: %lu\n", static_cast<unsigned long>(r.cpuModel));
    add("CPU Clock Speed: %luMHz\n", static_cast<unsigned long>(r.cpuMhz));
    add("CPU Quantity: %d\n\n", r.cpuCount);
    add("Physical Memory: %luMB\n\n", static_cast<unsigned long>(r.memoryMb));
    add("Desktop Resolution and Color Depth: %lux%lux%lu\n", static_cast<unsigned long>(r.screenWidth),
        static_cast<unsigned long>(r.screenHeight), static_cast<unsigned long>(r.colourDepth));
    add("DirectX Version: %lu.%lu\n", static_cast<unsigned long>(r.directXMajor),
        static_cast<unsigned long>(r.directXMinor));
    add("Video Card Description: %s\n", Utf8(r.videoDescription.data()).c_str());
    add("Video Card Vendor Id: %lu\n", static_cast<unsigned long>(r.videoVendorId));
    add("Video Card Device Id: %lu\n", static_cast<unsigned long>(r.videoDeviceId));
    add("Video Card Memory: %luMB\n\n", static_cast<unsigned long>(r.videoMemoryMb));
    add("Distribution: %d\n", r.distribution);
    add("Client Running: %d\n", r.clientRunning);
    add("Clients Installed: %lu\n", static_cast<unsigned long>(r.clientsInstalled));
    add("Partial Install: %s\n\n", (r.flags & kSurveyPartialInstall) ? "yes" : "no");
    add("Language Preference: %s\n\n", Utf8(r.language.data()).c_str());
    add("DVD-ROM drive: %s\n", (r.flags & kSurveyDvdDrive) ? "yes" : "no");
    // A failed write is only reported: the record stays usable for sending.
    if (!FileManager::ReplaceFileContent("metrics.txt", text))
        ReportError("WriteMetricsFile - metrics.txt could not be written\n");
}

void RunHardwareSurvey()
{
    const platform::SystemFacts facts = platform::GetSystemFacts();
    // Taken before the option test, so the bias is known even with metrics off. Division drops the
    // part hour towards zero: 330 minutes give 5, -330 give -5, and an unknown bias gives 0.
    g_timeZoneHours = facts.timeZoneBiasMinutes ? *facts.timeZoneBiasMinutes / 60 : 0;
    if (!GetOptions().collectMetrics)
        return;
    CollectHardwareReport(g_record);
    WriteMetricsFile();
}

// The order of the appends is the layout of the message. The chain stops at the first append that
// fails, and the caller's buffer is then left untouched.
bool BuildHardwareReport(std::span<uint8_t> buffer)
{
    const HardwareReportRecord& r = g_record;
    std::vector<uint8_t> body(kHardwareReportMessageSize);
    // The fields after the id, written with the message writer into a scratch message whose id byte is dropped.
    std::span<uint8_t> scratch(body);
    bool ok = BeginMessage(scratch, 0xD9) && AppendByte(scratch, 2) && AppendUInt32(scratch, r.instanceId)
        && AppendUInt32(scratch, r.osMajor) && AppendUInt32(scratch, r.osMinor) && AppendUInt32(scratch, r.osBuild)
        && AppendByte(scratch, r.cpuManufacturer) && AppendUInt32(scratch, r.cpuFamily)
        && AppendUInt32(scratch, r.cpuModel) && AppendUInt32(scratch, r.cpuMhz) && AppendByte(scratch, r.cpuCount)
        && AppendUInt32(scratch, r.memoryMb) && AppendUInt32(scratch, r.screenWidth)
        && AppendUInt32(scratch, r.screenHeight) && AppendUInt32(scratch, r.colourDepth)
        && AppendUInt16(scratch, r.directXMajor) && AppendUInt16(scratch, r.directXMinor)
        && AppendWideChars(scratch, r.videoDescription.data(), r.videoDescription.size())
        && AppendUInt32(scratch, r.videoVendorId) && AppendUInt32(scratch, r.videoDeviceId)
        && AppendUInt32(scratch, r.videoMemoryMb) && AppendByte(scratch, r.distribution)
        && AppendByte(scratch, r.clientRunning) && AppendByte(scratch, r.clientsInstalled)
        && AppendByte(scratch, r.flags) && AppendWideChars(scratch, r.language.data(), r.language.size());
    if (!ok)
        return false;
    return BuildHardwareReportMessage(buffer, std::span<const uint8_t>(body).subspan(1));
}

// Sends when no earlier time is stored or the interval has passed: after a send at 1000, 4599 is
// too early and 4600 is due. Without the registry key nothing is sent, since the time could not be
// recorded.
void SendHardwareSurveyIfDue()
{
    if (!GetOptions().collectMetrics)
        return;
    auto key = CompanyKey();
    if (!key)
        return;
    const int64_t now = platform::GetCalendarSeconds();
    uint32_t last = 0;
    // The stored time is widened before the addition, so it cannot wrap near the 32-bit limit.
    if (key->QueryDword("LastHarvestTime", last) == platform::RegistryResult::Ok
        && now < static_cast<int64_t>(last) + kReportIntervalSeconds)
        return;
    std::array<uint8_t, kHardwareReportMessageSize> message {};
    if (!BuildHardwareReport(message))
        return;
    if (CShardLink* link = GetCurrentShardLink(); link && link->connection)
        link->connection->QueueMessage(message);
    else
        SendGameMessage(message);
    // Written only once a message was built and handed over; a failed build leaves the old time,
    // so the next call tries again.
    key->SetDword("LastHarvestTime", static_cast<uint32_t>(now));
}

int GetSurveyTimeZoneBias() { return g_timeZoneForTest ? *g_timeZoneForTest : g_timeZoneHours; }
bool IsSurveyFlagSet(uint8_t mask) { return (g_record.flags & mask) != 0; }
// Refers to the live record, so a later survey or reset changes what the caller sees.
const HardwareReportRecord& GetHardwareReport() { return g_record; }

// Also drops the time zone override, so a test that needs one must set it after this call.
void ResetHardwareReportForTest()
{
    g_record = HardwareReportRecord {};
    g_timeZoneHours = 0;
    g_timeZoneForTest.reset();
}

void SetSurveyTimeZoneBiasForTest(int hours) { g_timeZoneForTest = hours; }
