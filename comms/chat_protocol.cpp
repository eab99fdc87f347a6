/*
 * Turns the server's chat messages into calls on the open conversation window, and typed text into
 * messages for the server. HandleChatMessage reads a command, a language and two texts, then
 * either opens something or acts on the window; lines of text are built from the "chat" string
 * table by FormatChatEntry. User messages may take a detour through the translator and come back
 * in OnChatTranslated. On the way out, SendChatText has ParseTypedChatLine find the command letter
 * and SendChatLine write the message. RegisterChatHandlers must run before incoming messages can
 * reach the two handlers.
 */
#include "comms/chat_protocol.h"

#include <algorithm>
#include <vector>

#include "app/options.h"
#include "app/report.h"
#include "app/wide_chars.h"
#include "comms/chat_windows.h"
#include "comms/translation_link.h"
#include "data/language.h"
#include "data/string_table.h"
#include "gump/control_drawing.h"
#include "gump/text_area.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"

namespace {

// Commands that act on windows and lists. The low numbers up to 41 that HandleChatMessage accepts
// become lines of text instead.
enum ChatCommand : uint16_t {
    kAddConference = 1000,
    kRemoveConference = 1001,
    kAskChatName = 1003,
    kCloseWindow = 1004,
    kOpenWindow = 1005,
    kUpdateUser = 1006,
    kRemoveUser = 1007,
    kLeftConference = 1008,
    kEnteredConference = 1009,
};

// The "chat" entry of a system line or user message is its command + 20.
constexpr int kEntryOffset = 20;
// Gets its system line like its neighbours, and the user is then also taken out of the window's
// list.
constexpr int kUserLeftCommand = 3;

// Units up to a zero unit or the end of the message; at most kChatTextUnits are kept, and `cut`
// tells whether there were more.
std::u16string ReadChatText(CMessageReader& reader, bool& cut)
{
    std::u16string text;
    cut = false;
    uint16_t unit = 0;
    // Reading goes on past the limit without storing, so that the reader ends behind this text's
    // zero unit and the next argument starts in the right place. A single byte left at the end is
    // not read as a unit.
    while (reader.GetRemaining() >= 2 && reader.ReadUInt16(unit) && unit != 0) {
        if (text.size() < kChatTextUnits)
            text.push_back(static_cast<char16_t>(unit));
        else
            cut = true;
    }
    return text;
}

std::string ReadLanguage(CMessageReader& reader)
{
    const std::span<const uint8_t> field = reader.ReadBytes(4);
    std::string language(reinterpret_cast<const char*>(field.data()), field.size());
    // Cuts at the first zero, or at three letters if there is none: "EN" followed by two zeros
    // gives "EN", and a full field of four letters loses its last.
    language.resize(std::min<size_t>(language.find('\0'), 3));
    return language;
}

// A user's status digit and name: "1" and "3" operators, "2" muted.
int StatusKind(std::u16string_view user) { return user.empty() ? 0 : static_cast<int>(user[0]) - u'0'; }
// Drops the status digit: "2Bob" gives "Bob", while StatusKind gives 2 for it. The result is a
// view into `user` and lives no longer than that.
std::u16string_view UserName(std::u16string_view user) { return user.empty() ? user : user.substr(1); }

// The colour of a name in the user list; a status other than 1, 2 or 3 gets the plain name colour.
uint16_t UserListColour(int status)
{
    const ConfigOptions& o = GetOptions();
    if (status == 1 || status == 3)
        return ChatPixel(o.chatColorOpsName);
    if (status == 2)
        return ChatPixel(o.chatColorMutedName);
    return ChatPixel(o.chatColorName);
}

void AddSystemLine(CChatConversationGump& window, uint16_t command, std::u16string_view first,
    std::u16string_view second, const char* language)
{
    std::u16string line;
    int start = -1, end = -1;
    // Command 5, for example, uses entry 25. The span of the name within the line comes back in
    // `start` and `end` for AddChatLine.
    FormatChatEntry(command + kEntryOffset, line, first, second, start, end);
    window.AddChatLine(line, kChatKindSystem, start, end, language);
}

void AddUserMessage(CChatConversationGump& window, uint16_t command, std::u16string_view user, std::u16string_view text,
    const std::string& language)
{
    const std::u16string name(UserName(user));
    // The user's own name outranks the status digit, so an operator's own lines are shown in the
    // self colours.
    const int kind = name == window.ChatName() ? static_cast<int>(kChatKindSelf) : StatusKind(user);
    // The source language must be set before the text is handed over. Any result but -1 means the
    // translator has taken the message and OnChatTranslated adds the line later, so adding it here
    // too would show it twice; on -1 the untranslated line is added at once.
    if (GetOptions().translationServerAutomatic && SetSpeechSourceLanguage(language.c_str())
        && TranslateText(name.c_str(), std::u16string(text).c_str(), OnChatTranslated, &window, 0) != -1)
        return;
    std::u16string line;
    int start = -1, end = -1;
    FormatChatEntry(command + kEntryOffset, line, name, text, start, end);
    window.AddChatLine(line, kind, start, end, language.c_str());
}

} // namespace

// Keeps the low 15 bits of the setting, five for each colour channel, and converts them to the
// screen's format.
uint16_t ChatPixel(int32_t setting) { return ScreenColour(static_cast<uint16_t>(setting & 0x7FFF)); }

// The text colour comes first, the name colour second. Kinds 1 to 3 match the status digits from
// StatusKind; 4 takes the self colours and 5 the system colour for both parts, so a name does not
// stand out in a system line. Any other kind, 0 included, gets the plain pair.
ChatColours ChatColourPair(int kind)
{
    const ConfigOptions& o = GetOptions();
    switch (kind) {
    case 1:
    case 3:
        return { ChatPixel(o.chatColorOpsText), ChatPixel(o.chatColorOpsName) };
    case 2:
        return { ChatPixel(o.chatColorMutedText), ChatPixel(o.chatColorMutedName) };
    case 4:
        return { ChatPixel(o.chatColorSelfText), ChatPixel(o.chatColorSelfName) };
    case 5:
        return { ChatPixel(o.chatColorSystemMessage), ChatPixel(o.chatColorSystemMessage) };
    default:
        return { ChatPixel(o.chatColorText), ChatPixel(o.chatColorName) };
    }
}

// ---- Strings ----

std::u16string GetChatString(int entry)
{
    // There may be no language code; the table is then asked for with an empty one. A missing
    // table or entry gives an empty string, which callers must expect.
    const char* code = GetLanguageCode();
    CStringTable* table = LoadStringTable("chat", code ? code : "", "chat", false, false, false);
    if (!table)
        return {};
    const CWideString* text = table->GetString(entry);
    if (!text || !text->GetBuffer())
        return {};
    return text->GetBuffer();
}

// Fills a table entry's placeholders: %1 becomes the name, and a percent sign with any other
// character becomes the text. The entry "%1: %2" with "Ann" and "hi" gives "Ann: hi", nameStart 0
// and nameEnd 2, the last unit of the name and not one past it. Without a name in the line both
// stay -1.
void FormatChatEntry(
    int entry, std::u16string& out, std::u16string_view name, std::u16string_view text, int& nameStart, int& nameEnd)
{
    out.clear();
    nameStart = nameEnd = -1;
    const std::u16string format = GetChatString(entry);
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no character after it and is copied as it stands.
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out.push_back(format[i]);
            continue;
        }
        ++i;
        if (format[i] == u'1') {
            // Only the first place of the name is reported, even if the entry repeats it.
            if (!name.empty() && nameStart < 0) {
                nameStart = static_cast<int>(out.size());
                nameEnd = nameStart + static_cast<int>(name.size()) - 1;
            }
            out.append(name);
        } else {
            out.append(text);
        }
    }
}

// ---- Incoming ----

void HandleChatMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint16_t command = reader.UInt16();
    const std::string language = ReadLanguage(reader);
    // Only the command and the language are required. Texts that are missing after them read as
    // empty, which many commands rely on.
    if (reader.HasOverrun()) {
        ReportError("HandleChatMessage - the message ends before its arguments\n");
        return;
    }
    bool firstCut = false;
    bool secondCut = false;
    const std::u16string first = ReadChatText(reader, firstCut);
    const std::u16string second = ReadChatText(reader, secondCut);
    // One line for the message, whichever of its arguments was too long.
    if (firstCut || secondCut)
        ReportError("HandleChatMessage - %s longer than %zu units %s cut\n",
            firstCut && secondCut ? "both arguments" : firstCut ? "the first argument" : "the second argument",
            kChatTextUnits, firstCut && secondCut ? "are" : "is");

    // The two that need no window.
    if (command == kAskChatName) {
        // A repeated request while the name dialog is open changes nothing, so text already typed
        // into it is kept.
        if (!GetChatNameDialog())
            new CChatGump(nullptr, -1, GetChatString(kChatNameTitle), GetChatString(kChatNameLabel), nullptr);
        return;
    }
    if (command == kOpenWindow) {
        OpenChatConversation(first);
        return;
    }
    CChatConversationGump* window = GetChatConversation();
    // Everything below acts on the conversation window; without one the message is dropped
    // silently.
    if (!window)
        return;
    const ConfigOptions& o = GetOptions();
    switch (command) {
    case 37:
    case 38:
        AddUserMessage(*window, command, first, second, language);
        break;
    case 39:
        window->MarkActivity();
        AddUserMessage(*window, command, first, second, language);
        break;
    case kAddConference:
        // The second text is a flag here: exactly "1" is true, anything else false.
        window->AddConference(first, second == u"1");
        break;
    case kRemoveConference:
        window->RemoveConference(first);
        break;
    case kCloseWindow:
        // The window is gone after this, so nothing behind the switch may use it.
        delete window;
        break;
    case kUpdateUser:
        // An empty text holds neither digit nor name. For "1Ann" the list gets "Ann" in the
        // operators' colour.
        if (!first.empty())
            window->UpdateUser(UserName(first), UserListColour(StatusKind(first)));
        break;
    case kRemoveUser:
        window->RemoveUser(first);
        break;
    case kLeftConference:
        // The user list belongs to the conference just left, so it is emptied together with the
        // header's change to the text for no conference.
        window->ClearUsers();
        window->SetConferenceHeader(GetChatString(kChatNoConference));
        break;
    case kEnteredConference: {
        window->SetConferenceHeader(first);
        std::u16string line;
        int start = -1, end = -1;
        FormatChatEntry(kChatConferenceEntered, line, first, u"", start, end);
        window->AddChatLine(line, kChatKindSystem, start, end, language.c_str());
        break;
    }
    default:
        if ((command >= 1 && command <= 36) || command == 40 || command == 41) {
            // The line comes first, then the removal for the command that has both.
            AddSystemLine(*window, command, first, second, language.c_str());
            if (command == kUserLeftCommand)
                window->RemoveUser(first);
        } else {
            // The window says what it could not read.
            window->AddColouredLine(u"Error", ChatPixel(o.chatColorText), language.c_str());
        }
        break;
    }
}

// Handles a line the server has already worded. The order differs from HandleChatMessage: the
// language comes before the number, which here is the line's kind. No name is marked in the text,
// hence the two -1.
void HandleChatTextMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const std::string language = ReadLanguage(reader);
    const uint16_t kind = reader.UInt16();
    if (reader.HasOverrun()) {
        ReportError("HandleChatTextMessage - the message ends before its text\n");
        return;
    }
    bool cut = false;
    const std::u16string text = ReadChatText(reader, cut);
    if (cut)
        ReportError("HandleChatTextMessage - the text longer than %zu units is cut\n", kChatTextUnits);
    if (CChatConversationGump* window = GetChatConversation())
        window->AddChatLine(text, kind, -1, -1, language.c_str());
}

void RegisterChatHandlers()
{
    RegisterMessageHandler(0xB2, HandleChatMessage);
    RegisterMessageHandler(0xB3, HandleChatTextMessage);
}

// ---- Outgoing ----

bool BuildOpenChatMessage(std::span<uint8_t> buffer, std::u16string_view name)
{
    // Ends the name at its first zero unit or at kChatNameUnits, whichever comes first; a name
    // without a zero makes find return the largest size, so the limit wins.
    name = name.substr(0, std::min(name.find(u'\0'), kChatNameUnits));
    std::u16string field(name);
    // The field has the same length for every name: the rest is filled with zeros, and the extra
    // unit means that even the longest name ends in one.
    field.resize(kChatNameUnits + 1, u'\0');
    return BeginMessage(buffer, 0xB5) && AppendByte(buffer, 0)
        && AppendWideCharsBigEndian(buffer, field.data(), field.size());
}

void SendOpenChatMessage(std::u16string_view name)
{
    if (!CanSendGameMessages())
        return;
    std::array<uint8_t, 64> buffer {};
    if (BuildOpenChatMessage(buffer, name))
        SendGameMessage(buffer);
}

void SendChatLine(std::u16string_view line)
{
    if (!CanSendGameMessages())
        return;
    line = line.substr(0, std::min(line.find(u'\0'), line.size()));
    // All zeros at first and at most three letters copied in, so the four bytes sent end in a zero
    // and a shorter or missing code is padded.
    char language[4] = {};
    if (const char* code = GetLanguageCode())
        std::string_view(code).substr(0, 3).copy(language, 3);
    // Room for 3 bytes at the start, 4 of language, and the line with its zero unit at two bytes
    // each. The line "ahi" needs 3 + 4 + 8 = 15.
    std::vector<uint8_t> buffer(3 + 4 + 2 * (line.size() + 1));
    const char16_t zero = 0;
    if (BeginMessage(buffer, 0xB3) && AppendBytes(buffer, language, 4)
        && AppendWideCharsBigEndian(buffer, line.data(), line.size()) && AppendWideCharsBigEndian(buffer, &zero, 1))
        SendGameMessage(buffer);
}

// Finds the command word a typed line starts with and returns its letter and the rest of the line.
// Rows are tried in order and the first match wins, so their order matters when one word begins
// with another. A line without a command word gets the letter 'a' and is kept whole.
TypedChatCommand ParseTypedChatLine(std::u16string_view line)
{
    struct Row {
        int entry;
        char16_t letter;
    };
    static const std::vector<Row> rows = [] {
        std::vector<Row> r;
        // Entries 65 to 89 run from 'b' to 'z' in step; the three rows added after them lie
        // outside that run.
        for (int entry = 65; entry <= 89; ++entry)
            r.push_back({ entry, static_cast<char16_t>(u'b' + (entry - 65)) });
        r.push_back({ 92, u'z' });
        r.push_back({ 93, u'z' });
        r.push_back({ 90, u'A' });
        return r;
    }();
    for (const Row& row : rows) {
        const std::u16string word = GetChatString(row.entry);
        // A missing word (no table, no entry) is no command: it would match every line.
        if (word.size() < 2)
            continue;
        // The last unit of the table's word is left out of the comparison: of a word of five units
        // the line must match the first four, in either case.
        const size_t length = word.size() - 1;
        if (line.size() < length)
            continue;
        bool match = true;
        for (size_t i = 0; i < length && match; ++i)
            match = WideToLower(line[i]) == WideToLower(word[i]);
        if (!match)
            continue;
        std::u16string_view rest = line.substr(length);
        // One space between word and argument is dropped; further ones stay part of the argument.
        if (!rest.empty() && rest[0] == u' ')
            rest.remove_prefix(1);
        return { row.letter, std::u16string(rest) };
    }
    return { u'a', std::u16string(line) };
}

void SendChatText(std::u16string_view line)
{
    const TypedChatCommand command = ParseTypedChatLine(line);
    // The letter leads the text sent: a plain "hello" goes out as "ahello".
    SendChatLine(std::u16string(1, command.letter) + command.argument);
}

void OnChatTranslated(void* conversation, uint32_t, const char16_t* name, const char16_t* text)
{
    auto* window = static_cast<CChatConversationGump*>(conversation);
    // The answer can arrive after the window was closed, so the pointer is compared with the
    // current conversation before anything is read through it.
    if (window != GetChatConversation() || !window || !IsValidGump(window))
        return;
    const std::u16string_view who = name ? name : u"";
    const std::u16string_view said = text ? text : u"";
    // With neither a name nor a text there is nothing to show, and no blank line is added.
    if (who.empty() && said.empty())
        return;
    std::u16string line;
    line.reserve(who.size() + said.size() + 8);
    if (!who.empty()) {
        line.append(who);
        line.append(u": ");
    }
    line.append(said);
    // The line gets the plain text colour as a whole; the sender's kind and the span of the name
    // are not carried through the translation.
    window->AddColouredLine(line, ChatPixel(GetOptions().chatColorText), GetSpeechLanguage().c_str());
}
