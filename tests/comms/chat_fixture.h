#pragma once
// The chat tests' scene: the client's wiring, gump system and mouse on a 640 x 480 client (the
// character windows' world scene), with the chat's and the party's gump art and the demo "chat"
// string table in the install, the demo fonts, and helpers that deliver chat commands and read the
// lines the client sends.

#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "app/report.h"
#include "comms/chat_protocol.h"
#include "comms/chat_windows.h"
#include "comms/translation_link.h"
#include "data/language.h"
#include "data/string_table.h"
#include "gump/gump_redraw.h"
#include "gump/text_area.h"
#include "net/login_confirm_messages.h"
#include "net/packet_manager.h"
#include "render/ascii_fonts.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/edge_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/social_art.h"
#include "testkit/fakeshard/demo_chat.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/imagekit/golden.h"
#include "tests/gumps/character/world_scene_fixture.h"

namespace chat_test {

using world_scene::Message;

inline void WriteChatInstall(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddControlArt(gumps);
    datakit::AddLoginArt(gumps);
    datakit::AddGameAreaEdgeArt(gumps);
    datakit::AddChatArt(gumps);
    datakit::AddPartyArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    datakit::WriteChatStringTable(folder);
    datakit::WriteDemoUnicodeFonts(folder);
}

class ChatFixture : public world_scene::WorldSceneFixture {
protected:
    ChatFixture()
        : WorldSceneFixture(WriteChatInstall)
    {
    }
    void SetUp() override
    {
        // Windows an earlier test left open are closed, not forgotten by the gump system's start.
        GumpSystemShutdown();
        WorldSceneFixture::SetUp();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        LoadUnicodeFonts();
        SetInWorldFlag(true);
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors_ += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        CloseAllGumpsExceptView();
        SetInWorldFlag(false);
        ResetTranslationLinkForTest();
        DestroyStringTables();
        UnloadUnicodeFonts();
        FreeAsciiFonts();
        WorldSceneFixture::TearDown();
    }

    static void Deliver(const Message& message)
    {
        const Message delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    static void Chat(
        uint16_t command, const std::u16string& first, const std::u16string& second = u"", const char* language = "ENU")
    {
        Deliver(fakeshard::DemoChat::Command(command, first, second, language));
    }
    // The lines (0xB3) sent since the last call, as the shard reads them.
    std::vector<std::u16string> TakeLines()
    {
        std::vector<std::u16string> lines;
        for (const Message& m : sent_)
            if (auto line = fakeshard::DemoChat::ClientLine(m))
                lines.push_back(*line);
        sent_.clear();
        return lines;
    }
    static std::vector<std::u16string> Texts(const CTextAreaGump* area)
    {
        std::vector<std::u16string> out;
        for (const CTextAreaGump::Line& line : area->Lines())
            out.push_back(line.text);
        return out;
    }
    static CChatConversationGump* Window() { return GetChatConversation(); }
    static CTextAreaGump* Area(int id) { return Window()->Area(id); }
    // Types a line into the focused gump, then Enter.
    static void Type(const std::u16string& text, bool enter = true)
    {
        for (char16_t c : text)
            KeyboardFocusGump()->OnKey(c);
        if (enter)
            KeyboardFocusGump()->OnKey(13);
    }
    // A rectangle of the screen after the gumps are drawn over a plain world by the real redraw.
    static imagekit::Image16 Screen(const GumpRect& rect)
    {
        RecreateBackBufferDC();
        const BackBufferState& buffer = BackBuffer();
        std::vector<uint16_t> world(static_cast<size_t>(buffer.width) * buffer.height, Rgb555(3, 9, 4));
        CopyScreenRectIn({ 0, 0, buffer.width, buffer.height }, world.data(), buffer.width);
        // The menu bar stands over every window in the world; the picture shows the window alone.
        const bool menubarOff = std::exchange(GetOptions().disableMenubar, true);
        RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
        GetOptions().disableMenubar = menubarOff;
        imagekit::Image16 picture(rect.right - rect.left, rect.bottom - rect.top);
        CopyScreenRectOut(rect, picture.pixels.data(), picture.width);
        return picture;
    }
    void Click(const CGump* gump, int lx, int ly)
    {
        gump->LocalToScreen(lx, ly);
        Press(lx, ly);
        Release(lx, ly);
        Tick(600);
    }

    int errors_ = 0;
};

} // namespace chat_test
