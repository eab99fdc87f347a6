/*
 * Holds the line of speech the player is typing and decides where it goes when finished. Key
 * presses reach OnKeyDown, for walking and history, and characters reach OnChar, which edits the
 * text or switches the speech mode; edits end in Refresh, which composes label, text and caret and
 * hands them to an overlay gump. OnEnter records the line in a ring of earlier lines, then routes
 * it to a pending prompt, the staff commands, the party or ordinary speech. Text is kept as UTF-16
 * units under either speech option and narrowed only where an 8-bit path needs it.
 */
#include "comms/speech_entry_line.h"

#include <array>
#include <cstring>
#include <memory>

#include "app/options.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/shard_links.h"
#include "app/wide_chars.h"
#include "comms/incoming_speech.h"
#include "comms/outgoing_speech.h"
#include "comms/system_messages.h"
#include "data/language.h"
#include "gump/gump.h"
#include "gumps/social/speech_line_gump.h"
#include "net/login_confirm_messages.h"
#include "net/message_builders.h"
#include "net/party_messages.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "render/ascii_fonts.h"
#include "render/unicode_fonts.h"
#include "world/movement/walk_queue.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kLineAsciiFont = 3;
constexpr uint32_t kKeyF4 = 0x73;
constexpr uint8_t kStaffNextCommand = 0xDA;
constexpr char16_t kCaret = u'_';

std::unique_ptr<CSpeechEntryLine> g_line;
// Kept outside the line object, so a pending prompt survives DestroySpeechEntryLine and
// CreateSpeechEntryLine.
SpeechPromptState g_prompt;

bool PlayerHasStaffBody()
{
    const CPlayerMobile* player = GetPlayer();
    return player && player->m_graphic == kStaffBody;
}

uint32_t PlayerSerial()
{
    const CPlayerMobile* player = GetPlayer();
    return player ? player->GetSerial() : 0;
}

bool InParty() { return GetPartyMembers().Contains(PlayerSerial()); }

void SystemLine(const std::string& text) { ShowSystemMessage(0, 3, text.c_str()); }

// The number right after a leading 't' or 'T' ("t3hello" gives 3); 0 when there is none.
int TellNumber(std::u16string_view line)
{
    if (line.size() < 2 || (line[0] != u't' && line[0] != u'T'))
        return 0;
    // Stops once the number reaches 1000, so a long run of digits cannot overflow; the result is
    // at most 9999, and callers check the range themselves.
    int number = 0;
    for (size_t i = 1; i < line.size() && line[i] >= u'0' && line[i] <= u'9' && number < 1000; ++i)
        number = number * 10 + (line[i] - u'0');
    return number;
}

// Where a tell's text starts: after "tN", or after "t10".
size_t TellTextStart(int number) { return number == 10 ? 3 : 2; }

// The slot counts from 0, so "t3" asks for slot 2. The length is bounded by the array because a
// name that fills it has no terminating zero.
std::string MemberName(int slot)
{
    const CPartyMembers::Member& m = GetPartyMembers().members[static_cast<size_t>(slot)];
    return std::string(m.name.data(), strnlen(m.name.data(), m.name.size()));
}

// Takes the answer in either width and converts it to the width the prompt asked for, which need
// not match the speech option. The prompt stops being pending even when the builder refuses the
// message, so one prompt gets at most one attempt.
void SendPromptAnswer(int type, std::u16string_view wideText, std::string_view narrowText, bool fromWide)
{
    SpeechPromptState& prompt = g_prompt;
    std::array<uint8_t, 0x10000> buffer {};
    if (prompt.unicode) {
        const std::string language = GetLanguageCode() ? GetLanguageCode() : "";
        const std::u16string units = fromWide ? std::u16string(wideText) : WidenBytes(narrowText);
        if (BuildUnicodePromptResponseMessage(
                buffer, prompt.serial, prompt.promptId, static_cast<uint32_t>(type), language, units))
            SendGameMessage(buffer);
        prompt.unicode = false;
    } else {
        // The 8-bit answer keeps, of a UTF-16 text, only the characters below 128.
        std::string text;
        if (fromWide) {
            for (char16_t unit : wideText)
                if (unit < 0x80)
                    text.push_back(static_cast<char>(unit));
        } else {
            text.assign(narrowText);
        }
        if (BuildTextPromptResponseMessage(buffer, prompt.serial, prompt.promptId, static_cast<uint32_t>(type), text))
            SendGameMessage(buffer);
    }
    prompt.pending = false;
}

} // namespace

// Gives the live state, not a copy: setting pending through it diverts the next non-empty Enter to
// the prompt.
SpeechPromptState& GetSpeechPromptState() { return g_prompt; }

// Skips leading blanks, lowercases A to Z only, and returns where the rest starts, past a single
// blank. For "  Add Bob" from 0 the word is "add" and the result is 6, the index of "B". The
// result never exceeds the text's size, so a caller may pass it to substr.
size_t NextLowercaseWord(std::string& word, std::string_view text, size_t from)
{
    word.clear();
    size_t i = std::min(from, text.size());
    while (i < text.size() && text[i] == ' ')
        ++i;
    for (; i < text.size() && text[i] != ' '; ++i) {
        const char c = text[i];
        word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    if (i < text.size())
        ++i;
    return i;
}

CSpeechEntryLine::CSpeechEntryLine() = default;

CSpeechEntryLine::~CSpeechEntryLine() = default;

// Read from the option on each call, so changing the option in the middle of a line changes how
// the text already typed is measured, shown and sent.
bool CSpeechEntryLine::IsWide() const { return GetOptions().unicodeSpeech.value; }

std::string CSpeechEntryLine::NarrowText() const
{
    // An 8-bit line holds bytes; of a UTF-16 line only the characters below 128 are kept.
    std::string out;
    for (char16_t unit : m_text)
        if (!IsWide() || unit < 0x80)
            out.push_back(static_cast<char>(unit));
    return out;
}

// Tests the line as it stands, before the new character, so the last one accepted may carry the
// width past the limit. Only the typed text is measured, not the mode's label.
bool CSpeechEntryLine::MayAppend() const
{
    const int length = static_cast<int>(m_text.size());
    if (length >= kSpeechLineMaxChars || (m_mode == kSpeechParty && length >= kSpeechLinePartyMaxChars))
        return false;
    int width = 0;
    int height = 0;
    int other = 0;
    if (IsWide())
        MeasureUnicodeText(m_text, width, height, other);
    else
        MeasureAsciiText(kLineAsciiFont, NarrowText(), width, height, other);
    return width < kSpeechLineMaxWidth;
}

void CSpeechEntryLine::Append(char16_t character)
{
    if (!MayAppend())
        return;
    m_text.push_back(character);
    Refresh();
}

// For characters that may lack a glyph in the line's font; those are dropped silently. This also
// keeps out control characters that have no glyph. Append alone checks only the room left.
void CSpeechEntryLine::InsertChar(char16_t character)
{
    const bool hasGlyph
        = IsWide() ? HasUnicodeGlyph(character) : character < 0x100 && AsciiFontHasGlyph(kLineAsciiFont, character);
    if (hasGlyph)
        Append(character);
}

void CSpeechEntryLine::SwitchMode(int mode)
{
    m_mode = mode;
    Refresh();
}

int CSpeechEntryLine::OnKeyDown(int virtualKey, intptr_t keyData)
{
    using namespace platform;
    const uint32_t mods = CurrentKeyModifiers();
    // Tested before anything else, so these two combinations get 0 even outside the world or under
    // a modal gump.
    if ((mods & kModAlt) && (virtualKey == static_cast<int>(kKeyF4) || virtualKey == static_cast<int>(VK_TAB)))
        return 0;
    if (!IsInWorld() || ModalGump())
        return 1;
    // The index in this table is the direction handed to WalkInDirection: clockwise from Up as 0,
    // through Right as 2 and Down as 4, to Home as 7.
    static constexpr uint32_t kWalkKeys[] = { VK_UP, VK_PRIOR, VK_RIGHT, VK_NEXT, VK_DOWN, VK_END, VK_LEFT, VK_HOME };
    for (int direction = 0; direction < 8; ++direction) {
        if (virtualKey == static_cast<int>(kWalkKeys[direction])) {
            WalkInDirection(direction, keyData);
            return 1;
        }
    }
    const bool ctrl = (mods & kModCtrl) != 0;
    if (ctrl && !m_history.empty() && (virtualKey == 'Q' || virtualKey == 'W')) {
        StepHistory(virtualKey == 'Q' ? -1 : 1);
        return 1;
    }
    return virtualKey == 'Q' || virtualKey == 'W' || virtualKey == 'V' ? 1 : 0;
}

// Needs a non-empty history, which OnKeyDown checks; otherwise the index below would be out of
// range. The cursor wraps at both ends. After three entered lines it stands at 3, so a step of -1
// shows entry 2, the newest, and a step of 1 wraps to entry 0.
void CSpeechEntryLine::StepHistory(int step)
{
    const int last = static_cast<int>(m_history.size()) - 1;
    m_historyCursor += step;
    if (m_historyCursor < 0)
        m_historyCursor = last;
    else if (m_historyCursor > last)
        m_historyCursor = 0;
    const HistoryEntry& entry = m_history[static_cast<size_t>(m_historyCursor)];
    m_text = entry.text;
    m_mode = entry.mode;
    Refresh();
    // The key press that recalled the line also produces a character, which OnChar must swallow so
    // that it does not edit the recalled text.
    m_dropNextChar = true;
}

void CSpeechEntryLine::OnChar(int character)
{
    if (!IsInWorld())
        return;
    if (m_dropNextChar) {
        m_dropNextChar = false;
        return;
    }
    if (character < 0 || character > 0xFFFF)
        return;
    const char16_t c = static_cast<char16_t>(character);
    // Mode characters count only at the start of an empty line, where they switch the mode and are
    // not stored. Later in the line they are plain text: "/hi" is a party line holding "hi", while
    // "a/b" keeps its slash.
    const bool empty = m_text.empty();
    const ConfigOptions& options = GetOptions();
    switch (c) {
    case 8:
        OnBackspace();
        break;
    case 10:
    case 13:
        OnEnter();
        break;
    case u' ':
        OnBlank();
        break;
    case u'.':
    case u'=':
        if (empty && PlayerHasStaffBody())
            SwitchMode(kSpeechStaffCommand);
        else
            Append(c);
        break;
    case u'/':
        if (empty)
            SwitchMode(kSpeechParty);
        else
            Append(c);
        break;
    case u'[':
        if (empty && IsGmChannelOn())
            SwitchMode(kSpeechGmChannel);
        else
            InsertChar(c);
        break;
    case u'\\':
        if (empty && !options.ignoreGuildChat)
            SwitchMode(kSpeechGuild);
        else
            InsertChar(c);
        break;
    case u'|':
        if (empty && !options.ignoreAllianceChat)
            SwitchMode(kSpeechAlliance);
        else
            InsertChar(c);
        break;
    default:
        InsertChar(c);
        break;
    }
}

// Finishes the prefixes that need a blank after them: "! " turns to yelling with an empty line,
// while "!hello" stays literal text. The prefix must be the whole line so far.
void CSpeechEntryLine::OnBlank()
{
    if (m_text.size() != 1) {
        Append(u' ');
        return;
    }
    int mode = -1;
    switch (m_text[0]) {
    case u'\'':
        mode = kSpeechSay;
        break;
    case u':':
        mode = kSpeechEmote;
        break;
    case u';':
        mode = kSpeechWhisper;
        break;
    case u'!':
        mode = kSpeechYell;
        break;
    case u'[':
        mode = IsGmChannelOn() ? kSpeechGmChannel : -1;
        break;
    // OnChar leaves a backslash or a bar in the text only when the matching chat is ignored or the
    // line was not empty; a blank after it still selects the mode here.
    case u'\\':
        mode = kSpeechGuild;
        break;
    case u'|':
        mode = kSpeechAlliance;
        break;
    default:
        break;
    }
    if (mode < 0) {
        Append(u' ');
        return;
    }
    m_text.clear();
    SwitchMode(mode);
}

void CSpeechEntryLine::OnBackspace()
{
    // Party, guild and alliance modes outlast the last character, and one more backspace on the
    // empty line leaves them. The GM channel also outlasts it, but backspace does not leave that
    // mode. The other modes fall back to say as soon as the text runs out.
    const bool keepsMode = m_mode == kSpeechParty || m_mode == kSpeechGuild || m_mode == kSpeechAlliance;
    if (m_text.empty()) {
        if (keepsMode)
            SwitchMode(kSpeechSay);
        return;
    }
    m_text.pop_back();
    if (m_text.empty() && !keepsMode && m_mode != kSpeechGmChannel)
        m_mode = kSpeechSay;
    Refresh();
}

void CSpeechEntryLine::OnEnter()
{
    // An empty Enter only resets the mode: it adds nothing to the history and leaves a pending
    // prompt unanswered.
    if (m_text.empty()) {
        SwitchMode(kSpeechSay);
        return;
    }
    // The history is a ring: it grows to kSpeechHistorySize entries, then the oldest is
    // overwritten. The wrap happens on the next Enter rather than after the write, so the cursor
    // set below stands one past the newest entry and a step back finds it.
    if (m_historyWrite >= kSpeechHistorySize)
        m_historyWrite = 0;
    if (m_historyWrite < m_history.size())
        m_history[m_historyWrite] = { m_text, m_mode };
    else
        m_history.push_back({ m_text, m_mode });
    ++m_historyWrite;
    m_historyCursor = static_cast<int>(m_historyWrite);

    const int length = static_cast<int>(m_text.size());
    // A prompt takes precedence over every mode, so a line typed in party or staff mode also
    // becomes the answer.
    if (g_prompt.pending) {
        if (IsWide())
            SendPromptAnswer(1, m_text, {}, true);
        else
            SendPromptAnswer(1, {}, NarrowText(), false);
    } else if (m_mode == kSpeechStaffCommand) {
        // A command not handled locally is spoken with its "=" put back, hence the length plus
        // one: "hide" goes out as "=hide" with length 5. If the player no longer has the staff
        // body, the line is dropped.
        if (PlayerHasStaffBody() && !HandleStaffCommand()) {
            if (IsWide()) {
                const std::u16string line = u"=" + m_text;
                SpeakText(line.c_str(), length + 1, kSpeechSay);
            } else {
                const std::string line = "=" + NarrowText();
                SpeakTextA(line.c_str(), length + 1, kSpeechSay);
            }
        }
    } else if (m_mode == kSpeechParty) {
        HandlePartyLine();
    } else if (IsWide()) {
        SpeakText(m_text.c_str(), length, m_mode);
    } else {
        const std::string line = NarrowText();
        SpeakTextA(line.c_str(), length, m_mode);
    }
    m_text.clear();
    SwitchMode(kSpeechSay);
}

// Answers the prompt without the player pressing Enter, and discards whatever was being typed.
// Does nothing when no prompt is pending; a null text counts as empty.
void CSpeechEntryLine::SendPromptReply(int type, const char16_t* text)
{
    if (!g_prompt.pending)
        return;
    SendPromptAnswer(type, text ? std::u16string_view(text) : std::u16string_view(), {}, true);
    m_text.clear();
    SwitchMode(kSpeechSay);
}

void CSpeechEntryLine::SendPromptReplyA(int type, const char* text)
{
    if (!g_prompt.pending)
        return;
    SendPromptAnswer(type, {}, text ? std::string_view(text) : std::string_view(), false);
    m_text.clear();
    SwitchMode(kSpeechSay);
}

void CSpeechEntryLine::StartPartyLine(std::u16string_view text)
{
    // Cuts to one below the party limit, so at least one more character still passes the length
    // check.
    m_text.assign(text.substr(0, kSpeechLinePartyMaxChars - 1));
    m_mode = kSpeechParty;
    Refresh();
    // A swallow left over from a history step would otherwise eat the first character typed after
    // this text.
    m_dropNextChar = false;
}

// Returns false for a word it does not know, which makes OnEnter speak the line instead. Only the
// command word is lowercased; the rest keeps its case.
bool CSpeechEntryLine::HandleStaffCommand()
{
    const std::string line = NarrowText();
    std::string word;
    const size_t restAt = NextLowercaseWord(word, line);
    const std::string rest = line.substr(restAt);
    if (word == "next") {
        SendTextCommand(kStaffNextCommand, rest);
        return true;
    }
    if (word == "con") {
        ConnectToShardByNameDefault(rest);
        return true;
    }
    if (word == "dis") {
        ChooseShardLinkToClose();
        return true;
    }
    if (word == "sw") {
        SelectShardLinkBySocket(-1);
        return true;
    }
    return false;
}

// The first word decides: a known word is a command, anything else goes to the whole party, or is
// echoed to the player alone when there is no party.
void CSpeechEntryLine::HandlePartyLine()
{
    const std::string line = NarrowText();
    // The whole line as UTF-16: a UTF-16 line as it is, an 8-bit line widened byte for byte.
    const std::u16string wideLine = IsWide() ? m_text : WidenBytes(line);
    std::string word;
    NextLowercaseWord(word, line);
    // Lets a tell run straight into its text: "t3hello" becomes the word "t3". For 10 the word is
    // left alone, so "t10" must be followed by a blank or the end of the line.
    if (const int n = TellNumber(m_text); n >= 1 && n <= 9)
        word = "t" + std::to_string(n);

    CPartyMembers& party = GetPartyMembers();
    const bool inParty = InParty();
    if (word == "rem") {
        if (inParty)
            SendPartyRemoveMember(0);
        else
            SystemLine("You are not in a party.");
    } else if (word == "add") {
        if (!GetTargetModeState().active)
            SendPartyAddMember(0);
    } else if (word == "quit") {
        SendPartyRemoveMember(PlayerSerial());
    } else if (word == "accept" || word == "decline") {
        const bool accept = word == "accept";
        if (party.invitationPending) {
            if (accept)
                SendPartyAccept(party.inviterSerial);
            else
                SendPartyDecline(party.inviterSerial);
        } else if (inParty) {
            SystemLine(accept ? "You have already joined the party."
                              : "Too late to decline, you are already in the party. Try /quit.");
        } else {
            SystemLine("No one has invited you to be in a party.");
        }
        // Cleared after either answer, so an invitation can be answered only once.
        party.invitationPending = 0;
    } else if (word == "list") {
        // The member list is the party window's.
    } else if (word.size() >= 2 && word[0] == 't'
        && (word == "t10" || (word.size() == 2 && word[1] >= '1' && word[1] <= '9'))) {
        const int number = word == "t10" ? 10 : word[1] - '0';
        const size_t start = TellTextStart(number);
        const CPartyMembers::Member& member = party.members[static_cast<size_t>(number - 1)];
        // A tell to a member sends what follows the number: "t3hello" sends "hello", and "t10 hi"
        // sends " hi" with its blank. An empty slot sends nothing. The player's own slot, or
        // having no party, gives a note to self.
        if (inParty && member.serial != PlayerSerial()) {
            if (member.serial != 0)
                SendPartyPrivateMessage(
                    std::u16string_view(wideLine).substr(std::min(start, wideLine.size())), member.serial);
        } else {
            SystemLine("Note to self: " + line.substr(std::min(start, line.size())));
        }
    } else if (inParty) {
        SendPartyPublicMessage(wideLine);
    } else {
        SystemLine("Note to self: " + line);
    }
}

void CSpeechEntryLine::ComposeDisplay()
{
    const SessionState& session = GetSession();
    const ConfigOptions& options = GetOptions();
    std::u16string label;
    std::u16string text = m_text;
    int hue = session.speechHue;
    int font = session.speechFont;
    switch (m_mode) {
    case kSpeechEmote:
        label = u"Emote: ";
        hue = session.emoteHue;
        font = session.emoteFont;
        break;
    case kSpeechStaffCommand:
        label = u"C: ";
        hue = 995;
        break;
    case kSpeechWhisper:
        label = u"Whisper: ";
        break;
    case kSpeechYell:
        label = u"Yell: ";
        break;
    // Previews the tell as it is typed: "t3hello" shows "Tell [name]: hello" with the name from
    // slot 2, while m_text keeps the prefix for HandlePartyLine.
    case kSpeechParty: {
        hue = 1153;
        const int n = TellNumber(m_text);
        if (n >= 1 && n <= CPartyMembers::kSlots) {
            label = u"Tell [" + WidenBytes(MemberName(n - 1)) + u"]: ";
            text = text.substr(std::min(TellTextStart(n), text.size()));
        } else {
            label = u"Party: ";
        }
        break;
    }
    case kSpeechGuild:
        label = u"Guild: ";
        hue = options.guildChatColor;
        break;
    case kSpeechAlliance:
        label = u"Alliance: ";
        hue = options.allianceChatColor;
        break;
    case kSpeechGmChannel:
        label = u"GM: ";
        hue = 34;
        break;
    default:
        break;
    }
    m_display.text = label + text;
    // The caret shows only while no gump holds the keyboard focus. It is added to the display
    // copy, so it is never sent.
    if (!KeyboardFocusGump())
        m_display.text.push_back(kCaret);
    m_display.hue = hue;
    m_display.font = font;
    m_display.wide = IsWide();
}

void CSpeechEntryLine::Refresh()
{
    ComposeDisplay();
    // The overlay is a top-level gump: something else may have deleted it since.
    if (m_overlay && !IsValidGump(m_overlay))
        m_overlay = nullptr;
    if (!m_overlay) {
        m_overlay = new CSpeechLineGump(m_display.text, m_display.hue, m_display.font, m_display.wide);
    } else if (m_display.wide) {
        m_overlay->SetWideText(m_display.text, m_display.hue, m_display.font);
    } else {
        std::string narrow;
        narrow.reserve(m_display.text.size());
        // Keeps the low byte of each unit, which undoes WidenBytes for a member's name in the
        // label.
        for (char16_t unit : m_display.text)
            narrow.push_back(static_cast<char>(unit & 0xFF));
        m_overlay->SetText(narrow, m_display.hue, m_display.font);
    }
}

CSpeechEntryLine* GetSpeechEntryLine() { return g_line.get(); }
void RefreshSpeechLineFrameRate()
{
    if (GetOptions().frameCounter && g_line)
        g_line->Refresh();
}
// Replaces an existing line, whose text and history are lost. GetSpeechEntryLine gives null before
// this and after DestroySpeechEntryLine.
void CreateSpeechEntryLine() { g_line = std::make_unique<CSpeechEntryLine>(); }
void DestroySpeechEntryLine() { g_line.reset(); }
