// The test translation server: answers the client's translation requests on 127.0.0.1 (port 28888,
// the client's default, unless --port names another) and prints each request.
//
//   translationserver [--port N] [--split]
//
// With --split every reply goes out in two pieces, as a stream may bring it.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testkit/translationkit/test_translation_server.h"

int main(int argc, char** argv)
{
    uint16_t port = 28888;
    bool split = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
            port = static_cast<uint16_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--split")) {
            split = true;
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--split]\n", argv[0]);
            return 2;
        }
    }
    translationkit::TestTranslationServer server(port);
    if (!server.IsListening()) {
        std::fprintf(stderr, "translationserver: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    server.SetSplitReplies(split);
    std::printf("translationserver: listening on 127.0.0.1:%u\n", server.Port());
    std::fflush(stdout);
    server.Run();
    return 0;
}
