// The hardware report: the survey from the system's facts, its registry steps, metrics.txt and 0xD9.
#include "app/hardware_report.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/registry_store.h"
#include "platform/system_facts.h"
#include "settings_test_support.h"

namespace {

using namespace settings_test;

constexpr const char* kCompanyKey = "SOFTWARE\\Tessaly Worlds Online";

// Reads four bytes with the highest first, as the message carries its numbers: 00 00 06 00 gives
// 1536. There is no bounds check, so the message size has to be asserted before.
uint32_t Big32(const std::vector<uint8_t>& m, size_t at)
{
    return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
}

// Gives the survey a fixed machine, display and clock, so that each expected number can be worked
// out by hand, and collects the outgoing messages in sent_ in place of a connection.
class HardwareReportTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        platform::SetClockSource(&clock_);
        facts_.osMajor = 6;
        facts_.osMinor = 1;
        facts_.osBuild = 55;
        facts_.cpuVendor = "AuthenticAMD";
        facts_.cpuIdentified = true;
        facts_.cpuFamily = 25;
        facts_.cpuModel = 33;
        facts_.cpuMhz = 3700;
        facts_.cpuCount = 8;
        facts_.memoryBytes = 1535ull * 1048576 + 524288; // 1535.5 MB
        facts_.videoDescription = "x11 software";
        facts_.videoVendorId = 0x10DE;
        facts_.videoDeviceId = 0x1C82;
        facts_.videoMemoryBytes = 64ull * 1048576;
        facts_.timeZoneBiasMinutes = -150; // UTC+2:30
        // The facts are copied when the survey asks for them, so a test may still change facts_
        // before it runs the survey.
        platform::SetSystemFactsForTest([this] { return facts_; });
        ResetHardwareReportForTest();
        // A span owns no bytes, so each message is copied. The sink that stood before is kept for
        // TearDown to put back.
        previous_ = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
    }
    // The sink, the facts source and the clock all reach into this fixture and have to be detached
    // before its members are gone.
    void TearDown() override
    {
        SetGameMessageSink(previous_);
        ResetHardwareReportForTest();
        platform::SetSystemFactsForTest(nullptr);
        platform::SetClockSource(nullptr);
        SettingsFixture::TearDown();
    }
    // Reads the registry directly and not through the report code, so the tests see what was
    // really stored. A missing key, a missing value or a failed read all give nullopt.
    std::optional<uint32_t> Dword(const char* name)
    {
        auto key = platform::OpenRegistryKey(platform::RegistryRoot::LocalMachine, kCompanyKey, platform::RegistryAccess::Read);
        uint32_t value = 0;
        if (!key || key->QueryDword(name, value) != platform::RegistryResult::Ok)
            return std::nullopt;
        return value;
    }

    platform::FakeClock clock_ { 1000, 0, 1700000000 };
    platform::SystemFacts facts_;
    platform::ScopedDisplayFacts display_ { platform::DisplayFacts { 32, 1024, 768 } };
    GameMessageSink previous_;
    std::vector<std::vector<uint8_t>> sent_;
};

TEST_F(HardwareReportTest, TheSurveyFillsTheRecordAndWritesMetrics)
{
    // The distribution number is the 4 behind the second line's name; the line before it shows
    // that other entries are passed over.
    WriteBytes(install_ / "verinfo", "other 1\nWin32_DGZ2D_FanEvent 4\n");
    RunHardwareSurvey();
    const HardwareReportRecord& r = GetHardwareReport();
    EXPECT_EQ(r.instanceId, 1700000000u); // made now, the first time
    EXPECT_EQ(Dword("UniqueInstanceId"), 1700000000u);
    // Zero marks a survey that ran to its end. Any other stage found at the next start keeps the
    // survey from running, as the next test shows.
    EXPECT_EQ(Dword("HarvestStage"), 0u);
    EXPECT_EQ(r.osMajor, 6u);
    EXPECT_EQ(r.osBuild, 55u);
    EXPECT_EQ(r.cpuManufacturer, 3);
    EXPECT_EQ(r.cpuFamily, 25u);
    EXPECT_EQ(r.cpuMhz, 3700u);
    EXPECT_EQ(r.cpuCount, 8);
    EXPECT_EQ(r.memoryMb, 1536u); // 1535.5 MB rounded up to 4
    EXPECT_EQ(r.screenWidth, 1024u);
    EXPECT_EQ(r.colourDepth, 32u);
    // 64 MB + 3 MB of desktop = 67 MB, rounded up to 8 above 16 MB.
    EXPECT_EQ(r.videoMemoryMb, 72u);
    EXPECT_EQ(r.distribution, 4);
    EXPECT_EQ(r.clientRunning, 2);
    EXPECT_TRUE(IsSurveyFlagSet(kSurveyPartialInstall)); // no map0.mul
    EXPECT_FALSE(IsSurveyFlagSet(kSurveyDvdDrive));
    // The bias of -150 minutes is -2.5 hours; rounding down would give -3.
    EXPECT_EQ(GetSurveyTimeZoneBias(), -2); // truncated toward zero

    const std::string metrics = ReadBytes(install_ / "metrics.txt");
    // With a start position of 0, rfind returns 0 only if the text begins with this string, so the
    // order of the first lines is tested too.
    EXPECT_EQ(metrics.rfind("Instance Id: 1700000000\n\nOS Version: 6.1.55\n\nCPU Manufacturer: 3\n", 0), 0u) << metrics;
    for (const char* line : { "Physical Memory: 1536MB\n", "Desktop Resolution and Color Depth: 1024x768x32\n",
             "Video Card Description: x11 software\n", "Video Card Memory: 72MB\n", "Partial Install: yes\n",
             "DVD-ROM drive: no\n" })
        EXPECT_NE(metrics.find(line), std::string::npos) << line;
}

TEST_F(HardwareReportTest, ASurveyThatOnceStoppedIsNotRunAgain)
{
    auto key = platform::CreateRegistryKey(platform::RegistryRoot::LocalMachine, kCompanyKey);
    ASSERT_TRUE(key);
    // A stage other than 0 stands for a survey that did not finish. The survey is then skipped,
    // the stage number takes the place of the instance id, the other fields stay empty, and
    // metrics.txt is written all the same. The stage is kept, so later starts skip the survey as
    // well.
    key->SetDword("HarvestStage", 27);
    RunHardwareSurvey();
    EXPECT_EQ(GetHardwareReport().instanceId, 27u);
    EXPECT_EQ(GetHardwareReport().memoryMb, 0u);
    EXPECT_EQ(Dword("HarvestStage"), 27u);
    EXPECT_NE(ReadBytes(install_ / "metrics.txt").find("Instance Id: 27\n"), std::string::npos);
}

TEST_F(HardwareReportTest, TheReportGoesAtMostOnceAnHour)
{
    RunHardwareSurvey();
    SendHardwareSurveyIfDue();
    // The clock has not moved since the first call, so the second one must send nothing.
    SendHardwareSurveyIfDue();
    ASSERT_EQ(sent_.size(), 1u);
    const std::vector<uint8_t>& m = sent_[0];
    ASSERT_EQ(m.size(), kHardwareReportMessageSize);
    EXPECT_EQ(m[0], 0xD9);
    EXPECT_EQ(m[1], 2);
    EXPECT_EQ(Big32(m, 2), 1700000000u);
    EXPECT_EQ(Big32(m, 6), 6u);
    EXPECT_EQ(m[18], 3);
    EXPECT_EQ(m[31], 8);
    EXPECT_EQ(Big32(m, 32), 1536u);
    EXPECT_EQ(Big32(m, 36), 1024u);
    // The text is the video card description, whose first letter is the "x" of "x11 software". Its
    // low byte comes first, unlike in the numbers round it.
    EXPECT_EQ(m[52], 'x'); // UTF-16 little-endian
    EXPECT_EQ(m[53], 0);
    EXPECT_EQ(Big32(m, 180), 0x10DEu);
    EXPECT_EQ(Big32(m, 188), 72u);
    EXPECT_EQ(m[193], 2);
    EXPECT_EQ(m[195], kSurveyPartialInstall);
    // The comparison also fixes the length: 204 + 64 makes a message of 268 bytes.
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 204, m.end()), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(Dword("LastHarvestTime"), 1700000000u);

    // The hour runs from the stored LastHarvestTime: 3599 seconds later is too early, 3600 is due.
    clock_.SetCalendarSeconds(1700000000 + 3599);
    SendHardwareSurveyIfDue();
    EXPECT_EQ(sent_.size(), 1u);
    clock_.SetCalendarSeconds(1700000000 + 3600);
    SendHardwareSurveyIfDue();
    EXPECT_EQ(sent_.size(), 2u);

    GetOptions().collectMetrics = false;
    // The last report went at 3600, so 5400 seconds have passed and the next would be due; only
    // the option holds it back.
    clock_.SetCalendarSeconds(1700000000 + 9000);
    SendHardwareSurveyIfDue();
    EXPECT_EQ(sent_.size(), 2u);
}

TEST(HardwareReport, ManufacturerCodes)
{
    // A vendor string that is not known, or an empty one, gives 1.
    const std::vector<std::pair<const char*, int>> cases = { { "GenuineIntel", 2 }, { "AuthenticAMD", 3 },
        { "AMD ISBETTER", 3 }, { "CyrixInstead", 4 }, { "UMC UMC UMC", 5 }, { "NexGenDriven", 6 },
        { "CentaurHauls", 7 }, { "RiseRiseRise", 8 }, { "GenuineTMx86", 9 }, { "HygonGenuine", 1 }, { "", 1 } };
    for (const auto& [vendor, code] : cases)
        EXPECT_EQ(CpuManufacturerCode(vendor), code) << vendor;
}

} // namespace
