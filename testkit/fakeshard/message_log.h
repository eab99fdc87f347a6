#pragma once
// The test shard's record of what the client sent: one line per whole client message, "<id> <length>
// <bytes>", the id as two hex digits, the length in decimal, then every byte of the message (the id
// and length field included) as two hex digits, all separated by single spaces.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fakeshard {

// One message as a log line, without the line end.
std::string FormatMessageLogLine(std::span<const uint8_t> message);
// The message a log line holds; none when the line is not of that form or its length and bytes disagree.
std::optional<std::vector<uint8_t>> ParseMessageLogLine(const std::string& line);
// Every message of a log file in order; lines that do not parse are skipped.
std::vector<std::vector<uint8_t>> ReadMessageLog(const std::string& path);

// Appends one line per message to a file, flushed at once so that a reader sees each message as soon
// as the shard has read it.
class MessageLog {
public:
    MessageLog() = default;
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // Creates (or empties) the file; false when it cannot be opened.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_file != nullptr; }
    void Write(std::span<const uint8_t> message);

private:
    std::FILE* m_file = nullptr;
};

} // namespace fakeshard
