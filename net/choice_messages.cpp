#include "net/choice_messages.h"

#include <string>
#include <vector>

#include "app/report.h"
#include "app/word_lists.h"
#include "comms/speech_entry_line.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/name_label_gump.h"
#include "gumps/character/picker_gumps.h"
#include "gumps/character/string_query_gump.h"
#include "gumps/character/trade_gump.h"
#include "gumps/login/hue_gump.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr size_t kNameField = 30;

// A fixed text field up to its first NUL (the server need not end it).
std::string FieldText(std::span<const uint8_t> bytes)
{
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

// The trade window whose offer area shows the container: the container's own window first, then
// any trade window that names it.
CTradeGump* TradeWindowShowing(uint32_t containerSerial)
{
    if (auto* container = dynamic_cast<CContainerItem*>(FindObjectBySerial(containerSerial))) {
        CGump* open = container->m_openGump;
        if (open && IsValidGump(open) && open->IsContainerGump()) {
            CGump* trade = static_cast<CContainerGump*>(open)->tradeWindow;
            if (trade && IsValidGump(trade) && trade->IsTradeGump())
                return static_cast<CTradeGump*>(trade);
        }
    }
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (IsValidGump(gump) && gump->IsTradeGump() && static_cast<CTradeGump*>(gump)->ShowsContainer(containerSerial))
            return static_cast<CTradeGump*>(gump);
    return nullptr;
}

bool IsKnownContainer(uint32_t serial)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    return dynamic_cast<CContainerItem*>(object) && !object->IsMobile();
}

// The closers of the windows the bounds push out, each as its player closes it. The dialogs' own
// destructors send their cancel; the dye picker's sends the hue it shows, as its OK does.
void DeleteWindow(CGump* window) { delete window; }

void CancelTrade(CGump* window)
{
    static_cast<CTradeGump*>(window)->SendCancel();
    delete window;
}

// A dialog sent again under the key of an open one takes its place: the server waits for the new
// one's answer, so the old one goes without answering.
void DropUnanswered(CGump* window)
{
    if (auto* query = dynamic_cast<CStringqueryGump*>(window))
        query->answered = true;
    else if (auto* texts = dynamic_cast<CStringPickerGump*>(window))
        texts->answered = true;
    else if (auto* pictures = dynamic_cast<CObjPickerGump*>(window))
        pictures->answered = true;
    delete window;
}

uint64_t DialogKey(uint32_t serial, uint16_t id) { return uint64_t(serial) << 16 | id; }

} // namespace

// 0x6F (var): byte action; u32 first; u32 second; u32 third; byte name flag; name[30] when the
// flag is set.
void HandleSecureTradeMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t action = reader.Byte();
    const uint32_t first = reader.UInt32();
    const uint32_t second = reader.UInt32();
    const uint32_t third = reader.UInt32();
    if (reader.HasOverrun()) {
        ReportError("Secure trade (0x6F): the message ends inside its fields; dropped\n");
        return;
    }
    const uint8_t nameFlag = reader.Byte();
    // A missing name reads as none: the window shows no partner name.
    const std::string name = nameFlag != 0 ? FieldText(reader.ReadBytes(kNameField)) : std::string();
    switch (action) {
    case 0: {
        CDynamicItem* partner = FindObjectBySerial(first);
        if (!partner || !partner->IsMobile()) {
            ReportError("Secure trade (0x6F): partner 0x%08X is not a known mobile; dropped\n", first);
            return;
        }
        if (IsSerialIgnored(first)) {
            uint8_t buffer[32];
            if (BuildSecureTradeMessage(buffer, 1, second, 0, 0))
                SendGameMessage(buffer);
            return;
        }
        if (!IsKnownContainer(second)) {
            ReportError("Secure trade (0x6F): the player's offer container 0x%08X is not known; dropped\n", second);
            return;
        }
        // The same trade opened again replaces its window; the server has not closed it.
        if (CGump* open = FindServerWindow(ServerWindowKind::kTrade, second))
            delete open;
        auto* window = new CTradeGump(static_cast<CMobile*>(partner), second, third, name);
        window->AddToParent(nullptr);
        AdmitServerWindow(ServerWindowKind::kTrade, second, window, CancelTrade);
        return;
    }
    case 1:
        if (CTradeGump* window = TradeWindowShowing(first))
            delete window;
        return;
    case 2:
        if (CTradeGump* window = TradeWindowShowing(first))
            window->SetAcceptance(second != 0, third != 0);
        return;
    default:
        return;
    }
}

// 0x7C (var): u32 serial; u16 menu id; byte title length + title; byte count; count x {u16 graphic,
// u16 hue, byte length + text}.
void HandleItemListMenuMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t menuId = reader.UInt16();
    // A message that ends before the serial and id it would answer cannot be answered.
    const bool answerable = !reader.HasOverrun();
    const std::string title = FieldText(reader.ReadBytes(reader.Byte()));
    const uint8_t count = reader.Byte();
    std::vector<uint16_t> graphics, hues;
    std::vector<std::string> texts;
    for (int i = 0; i < count && !reader.HasOverrun(); ++i) {
        graphics.push_back(reader.UInt16());
        hues.push_back(reader.UInt16());
        texts.push_back(FieldText(reader.ReadBytes(reader.Byte())));
    }
    if (reader.HasOverrun()) {
        if (!answerable) {
            ReportError("Item list menu (0x7C): the message ends inside its serial and id; dropped\n");
            return;
        }
        // A list cut short would offer choices the server did not send; the server still waits for an
        // answer, so it hears nothing chosen.
        ReportError("Item list menu (0x7C): %u entries announced, fewer in the message; answered as cancelled\n",
            count);
        SendItemListMenuResponse(serial, menuId, 0, 0, 0);
        return;
    }
    const uint64_t key = DialogKey(serial, menuId);
    if (CGump* open = FindServerWindow(ServerWindowKind::kItemMenu, key))
        DropUnanswered(open);
    CGump* picker = nullptr;
    if (count >= 1 && graphics[0] != 0) {
        picker = new CObjPickerGump(0, 0, title, serial, menuId, count, graphics, hues, texts);
        picker->AddToParent(nullptr);
    } else {
        picker = new CStringPickerGump(title, serial, menuId, count, graphics, texts);
        picker->AddToParent(nullptr);
        ModalGump() = picker;
    }
    AdmitServerWindow(ServerWindowKind::kItemMenu, key, picker, DeleteWindow);
}

// 0x95: u32 serial; u16 value passed back; u16 graphic.
void HandleDyeWindowMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t value = reader.UInt16();
    const uint16_t graphic = reader.UInt16();
    // A picker already open for the item is only brought back on screen: one answer per request.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        auto* picker = gump->IsHueGump() ? dynamic_cast<CHueGump*>(gump) : nullptr;
        if (picker && picker->replyOnClose && picker->serial == serial) {
            picker->KeepOnScreen();
            return;
        }
    }
    CHueGump* picker = CHueGump::CHueGumpForDye(serial, value, graphic);
    picker->AddToParent(nullptr, 0);
    AdmitServerWindow(ServerWindowKind::kDyePicker, serial, picker, DeleteWindow);
}

// 0x98 (var): u32 serial; name[30].
void HandleMobileNameMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const std::span<const uint8_t> field = reader.ReadBytes(kNameField);
    if (reader.HasOverrun()) {
        ReportError("Mobile name (0x98): the message ends inside its fields; dropped\n");
        return;
    }
    const std::string name = FieldText(field);
    if (CInputControl*& waiting = TargetingInputControl(); waiting) {
        if (IsValidGump(waiting)) {
            waiting->SetText(name);
            waiting->Render();
        }
        waiting = nullptr;
    }
    if (CNameLabelGump* label = FindAllNamesLabel(serial))
        label->SetText8(name);
}

// 0x9A (var): u32 serial; u32 prompt id; u32 type; 8-bit text (not shown).
void HandleTextPromptMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint32_t promptId = reader.UInt32();
    reader.UInt32();
    if (reader.HasOverrun()) {
        ReportError("Text prompt (0x9A): the message ends inside its fields; dropped\n");
        return;
    }
    SpeechPromptState& prompt = GetSpeechPromptState();
    prompt.pending = true;
    prompt.serial = serial;
    prompt.promptId = promptId;
}

// 0xC2 (var): u32 serial; u32 prompt id; u32 type; 4 bytes language; 16-bit text (not shown).
void HandleUnicodePromptMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint32_t promptId = reader.UInt32();
    reader.UInt32();
    reader.ReadBytes(4);
    if (reader.HasOverrun()) {
        ReportError("Unicode prompt (0xC2): the message ends inside its fields; dropped\n");
        return;
    }
    SpeechPromptState& prompt = GetSpeechPromptState();
    prompt.pending = true;
    prompt.unicode = true;
    prompt.serial = serial;
    prompt.promptId = promptId;
}

// 0xAB (var): u32 serial; u16 query id; u16 length + prompt; byte cancel allowed; byte style;
// u32 maximum; u16 length + description.
void HandleStringQueryMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t queryId = reader.UInt16();
    const bool answerable = !reader.HasOverrun();
    const std::string prompt = FieldText(reader.ReadBytes(reader.UInt16()));
    const uint8_t cancelAllowed = reader.Byte();
    const uint8_t style = reader.Byte();
    const uint32_t maximum = reader.UInt32();
    const std::string description = FieldText(reader.ReadBytes(reader.UInt16()));
    if (reader.HasOverrun()) {
        if (!answerable) {
            ReportError("String query (0xAB): the message ends inside its serial and id; dropped\n");
            return;
        }
        // The server waits for an answer to what it asked, even garbled: it hears a cancel.
        ReportError("String query (0xAB): the message ends inside its fields; answered as cancelled\n");
        uint8_t buffer[512];
        if (BuildStringQueryResponseMessage(buffer, serial, queryId, 0, ""))
            SendGameMessage(buffer);
        return;
    }
    // An unknown style opens the query without an entry, and a number limit past the signed range is
    // held to the largest the entry takes: the window takes what the message says it can.
    const uint64_t key = DialogKey(serial, queryId);
    if (CGump* open = FindServerWindow(ServerWindowKind::kStringQuery, key))
        DropUnanswered(open);
    auto* query = new CStringqueryGump(serial, queryId, prompt, cancelAllowed, style, maximum, description);
    query->AddToParent(nullptr);
    ModalGump() = query;
    AdmitServerWindow(ServerWindowKind::kStringQuery, key, query, DeleteWindow);
}

void RegisterChoiceMessageHandlers()
{
    RegisterMessageHandler(0x6F, HandleSecureTradeMessage);
    RegisterMessageHandler(0x7C, HandleItemListMenuMessage);
    RegisterMessageHandler(0x95, HandleDyeWindowMessage);
    RegisterMessageHandler(0x98, HandleMobileNameMessage);
    RegisterMessageHandler(0x9A, HandleTextPromptMessage);
    RegisterMessageHandler(0xAB, HandleStringQueryMessage);
    RegisterMessageHandler(0xC2, HandleUnicodePromptMessage);
}
