/*
 * Plays a billing web service on the loopback address: it takes HTTP GET requests, records the
 * path, query and command of each, and answers. One thread accepts and serves one connection at a
 * time. It shares the report list and the log sink with the caller's threads, both under mutex_,
 * and stop_ ends its loop.
 */
#include "testkit/fakeshard/billing_service.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakeshard {

// Port 0 lets the system choose, and getsockname then tells which port it was. When a step fails
// no thread starts and fd_ is left negative, so the destructor has nothing to undo.
BillingService::BillingService(uint16_t port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(fd_, 8) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(local.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

BillingService::~BillingService()
{
    stop_ = true;
    // Joined before the socket is closed, so Serve cannot poll or accept on a closed descriptor.
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

void BillingService::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

std::vector<BillingReport> BillingService::Reports() const
{
    std::lock_guard lock(mutex_);
    return reports_;
}

void BillingService::Serve()
{
    while (!stop_) {
        pollfd p { fd_, POLLIN, 0 };
        // The 100 ms limit lets the loop notice stop_ when no client comes.
        if (::poll(&p, 1, 100) != 1)
            continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Answer(client);
        ::close(client);
    }
}

void BillingService::Answer(int client)
{
    std::string request;
    // Reads until the blank line that ends the headers or until 8192 bytes are in. A client that
    // closes early or stays silent for 2 seconds gets no answer.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
        pollfd p { client, POLLIN, 0 };
        if (::poll(&p, 1, 2000) != 1)
            return;
        char chunk[1024];
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        request.append(chunk, static_cast<size_t>(n));
    }
    // "GET /path?query HTTP/1.0"
    const size_t space = request.find(' ');
    const size_t end = request.find(' ', space + 1);
    if (request.compare(0, 4, "GET ") != 0 || end == std::string::npos)
        return;
    const std::string target = request.substr(space + 1, end - space - 1);
    BillingReport report;
    const size_t question = target.find('?');
    report.path = target.substr(0, question);
    report.query = question == std::string::npos ? std::string() : target.substr(question + 1);
    const size_t command = report.query.find("command=");
    // In "a=1&command=ok&x=2" the name is at 4 and the next & at 14, so 14 - 4 - 8 = 2 characters
    // are taken. With no & the length is huge and substr stops at the end.
    if (command != std::string::npos)
        report.command = report.query.substr(command + 8, report.query.find('&', command) - command - 8);
    // Recorded before the answer, so a reporter that has its answer finds its report in the list.
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        reports_.push_back(report);
        // Copied so that it can be called with the lock released; a sink that calls Reports()
        // would otherwise lock up.
        sink = sink_;
    }
    if (sink)
        sink("billing: " + report.command + " " + report.path + "?" + report.query);
    const char* answer = refusing_ ? "HTTP/1.0 503 Busy\r\n\r\n" : "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
    ::send(client, answer, std::strlen(answer), MSG_NOSIGNAL);
}

} // namespace fakeshard
