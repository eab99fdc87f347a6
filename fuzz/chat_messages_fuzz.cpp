// Arbitrary chat commands (0xB2) and chat text (0xB3), in any order, against an open conversation
// window: every command reads inside its message, the window and its menus and dialogs stay sound
// (menus and dialogs are opened and closed among the commands), and what the client sends is
// well formed.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks 0xB2, 0xB3 or a
// window action (menus, a conference choice, Enter in the input); the bytes follow the id and the
// length word.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "comms/chat_protocol.h"
#include "comms/chat_windows.h"
#include "comms/journal.h"
#include "data/localisation_io.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/text_area.h"
#include "gumps/social/bark_gump.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/datakit/social_art.h"
#include "testkit/datakit/string_table_writer.h"
#include "testkit/fakeshard/demo_chat.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        InstallClientWiring();
        // The demo's "chat" table, served from memory, so the lines have their texts.
        datakit::StringTableContent table;
        table.name = "chat";
        table.charSize = 2;
        table.texts = datakit::DemoChatStrings();
        const std::vector<uint8_t> chat = datakit::BuildStringTableFile(table);
        SetLocalisationFileReader([chat](std::string_view name, std::vector<uint8_t>& out) {
            if (name.size() < 8 || name.substr(name.size() - 8) != "chat.enu")
                return false;
            out = chat;
            return true;
        });
        // Every line the client sends must be a whole message its own length word describes.
        SetGameMessageSink([](std::span<const uint8_t> m) {
            if (m.empty() || GetMessageLength(m) != m.size())
                std::abort();
        });
        return e;
    }();
    (void)env;

    // A small window keeps each input cheap: the desktop's saved chat place and size.
    int32_t* saved = GetDesktopSavedPlaces().chat;
    saved[0] = saved[1] = 0;
    saved[2] = 160;
    saved[3] = 120;
    saved[4] = 60;
    saved[5] = 30;
    saved[6] = 0;
    const std::vector<uint8_t> open = fakeshard::Delivered(fakeshard::DemoChat::Command(1005, u"Aldric"));
    GetMessageHandler(0xB2)(open);
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::vector<uint8_t> bytes(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        CChatConversationGump* window = GetChatConversation();
        switch (selector % 8) {
        case 0:
        case 1:
        case 2: {
            const std::vector<uint8_t> message = fakeshard::Delivered(fakeshard::Wire(0xB2, true).Raw(bytes).Var());
            GetMessageHandler(0xB2)(message);
            break;
        }
        case 3: {
            const std::vector<uint8_t> message = fakeshard::Delivered(fakeshard::Wire(0xB3, true).Raw(bytes).Var());
            GetMessageHandler(0xB3)(message);
            break;
        }
        case 4:
            if (window)
                window->ToggleMenu(bytes.empty() ? 0 : bytes[0] % 2);
            break;
        case 5:
            // A conference or command chosen by its row's text (or any text).
            if (window && window->Menu(0)) {
                const auto& rows = window->ConferenceRows();
                const std::u16string name = bytes.empty() ? u"" : rows[bytes[0] % rows.size()].name;
                window->OnListChoice(name, window->Menu(0));
            } else if (window && window->Menu(1)) {
                const auto& rows = window->CommandRows();
                window->OnListChoice(bytes.empty() ? u"" : rows[bytes[0] % rows.size()].name, window->Menu(1));
            }
            break;
        case 6:
            if (window) {
                std::u16string line;
                for (uint8_t b : bytes)
                    line.push_back(static_cast<char16_t>(b));
                window->Area(CChatConversationGump::kInput)->SetLastLineText(line + u"$");
            }
            break;
        default:
            if (CGump* focus = KeyboardFocusGump(); focus && !bytes.empty())
                focus->OnKey(bytes[0] == 0 ? 13 : bytes[0]);
            break;
        }
    }

    CloseAllGumpsExceptView();
    if (GetChatConversation() || GetChatNameDialog())
        std::abort();
    DeleteSystemLineTexts();
    JournalShutdown();
    JournalStartup();
    return 0;
}
