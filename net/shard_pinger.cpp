#include "net/shard_pinger.h"

#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "data/le_bytes.h"
#include "net/byte_order.h"
#include "platform/clock.h"

namespace {

std::unique_ptr<CShardPinger> g_pinger;

uint16_t ConfiguredProbePort()
{
    if (const char* text = std::getenv("VH_PING_PORT")) {
        const long port = std::strtol(text, nullptr, 10);
        if (port > 0 && port < 65536)
            return static_cast<uint16_t>(port);
    }
    return CShardPinger::kPingPort;
}

} // namespace

void BuildShardProbe(uint8_t* out, int index, uint32_t tick)
{
    std::memset(out, 0, CShardPinger::kProbeSize);
    StoreBigEndian16(out, CShardPinger::kPingPort);
    out[2] = static_cast<uint8_t>(static_cast<int8_t>(index));
    data::PutU32(out + 3, tick);
}

CShardPinger::CShardPinger()
    : probePort_(ConfiguredProbePort())
{
}

CShardPinger::~CShardPinger() { Teardown(); }

void CShardPinger::Teardown()
{
    // The worker stops first, so that it cannot open a new socket behind the teardown.
    thread_.StopAndWait(platform::WorkerThread::kDefaultWaitMs);
    {
        std::lock_guard lock(mutex_);
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
        for (auto& entry : entries_)
            entry.reset();
        count_ = 0;
        callback_ = nullptr;
    }
}

int CShardPinger::AddServer(uint32_t address)
{
    std::lock_guard lock(mutex_);
    if (count_ >= kMaxEntries)
        return -1;
    auto entry = std::make_unique<CShardPingEntry>();
    entry->address = address;
    entry->destination.sin_family = AF_INET;
    entry->destination.sin_port = htons(probePort_);
    entry->destination.sin_addr.s_addr = htonl(address);
    entry->lastProbeTick = platform::GetTickCount32();
    entries_[count_] = std::move(entry);
    return ++count_;
}

const CShardPingEntry* CShardPinger::GetEntry(int index) const
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= kMaxEntries || index >= count_)
        return nullptr;
    return entries_[index].get();
}

int CShardPinger::Count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

void CShardPinger::SetCallback(Callback callback)
{
    std::lock_guard lock(mutex_);
    callback_ = callback;
}

void CShardPinger::ClearCallback() { SetCallback(nullptr); }

void CShardPinger::Service()
{
    std::lock_guard lock(mutex_);
    if (socket_ < 0) {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return;
        // Any free local port: the servers echo to the sender, and a fixed port would keep a
        // second client (or a shard on this computer) from pinging at all.
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
            || ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK) != 0) {
            ::close(s);
            return;
        }
        socket_ = s;
    }

    for (int i = 0; i < count_; ++i) {
        CShardPingEntry& entry = *entries_[i];
        const uint32_t now = platform::GetTickCount32();
        if (now - entry.lastProbeTick <= kProbeIntervalMs)
            continue;
        uint8_t probe[kProbeSize];
        BuildShardProbe(probe, i, now);
        if (::sendto(socket_, probe, sizeof probe, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&entry.destination),
                sizeof entry.destination)
            == static_cast<ssize_t>(sizeof probe)) {
            entry.lastProbeTick = now;
            ++entry.sent;
        }
    }

    bool replied = false;
    // Anyone can send to this socket: a pass takes a bounded number of datagrams, so that a flood
    // cannot keep the worker here holding the lock the server list waits for.
    for (int taken = 0; taken < kMaxRepliesPerPass; ++taken) {
        uint8_t reply[64];
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const ssize_t got
            = ::recvfrom(socket_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0)
            break;
        if (got < 7)
            continue;
        const int index = static_cast<int8_t>(reply[2]);
        if (index < 0 || index >= count_)
            continue;
        CShardPingEntry& entry = *entries_[index];
        if (from.sin_family != AF_INET || ntohl(from.sin_addr.s_addr) != entry.address)
            continue;
        // Only an echo of a probe sent can count: anyone may send here, and a tick from the future or
        // more echoes than probes would put nonsense in the list's columns.
        if (entry.replies >= entry.sent)
            continue;
        const uint32_t ping = platform::GetTickCount32() - data::ReadU32(std::span(reply, static_cast<size_t>(got)), 3);
        if (static_cast<int32_t>(ping) < 0)
            continue;
        if (ping < entry.minimumMs)
            entry.minimumMs = ping;
        if (ping > entry.maximumMs)
            entry.maximumMs = ping;
        entry.meanMs = static_cast<uint32_t>(
            (static_cast<uint64_t>(entry.meanMs) * entry.replies + ping) / (static_cast<uint64_t>(entry.replies) + 1));
        ++entry.replies;
        replied = true;
    }

    const uint32_t now = platform::GetTickCount32();
    const uint32_t sinceCallback = now - lastCallbackTick_;
    if ((replied && sinceCallback >= 500) || sinceCallback > kProbeIntervalMs) {
        lastCallbackTick_ = now;
        if (callback_)
            callback_(0);
    }
}

void CreateShardPinger()
{
    DestroyShardPinger();
    g_pinger = std::make_unique<CShardPinger>();
    // The pinger is the global one before its worker starts: the worker ends when it finds none.
    CShardPinger* pinger = g_pinger.get();
    pinger->thread_.Start(ShardPingerThread);
}

void ShardPingerThread(const platform::StopToken& stop)
{
    // The lowest priority this thread may take: probing must never slow the game.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
    // The pinger is replaced or destroyed only after this thread has been stopped and joined.
    while (CShardPinger* pinger = GetShardPinger()) {
        if (stop.StopRequested())
            break;
        pinger->Service();
        if (stop.WaitForStop(1))
            break;
    }
}

void DestroyShardPinger()
{
    if (!g_pinger)
        return;
    g_pinger->Teardown();
    g_pinger.reset();
}

CShardPinger* GetShardPinger() { return g_pinger.get(); }
