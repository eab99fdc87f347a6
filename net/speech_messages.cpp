/*
 * Turns the server's four speech messages into text over an object or on the system line. Each
 * handler takes the common header first, then its own fields in wire order, with the text or
 * arguments last because reading those uses up the rest of the message. 8-bit speech goes on to
 * ShowIncomingSpeech, which picks the place by type; the other three end in ShowUnicodeSpeech. The
 * localised messages build their text with ResolveCliloc first, and 8-bit notices without a
 * speaker use it too.
 */
#include "net/speech_messages.h"

#include <string>
#include <string_view>

#include "app/options.h"
#include "app/wide_chars.h"
#include "app/word_lists.h"
#include "comms/incoming_speech.h"
#include "comms/journal.h"
#include "comms/obscene_filter.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "data/language.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr size_t kNameFieldBytes = 30;
constexpr uint32_t kServerNoticeCliloc = 3000265;

// The 30-byte name field up to its first NUL, at most 29 characters.
std::string ReadName(CMessageReader& reader, bool& present)
{
    const std::span<const uint8_t> field = reader.ReadBytes(kNameFieldBytes);
    // Callers must tell a cut field by this flag and not by an empty name: a whole field that
    // starts with a NUL gives an empty name as well.
    present = field.size() == kNameFieldBytes;
    std::string name(reinterpret_cast<const char*>(field.data()), field.size());
    // With no NUL in the field, find returns npos and the character limit alone decides the
    // length.
    return name.substr(0, std::min(name.find('\0'), kJournalSpeakerNameChars));
}

// 16-bit units up to a zero unit, the end of the message or `limit` units.
std::u16string ReadUnits(CMessageReader& reader, bool bigEndian, size_t limit)
{
    // This takes everything left, also what follows the zero unit, so it has to be the last read
    // of a message.
    const std::span<const uint8_t> rest = reader.ReadBytes(reader.GetRemaining());
    std::u16string units;
    // The bound i + 1 needs both bytes of a unit, so an odd last byte is dropped: 5 bytes give at
    // most 2 units.
    for (size_t i = 0; i + 1 < rest.size() && units.size() < limit; i += 2) {
        // The bytes 00 41 are U+0041 in big-endian order but U+4100 in little-endian order, so
        // each handler must pass the order of its own message.
        const char16_t unit = bigEndian ? static_cast<char16_t>((rest[i] << 8) | rest[i + 1])
                                        : static_cast<char16_t>(rest[i] | (rest[i + 1] << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    return units;
}

// The cliloc text with the arguments substituted when there are any, cut to 1023 characters.
std::u16string ResolveCliloc(uint32_t number, const std::u16string& arguments)
{
    CWideString text;
    GetClilocString(text, number);
    if (!arguments.empty())
        FormatClilocWithArgs(text, arguments.c_str(), number, false, false);
    // A text without a buffer becomes an empty string, so callers always get a valid string.
    std::u16string out(text.GetBuffer() ? text.GetBuffer() : u"");
    if (out.size() > kMaxLocalizedTextUnits)
        out.resize(kMaxLocalizedTextUnits);
    return out;
}

// The 11 bytes that all four messages start with: 4 + 2 + 1 + 2 + 2.
struct SpeechHeader {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t type = 0;
    uint16_t hue = 0;
    uint16_t font = 0;
};

SpeechHeader ReadHeader(CMessageReader& reader)
{
    // One statement per field keeps the reads in wire order, which the order of arguments in a
    // single call would not guarantee.
    SpeechHeader h;
    h.serial = reader.UInt32();
    h.graphic = reader.UInt16();
    h.type = reader.Byte();
    h.hue = reader.UInt16();
    h.font = reader.UInt16();
    return h;
}

// Speech over the object unless its speaker is ignored; the system line when it is not in the world.
void ShowOverObject(CDynamicItem* object, uint32_t serial, int prefix, const char* name, const char* text, uint16_t hue,
    uint16_t font, int type)
{
    // The type 6 case also passes null on purpose, to send a label without a speaker to the system
    // line.
    if (!object) {
        ShowSystemMessage(hue, font, text);
        return;
    }
    if (IsSerialIgnored(serial))
        return;
    // Set before the text is added, so that the prefix and name are already in place when the
    // overhead text calls below run.
    SetJournalPrefix(prefix, name);
    if (type == 7)
        object->ReplaceOverheadText(text, hue, font, nullptr);
    else if (type == 6)
        // A label of a worn or contained item stands on the window that shows the item.
        object->AddOverheadText(text, hue, font, GetGumpForObject(object), 0);
    else
        object->AddOverheadText(text, hue, font, nullptr, type == 10 ? 1 : 0);
}

} // namespace

void ShowIncomingSpeech(
    uint32_t serial, uint16_t /*graphic*/, int type, uint16_t hue, uint16_t font, const char* name, const char* text)
{
    if (!name || !text || DeathFadeCounter() != 0)
        return;
    // The filter changes the text in place, so it works on a copy and the caller's string stays as
    // it was.
    std::string line(text);
    if (GetOptions().obscenityFilter)
        FilterObsceneWordsA(line.data());
    switch (type) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
    case 10:
        ShowOverObject(FindObjectBySerial(serial), serial, kJournalPrefixSpeaker, name, line.c_str(), hue, font, type);
        break;
    case 1:
        if (serial == kNoSpeaker) {
            // The line becomes the argument of the notice text. An empty line means no arguments,
            // and the notice is then shown without substitution.
            const std::u16string notice = ResolveCliloc(kServerNoticeCliloc, WidenBytes(line));
            ShowSystemMessageW(hue, font, notice.c_str(), GetLanguageCode());
        } else {
            // The system line has no speaker to stand over, so the name goes into the text: "Ann"
            // and "hello" show as "Ann: hello".
            const std::string named = std::string(name) + ": " + line;
            ShowSystemMessage(hue, font, named.c_str());
        }
        break;
    case 6:
        ShowOverObject(serial == kNoSpeaker ? nullptr : FindObjectBySerial(serial), serial, kJournalPrefixYouSee, name,
            line.c_str(), hue, font, type);
        break;
    default:
        // 5 and everything above 10 show nothing.
        break;
    }
}

void HandleSpeechMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const SpeechHeader h = ReadHeader(reader);
    bool hasName = false;
    const std::string name = ReadName(reader, hasName);
    // The text runs to its NUL or to the end of the message, never further.
    const std::span<const uint8_t> rest = reader.ReadBytes(reader.GetRemaining());
    // A message that ends right after the name is dropped here, while one whose text is just a NUL
    // goes on with an empty text.
    if (!hasName || rest.empty())
        return;
    std::string text(reinterpret_cast<const char*>(rest.data()), rest.size());
    // Without a NUL, find returns npos and min keeps the whole size, so a text that lacks its end
    // mark is kept complete.
    text.resize(std::min(text.find('\0'), text.size()));
    ShowIncomingSpeech(h.serial, h.graphic, h.type, h.hue, h.font, name.c_str(), text.c_str());
}

void HandleUnicodeSpeechMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const SpeechHeader h = ReadHeader(reader);
    const std::span<const uint8_t> languageField = reader.ReadBytes(4);
    bool hasName = false;
    const std::string name = ReadName(reader, hasName);
    // A message that ends before its text has no text (and no name when it ends before that).
    if (!hasName)
        return;
    std::string language(reinterpret_cast<const char*>(languageField.data()), languageField.size());
    // At most 3 of the 4 bytes are kept, the last being room for a NUL. The name check above
    // ensures that the field was whole, so resize never pads it.
    language.resize(std::min<size_t>(language.find('\0'), 3));
    // The text ends at its zero unit, at the end of the message or after kMaxIncomingSpeechUnits.
    const std::u16string text = ReadUnits(reader, true, kMaxIncomingSpeechUnits);
    ShowUnicodeSpeech(h.serial, h.graphic, h.type, h.hue, h.font, language.c_str(), name.c_str(), text.c_str());
}

void HandleLocalizedMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const SpeechHeader h = ReadHeader(reader);
    const uint32_t number = reader.UInt32();
    bool hasName = false;
    const std::string name = ReadName(reader, hasName);
    // No unit limit here: the arguments end only at a zero unit or at the end of the message.
    const std::u16string arguments = ReadUnits(reader, false, SIZE_MAX);
    const std::u16string text = ResolveCliloc(number, arguments);
    // A cut name field does not drop the message, as it does for Unicode speech; the name is
    // passed as null instead.
    ShowUnicodeSpeech(
        h.serial, h.graphic, h.type, h.hue, h.font, GetLanguageCode(), hasName ? name.c_str() : nullptr, text.c_str());
}

void HandleLocalizedAffixMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    SpeechHeader h = ReadHeader(reader);
    const uint32_t number = reader.UInt32();
    const uint8_t flags = reader.Byte();
    bool hasName = false;
    const std::string name = ReadName(reader, hasName);
    std::string_view affix;
    reader.ReadBoundedCString(affix);
    const std::u16string arguments = ReadUnits(reader, true, kMaxAffixArgumentUnits);
    // Flags 0 to 5 are accepted and anything higher shows nothing.
    if (flags > 5)
        return;
    std::u16string text = ResolveCliloc(number, arguments);
    const std::u16string wideAffix = WidenBytes(affix);
    // Odd flags (1, 3, 5) put the affix before the text, even ones (0, 2, 4) after it.
    if (flags % 2 == 1)
        text = wideAffix + text;
    else
        text += wideAffix;
    // ResolveCliloc has already cut the text, but the affix can push it over the limit again. With
    // a full text of 1023 units and an affix of 10, a leading affix costs the last 10 units of the
    // text, and a trailing one is lost itself.
    if (text.size() > kMaxLocalizedTextUnits)
        text.resize(kMaxLocalizedTextUnits);
    // Flags 2 and 3 show the text as a system text.
    if (flags == 2 || flags == 3)
        h.serial = 0;
    ShowUnicodeSpeech(
        h.serial, h.graphic, h.type, h.hue, h.font, GetLanguageCode(), hasName ? name.c_str() : nullptr, text.c_str());
}

void RegisterSpeechHandlers()
{
    RegisterMessageHandler(0x1C, HandleSpeechMessage);
    RegisterMessageHandler(0xAE, HandleUnicodeSpeechMessage);
    RegisterMessageHandler(0xC1, HandleLocalizedMessage);
    RegisterMessageHandler(0xCC, HandleLocalizedAffixMessage);
}
