#include "comms/translation_link.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/report.h"
#include "app/text_utf.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "data/language.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kLoopbackAddress = 0x7F000001;
constexpr int kDefaultPort = 28888;
constexpr const char* kDefaultEngine = "Systran";
constexpr size_t kReplyHeaderSize = 12;
// A reply must fit one read of the socket: a longer one is dropped.
constexpr size_t kLongestReply = CTranslationSocket::kReceiveSize;
// A link that is down is tried again after this long.
constexpr uint32_t kRetryIntervalMs = 10000;
// Requests that never get a reply are forgotten, oldest first, beyond this many.
constexpr size_t kMostPendingRequests = 512;
// A request that has had no reply for this long is given up.
constexpr uint32_t kReplyTimeoutMs = 5000;
constexpr int kUnmatchedReplyHue = 946;
constexpr int kUnmatchedReplyFont = 3;

struct TranslationRequest {
    TranslationCallback callback = nullptr;
    void* userData = nullptr;
    uint32_t serial = 0;
    char source[4] = {};
    char target[4] = {};
    std::u16string text;
    std::optional<std::u16string> name;
    uint32_t number = 0;
    uint32_t sentAt = 0;
    // Made while translation was automatic: the caller showed nothing and waits for the callback.
    bool automatic = false;
};

enum class LinkState { kDown, kConnecting, kUp };

struct LinkGlobals {
    bool started = false;
    bool enabled = false;
    LinkState state = LinkState::kDown;
    uint32_t nextAttempt = 0;
    bool attemptDue = true;
    uint32_t address = 0;
    int port = 0;
    std::string engineName;
    std::string nfwMarker = ">?>";
    char glossaries = 'S';
    char documentType = 'S';
    std::string clientLanguage;
    std::string sourceLanguage;
    int32_t nextNumber = 1;
    // Newest first.
    std::deque<TranslationRequest> requests;
    std::vector<uint8_t> sendBuffer;
    std::vector<uint8_t> received;
    // After a reply longer than one read, its remaining bytes are dropped up to its end.
    bool skippingReply = false;
    // The numbers of the latest requests given up (newest last), whose late replies are dropped.
    std::deque<uint32_t> givenUp;
};

LinkGlobals& Link()
{
    static LinkGlobals link;
    return link;
}

CTranslationSocket& Socket()
{
    static CTranslationSocket socket;
    return socket;
}

bool SameTwoLettersNoCase(const std::string& a, const std::string& b)
{
    if (a.size() < 2 || b.size() < 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        const char x = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
        const char y = static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
        if (x != y)
            return false;
    }
    return true;
}

void PutLittle32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLittle32(const uint8_t* at)
{
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

// {the language's number, 0, the code's third letter, 0}; all zero without a code.
void PutLanguageWord(uint8_t* at, const char* code)
{
    std::memset(at, 0, 4);
    if (!code || !code[0])
        return;
    at[0] = GetLanguageCharset(code);
    at[2] = static_cast<uint8_t>(std::strlen(code) >= 3 ? code[2] : 0);
}

void CopyCode(char (&out)[4], const std::string& code)
{
    std::memset(out, 0, sizeof out);
    code.copy(out, 3);
}

// A request that will get no reply: when its caller held the text back for the translation
// (automatic translation), the callback gets the text as it came, so the line is still shown.
void GiveUpRequest(const TranslationRequest& request)
{
    std::deque<uint32_t>& givenUp = Link().givenUp;
    givenUp.push_back(request.number);
    if (givenUp.size() > kMostPendingRequests)
        givenUp.pop_front();
    if (request.automatic && request.callback)
        request.callback(request.userData, request.serial, request.name ? request.name->c_str() : nullptr,
            request.text.c_str());
}

// Gives up every request still waiting, oldest first. They leave the list before any callback runs.
void GiveUpPendingRequests()
{
    std::deque<TranslationRequest> waiting;
    waiting.swap(Link().requests);
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it)
        GiveUpRequest(*it);
}

void CloseLink()
{
    LinkGlobals& link = Link();
    Socket().Close();
    link.state = LinkState::kDown;
    link.received.clear();
    link.skippingReply = false;
    link.nextAttempt = platform::GetTickCount32() + kRetryIntervalMs;
    link.attemptDue = false;
    // The replies would have come on this connection.
    GiveUpPendingRequests();
}

// Starts a connection to the server without waiting for it.
void BeginConnect()
{
    LinkGlobals& link = Link();
    bool pending = false;
    if (!Socket().Open(link.address, link.port, pending)) {
        CloseLink();
        return;
    }
    link.state = pending ? LinkState::kConnecting : LinkState::kUp;
    if (link.state == LinkState::kUp)
        ReportPlain("Translation link - connected to port %d\n", link.port);
}

// Finishes a connection that was under way, when it has.
void AdvanceConnect()
{
    LinkGlobals& link = Link();
    pollfd p { Socket().Handle(), POLLOUT, 0 };
    if (::poll(&p, 1, 0) <= 0)
        return;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(Socket().Handle(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        CloseLink();
        return;
    }
    link.state = LinkState::kUp;
    ReportPlain("Translation link - connected to port %d\n", link.port);
}

// Hands one whole reply (its bytes up to, not including, the zero unit that ends its text) to the
// request it answers, or shows it when it answers none.
void DeliverReply(const uint8_t* bytes, size_t size)
{
    const uint32_t number = GetLittle32(bytes);
    std::u16string text;
    for (size_t at = kReplyHeaderSize; at + 1 < size; at += 2)
        text.push_back(static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8)));
    LinkGlobals& link = Link();
    const auto it = std::find_if(
        link.requests.begin(), link.requests.end(), [&](const TranslationRequest& r) { return r.number == number; });
    if (it == link.requests.end()
        && std::find(link.givenUp.begin(), link.givenUp.end(), number) != link.givenUp.end()) {
        ReportPlain("Translation link - a late reply for request %u is dropped\n", number);
        return;
    }
    if (it == link.requests.end()) {
        // What came is shown as it is, from its first byte, as far as the reply goes.
        std::u16string shown;
        for (size_t at = 0; at + 1 < size; at += 2) {
            const char16_t unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
            if (unit == 0)
                break;
            shown.push_back(unit);
        }
        ReportPlain("Translation link - a reply for request %u, which was never made\n", number);
        ShowSystemMessageW(kUnmatchedReplyHue, kUnmatchedReplyFont, shown.c_str(), "ENU");
        return;
    }
    // The request is answered: it leaves the list before its callback runs, which may ask again.
    const TranslationRequest request = std::move(*it);
    link.requests.erase(it);
    if (request.callback)
        request.callback(
            request.userData, request.serial, request.name ? request.name->c_str() : nullptr, text.c_str());
}

// Takes every whole reply out of the received bytes.
void TakeReplies()
{
    LinkGlobals& link = Link();
    std::vector<uint8_t>& bytes = link.received;
    size_t start = 0;
    // A callback that stops the link empties the bytes: the loop ends there.
    while (start < bytes.size()) {
        // The zero unit that ends the reply (or, while skipping, the rest of an over-long one).
        const size_t textStart = link.skippingReply ? start : start + kReplyHeaderSize;
        size_t end = std::string::npos;
        for (size_t at = textStart; at + 1 < bytes.size(); at += 2)
            if (bytes[at] == 0 && bytes[at + 1] == 0) {
                end = at;
                break;
            }
        if (end == std::string::npos) {
            const size_t waiting = bytes.size() - start;
            if (!link.skippingReply && waiting >= kLongestReply) {
                ReportError("Translation link - a reply longer than %zu bytes is dropped\n", kLongestReply);
                link.skippingReply = true;
                // Its even-aligned bytes so far go; the search for its end goes on from there.
                start += waiting & ~size_t { 1 };
            } else if (link.skippingReply) {
                start += waiting & ~size_t { 1 };
            }
            break;
        }
        if (link.skippingReply)
            link.skippingReply = false;
        else if (end + 2 - start > kLongestReply)
            ReportError("Translation link - a reply longer than %zu bytes is dropped\n", kLongestReply);
        else
            DeliverReply(bytes.data() + start, end - start);
        start = end + 2;
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(start, bytes.size())));
}

// False when the request could not be sent.
bool SendTranslationRequest(const TranslationRequest& request)
{
    LinkGlobals& link = Link();
    if (link.state != LinkState::kUp || !Socket().IsOpen())
        return false;
    const size_t size = kReplyHeaderSize + 2 * (request.text.size() + 1);
    if (link.sendBuffer.size() < size)
        link.sendBuffer.resize(size);
    uint8_t* out = link.sendBuffer.data();
    PutLittle32(out, request.number);
    PutLanguageWord(out + 4, request.source);
    PutLanguageWord(out + 8, request.target);
    size_t at = kReplyHeaderSize;
    for (char16_t unit : request.text) {
        out[at++] = static_cast<uint8_t>(unit);
        out[at++] = static_cast<uint8_t>(unit >> 8);
    }
    out[at++] = 0;
    out[at++] = 0;
    if (!Socket().Send(out, size)) {
        ReportError("Translation link - request %u was not sent (error %d)\n", request.number, Socket().LastError());
        return false;
    }
    return true;
}

} // namespace

// ---- CTranslationSocket ----

bool CTranslationSocket::Open(uint32_t address, int port, bool& pending)
{
    Close();
    pending = false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(address);
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) {
            m_error = errno;
            ::close(fd);
            return false;
        }
        pending = true;
    }
    m_socket = fd;
    return true;
}

bool CTranslationSocket::Send(const uint8_t* bytes, size_t length)
{
    if (!IsOpen())
        return false;
    if (!FlushPending())
        return false;
    // A server that stops reading fills the queue only this far.
    if (m_unsent.size() + length > kMostUnsent) {
        m_error = ENOBUFS;
        return false;
    }
    size_t sent = 0;
    if (m_unsent.empty()) {
        const ssize_t n = ::send(m_socket, bytes, length, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_error = errno;
            return false;
        }
        sent = n > 0 ? static_cast<size_t>(n) : 0;
    }
    m_unsent.append(reinterpret_cast<const char*>(bytes) + sent, length - sent);
    return true;
}

bool CTranslationSocket::FlushPending()
{
    while (!m_unsent.empty()) {
        const ssize_t n = ::send(m_socket, m_unsent.data(), m_unsent.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            m_error = errno;
            return false;
        }
        m_unsent.erase(0, static_cast<size_t>(n));
    }
    return true;
}

size_t CTranslationSocket::Receive()
{
    if (!IsOpen())
        return 0;
    const ssize_t n = ::recv(m_socket, m_buffer, sizeof m_buffer, MSG_DONTWAIT);
    if (n > 0)
        return static_cast<size_t>(n);
    if (n == 0)
        m_peerClosed = true;
    else if (errno != EAGAIN && errno != EWOULDBLOCK)
        m_error = errno;
    return 0;
}

void CTranslationSocket::Reset()
{
    CNetSocket::Reset();
    m_unsent.clear();
    m_error = 0;
    m_peerClosed = false;
}

// ---- Settings ----

void EnableTranslationLink() { Link().enabled = true; }
void SetTranslationServerAddress(uint32_t address) { Link().address = address; }
void SetTranslationServerPort(int port) { Link().port = port; }
void SetTranslationEngineName(const char* name) { Link().engineName = name ? name : ""; }

void SetTranslationNfwMarker(const char* text) { Link().nfwMarker = std::string(text ? text : "").substr(0, 15); }

void SetTranslationGlossaries(const char* text)
{
    if (text && text[0])
        Link().glossaries = text[0];
}

void SetTranslationDocumentType(const char* text)
{
    if (text && text[0])
        Link().documentType = text[0];
}

void ApplyTranslationSettings()
{
    const ConfigOptions& o = GetOptions();
    SetTranslationServerAddress(o.translationServerAddress.address);
    SetTranslationServerPort(o.translationServerAddress.port);
    if (!o.translatorName.empty())
        SetTranslationEngineName(o.translatorName.c_str());
    if (!o.systranNfwMarker.empty())
        SetTranslationNfwMarker(o.systranNfwMarker.c_str());
    SetTranslationGlossaries(o.systranTopicalGlossaries.c_str());
    SetTranslationDocumentType(o.systranDocumentType.c_str());
}

// ---- Start and stop ----

void StartTranslationLink()
{
    LinkGlobals& link = Link();
    if (link.started)
        return;
    if (link.enabled) {
        ApplyTranslationSettings();
        if (link.address == 0 || link.port == 0) {
            link.address = kLoopbackAddress;
            link.port = kDefaultPort;
        }
        if (link.engineName.empty())
            link.engineName = kDefaultEngine;
        if (link.address == kLoopbackAddress)
            ConnectTranslationServer();
        else
            ShowMessageBoxAndExit("Translation server must be on this computer", "Language Translation Server", 0);
    }
    link.started = true;
}

void StopTranslationLink()
{
    LinkGlobals& link = Link();
    if (!link.started)
        return;
    // The link starts no server program, so there is none to end here.
    Socket().Close();
    link.state = LinkState::kDown;
    link.requests.clear();
    link.received.clear();
    link.engineName.clear();
    link.clientLanguage.clear();
    link.started = false;
}

bool ConnectTranslationServer()
{
    LinkGlobals& link = Link();
    if (link.state == LinkState::kDown && link.enabled && link.address == kLoopbackAddress)
        BeginConnect();
    return link.state == LinkState::kUp;
}

void SetSpeechLanguage(const char* code)
{
    if (code)
        Link().clientLanguage = std::string(code).substr(0, 3);
}

const std::string& GetSpeechLanguage() { return Link().clientLanguage; }

bool SetSpeechSourceLanguage(const char* language)
{
    if (!language || !language[0])
        return false;
    const std::string source = std::string(language).substr(0, 3);
    if (SameTwoLettersNoCase(source, Link().clientLanguage))
        return false;
    Link().sourceLanguage = source;
    return true;
}

// ---- Requests and replies ----

int TranslateText(
    const char16_t* name, const char16_t* text, TranslationCallback callback, void* userData, uint32_t serial)
{
    LinkGlobals& link = Link();
    if (!link.started || !link.enabled || link.state != LinkState::kUp || link.sourceLanguage.empty()
        || SameTwoLettersNoCase(link.sourceLanguage, link.clientLanguage) || !text)
        return -1;
    TranslationRequest request;
    request.callback = callback;
    request.userData = userData;
    request.serial = serial;
    request.text = text;
    if (name)
        request.name = std::u16string(name);
    CopyCode(request.source, link.sourceLanguage);
    CopyCode(request.target, link.clientLanguage);
    if (link.nextNumber <= 0)
        link.nextNumber = 1;
    request.number = static_cast<uint32_t>(link.nextNumber++);
    request.sentAt = platform::GetTickCount32();
    request.automatic = GetOptions().translationServerAutomatic;
    // A request that cannot be sent is not made: the caller shows the text as it came. The socket
    // failed, so the link goes down (and gives up what waited on it).
    if (!SendTranslationRequest(request)) {
        CloseLink();
        return -1;
    }
    const int number = static_cast<int>(request.number);
    link.requests.push_front(std::move(request));
    if (link.requests.size() > kMostPendingRequests) {
        const TranslationRequest oldest = std::move(link.requests.back());
        link.requests.pop_back();
        GiveUpRequest(oldest);
    }
    return number;
}

void PollTranslationReplies()
{
    TraceHook("PollTranslationReplies");
    LinkGlobals& link = Link();
    if (!link.started || !link.enabled)
        return;
    if (link.state == LinkState::kDown) {
        const uint32_t now = platform::GetTickCount32();
        if (!link.attemptDue && static_cast<int32_t>(now - link.nextAttempt) < 0)
            return;
        link.attemptDue = true;
        ConnectTranslationServer();
        return;
    }
    if (link.state == LinkState::kConnecting) {
        AdvanceConnect();
        return;
    }
    if (!Socket().FlushPending()) {
        CloseLink();
        return;
    }
    // Requests the server has not answered in time are given up, oldest first.
    const uint32_t now = platform::GetTickCount32();
    while (!link.requests.empty() && now - link.requests.back().sentAt >= kReplyTimeoutMs) {
        const TranslationRequest late = std::move(link.requests.back());
        link.requests.pop_back();
        ReportPlain("Translation link - request %u had no reply in time\n", late.number);
        GiveUpRequest(late);
    }
    const size_t got = Socket().Receive();
    if (got == 0) {
        if (Socket().PeerClosed() || Socket().LastError() != 0) {
            ReportPlain("Translation link - the server closed the link\n");
            CloseLink();
        }
        return;
    }
    link.received.insert(link.received.end(), Socket().Buffer(), Socket().Buffer() + got);
    TakeReplies();
}

void CancelTranslationRequests(const void* userData)
{
    for (TranslationRequest& request : Link().requests)
        if (request.userData == userData)
            request.callback = nullptr;
}

int PendingTranslationRequests() { return static_cast<int>(Link().requests.size()); }

void ResetTranslationLinkForTest()
{
    Socket().Close();
    Link() = LinkGlobals {};
}
