/*
 * Puts lines of speech into 0xAD messages and keeps the one speech entry line, the system line
 * sink and the journal lines as globals. SpeakText and SpeakTextA ask the spam limiter first: a
 * line is either sent at once and counted, or announced as held back and queued. Whatever is sent
 * here, 8-bit or UTF-16, ends in SendSpeechMessage, which alone builds the bytes. The entry line
 * exists only between CreateSpeechEntryLine and DestroySpeechEntryLine, and its key handler passes
 * walking keys on to the walk queue.
 */
#include "comms/speech_stand_in.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "app/options.h"
#include "app/session.h"
#include "app/spam_limiter.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "world/movement/walk_queue.h"

namespace {

std::unique_ptr<CSpeechEntryLine> g_speechLine;
SystemMessageSink g_systemSink;

// The units of a text given with a length: never past its terminator, never a negative count.
std::u16string TakeUnits(const char16_t* text, int length)
{
    std::u16string out;
    if (!text || length <= 0)
        return out;
    // The length is tested before the unit is read, so a text without a terminator is fine when
    // its length is right.
    for (int i = 0; i < length && text[i] != 0; ++i)
        out.push_back(text[i]);
    return out;
}

} // namespace

void CSpeechEntryLine::SendPromptReplyA(int /*type*/, const char* /*text*/)
{
    // The prompt answer message belongs to the prompt state of the message handlers.
    if (!promptWaiting)
        return;
    // Cleared on the first answer, so a second call for the same prompt is not counted.
    promptWaiting = false;
    ++promptRepliesSent;
}

bool CSpeechEntryLine::OnKeyDown(int virtualKey, intptr_t flags)
{
    // Screen directions of the walking keys, clockwise from up.
    using namespace platform;
    struct WalkKey {
        uint32_t key;
        int direction;
    };
    static constexpr WalkKey kWalkKeys[] = { { VK_UP, 0 }, { VK_PRIOR, 1 }, { VK_RIGHT, 2 }, { VK_NEXT, 3 },
        { VK_DOWN, 4 }, { VK_END, 5 }, { VK_LEFT, 6 }, { VK_HOME, 7 } };
    for (const WalkKey& w : kWalkKeys) {
        if (static_cast<int>(w.key) == virtualKey) {
            // The key counts as used whatever becomes of the step.
            WalkInDirection(w.direction, flags);
            return true;
        }
    }
    // These keys are only claimed; nothing else happens for them here.
    for (int key : usedKeys)
        if (key == virtualKey)
            return true;
    return false;
}

CSpeechEntryLine* GetSpeechEntryLine() { return g_speechLine.get(); }

void RefreshSpeechLineFrameRate()
{
    if (GetOptions().frameCounter && g_speechLine)
        g_speechLine->Refresh();
}
// A second call replaces the line, and pointers got earlier from GetSpeechEntryLine then dangle.
void CreateSpeechEntryLine() { g_speechLine = std::make_unique<CSpeechEntryLine>(); }
void DestroySpeechEntryLine() { g_speechLine.reset(); }

// 0xAD, plain form: byte type; u16 hue; u16 font; 4 bytes language; UTF-16 big-endian text and
// a zero unit.
void SendSpeechMessage(const char16_t* text, int length, int mode)
{
    std::u16string line = TakeUnits(text, length);
    // Blanks go before the asterisks are added: "waves  " in mode 2 becomes "*waves*". A line of
    // blanks only becomes empty and is still sent.
    while (!line.empty() && line.back() == u' ')
        line.pop_back();
    const bool emote = mode == 2;
    if (emote)
        line = u"*" + line + u"*";
    const SessionState& s = GetSession();
    const char language[4] = { 'E', 'N', 'U', 0 };
    std::array<uint8_t, 0x10000> buffer {};
    std::span<uint8_t> b(buffer);
    // Text the message cannot hold is cut rather than sent half-built.
    const size_t maxUnits = (buffer.size() - 12 - 2) / 2;
    if (line.size() > maxUnits)
        line.resize(maxUnits);
    const char16_t zero = 0;
    BeginMessage(b, 0xAD);
    AppendByte(b, static_cast<uint8_t>(mode));
    AppendUInt16(b, static_cast<uint16_t>(emote ? s.emoteHue : s.speechHue));
    AppendUInt16(b, static_cast<uint16_t>(emote ? s.emoteFont : s.speechFont));
    AppendBytes(b, language, sizeof language);
    AppendWideCharsBigEndian(b, line.data(), line.size());
    AppendWideCharsBigEndian(b, &zero, 1);
    SendGameMessage(b);
}

void SendSpeechMessageA(const char* text, int length, int mode)
{
    std::u16string wide;
    if (text && length > 0) {
        // Through unsigned char, byte 0xE9 becomes unit 0x00E9; a signed char would widen to
        // 0xFFE9.
        for (int i = 0; i < length && text[i] != 0; ++i)
            wide.push_back(static_cast<unsigned char>(text[i]));
    }
    SendSpeechMessage(wide.c_str(), static_cast<int>(wide.size()), mode);
}

void SpeakText(const char16_t* text, int length, int mode)
{
    // Counts the units before the terminator, with trailing blanks included, although the sender
    // strips them.
    const int n = static_cast<int>(TakeUnits(text, length).size());
    if (IsUnderSpamLimit()) {
        SendSpeechMessage(text, length, mode);
        AddSpamCount(n);
        return;
    }
    ShowSpamQueuedMessage();
    QueueSpeechForSpamW(text, length, mode);
}

void SpeakTextA(const char* text, int length, int mode)
{
    const int n = text && length > 0 ? static_cast<int>(strnlen(text, static_cast<size_t>(length))) : 0;
    if (IsUnderSpamLimit()) {
        SendSpeechMessageA(text, length, mode);
        AddSpamCount(n);
        return;
    }
    // A queued line is not added to the spam count here.
    ShowSpamQueuedMessage();
    QueueSpeechForSpam(text, length, mode);
}

void ShowSystemMessage(int hue, int font, const char* text)
{
    // A null text becomes an empty one, as a std::string must not be built from null.
    if (g_systemSink)
        g_systemSink(hue, font, text ? text : "");
}

// Hands back the previous sink, so a caller can restore it afterwards.
SystemMessageSink SetSystemMessageSink(SystemMessageSink sink) { return std::exchange(g_systemSink, std::move(sink)); }

namespace {
bool g_journalOff = false;
std::vector<std::u16string> g_journal;
} // namespace

void AddJournalLine(const std::u16string& line)
{
    // Lines that come while the flag is set are dropped, not kept for later.
    if (!g_journalOff)
        g_journal.push_back(line);
}

bool& JournalOffFlag() { return g_journalOff; }
std::vector<std::u16string>& JournalLinesForTest() { return g_journal; }
