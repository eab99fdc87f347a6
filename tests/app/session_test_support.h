#pragma once
// The session tests' scratch install (from the settings fixture) plus a capture of every game
// message sent and every system line shown, with the session's own state reset around each test.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/session_commands.h"
#include "app/spam_limiter.h"
#include "app/utilities.h"
#include "comms/outgoing_speech.h"
#include "comms/speech_entry_line.h"
#include "comms/system_messages.h"
#include "net/send_game_message.h"
#include "settings_test_support.h"

namespace session_test {

class SessionFixture : public settings_test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // As at start-up: world objects are made after the registry, so liveness checks never
        // read a deleted object.
        if (!GetObjectRegistry()) {
            CreateObjectRegistry();
            ownRegistry_ = true;
        }
        ResetSessionCommandsForTest();
        ResetSpamLimiterForTest();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetSystemMessageSink([this](int hue, int font, const std::string& text) {
            lines_.push_back(text + " (hue " + std::to_string(hue) + ", font " + std::to_string(font) + ")");
        });
    }
    void TearDown() override
    {
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(nullptr);
        ResetSessionCommandsForTest();
        ResetSpamLimiterForTest();
        if (ownRegistry_)
            DestroyObjectRegistry();
        ownRegistry_ = false;
        SettingsFixture::TearDown();
    }

    // The text of a captured 0x12 message: type byte, then the text without its terminator.
    static std::pair<int, std::string> TextCommand(const std::vector<uint8_t>& m)
    {
        if (m.size() < 5 || m[0] != 0x12 || m.back() != 0)
            return { -1, "" };
        return { m[3], std::string(m.begin() + 4, m.end() - 1) };
    }
    // The text of a captured 0xAD message (ASCII only), or "".
    static std::string SpeechText(const std::vector<uint8_t>& m)
    {
        std::string out;
        if (m.size() < 14 || m[0] != 0xAD)
            return out;
        for (size_t i = 12; i + 1 < m.size() - 2; i += 2)
            out += static_cast<char>(m[i + 1]);
        return out;
    }

    std::vector<std::vector<uint8_t>> sent_;
    std::vector<std::string> lines_;
    bool ownRegistry_ = false;
};

} // namespace session_test
