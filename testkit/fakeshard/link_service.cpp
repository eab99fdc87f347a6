/*
 * Runs a loopback TCP server on one thread, which polls the sockets, cuts received bytes into
 * zero-terminated lines and passes each to the handler registered for its command letter. Replies,
 * and lines queued by other threads, gather in a connection's unsent bytes until a flush writes
 * them out. One mutex guards the connections, handlers, heard lines and log sink. Handlers run
 * with it held, so they must answer through client.outgoing and not call back into the service's
 * locking methods. The GM desk sits on top and works through such handlers.
 */
#include "testkit/fakeshard/link_service.h"

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakeshard {

namespace {

    // Poll timeout in milliseconds, and so roughly the longest that a stop request or a line
    // queued by another thread waits while the sockets are quiet.
    constexpr int kPollMs = 20;

    std::u16string Decimal(int value)
    {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }

    char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

    std::string Encode(const std::u16string& line)
    {
        std::string bytes;
        bytes.reserve(2 * line.size() + 2);
        for (char16_t c : line) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        bytes.append(2, '\0');
        return bytes;
    }

    // What follows the number and the name in "/m <number> <name> <text>", the name being the one the
    // client was given (it may hold blanks).
    std::u16string ChatText(const std::u16string& line, const std::u16string& name)
    {
        // The search starts past "/m ", so it finds the blank after the number. "/m 7 Elowen
        // hello" leaves "Elowen hello", and dropping the name's 6 units plus one blank gives
        // "hello". The min below covers a line that ends right after the name.
        const size_t number = line.find(u' ', 3);
        if (number == std::u16string::npos)
            return {};
        std::u16string rest = line.substr(number + 1);
        if (rest.starts_with(name))
            rest.erase(0, std::min(rest.size(), name.size() + 1));
        while (!rest.empty() && (rest.back() == u'\n' || rest.back() == u'\r'))
            rest.pop_back();
        return rest;
    }

} // namespace

// ---- The service ----

LinkService::LinkService(uint16_t port)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    // Lets a restarted service bind its port again while connections of the earlier one linger in
    // TIME_WAIT.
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
    // With port 0 the system picks the port, and getsockname above has written the chosen one into
    // local.
    port_ = ntohs(local.sin_port);
    thread_.Start([this] { Serve(); });
}

LinkService::~LinkService()
{
    // The flag comes before the join, or Serve would never leave its loop. The sockets are closed
    // only once the thread that uses them has ended.
    stop_ = true;
    thread_.Join();
    for (auto& connection : connections_)
        ::close(connection->fd);
    if (fd_ >= 0)
        ::close(fd_);
}

void LinkService::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void LinkService::SetCommandHandler(char16_t letter, CommandHandler handler)
{
    std::lock_guard lock(mutex_);
    handlers_[Lower(letter)] = std::move(handler);
}

int LinkService::SendToAll(const std::u16string& line)
{
    std::vector<std::string> logged;
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto& connection : connections_) {
            QueueLine(*connection, line);
            logged.push_back("link: sent " + std::to_string(connection->client.id) + " " + ToUtf8(line));
            ++count;
        }
    }
    // Logged after the lock is released, because Log takes the same mutex and std::mutex is not
    // recursive.
    for (const std::string& entry : logged)
        Log(entry);
    return count;
}

int LinkService::SendRawToAll(const std::string& bytes)
{
    std::lock_guard lock(mutex_);
    // Queued as given, with no terminator added, so a test can spread one line over several calls.
    for (auto& connection : connections_)
        connection->unsent += bytes;
    return static_cast<int>(connections_.size());
}

void LinkService::DropClients()
{
    std::lock_guard lock(mutex_);
    // A client dropped here gets no "left" log entry; Serve writes that only when it finds the end
    // of a connection itself.
    for (auto& connection : connections_)
        ::close(connection->fd);
    connections_.clear();
}

int LinkService::ClientCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(connections_.size());
}

std::vector<std::u16string> LinkService::LinesHeard() const
{
    std::lock_guard lock(mutex_);
    return heard_;
}

std::string LinkService::ToUtf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        // Line breaks become visible escapes, which keeps a log entry on one line. FromUtf8 does
        // not turn them back.
        if (c == u'\r' || c == u'\n') {
            out += c == u'\r' ? "\\r" : "\\n";
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Example: 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string LinkService::FromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
        } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
            out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (text[i + 1] & 0x3F)));
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < text.size()) {
            out.push_back(
                static_cast<char16_t>(((b & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F)));
            i += 3;
        } else {
            // A byte that starts no sequence handled above, or one cut short by the end of the
            // text, is skipped and yields nothing.
            ++i;
        }
    }
    return out;
}

void LinkService::Log(const std::string& line)
{
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        sink = sink_;
    }
    if (sink)
        sink(line);
}

void LinkService::Serve()
{
    // The poll set is the service's own, not the thread's: a test that forks a client while this
    // thread waits in poll leaves the child a copy of the service, and nothing of the thread's.
    std::vector<pollfd>& fds = pollFds_;
    while (!stop_) {
        // Sits where this thread holds no lock, so a fork that waits for it to park here does not
        // copy a mutex this thread has locked.
        ForkSafeThread::SafePoint();
        fds.clear();
        {
            std::lock_guard lock(mutex_);
            // The listening socket must stay first: fds[0] is tested for new clients below, and
            // the client loop starts at 1.
            fds.push_back({ fd_, POLLIN, 0 });
            // POLLOUT is asked for only with bytes waiting. An idle socket is nearly always
            // writable, so asking every time would make poll return at once and the loop spin.
            for (auto& connection : connections_)
                fds.push_back(
                    { connection->fd, static_cast<short>(POLLIN | (connection->unsent.empty() ? 0 : POLLOUT)), 0 });
        }
        if (::poll(fds.data(), fds.size(), kPollMs) < 0)
            continue;
        // Accept locks the mutex itself, so it has to run before the locked block below. A new
        // client is first polled in the next pass.
        if (fds[0].revents & POLLIN)
            Accept();
        std::vector<std::string> gone;
        {
            std::lock_guard lock(mutex_);
            for (size_t i = 1; i < fds.size(); ++i) {
                // Looked up by descriptor and not by index, because the poll ran unlocked and
                // DropClients may have emptied the list meanwhile, and because erasing below
                // shifts the positions.
                auto found = std::find_if(
                    connections_.begin(), connections_.end(), [&](const auto& c) { return c->fd == fds[i].fd; });
                if (found == connections_.end())
                    continue;
                Connection& connection = **found;
                bool open = true;
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                    open = Read(connection);
                if (open)
                    Flush(connection);
                if (!open) {
                    // Built before the erase, which destroys the object that connection refers to,
                    // and logged only after the lock is released.
                    gone.push_back("link: client " + std::to_string(connection.client.id) + " left");
                    ::close(connection.fd);
                    connections_.erase(found);
                }
            }
            // Lines queued from other threads since the poll began.
            for (auto& connection : connections_)
                Flush(*connection);
        }
        for (const std::string& entry : gone)
            Log(entry);
    }
}

void LinkService::Accept()
{
    // Non-blocking mode is essential: Read and Flush loop until the call would block, and a
    // blocking socket would hang them with the mutex held.
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0)
        return;
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        auto connection = std::make_unique<Connection>();
        connection->fd = client;
        connection->client.id = id = nextClientId_++;
        connections_.push_back(std::move(connection));
    }
    Log("link: client " + std::to_string(id) + " connected");
}

// Called with the mutex held; the handlers run under it too (they only touch the client).
bool LinkService::Read(Connection& connection)
{
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (got == 0)
            return false;
        if (got < 0)
            break;
        connection.received.append(chunk, static_cast<size_t>(got));
    }
    size_t start = 0;
    // Steps by whole units. "A" and its terminator arrive as 41 00 00 00; a bytewise scan would
    // see two zeros at offset 1, while this one finds the terminator at 2 and sets start to 4.
    for (size_t at = 0; at + 1 < connection.received.size(); at += 2) {
        if (connection.received[at] != 0 || connection.received[at + 1] != 0)
            continue;
        std::u16string line;
        for (size_t i = start; i < at; i += 2)
            line.push_back(static_cast<char16_t>(static_cast<uint8_t>(connection.received[i])
                | (static_cast<uint8_t>(connection.received[i + 1]) << 8)));
        start = at + 2;
        // Empty lines are dropped here, so they reach neither the log nor LinesHeard.
        if (!line.empty())
            HandleLine(connection, line);
    }
    // Keeps the bytes after the last terminator, so a line split over several packets is completed
    // by a later Read. Whole units are removed, so the buffer still begins on a unit boundary.
    connection.received.erase(0, start);
    return true;
}

void LinkService::HandleLine(Connection& connection, const std::u16string& line)
{
    // Recorded before the lookup, so lines with no handler are kept too.
    heard_.push_back(line);
    std::vector<std::string> entries { "link: heard " + std::to_string(connection.client.id) + " " + ToUtf8(line) };
    if (line.size() >= 2 && line[0] == u'/') {
        const auto handler = handlers_.find(Lower(line[1]));
        if (handler != handlers_.end()) {
            handler->second(connection.client, line);
            for (const std::u16string& reply : connection.client.outgoing) {
                QueueLine(connection, reply);
                entries.push_back("link: sent " + std::to_string(connection.client.id) + " " + ToUtf8(reply));
            }
            // The client object outlives this line; without the clear, the next handled command
            // would send these replies again.
            connection.client.outgoing.clear();
        }
    }
    // The sink runs outside the lock's users' view but on this thread; it must not call back.
    if (sink_)
        for (const std::string& entry : entries)
            sink_(entry);
}

void LinkService::QueueLine(Connection& connection, const std::u16string& line) { connection.unsent += Encode(line); }

void LinkService::Flush(Connection& connection)
{
    while (!connection.unsent.empty()) {
        // MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE, which would end the
        // test process. After a partial send only the accepted bytes are erased, and the rest
        // waits for a later flush.
        const ssize_t sent = ::send(connection.fd, connection.unsent.data(), connection.unsent.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        connection.unsent.erase(0, static_cast<size_t>(sent));
    }
}

// ---- The GM desk ----

LinkGmDesk::LinkGmDesk(LinkService& service)
    : service_(service)
{
    const std::u16string name = kGmName;
    // Yields "/m 7 Elowen ", the opening of each line the GM says.
    const std::u16string prefix = u"/m " + Decimal(kGmNumber) + u" " + name + u" ";
    // The player accepted: the GM greets.
    service.SetCommandHandler(u'i', [this, prefix](LinkClient& client, const std::u16string&) {
        // The client repeats its accept when the window opens; the GM greets once per chat.
        if (inChat_.exchange(true))
            return;
        client.outgoing.push_back(prefix + u"Greetings, I am Elowen of the game masters. How may I help you?");
    });
    // A line the player typed: the GM answers it.
    service.SetCommandHandler(u'm', [prefix, name](LinkClient& client, const std::u16string& line) {
        const std::u16string said = ChatText(line, name);
        client.outgoing.push_back(prefix + u"You wrote \"" + said + u"\". I shall look into it at once.");
    });
    service.SetCommandHandler(u'e', [this](LinkClient&, const std::u16string&) { inChat_ = false; });
}

bool LinkGmDesk::RequestChat()
{
    // Cleared before the request goes out, so the accept that answers it is greeted; clearing
    // afterwards could wipe out a quick accept.
    inChat_ = false;
    return service_.SendToAll(u"/i: " + Decimal(kGmNumber) + u" " + kGmName) > 0;
}

bool LinkGmDesk::EndChat()
{
    inChat_ = false;
    return service_.SendToAll(u"/e: ") > 0;
}

// ---- The standard set ----

LinkServiceWithDesk::LinkServiceWithDesk(uint16_t port)
    : service_(port)
    , desk_(service_)
    , mailbox_(service_)
{
}

} // namespace fakeshard
