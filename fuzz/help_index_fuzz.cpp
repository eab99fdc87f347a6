// The help system's readers: arbitrary text as "helpindx.dat" (comments, hidden topics, any fields,
// related topics that loop or name nothing), then every page built from it, a search for words of the
// same text and the server's help command with arbitrary fields: every page is built within its
// topics, loops cost nothing, and the window the command opens is gone at the end.
//
// Input: the first byte splits the rest into the file's text and the help command's fields.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/utilities.h"
#include "comms/help_index.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "net/message_reader.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/fakeshard/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::vector<uint8_t>> fonts = [] {
        SetReportEcho(false);
        CreateObjectRegistry();
        MouseStartup();
        GumpSystemStartup();
        InstallClientWiring();
        std::vector<std::vector<uint8_t>> all;
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            all.push_back(datakit::DemoUnicodeFontFile(slot));
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, all[static_cast<size_t>(slot)]);
        return all;
    }();
    (void)fonts;
    if (size < 2)
        return 0;

    const size_t split = std::min<size_t>(size - 1, data[0] * size / 256 + 1);
    const std::string text(reinterpret_cast<const char*>(data + 1), split - 1);
    ResetHelpForTest();
    ReadHelpIndexText(text);
    std::u16string page;
    BuildHelpIndexPage(page);
    for (const auto& [number, topic] : GetHelpTopics()) {
        BuildHelpTopicPage(number, page);
        BuildRelatedTopicsPage(number, page);
        ShowHelpTopic(number, 0);
    }
    BuildRecentTopicsPage(page);
    std::u16string query;
    for (char c : text.substr(0, 40))
        query.push_back(static_cast<unsigned char>(c));
    SearchHelpTopics(query.c_str());
    BuildSearchResultsPage(page);

    fakeshard::Wire w(0xBF, true);
    w.U16(0x17).Raw(std::vector<uint8_t>(data + split, data + std::min(size, split + 16)));
    const std::vector<uint8_t> message = fakeshard::Delivered(w.Var());
    CMessageReader reader(message);
    reader.UInt16();
    HandleHelpCommand(reader);
    while (CGump* g = TopLevelGumpList())
        delete g;
    ResetHelpForTest();
    return 0;
}
