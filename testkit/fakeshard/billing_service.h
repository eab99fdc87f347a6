#pragma once
// A small billing service for internet-game-room reports, on loopback: it answers every report
// with HTTP 200 (or, when told to, with 503) and logs one line per report: the command, the user,
// the room and the time it came in.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakeshard {

struct BillingReport {
    std::string command; // "IGRSTARTGAME", "IGRHEARTBEAT", "IGRENDGAME"
    std::string path;
    std::string query; // the whole query text
};

class BillingService {
public:
    // Listens on 127.0.0.1 at `port` (0: any free port).
    explicit BillingService(uint16_t port = 0);
    ~BillingService();
    BillingService(const BillingService&) = delete;
    BillingService& operator=(const BillingService&) = delete;

    bool IsListening() const { return fd_ >= 0; }
    uint16_t Port() const { return port_; }
    // Called (on the service's thread) with each report's log line.
    void SetLogSink(std::function<void(const std::string& line)> sink);
    void SetRefusing(bool refusing) { refusing_ = refusing; }
    std::vector<BillingReport> Reports() const;

private:
    void Serve();
    void Answer(int client);

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_ { false };
    std::atomic<bool> refusing_ { false };
    mutable std::mutex mutex_;
    std::vector<BillingReport> reports_;
    std::function<void(const std::string&)> sink_;
    std::thread thread_;
};

} // namespace fakeshard
