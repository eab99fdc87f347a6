#pragma once
// The speech tests' world: the session fixture's scratch install and message capture, a world
// model for speakers, the demo ASCII fonts, and the journal, word lists, keyword table and speech
// state emptied around each test.

#include <string>
#include <vector>

#include "../app/session_test_support.h"
#include "app/client_wiring.h"
#include "app/word_lists.h"
#include "comms/incoming_speech.h"
#include "comms/journal.h"
#include "gumps/social/bark_gump.h"
#include "net/login_confirm_messages.h"
#include "net/packet_manager.h"
#include "render/ascii_fonts.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace speech_test {

using Bytes = std::vector<uint8_t>;

class SpeechFixture : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        InstallClientWiring();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        JournalStartup();
        ClearLists();
    }
    void TearDown() override
    {
        worldkit::DestroyAllWorldObjects();
        DeleteSystemLineTexts();
        CloseJournalFile();
        JournalShutdown();
        ClearLists();
        FreeAsciiFonts();
        SetInWorldFlag(false);
        SessionFixture::TearDown();
    }
    static void ClearLists()
    {
        ParseObsceneWordList({});
        ParseIgnoreList({});
        SetSpeechKeywordsForTest({});
        ResetGmChannelForTest();
        DeathFadeCounter() = 0;
    }
    // The journal's lines, oldest first, each as UTF-8-free text: 8-bit lines as they are, UTF-16
    // lines with every unit below 256 as one byte and the others as '?'.
    static std::vector<std::string> Journal()
    {
        std::vector<std::string> out;
        for (const JournalEntry* e = GetOldestJournalEntry(); e; e = e->newer) {
            if (!e->wide) {
                out.push_back(e->text);
                continue;
            }
            std::string line;
            for (char16_t unit : e->wideText)
                line.push_back(unit < 256 ? static_cast<char>(unit) : '?');
            out.push_back(line);
        }
        return out;
    }
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }

    worldkit::WorldEnvironment env_;
};

} // namespace speech_test
