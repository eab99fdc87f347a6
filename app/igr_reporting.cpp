/*
 * Turns a shard's notice into a detached thread that sends GET requests over a plain socket, with
 * the room id and the list of live workers in one process-wide state. StoreIgrIdAndStart checks
 * the host and saves the id; StartIgrWorker flags older workers to stop and lists the new one.
 * RunWorker then asks IgrReportSchedule what is due, sends it through SendReport, and takes its
 * own record off the list at the end. Where two locks are held, the list's is taken before a
 * record's. The test hooks are read without a lock, so they must be set while no worker runs.
 */
#include "app/igr_reporting.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/hook_trace.h"
#include "app/report.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_builders.h"
#include "net/stream_connection.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

namespace {

constexpr const char* kIgrKey = "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online\\1.0";
constexpr size_t kMaxRegistryBytes = 1024;
constexpr size_t kMaxReportText = 2047;
constexpr uint32_t kPollMs = 100;
// A slow end report can outlast this: up to 2000 ms to connect, then up to 3000 ms for each wait
// to send or read. The quit then goes on with the worker still running.
constexpr uint32_t kStopWaitMs = 5000;
constexpr int kConnectTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kWorkerNiceSteps = 5;

// One worker's record. The worker and the list share it, so a worker that outlives the wait at quit
// still has its record.
struct WorkerRecord {
    // Filled in before the thread starts and only read afterwards, as is allowedAddress, so
    // neither needs the mutex.
    IgrReportRecord report;
    uint32_t allowedAddress = 0; // host order
    std::mutex mutex; // guards the three flags
    bool started = false;
    bool stop = false;
    // Set after the end report has been tried; this is what the wait at quit looks for.
    bool finished = false;
};

struct IgrState {
    std::string roomId;
    std::string url;
    // Kept apart from roomId because an id read from the registry may be empty and still counts as
    // known. It selects the login message.
    bool knownId = false;
    std::unique_ptr<std::mutex> listMutex;
    std::vector<std::shared_ptr<WorkerRecord>> list;
    IgrPingSender sender;
    std::function<void()> pollWait;
    std::function<uint32_t()> allowedAddress;
};

IgrState& State()
{
    static IgrState state;
    return state;
}

// The lock of the list; made by InitIgrReporting, or on first use by code that runs without it (tests).
std::mutex& ListMutex()
{
    IgrState& s = State();
    // The creation itself is not locked, so the first call must come before a second thread can
    // make one; InitIgrReporting sees to that at start-up.
    if (!s.listMutex)
        s.listMutex = std::make_unique<std::mutex>();
    return *s.listMutex;
}

// Appends the byte as it is, or as "%XX" when it may not stand as it is.
void AppendPercentEncoded(std::string& out, unsigned char c, bool asItIs)
{
    static const char kHex[] = "0123456789ABCDEF";
    if (asItIs) {
        out.push_back(static_cast<char>(c));
    } else {
        out.push_back('%');
        // High half first: '/' is 0x2F and becomes "%2F".
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 15]);
    }
}

std::string PercentEncode(std::string_view text)
{
    std::string out;
    // Unsigned, so that bytes from 0x80 up stay positive and c >> 4 stays within the 16 digits.
    for (unsigned char c : text)
        AppendPercentEncoded(out, c,
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
                || c == '.' || c == '~');
    return out;
}

// The path of the request line: a leading '/', and every byte that could end or split the line
// (blanks, controls, '?', '#', '%') or is not plain ASCII encoded.
std::string RequestPath(std::string_view path)
{
    std::string out = "/";
    // One leading '/' is dropped because out already has it: "/a b" and "a b" both give "/a%20b".
    // As '%' is encoded too, a path that arrives encoded is encoded once more.
    for (unsigned char c : path.starts_with('/') ? path.substr(1) : path)
        AppendPercentEncoded(out, c, c > 0x20 && c < 0x7F && c != '?' && c != '#' && c != '%');
    return out;
}

// The first IPv4 address of a host, in host order; 0 when it does not resolve.
uint32_t ResolveIPv4(const char* host)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return 0;
    // The cast holds because the hints ask for AF_INET only. The address is copied out before the
    // list is freed.
    const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

// The game server's address (host order), which the billing host must be; 0 without a connection.
uint32_t GameServerAddress()
{
    CGameConnection* connection = CurrentGameConnection();
    if (!connection || !connection->IsOpen())
        return 0;
    sockaddr_in peer {};
    socklen_t length = sizeof peer;
    // Asks the socket for its peer, so the answer is the machine the client is really connected to
    // and no name is looked up again.
    if (getpeername(connection->Handle(), reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
        return 0;
    return ntohl(peer.sin_addr.s_addr);
}

// Letters, digits, '-' and '.', 1 to 253 characters: a name or a dotted address the resolver may be asked.
bool IsHostNameText(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    // A colon does not pass, so an IPv6 address or a "host:port" text is turned down as well.
    for (unsigned char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    return true;
}

std::string AddressText(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    const in_addr a { htonl(address) };
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool SendReport(const WorkerRecord& record, const char* command)
{
    const std::string text = FormatIgrReport(command, record.report);
    // A test sender gets the same text, and its result counts as the service's answer.
    if (const IgrPingSender& sender = State().sender)
        return sender(record.report, text);
    return SendPingMessage(record.report.host.c_str(), static_cast<int>(record.report.port),
        record.report.path.c_str(), text.c_str(), static_cast<int>(text.size()));
}

void PollWait()
{
    if (const auto& wait = State().pollWait) {
        wait();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

bool StopRequested(WorkerRecord& record)
{
    std::lock_guard lock(record.mutex);
    return record.stop;
}

// The shard may point its reports only at itself: a billing host that resolves elsewhere would let a
// shard make the client send the account name to any machine it likes.
enum class HostCheck { Allowed, Unresolved, Forbidden };
// Runs on the worker because getaddrinfo may block for long. With no game connection
// allowedAddress is 0, and since a resolved address of 0 has already returned Unresolved, no host
// is allowed then.
HostCheck CheckBillingHost(const WorkerRecord& record)
{
    const uint32_t address = ResolveIPv4(record.report.host.c_str());
    if (address == 0)
        return HostCheck::Unresolved;
    return address == record.allowedAddress ? HostCheck::Allowed : HostCheck::Forbidden;
}

// Below normal: a few nice steps under the client, still in the ordinary scheduling class, so that
// a busy core slows the reports down but never starves the heartbeat and the end report.
void LowerWorkerPriority()
{
    // On Linux a nice value belongs to a single thread, so passing the thread id leaves the rest
    // of the client at its own priority.
    const id_t self = static_cast<id_t>(::syscall(SYS_gettid));
    // getpriority may rightly return -1, so only errno tells a failure from a value, and it must
    // be cleared first.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, self);
    // Held at 19, the weakest nice value: 0 becomes 5, while 16 becomes 19 and not 21.
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, self, std::min(nice + kWorkerNiceSteps, 19));
}

// Takes its own share of the record, which therefore stays valid after the list has dropped it.
void RunWorker(std::shared_ptr<WorkerRecord> record)
{
    LowerWorkerPriority();
    IgrReportSchedule schedule(record->report.interval);
    bool hostChecked = false;
    bool unresolvedReported = false;
    bool forbidden = false;
    while (!StopRequested(*record)) {
        // One reading serves both Due and Sent, so intervals count from the start of a send: with
        // 60 s between reports, a send that takes 2 s does not push the next one to 62 s.
        const uint32_t now = platform::GetTickCount32();
        if (const char* command = schedule.Due(now)) {
            bool accepted = false;
            if (!hostChecked) {
                switch (CheckBillingHost(*record)) {
                case HostCheck::Allowed:
                    hostChecked = true;
                    break;
                case HostCheck::Unresolved:
                    // The worker's own lines are plain: they belong to no message the main thread handles.
                    if (!unresolvedReported)
                        ReportPlain("IGR reporting - the billing host \"%s\" does not resolve; retrying\n",
                            record->report.host.c_str());
                    // One line per worker; later failed lookups are retried silently, about once a
                    // second.
                    unresolvedReported = true;
                    break;
                case HostCheck::Forbidden:
                    ReportPlain("IGR reporting - the billing host \"%s\" is not the shard's own address (%s); no "
                                "reports are sent\n",
                        record->report.host.c_str(), AddressText(record->allowedAddress).c_str());
                    // The break below leaves only the switch, so this flag carries the decision
                    // out to the loop.
                    forbidden = true;
                    break;
                }
            }
            if (forbidden)
                break;
            if (hostChecked)
                accepted = SendReport(*record, command);
            const bool wasStarted = schedule.Started();
            // Also called when the host did not resolve and nothing was sent; without it Due would
            // answer on every poll and the lookup would repeat every 100 ms.
            schedule.Sent(now, accepted);
            if (!wasStarted && schedule.Started()) {
                std::lock_guard lock(record->mutex);
                record->started = true;
            }
        }
        // A stop request is noticed only between polls, after any send in progress has ended.
        PollWait();
    }
    // The end report goes once, and only to a service that was reachable.
    if (hostChecked)
        SendReport(*record, "IGRENDGAME");
    {
        // This lock is released before the list's lock is taken below. Other functions take the
        // list first and then a record, so holding both here in the opposite order could deadlock.
        std::lock_guard lock(record->mutex);
        record->finished = true;
    }
    std::lock_guard lock(ListMutex());
    auto& list = State().list;
    // Compares pointers, so only this worker's entry goes, even if another record holds equal
    // data.
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
}

std::optional<std::string> ReadIgrValue(const char* name)
{
    auto key = platform::OpenRegistryKey(platform::RegistryRoot::LocalMachine, kIgrKey, platform::RegistryAccess::Read);
    if (!key)
        return std::nullopt;
    std::string value;
    switch (key->QueryString(name, value, kMaxRegistryBytes)) {
    case platform::RegistryResult::Ok:
        return value;
    case platform::RegistryResult::TooLarge:
        // Should ReportFatal return, control falls into the default case and the value counts as
        // absent.
        ReportFatal("The internet game room value \"%s\" in the registry is 1024 bytes or longer.\n", name);
    default:
        return std::nullopt;
    }
}

} // namespace

void InitIgrReporting() { ListMutex(); }

void LoadIgrId()
{
    if (std::optional<std::string> id = ReadIgrValue("noid")) {
        State().roomId = *id;
        State().knownId = true;
    }
}

void LoadIgrUrl()
{
    if (std::optional<std::string> url = ReadIgrValue("nourl"))
        State().url = *url;
}

bool LoadIgrSettings()
{
    LoadIgrId();
    LoadIgrUrl();
    // An empty room id is accepted, an empty URL is not.
    return State().knownId && !State().url.empty();
}

const std::string& GetIgrUrl() { return State().url; }
bool HasIgrId() { return State().knownId; }
const std::string& GetIgrId() { return State().roomId; }

bool SendAccountLoginMessage(CStreamConnection& connection, std::string_view name, std::string_view password, uint8_t flag)
{
    std::array<uint8_t, 96> buffer {};
    bool built = false;
    if (HasIgrId()) {
        const std::string& id = GetIgrId();
        // The registry may hold a longer id, so at most 16 bytes are handed to the builder.
        built = BuildIgrAccountLoginMessage(buffer, name, password, flag,
            std::span(reinterpret_cast<const uint8_t*>(id.data()), std::min<size_t>(id.size(), 16)));
    } else {
        built = BuildAccountLoginMessage(buffer, name, password, flag);
    }
    if (!built)
        return false;
    connection.QueueMessage(buffer);
    return true;
}

void StoreIgrIdAndStart(const IgrReportRecord& record)
{
    IgrState& s = State();
    // What can be judged at once is judged here, with one error line for the message: a host that is
    // no host name at all, or an address other than the shard's own.
    const uint32_t allowed = s.allowedAddress ? s.allowedAddress() : GameServerAddress();
    in_addr numeric {};
    if (!IsHostNameText(record.host)) {
        ReportError("StoreIgrIdAndStart - the billing host \"%s\" is no host name; the notice is dropped\n",
            record.host.c_str());
        return;
    }
    // inet_pton gives 1 only for a dotted address. A name passes on to the worker, which can
    // afford to wait for the resolver.
    if (inet_pton(AF_INET, record.host.c_str(), &numeric) == 1 && ntohl(numeric.s_addr) != allowed) {
        ReportError("StoreIgrIdAndStart - the billing host %s is not the shard's own address; the notice is dropped\n",
            record.host.c_str());
        return;
    }
    if (record.roomId != s.roomId) {
        auto key = platform::CreateRegistryKey(platform::RegistryRoot::LocalMachine, kIgrKey);
        // The id in memory changes only once the registry has taken it, so the two stay the same.
        if (key && key->SetString("noid", record.roomId) == platform::RegistryResult::Ok)
            s.roomId = record.roomId;
        else
            ReportError("StoreIgrIdAndStart - the room id could not be stored; the old one stays\n");
    }
    // Runs even when storing failed; the reports carry the notice's own room id, not the stored
    // one.
    StartIgrWorker(record);
}

void StartIgrWorker(const IgrReportRecord& record)
{
    IgrState& s = State();
    s.knownId = true;
    auto worker = std::make_shared<WorkerRecord>();
    worker->report = record;
    // Fixed for the worker's whole life; a later change of game connection does not reach it.
    worker->allowedAddress = s.allowedAddress ? s.allowedAddress() : GameServerAddress();
    {
        std::lock_guard lock(ListMutex());
        // Older workers are flagged but not waited for, so several may be listed for a while.
        // Flagging and adding under one lock means a stop signal sees either the old list or the
        // complete new one.
        for (const auto& older : s.list) {
            std::lock_guard recordLock(older->mutex);
            older->stop = true;
        }
        s.list.push_back(worker);
    }
    // Started only after the record is listed, since the worker removes that entry itself when it
    // ends.
    std::thread thread(RunWorker, worker);
    thread.detach();
}

void SignalIgrThreadsStop()
{
    std::lock_guard lock(ListMutex());
    for (const auto& record : State().list) {
        std::lock_guard recordLock(record->mutex);
        record->stop = true;
    }
}

void StopIgrThreadsAndWait()
{
    TraceHook("StopIgrThreadsAndWait");
    SignalIgrThreadsStop();
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        {
            std::lock_guard lock(ListMutex());
            bool done = true;
            for (const auto& record : State().list) {
                std::lock_guard recordLock(record->mutex);
                // A record without the stop flag was added after the signal and is not waited for.
                // Workers that have left the list count as done, so an empty list returns at once.
                done = done && (!record->stop || record->finished);
            }
            if (done)
                return;
        }
        if (std::chrono::steady_clock::now() - begin >= std::chrono::milliseconds(kStopWaitMs)) {
            ReportError("StopIgrThreadsAndWait - the billing service did not answer in time\n");
            return;
        }
        // Sleeps with no lock held, because a worker needs both locks to finish and leave the
        // list.
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

int GetIgrWorkerCount()
{
    std::lock_guard lock(ListMutex());
    // Includes workers that were told to stop but have not yet removed themselves.
    return static_cast<int>(State().list.size());
}

std::string FormatIgrReport(std::string_view command, const IgrReportRecord& record)
{
    // A user name "a&b" goes out as "username=a%26b" and so cannot start a field of its own.
    std::string text = "command=" + PercentEncode(command) + "&username=" + PercentEncode(record.userName)
        + "&igrID=" + PercentEncode(record.roomId) + "&contextID=" + PercentEncode(record.contextId)
        + "&serviceID=" + std::to_string(record.serviceId);
    // The cut is made at the end, so serviceID is the first field to suffer.
    if (text.size() > kMaxReportText)
        text.resize(kMaxReportText);
    return text;
}

IgrReportSchedule::IgrReportSchedule(uint32_t intervalSeconds)
    : intervalMs_(std::max<uint64_t>(intervalSeconds, 1) * 1000)
{
}

const char* IgrReportSchedule::Due(uint32_t now) const
{
    // Unsigned subtraction survives the wrap of the tick count: a last attempt at 4294967000 and
    // now at 500 give 796 ms, still under the gap. The flag is needed because 0 is a valid tick.
    if (anyAttempt_ && static_cast<uint32_t>(now - lastAttempt_) < kMinGapMs)
        return nullptr;
    // Counts from the last accepted report, not the last attempt. With a 60 s interval, a
    // heartbeat refused at 60000 is due again at 61000.
    if (anySuccess_ && static_cast<uint32_t>(now - lastSuccess_) < intervalMs_)
        return nullptr;
    return started_ ? "IGRHEARTBEAT" : "IGRSTARTGAME";
}

void IgrReportSchedule::Sent(uint32_t now, bool accepted)
{
    anyAttempt_ = true;
    lastAttempt_ = now;
    // A refusal moves only the attempt time, so the same command comes up again after the gap.
    if (!accepted)
        return;
    anySuccess_ = true;
    lastSuccess_ = now;
    started_ = true;
}

bool SendPingMessage(const char* host, int port, const char* path, const char* text, int length)
{
    // A record's port above 2147483647 arrives here as a negative number and is refused by the
    // same test.
    if (!host || !path || !text || length < 0 || port <= 0 || port > 65535)
        return false;
    const uint32_t address = ResolveIPv4(host);
    if (address == 0)
        return false;
    // Non-blocking, so that the polls below set the time limits; close-on-exec keeps the socket
    // out of programs the client starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    auto closeFd = [fd] { ::close(fd); };
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(address);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        pollfd p { fd, POLLOUT, 0 };
        int error = 0;
        socklen_t size = sizeof error;
        // errno is read first, before poll can change it. POLLOUT comes for a failed connection as
        // well as a good one, so SO_ERROR has to decide.
        if (errno != EINPROGRESS || ::poll(&p, 1, kConnectTimeoutMs) != 1
            || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            closeFd();
            return false;
        }
    }
    // The text is inserted as it is and must already be encoded, as FormatIgrReport leaves it. The
    // Host line carries the numeric address, not the name.
    const std::string request = "GET " + RequestPath(path) + "?" + std::string(text, static_cast<size_t>(length))
        + " HTTP/1.0\r\nHost: " + AddressText(address) + "\r\nConnection: close\r\n\r\n";
    size_t sent = 0;
    while (sent < request.size()) {
        pollfd p { fd, POLLOUT, 0 };
        if (::poll(&p, 1, kAnswerTimeoutMs) != 1) {
            closeFd();
            return false;
        }
        // May take only part of the request, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the peer into an error return; otherwise SIGPIPE could end the client.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            closeFd();
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    // Only the status line matters: "HTTP/1.x 200".
    std::string answer;
    while (answer.find('\n') == std::string::npos && answer.size() < 256) {
        pollfd p { fd, POLLIN, 0 };
        // A timeout or a closed connection ends the reading, and whatever has arrived is judged
        // below.
        if (::poll(&p, 1, kAnswerTimeoutMs) != 1)
            break;
        char chunk[256];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        answer.append(chunk, static_cast<size_t>(n));
    }
    closeFd();
    // In "HTTP/1.1 200" the blank is at offset 8. The size test must come before compare, which
    // throws when its start lies past the end.
    return answer.starts_with("HTTP/1.") && answer.size() >= 12 && answer.compare(8, 4, " 200") == 0;
}

void SetIgrPingSenderForTest(IgrPingSender sender) { State().sender = std::move(sender); }
void SetIgrPollWaitForTest(std::function<void()> wait) { State().pollWait = std::move(wait); }
void SetIgrAllowedAddressForTest(std::function<uint32_t()> address) { State().allowedAddress = std::move(address); }

void ResetIgrReportingForTest()
{
    // Comes first so that workers can end while the state is intact. The three test hooks stay
    // set.
    StopIgrThreadsAndWait();
    State().roomId.clear();
    State().url.clear();
    State().knownId = false;
}
