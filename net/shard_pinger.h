#pragma once
// The shard pinger: while the server list is open, a worker thread probes every listed game server
// with small UDP datagrams and measures the time until each echo comes back. The server list reads
// the figures on the main thread; the worker only ever calls the owner callback, which sets a flag.

#include <cstdint>
#include <memory>
#include <mutex>

#include <netinet/in.h>

#include "platform/worker_thread.h"

struct CShardPingEntry {
    uint32_t address = 0; // IPv4, host order
    sockaddr_in destination {};
    uint32_t sent = 0;
    uint32_t minimumMs = 1000;
    uint32_t maximumMs = 0;
    uint32_t replies = 0;
    uint32_t meanMs = 0;
    // Set to the tick the entry was added, so the first probe goes out a probe interval later.
    uint32_t lastProbeTick = 0;
};

class CShardPinger {
public:
    static constexpr int kMaxEntries = 128;
    static constexpr uint16_t kPingPort = 12000;
    static constexpr uint32_t kProbeIntervalMs = 5000;
    static constexpr size_t kProbeSize = 40;
    // The most datagrams one pass of the worker reads; the rest wait for the next pass.
    static constexpr int kMaxRepliesPerPass = kMaxEntries;
    using Callback = void (*)(int);

    CShardPinger();
    ~CShardPinger();
    CShardPinger(const CShardPinger&) = delete;
    CShardPinger& operator=(const CShardPinger&) = delete;

    // Appends a server (IPv4 address in host order); the new count, or -1 when the list is full.
    int AddServer(uint32_t address);
    // The entry at that index, or null. Read its figures on the main thread only while the worker
    // cannot change them (under Lock()).
    const CShardPingEntry* GetEntry(int index) const;
    int Count() const;
    void SetCallback(Callback callback);
    void ClearCallback();
    // One pass of the worker: probe the entries that are due, take every waiting reply, report.
    void Service();
    // The pinger's lock, for readers of the entries' figures.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(mutex_); }

    // The UDP port the probes go to (kPingPort unless the environment names another, for running
    // several test shards on one computer).
    uint16_t ProbePort() const { return probePort_; }

private:
    friend void CreateShardPinger();
    friend void DestroyShardPinger();
    void Teardown();

    mutable std::recursive_mutex mutex_;
    Callback callback_ = nullptr;
    uint32_t lastCallbackTick_ = 0;
    int socket_ = -1;
    int count_ = 0;
    std::unique_ptr<CShardPingEntry> entries_[kMaxEntries];
    uint16_t probePort_ = kPingPort;
    platform::WorkerThread thread_;
};

// Replaces any pinger with a new one whose worker starts at once.
void CreateShardPinger();
// Closes the socket, frees the entries, stops the worker (waiting at most 5 s) and forgets the
// pinger.
void DestroyShardPinger();
// The current pinger, or null.
CShardPinger* GetShardPinger();
// The pinger's worker: a pass about every millisecond while a pinger exists and the worker is not
// told to stop.
void ShardPingerThread(const platform::StopToken& stop);

// The probe a pinger sends for entry `index` at `tick` (and expects back unchanged).
void BuildShardProbe(uint8_t* out40, int index, uint32_t tick);
