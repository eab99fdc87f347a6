// Arbitrary property lists (0xD6), revision notices (0xDC, 0xBF 0x10) and context menus (0xBF 0x14)
// through their handlers with the demo fonts and texts: every field is read inside its message, the
// cache stays bounded, the markup built from the lists and the menus built from the entries stay on
// the screen, and every gump an input made is gone at the end (the kept window below aside).
//
// Input: a stream of records {selector, length (u16 little-endian), length bytes}. The selector picks
// the message: 0 a property list, 1 a revision notice, 2 the extended revision notice, 3 a menu. With
// bit 7 set the message's serial is made one of the two objects the client knows (the wanderer or
// the ingots), and a menu is asked for first, so menus reach their window and lists the markup built
// from them. (The item-properties window is only stepped through its modes: its hover delay never
// passes within a record, so it shows no object's list.)
//
// The item-properties window is made once per process and taken through one record's steps, so it
// stands as every record leaves it (collapsed, Follow Mouse, its pictures at their sizes). After each
// input the other gumps go and the window is kept when it is still in that state; otherwise it is
// made afresh. An input that holds no record makes it afresh too: so the window's making and going
// stay among the paths the fuzzer sees (what runs before the first input is not traced).
//
// An input costs about one window update per record, and inputs hold from one record to dozens, so
// the fuzzer weighs each by its run time.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/main_window.h"
#include "app/report.h"
#include "app/utilities.h"
#include "data/cliloc.h"
#include "fuzz/weigh_by_run_time.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/object_info_art.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kKnown[] = { 0x00000200, 0x40000100 };

void PutSerial(std::vector<uint8_t>& message, size_t at, uint32_t serial)
{
    if (message.size() < at + 4)
        message.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        message[at + static_cast<size_t>(i)] = static_cast<uint8_t>(serial >> (24 - 8 * i));
}

// The window's steps after every record: shown for the record's object, then Always Up, then
// Follow Mouse (which collapses it).
void StepWindow(uint32_t serial)
{
    ShowItemProperties(serial, 0, 1);
    SetItemPropsMode(1, 0);
    SetItemPropsMode(2, 0);
}

// What the kept window must look like after an input; anything else has it made again.
struct WindowStart {
    CNewItemPropGump* popup = nullptr;
    int x = 0, y = 0, homeX = 0, homeY = 0;
};

WindowStart& Start()
{
    static WindowStart start;
    return start;
}

void MakeWindowAfresh()
{
    while (CGump* g = TopLevelGumpList())
        delete g;
    ResetItemPropsForTest();
    EnsureItemPropertiesGump();
    StepWindow(0);
    WindowStart& start = Start();
    start.popup = FindItemPropsGump();
    if (!start.popup)
        std::abort();
    start.x = start.popup->x;
    start.y = start.popup->y;
    GetItemPropsHome(start.homeX, start.homeY);
}

bool WindowAsStarted()
{
    const WindowStart& start = Start();
    CNewItemPropGump* popup = FindItemPropsGump();
    int homeX = 0, homeY = 0;
    GetItemPropsHome(homeX, homeY);
    return popup == start.popup && popup->minimised && !popup->icon && popup->x == start.x && popup->y == start.y
        && homeX == start.homeX && homeY == start.homeY && GetItemPropsMode() == 2 && ItemPropsShownSerial() == 0
        && ItemPropsHoveredSerial() == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return WeighInputsByRunTime(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::vector<uint8_t>> fonts = [] {
        SetReportEcho(false);
        CreateObjectRegistry();
        MouseStartup();
        GumpSystemStartup();
        InstallClientWiring();
        GetMainWindowState().clientWidth = 640;
        GetMainWindowState().clientHeight = 480;
        SetGameMessageSink([](std::span<const uint8_t>) {});
        std::vector<datakit::ClilocEntry> texts = datakit::ObjectInfoClilocs();
        texts.push_back({ 1000000, "~1_A~ ~2_B~ ~3_C~" });
        texts.push_back({ 3000000, "the first entry" });
        const std::vector<uint8_t> clilocs = datakit::BuildClilocFile(texts);
        GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
        new CMobile(kKnown[0], 400, 0);
        CreateServerObject(kKnown[1], 0x1BF2, 0);
        std::vector<std::vector<uint8_t>> all;
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            all.push_back(datakit::DemoUnicodeFontFile(slot));
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, all[static_cast<size_t>(slot)]);
        MakeWindowAfresh();
        return all;
    }();
    (void)fonts;
    static std::vector<uint8_t> message;
    if (size < 3)
        MakeWindowAfresh();

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        const uint8_t* body = data + at + 3;
        at += 3 + length;
        const int kind = (selector & 0x7F) % 4;
        const bool known = (selector & 0x80) != 0;
        const uint32_t knownSerial = kKnown[selector & 1];
        switch (kind) {
        case 0:
            message.assign({ 0xD6, 0, 0 });
            message.insert(message.end(), body, body + length);
            if (known)
                PutSerial(message, 5, knownSerial);
            break;
        case 1:
            message.assign({ 0xDC });
            message.insert(message.end(), body, body + std::min<size_t>(length, 8));
            message.resize(9);
            if (known)
                PutSerial(message, 1, knownSerial);
            break;
        default:
            message.assign({ 0xBF, 0, 0, 0, static_cast<uint8_t>(kind == 2 ? 0x10 : 0x14) });
            message.insert(message.end(), body, body + length);
            if (known) {
                PutSerial(message, kind == 2 ? 5 : 7, knownSerial);
                if (kind == 3)
                    RequestPopupMenu(knownSerial);
            }
            break;
        }
        if (message.size() > 0xFFFF)
            message.resize(0xFFFF);
        if (message[0] != 0xDC) {
            message[1] = static_cast<uint8_t>(message.size() >> 8);
            message[2] = static_cast<uint8_t>(message.size());
            LengthFieldToHostOrder(message);
        }
        if (MessageHandler handler = GetMessageHandler(message[0]))
            handler(message);
        for (const uint32_t serial : kKnown) {
            CWideString text;
            BuildPropertyTitleText(serial, text, true, false);
            BuildPropertyListText(serial, text, true, false);
            if (HasPropertyList(serial) > kMaxPropertyLines)
                std::abort();
        }
        StepWindow(kKnown[selector & 1]);
        if (CPopupMenuGump* menu = GetOpenPopupMenu(); menu && (menu->width > 640 || menu->height > 480))
            std::abort();
    }
    ClosePopupMenu();
    // Every gump the input made goes; the window is kept only as it started.
    const CGump* popup = Start().popup;
    for (CGump* g = TopLevelGumpList(); g;) {
        if (g == popup) {
            g = g->next;
            continue;
        }
        delete g;
        g = TopLevelGumpList();
    }
    ResetPropertyCacheForTest();
    if (!WindowAsStarted())
        MakeWindowAfresh();
    return 0;
}
