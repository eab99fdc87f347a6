/*
 * Shows ownerless system lines by clearing the journal prefix and then creating a bark, 8-bit or
 * UTF-16.
 */
#include "comms/system_messages.h"

#include <utility>

#include "comms/journal.h"
#include "gumps/social/bark_gump.h"
#include "render/ascii_fonts.h"

namespace {
SystemMessageSink g_sink;
}

CBarkGump* ShowSystemMessage(int hue, int font, const char* text)
{
    if (g_sink)
        g_sink(hue, font, text ? text : "");
    // Tested before the prefix is touched, so a refused line leaves the journal prefix as it was.
    if (!IsAsciiFontLoaded(font))
        return nullptr;
    SetJournalPrefix(kJournalPrefixNone, {});
    return CreateBark(nullptr, text ? text : "", static_cast<uint16_t>(hue), font, 0);
}

CUnicodeBarkGump* ShowSystemMessageW(int hue, int font, const char16_t* text, const char* language)
{
    SetJournalPrefix(kJournalPrefixNone, {});
    // Neither the sink nor the ASCII font test applies to UTF-16 lines.
    return CreateUnicodeBark(nullptr, text ? text : u"", static_cast<uint16_t>(hue), font, language);
}

SystemMessageSink SetSystemMessageSink(SystemMessageSink sink) { return std::exchange(g_sink, std::move(sink)); }
