/*
 * Turns client messages into text lines and back, and writes such lines to a file. Writer and
 * reader share one form: Write formats through FormatMessageLogLine, and ReadMessageLog hands each
 * line to ParseMessageLogLine. A MessageLog owns its file from Open until the next Open or its
 * destruction.
 */
#include "testkit/fakeshard/message_log.h"

#include <fstream>
#include <sstream>

#include "platform/ascii.h"

namespace fakeshard {

namespace {

    bool ParseHexByte(const std::string& word, uint8_t& value)
    {
        if (word.size() != 2 || platform::HexDigit(word[0]) < 0 || platform::HexDigit(word[1]) < 0)
            return false;
        value = static_cast<uint8_t>(platform::HexDigit(word[0]) * 16 + platform::HexDigit(word[1]));
        return true;
    }

} // namespace

std::string FormatMessageLogLine(std::span<const uint8_t> message)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line;
    // Two id digits, a blank and up to five length digits make 8; each byte then adds a blank and
    // two digits.
    line.reserve(8 + message.size() * 3);
    auto hex = [&](uint8_t v) {
        line += kDigits[v >> 4];
        line += kDigits[v & 15];
    };
    // The bytes 1B 02 give "1B 2 1B 02". An empty message gives "00 0", which the parser rejects.
    hex(message.empty() ? 0 : message[0]);
    line += ' ';
    line += std::to_string(message.size());
    for (uint8_t v : message) {
        line += ' ';
        hex(v);
    }
    return line;
}

std::optional<std::vector<uint8_t>> ParseMessageLogLine(const std::string& line)
{
    std::istringstream words(line);
    std::string idWord, lengthWord, word;
    uint8_t id = 0;
    if (!(words >> idWord >> lengthWord) || !ParseHexByte(idWord, id))
        return std::nullopt;
    // The digits-only test rejects signs, which stoul would accept, and the cap of six digits
    // keeps stoul from throwing on overflow.
    if (lengthWord.empty() || lengthWord.size() > 6 || lengthWord.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const size_t length = std::stoul(lengthWord);
    std::vector<uint8_t> message;
    while (words >> word) {
        uint8_t value = 0;
        if (!ParseHexByte(word, value))
            return std::nullopt;
        message.push_back(value);
    }
    if (message.size() != length || message.empty() || message[0] != id)
        return std::nullopt;
    return message;
}

std::vector<std::vector<uint8_t>> ReadMessageLog(const std::string& path)
{
    std::vector<std::vector<uint8_t>> messages;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (auto message = ParseMessageLogLine(line))
            messages.push_back(std::move(*message));
    }
    return messages;
}

MessageLog::~MessageLog()
{
    if (m_file)
        std::fclose(m_file);
}

bool MessageLog::Open(const std::string& path)
{
    if (m_file)
        std::fclose(m_file);
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void MessageLog::Write(std::span<const uint8_t> message)
{
    // Without an open file the message is silently dropped.
    if (!m_file)
        return;
    const std::string line = FormatMessageLogLine(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

} // namespace fakeshard
