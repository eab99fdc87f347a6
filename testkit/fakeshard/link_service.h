#pragma once
// The test kit's GM chat and messenger service: the other end of the client's line link (TCP,
// lines of little-endian 16-bit units each ended by one zero unit). The test shard starts it beside
// itself; tests start their own on a free port.
//
// It takes any number of clients. Every line a client sends is logged and handed to the handler of
// its command ("/i", "/m", ...); what the handler answers goes back to that client. The GM desk
// (LinkGmDesk) answers the GM chat commands, the mailbox (LinkMailbox, link_mailbox.h) the
// messenger's.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/fakeshard/fork_safe_thread.h"
#include "testkit/fakeshard/link_mailbox.h"
#include <poll.h>

namespace fakeshard {

// One connected client as the handlers see it.
struct LinkClient {
    int id = 0; // 1, 2, ... in the order the clients came
    // Lines queued for the client (each without its terminator); the service sends them.
    std::vector<std::u16string> outgoing;
};

class LinkService {
public:
    // A command's handler: the client and the whole line (command included); lines it wants sent to
    // the client go into client.outgoing.
    using CommandHandler = std::function<void(LinkClient& client, const std::u16string& line)>;

    // Listens on 127.0.0.1 at `port` (0: any free port).
    explicit LinkService(uint16_t port = 0);
    ~LinkService();
    LinkService(const LinkService&) = delete;
    LinkService& operator=(const LinkService&) = delete;

    bool IsListening() const { return fd_ >= 0; }
    uint16_t Port() const { return port_; }
    // Called (on the service's thread) with each log line: "link: client 1 connected",
    // "link: heard 1 /m 7 Elowen hello", "link: sent 1 /i: 7 Elowen", ...
    void SetLogSink(std::function<void(const std::string& line)> sink);
    // The handler of a command letter (without regard to case); replaces an earlier one.
    void SetCommandHandler(char16_t letter, CommandHandler handler);

    // Sends a line to every connected client; the number of clients it went to.
    int SendToAll(const std::u16string& line);
    // Sends raw bytes to every client (tests of half lines and bad framing).
    int SendRawToAll(const std::string& bytes);
    // Closes every client's connection (the service stays listening).
    void DropClients();
    int ClientCount() const;
    // Every line heard so far, in order (without terminators).
    std::vector<std::u16string> LinesHeard() const;

    // UTF-8 for the log (the link's texts in these tests are ASCII and Latin-1).
    static std::string ToUtf8(const std::u16string& text);
    static std::u16string FromUtf8(const std::string& text);

private:
    struct Connection {
        int fd = -1;
        LinkClient client;
        std::string received;
        std::string unsent;
    };
    void Serve();
    void Accept();
    // Reads what a connection holds; false when it ended.
    bool Read(Connection& connection);
    void HandleLine(Connection& connection, const std::u16string& line);
    void QueueLine(Connection& connection, const std::u16string& line);
    void Flush(Connection& connection);
    void Log(const std::string& line);

    int fd_ = -1;
    uint16_t port_ = 0;
    int nextClientId_ = 1;
    std::atomic<bool> stop_ { false };
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::map<char16_t, CommandHandler> handlers_;
    std::vector<std::u16string> heard_;
    std::function<void(const std::string&)> sink_;
    std::vector<pollfd> pollFds_;
    // A fork of the test process waits for it to park between passes (fork_safe_thread.h).
    ForkSafeThread thread_;
};

// The GM side of the service: a GM who asks the player for a chat (RequestChat sends "/i"), greets
// the player when the chat is accepted ("/i" from the client), answers every line the player types
// ("/m") and notes the end of the chat ("/e"); EndChat ends it from the GM's side.
class LinkGmDesk {
public:
    static constexpr int kGmNumber = 7;
    static constexpr const char16_t* kGmName = u"Elowen";

    // Registers the desk's handlers with the service.
    explicit LinkGmDesk(LinkService& service);
    // Asks every connected client for a chat; false when no client is connected.
    bool RequestChat();
    bool EndChat();
    // Whether a client accepted the chat and has not ended it.
    bool InChat() const { return inChat_; }

private:
    LinkService& service_;
    std::atomic<bool> inChat_ { false };
};

// The service's standard set: the GM desk and the messenger's mailbox.
class LinkServiceWithDesk {
public:
    explicit LinkServiceWithDesk(uint16_t port = 0);
    LinkService& Service() { return service_; }
    LinkGmDesk& Desk() { return desk_; }
    LinkMailbox& Mailbox() { return mailbox_; }

private:
    LinkService service_;
    LinkGmDesk desk_;
    LinkMailbox mailbox_;
};

} // namespace fakeshard
