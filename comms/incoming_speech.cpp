/*
 * Takes one incoming line, filters it and sends it to a place chosen by its speech type. Speech
 * and labels go to the speaking object, or to the system line when that object is not found.
 * Guild, alliance and GM lines go to the system line with a tag and the name in front. For
 * overhead text the name travels separately, as a journal prefix that is set just before the text
 * is handed on. The GM channel flag is the one state kept between calls.
 */
#include "comms/incoming_speech.h"

#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/wide_chars.h"
#include "app/word_lists.h"
#include "comms/journal.h"
#include "comms/obscene_filter.h"
#include "comms/system_messages.h"
#include "comms/translation_link.h"
#include "data/cliloc.h"
#include "gumps/social/bark_gump.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kGmChannelCliloc = 1074834;
constexpr int kGmChannelHue = 34;

bool g_gmChannel = false;

// "[Tag][name]: text" on the system line, in the speech font and the given hue.
void ShowChannelLine(
    const char16_t* tag, int hue, std::string_view name, const std::u16string& text, const char* language)
{
    const std::u16string line = u"[" + std::u16string(tag) + u"][" + WidenBytes(name) + u"]: " + text;
    ShowSystemMessageW(hue, GetSession().speechFont, line.c_str(), language);
}

void ShowOverSpeaker(uint32_t serial, int type, uint16_t hue, uint16_t font, const char* language,
    std::string_view name, const std::u16string& text)
{
    CDynamicItem* speaker = FindObjectBySerial(serial);
    if (!speaker) {
        ShowSystemMessageW(hue, font, text.c_str(), language);
        return;
    }
    if (IsSerialIgnored(serial))
        return;
    // Set ahead of every display path below, because the overhead text itself does not carry the
    // name.
    SetJournalPrefix(kJournalPrefixSpeaker, name);
    // The order of the tests matters: the source language is set before translation is asked for.
    // An answer of -1 means no translation is coming, so the original text is shown below with its
    // prefix still in place. Type 7 is never translated.
    if (type != 7 && GetOptions().translationServerAutomatic && SetSpeechSourceLanguage(language)
        && TranslateText(nullptr, text.c_str(), OnBarkTranslated, speaker, serial) != -1) {
        // The bark comes with the translation; the prefix must not reach another text meanwhile.
        SetJournalPrefix(kJournalPrefixNone, {});
        return;
    }
    if (type == 7) {
        speaker->RemoveOverheadTexts();
        CreateUnicodeBark(speaker, text.c_str(), hue, font, language);
    } else {
        speaker->AddOverheadTextW(text.c_str(), hue, font, language, nullptr);
    }
}

void ShowLabel(uint32_t serial, uint16_t hue, uint16_t font, const char* language, std::string_view name,
    const std::u16string& text)
{
    // The no-speaker serial skips the lookup and goes straight to the system line.
    CDynamicItem* object = serial == kNoSpeaker ? nullptr : FindObjectBySerial(serial);
    if (!object) {
        ShowSystemMessageW(hue, font, text.c_str(), language);
        return;
    }
    if (IsSerialIgnored(serial))
        return;
    SetJournalPrefix(kJournalPrefixYouSee, name);
    object->AddOverheadTextW(text.c_str(), hue, font, language, nullptr);
}

} // namespace

void ShowUnicodeSpeech(uint32_t serial, uint16_t /*graphic*/, int type, uint16_t hue, uint16_t font,
    const char* language, const char* name, const char16_t* text)
{
    if (!name || !text || DeathFadeCounter() != 0)
        return;
    // A copy of our own, since the filter changes the text in place and the caller's text is
    // const.
    std::u16string line(text);
    if (GetOptions().obscenityFilter)
        FilterObscenityInWideText(line.data());
    const std::string_view speaker = std::string_view(name).substr(0, kJournalSpeakerNameChars);
    const ConfigOptions& options = GetOptions();
    // Only the low byte chooses the case, so 0x106 is handled as type 6.
    switch (type & 0xFF) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
        ShowOverSpeaker(serial, type & 0xFF, hue, font, language, speaker, line);
        break;
    case 6:
        ShowLabel(serial, hue, font, language, speaker, line);
        break;
    case 13:
        if (!options.ignoreGuildChat)
            ShowChannelLine(u"Guild", options.guildChatColor, speaker, line, language);
        break;
    case 14:
        if (!options.ignoreAllianceChat)
            ShowChannelLine(u"Alliance", options.allianceChatColor, speaker, line, language);
        break;
    case 15:
        // The notice appears once, when the channel goes from off to on; further type 15 lines
        // show only their text.
        if (!g_gmChannel) {
            g_gmChannel = true;
            CWideString notice;
            GetClilocString(notice, kGmChannelCliloc);
            ShowSystemMessageW(kGmChannelHue, GetSession().speechFont, notice.GetBuffer(), language);
        }
        ShowChannelLine(u"GM", kGmChannelHue, speaker, line, language);
        break;
    case 16:
        g_gmChannel = false;
        ShowChannelLine(u"GM", kGmChannelHue, speaker, line, language);
        break;
    default:
        break;
    }
}

bool IsGmChannelOn() { return g_gmChannel; }
void ResetGmChannelForTest() { g_gmChannel = false; }
