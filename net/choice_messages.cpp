#include "net/choice_messages.h"

#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/login/hue_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"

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
    CHueGump::CHueGumpForDye(serial, value, graphic)->AddToParent(nullptr, 0);
}

void RegisterChoiceMessageHandlers() { RegisterMessageHandler(0x95, HandleDyeWindowMessage); }
