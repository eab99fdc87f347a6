/*
 * Unpacks the open-paperdoll message in field order and opens the doll only if the message held
 * all its fields.
 */
#include "net/paperdoll_messages.h"

#include <string_view>

#include "gumps/character/paperdoll_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"

void HandleOpenPaperdollMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const std::span<const uint8_t> field = reader.ReadBytes(CPaperdollGump::kTitleLength);
    const uint8_t flags = reader.Byte();
    if (reader.HasOverrun())
        return;
    // The view covers the whole fixed-width field, so any NULs after the text are part of it.
    const std::string_view title(reinterpret_cast<const char*>(field.data()), field.size());
    OpenPaperdoll(serial, title, flags);
}

void RegisterPaperdollHandlers() { RegisterMessageHandler(0x88, HandleOpenPaperdollMessage); }
