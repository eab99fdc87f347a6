#pragma once
// Internet-game-room reporting: the room id a shard names (message 0xCE) is kept in the registry,
// and a worker thread reports the play time to the room's billing service (IGRSTARTGAME, an
// IGRHEARTBEAT at the shard's interval, IGRENDGAME) without ever holding up the main loop.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CStreamConnection;

// One reported session, as message 0xCE describes it.
struct IgrReportRecord {
    std::string userName; // the account name, or "default"
    uint32_t port = 0;
    uint32_t interval = 0; // seconds between reports
    std::string roomId; // at most 16 characters
    std::string contextId; // at most 36 characters
    uint32_t serviceId = 0;
    std::string host; // at most 256 characters
    std::string path; // at most 256 characters
};

// Start-up: the list's lock exists from here on.
void InitIgrReporting();
// Reads "noid" and "nourl"; true when both exist. A value of 1024 bytes or more is a fatal stop.
bool LoadIgrSettings();
void LoadIgrId();
void LoadIgrUrl();
const std::string& GetIgrUrl();
bool HasIgrId();
const std::string& GetIgrId();

// The account login: 0xCF with the room id when one is known, else 0x80; queued on the connection.
bool SendAccountLoginMessage(CStreamConnection& connection, std::string_view name, std::string_view password,
    uint8_t flag);

// The 0xCE handler's entry: stores a new room id in the registry, then starts a worker for the record.
void StoreIgrIdAndStart(const IgrReportRecord& record);
// Stops every older worker and starts one for the record.
void StartIgrWorker(const IgrReportRecord& record);
void SignalIgrThreadsStop();
// Signals, then waits until every stopped worker has sent its end report, at most 5000 ms.
void StopIgrThreadsAndWait();
// Workers still in the list.
int GetIgrWorkerCount();

// The report text: "command=%s&username=%s&igrID=%s&contextID=%s&serviceID=%u", each text value
// percent-encoded so that no value can add fields of its own; at most 2047 characters.
std::string FormatIgrReport(std::string_view command, const IgrReportRecord& record);

// When a report is due. Reports are never closer than kMinGapMs, so a service that refuses or cannot
// be reached is retried calmly rather than in a tight loop; the interval is at least one second.
class IgrReportSchedule {
public:
    static constexpr uint32_t kMinGapMs = 1000;

    explicit IgrReportSchedule(uint32_t intervalSeconds);
    // The command due at `now` ("IGRSTARTGAME" until one is accepted, then "IGRHEARTBEAT"), or null.
    const char* Due(uint32_t now) const;
    void Sent(uint32_t now, bool accepted);
    bool Started() const { return started_; }

private:
    uint64_t intervalMs_;
    bool started_ = false;
    bool anySuccess_ = false;
    bool anyAttempt_ = false;
    uint32_t lastSuccess_ = 0;
    uint32_t lastAttempt_ = 0;
};

// Sends one report to the billing service at host, port and path; true when the service accepted it
// (an HTTP answer with status 200). Blocks for at most a few seconds.
bool SendPingMessage(const char* host, int port, const char* path, const char* text, int length);

// Test support: the sender of the reports (null restores SendPingMessage), the wait between two
// looks at the clock and the stop flag (null restores a 100 ms wait), and the address the billing
// host must resolve to (null restores the game connection's peer).
using IgrPingSender = std::function<bool(const IgrReportRecord& record, const std::string& text)>;
void SetIgrPingSenderForTest(IgrPingSender sender);
void SetIgrPollWaitForTest(std::function<void()> wait);
void SetIgrAllowedAddressForTest(std::function<uint32_t()> address);
// Forgets the stored id and address (not the registry) after stopping the workers.
void ResetIgrReportingForTest();
