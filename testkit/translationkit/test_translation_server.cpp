/*
 * Answers translation requests over loopback TCP from one loop, Serve, which runs either on its
 * own thread (Start) or on the caller's (Run). Each pass polls the listener and the clients,
 * appends what arrives to that client's byte buffer, takes out every whole record, stores it for
 * Requests and sends the translation back. The loop alone touches the client list; the request
 * list is shared with other threads under the mutex. Stop raises a flag that the loop reads once
 * per pass and then joins the thread.
 */
#include "testkit/translationkit/test_translation_server.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace translationkit {

namespace {

    constexpr size_t kHeaderSize = 12;

    uint32_t Little32(const uint8_t* at)
    {
        // Bytes 01 02 00 00 give 513. Widening before the shift keeps a high top byte from
        // overflowing a signed int.
        return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
    }

    void SendAll(int socket, const uint8_t* bytes, size_t length)
    {
        while (length > 0) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the process. One send may take only part of the bytes, hence the
            // loop.
            const ssize_t n = ::send(socket, bytes, length, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            bytes += n;
            length -= static_cast<size_t>(n);
        }
    }

    std::string Narrow(std::u16string_view text)
    {
        std::string out;
        for (char16_t c : text)
            out.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
        return out;
    }

    struct Phrase {
        const char16_t* from;
        const char16_t* to;
    };
    // The demo chat's German lines and their English.
    constexpr Phrase kPhrases[] = {
        { u"Das klingt gut!", u"That sounds good!" },
        { u"Ich war heute am Brunnen.", u"I was at the fountain today." },
        { u"Hast du den Wanderer gesehen?", u"Have you seen the wanderer?" },
        { u"Bis spaeter, ich muss los.", u"See you later, I have to go." },
        { u"Ja, ich hoere dich.", u"Yes, I hear you." },
    };

} // namespace

std::optional<RequestRecord> TakeRequest(std::vector<uint8_t>& bytes)
{
    // The scan starts past the header, whose own zero bytes must not end the record, and steps by
    // whole units. For the text "Hi" it stops at offset 16, and 18 bytes are taken out.
    for (size_t at = kHeaderSize; at + 1 < bytes.size(); at += 2) {
        // Both bytes must be zero: a plain letter such as 41 00 has one zero byte of its own.
        if (bytes[at] != 0 || bytes[at + 1] != 0)
            continue;
        RequestRecord request;
        request.number = Little32(bytes.data());
        std::memcpy(request.source.data(), bytes.data() + 4, 4);
        std::memcpy(request.target.data(), bytes.data() + 8, 4);
        for (size_t i = kHeaderSize; i < at; i += 2)
            request.text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        // Bytes after the terminator belong to the next record and stay in the buffer.
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 2));
        return request;
    }
    return std::nullopt;
}

std::vector<uint8_t> ReplyRecord(uint32_t number, std::u16string_view text)
{
    // The number fills the first four bytes; the other eight header bytes stay zero.
    std::vector<uint8_t> out(kHeaderSize, 0);
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = uint8_t(number >> (8 * i));
    for (char16_t c : text) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

std::u16string TranslateDemoText(std::u16string_view text)
{
    for (const Phrase& phrase : kPhrases)
        if (text == phrase.from)
            return phrase.to;
    // The greeting names the player's chat name.
    constexpr std::u16string_view hello = u"Hallo ", nice = u", schoen dich zu sehen!";
    // The length test keeps the prefix and suffix from overlapping and the subtraction below from
    // wrapping. With 6 and 23 units around it, a 33-unit greeting leaves a name of 4; an empty
    // name falls through to the marked text.
    if (text.size() > hello.size() + nice.size() && text.substr(0, hello.size()) == hello
        && text.substr(text.size() - nice.size()) == nice)
        return u"Hello " + std::u16string(text.substr(hello.size(), text.size() - hello.size() - nice.size()))
            + u", nice to see you!";
    return u"[translated] " + std::u16string(text);
}

TestTranslationServer::TestTranslationServer(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return;
    const int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    socklen_t length = sizeof local;
    // Port 0 lets the system choose, so the real port is read back after binding. On failure the
    // members keep their defaults and IsListening stays false.
    if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(s, 4) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        ::close(s);
        return;
    }
    listener_ = s;
    port_ = ntohs(local.sin_port);
}

TestTranslationServer::~TestTranslationServer()
{
    // The thread must be finished before the listener it polls is closed.
    Stop();
    if (listener_ >= 0)
        ::close(listener_);
}

void TestTranslationServer::Start()
{
    if (listener_ >= 0 && !thread_.Joinable())
        thread_.Start([this] { Serve(false); });
}

void TestTranslationServer::Stop()
{
    // An idle loop notices the flag when its 50 ms poll times out.
    stop_ = true;
    thread_.Join();
}

void TestTranslationServer::Run() { Serve(true); }

std::vector<RequestRecord> TestTranslationServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void TestTranslationServer::Answer(int client, const RequestRecord& request, bool print)
{
    const std::u16string translated = TranslateDemoText(request.text);
    if (print)
        std::printf("translationserver: request %u \"%s\" -> \"%s\"\n", request.number, Narrow(request.text).c_str(),
            Narrow(translated).c_str());
    const std::vector<uint8_t> reply = ReplyRecord(request.number, translated);
    if (split_ && reply.size() > 6) {
        // The cut at 5 falls inside the header, just after the request number, so the client has
        // to join the pieces itself. The pause holds up the serving loop for all clients.
        SendAll(client, reply.data(), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SendAll(client, reply.data() + 5, reply.size() - 5);
    } else {
        SendAll(client, reply.data(), reply.size());
    }
    std::fflush(stdout);
}

void TestTranslationServer::Serve(bool print)
{
    while (!stop_) {
        // No lock is held at this point of the pass.
        fakeshard::ForkSafeThread::SafePoint();
        // Rebuilt every pass so that the listener is entry 0 and client i is entry i + 1.
        polls_.assign(1, pollfd { listener_, POLLIN, 0 });
        for (const Client& c : clients_)
            polls_.push_back({ c.socket, POLLIN, 0 });
        if (::poll(polls_.data(), polls_.size(), 50) <= 0)
            continue;
        // A client accepted now is read from the next pass on.
        const size_t polled = clients_.size();
        if (polls_[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                clients_.push_back({ client, {} });
                if (print)
                    std::printf("translationserver: a client connected\n");
            }
        }
        // Newly accepted clients have no entry in polls_, so the loop stops at the earlier count.
        for (size_t i = 0; i < polled; ++i) {
            // Hang-ups and errors also go to recv, whose result of 0 or less closes the client in
            // one place.
            if (!(polls_[i + 1].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            uint8_t buffer[4096];
            const ssize_t got = ::recv(clients_[i].socket, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ::close(clients_[i].socket);
                // Only marked here; erasing now would shift the clients against their poll
                // entries.
                clients_[i].socket = -1;
                continue;
            }
            clients_[i].bytes.insert(clients_[i].bytes.end(), buffer, buffer + got);
            // One read may bring several records or just part of one; an unfinished tail waits for
            // the next read.
            while (std::optional<RequestRecord> request = TakeRequest(clients_[i].bytes)) {
                {
                    // Stored before the answer goes out, so whoever has the reply also finds the
                    // request in Requests. The lock ends before Answer, which may sleep.
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(*request);
                }
                Answer(clients_[i].socket, *request, print);
            }
        }
        std::erase_if(clients_, [](const Client& c) { return c.socket < 0; });
    }
    for (const Client& c : clients_)
        ::close(c.socket);
    clients_.clear();
}

} // namespace translationkit
