#include "platform/named_marker.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {
    std::string InitialNamespace()
    {
        const char* prefix = std::getenv("VH_TEST_MARKER_NAMESPACE");
        return prefix ? prefix : "";
    }

    std::string g_namespace = InitialNamespace();

    // Abstract UNIX socket names live in the kernel, are freed when the last descriptor
    // closes (also on a crash) and are never files another user could squat or link.
    bool MakeAddress(const std::string& name, sockaddr_un& addr, socklen_t& len)
    {
        std::string full = "varnhold-" + std::to_string(static_cast<unsigned long>(getuid())) + "-" + g_namespace + name;
        std::memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        if (full.size() + 1 > sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path + 1, full.data(), full.size());
        len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full.size());
        return true;
    }

    // Binds the name; returns the descriptor, -2 when the name is taken, -1 on failure. The
    // holder listens so that Exists can ask by connecting instead of by binding.
    int TryBind(const std::string& name)
    {
        sockaddr_un addr;
        socklen_t len = 0;
        if (!MakeAddress(name, addr, len))
            return -1;
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(fd, 1) == 0)
            return fd;
        int err = errno;
        close(fd);
        return err == EADDRINUSE ? -2 : -1;
    }
}

NamedMarker::NamedMarker(NamedMarker&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
{
}

NamedMarker& NamedMarker::operator=(NamedMarker&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

MarkerResult NamedMarker::Create(const std::string& name)
{
    Release();
    int fd = TryBind(name);
    if (fd == -2)
        return MarkerResult::AlreadyExisted;
    if (fd < 0)
        return MarkerResult::Failed;
    fd_ = fd;
    return MarkerResult::Created;
}

void NamedMarker::Release()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool NamedMarker::Exists(const std::string& name)
{
    // Probing by connecting never takes the name, so it cannot make a holder's Create fail the
    // way a probing bind could. A full backlog (EAGAIN) still means someone is listening.
    sockaddr_un addr;
    socklen_t len = 0;
    if (!MakeAddress(name, addr, len))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool held = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 || errno == EAGAIN;
    close(fd);
    return held;
}

void SetMarkerNamespace(const std::string& prefix) { g_namespace = prefix; }
std::string GetMarkerNamespace() { return g_namespace; }

} // namespace platform
