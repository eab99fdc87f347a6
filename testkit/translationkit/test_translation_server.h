#pragma once
// A small translation server on 127.0.0.1 for the tests and the demo. It takes the client's request
// records (u32 request number, u32 source language word, u32 target language word, UTF-16 text and a
// zero unit, all little-endian) and answers each with a reply record (u32 request number, 8 bytes,
// the translated UTF-16 text and a zero unit). It knows the demo world's few German phrases; any
// other text comes back marked as translated.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fakeshard/fork_safe_thread.h"

struct pollfd;

namespace translationkit {

struct RequestRecord {
    uint32_t number = 0;
    std::array<uint8_t, 4> source {};
    std::array<uint8_t, 4> target {};
    std::u16string text;
};

// Takes the first whole request record out of the bytes; none while it has not arrived whole.
std::optional<RequestRecord> TakeRequest(std::vector<uint8_t>& bytes);
// The bytes of a reply record.
std::vector<uint8_t> ReplyRecord(uint32_t number, std::u16string_view text);
// The demo's phrase book, else the text marked "[translated] ".
std::u16string TranslateDemoText(std::u16string_view text);

class TestTranslationServer {
public:
    // Listens on 127.0.0.1 at the port (0: a free one).
    explicit TestTranslationServer(uint16_t port = 0);
    ~TestTranslationServer();
    TestTranslationServer(const TestTranslationServer&) = delete;
    TestTranslationServer& operator=(const TestTranslationServer&) = delete;

    bool IsListening() const { return listener_ >= 0; }
    uint16_t Port() const { return port_; }
    // Each reply goes out in two pieces a little apart, as a stream may bring it.
    void SetSplitReplies(bool split) { split_ = split; }
    // Serves clients on a thread of its own until Stop (or the destructor).
    void Start();
    void Stop();
    // Serves clients on the caller's thread, printing each request, until the process ends.
    void Run();
    // The requests served so far.
    std::vector<RequestRecord> Requests() const;

private:
    struct Client {
        int socket;
        std::vector<uint8_t> bytes;
    };
    void Serve(bool print);
    void Answer(int client, const RequestRecord& request, bool print);

    // The serving loop's state lives here rather than on its thread's stack, so that a child process
    // forked meanwhile (the in-game tests fork the client) still reaches it and sees no leak.
    std::vector<Client> clients_;
    std::vector<struct pollfd> polls_;

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_ { false };
    std::atomic<bool> split_ { false };
    // A fork of the test process waits for it to park between passes (fork_safe_thread.h).
    fakeshard::ForkSafeThread thread_;
    mutable std::mutex mutex_;
    std::vector<RequestRecord> requests_;
};

} // namespace translationkit
