// Arbitrary bytes from the translation server, after a few requests: the replies are framed inside
// what arrived, matched or shown as system lines, and the link never reads past its bytes.
//
// Input: one byte (the number of requests made first, 0 to 7), then the server's bytes, sent
// through a real loopback connection as they come.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/options.h"
#include "app/report.h"
#include "comms/journal.h"
#include "comms/translation_link.h"
#include "gump/gump_manager.h"
#include "gumps/social/bark_gump.h"
#include "testkit/worldkit/world_env.h"

namespace {

int g_answers = 0;
void Count(void*, uint32_t, const char16_t*, const char16_t* text)
{
    if (!text)
        std::abort();
    ++g_answers;
}

struct Listener {
    int socket = -1;
    uint16_t port = 0;
};

Listener Listen()
{
    Listener l;
    l.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    if (::bind(l.socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(l.socket, 8) != 0
        || ::getsockname(l.socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        std::abort();
    l.port = ntohs(local.sin_port);
    return l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        InstallClientWiring();
        return e;
    }();
    (void)env;
    static const Listener listener = Listen();
    if (size == 0)
        return 0;

    ResetTranslationLinkForTest();
    GetOptions().translationServerAddress.address = 0x7F000001;
    GetOptions().translationServerAddress.port = listener.port;
    EnableTranslationLink();
    StartTranslationLink();
    SetSpeechLanguage("enu");
    pollfd waiting { listener.socket, POLLIN, 0 };
    if (::poll(&waiting, 1, 2000) <= 0)
        std::abort();
    const int peer = ::accept(listener.socket, nullptr, nullptr);
    for (int i = 0; i < 1000 && !ConnectTranslationServer(); ++i)
        PollTranslationReplies();
    if (!ConnectTranslationServer())
        std::abort();

    SetSpeechSourceLanguage("deu");
    g_answers = 0;
    const int requests = data[0] % 8;
    for (int i = 0; i < requests; ++i)
        if (TranslateText(i % 2 ? u"name" : nullptr, u"text", Count, nullptr, 0) != i + 1)
            std::abort();
    ::send(peer, data + 1, size - 1, MSG_NOSIGNAL);
    ::shutdown(peer, SHUT_WR);
    for (size_t i = 0; i < size / 256 + 8; ++i)
        PollTranslationReplies();
    if (g_answers > requests)
        std::abort();
    ::close(peer);

    ResetTranslationLinkForTest();
    DeleteSystemLineTexts();
    JournalShutdown();
    JournalStartup();
    return 0;
}
