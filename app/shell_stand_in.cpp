/*
 * Holds the shell's switches in file-level variables and the session, and turns its requests into
 * TraceHook calls and no further work. StoreIgrIdAndStart also keeps a copy of its record. Only
 * the time zone is computed, from the system clock.
 */
#include "app/shell_stand_in.h"

#include <ctime>
#include <optional>
#include <string>

#include "app/hook_trace.h"
#include "app/session.h"

namespace {
bool g_moviePlaying = false;
uint8_t g_loginConfigFlag = 0;
IgrRecord g_lastIgr;
std::optional<int> g_timeZoneForTest;
} // namespace

bool IsMoviePlaying() { return g_moviePlaying; }
void SetMoviePlayingForTest(bool playing) { g_moviePlaying = playing; }

namespace CServerConfigSync {
void CheckFiles(bool) { TraceHook("CheckFiles"); }
void SetUseServerFiles(bool on) { GetSession().serverStoredFiles = on; }
bool UsesServerFiles() { return GetSession().serverStoredFiles; }
void SetLoginConfigFlag(uint8_t flag) { g_loginConfigFlag = flag; }
uint8_t GetLoginConfigFlag() { return g_loginConfigFlag; }
void ReceiveFile(int type, std::span<const uint8_t> data)
{
    // Tested first so the text is built only while tracing.
    if (IsHookTracing())
        TraceHook("ReceiveFile " + std::to_string(type) + " " + std::to_string(data.size()));
}
} // namespace CServerConfigSync

bool HasIgrId() { return false; }
const std::string& GetIgrId()
{
    static const std::string none;
    return none;
}

void StopIgrThreadsAndWait() { TraceHook("StopIgrThreadsAndWait"); }

void StoreIgrIdAndStart(const IgrRecord& record)
{
    g_lastIgr = record;
    TraceHook("StoreIgrIdAndStart");
}

const IgrRecord& LastIgrRecordForTest() { return g_lastIgr; }

void SendHardwareSurveyIfDue() { TraceHook("SendHardwareSurveyIfDue"); }

int GetSurveyTimeZoneBias()
{
    // A test value of 0 counts as set.
    if (g_timeZoneForTest)
        return *g_timeZoneForTest;
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // The offset is in seconds and the division drops the part hour: 19800 gives 5, -12600 gives
    // -3.
    return static_cast<int>(local.tm_gmtoff / 3600);
}

void SetSurveyTimeZoneBiasForTest(int hours) { g_timeZoneForTest = hours; }
