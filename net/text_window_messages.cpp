/*
 * Turns server messages about books, bulletin boards, signs, tips, help text, profiles and web
 * addresses into windows, changed settings or a browser launch. RegisterTextWindowHandlers ties
 * the message ids to the handlers, which must happen before such messages can be dispatched here.
 * A handler reads its fields in the order they arrive through a CMessageReader, whose position is
 * the only parsing state, and then looks up the world object or open window concerned. The
 * anonymous helpers take that reader by reference, so each must leave it exactly behind its own
 * field. Text over a limit is cut or dropped while its bytes are still consumed, with an error
 * line in several of the handlers.
 */
#include "net/text_window_messages.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/wide_chars.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/text_popup_gump.h"
#include "gumps/social/bb_message_gump.h"
#include "gumps/social/book_gump.h"
#include "gumps/social/bulletin_board_gump.h"
#include "gumps/social/profile_gump.h"
#include "gumps/social/sign_gump.h"
#include "gumps/social/tips_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "platform/browser_launcher.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr size_t kBookTitleBytes = 60;
constexpr size_t kBookAuthorBytes = 30;
constexpr size_t kBoardNameBytes = 30;
constexpr size_t kBoardNameChars = 31;

// UTF-8 bytes (up to a NUL or their end) as at most `limit` characters.
std::u16string FromUtf8(std::span<const uint8_t> bytes, size_t limit)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.substr(0, text.find('\0'));
    // One unit more than the limit, zero-filled, leaves room for the terminator at which the
    // string constructor below stops.
    std::vector<char16_t> units(limit + 1, 0);
    Utf8ToWideBounded(units, text);
    return std::u16string(units.data());
}

// Bytes up to the first NUL, or all of them when there is none, since find then gives npos and
// substr takes the rest. The view points into the message, so a caller that needs the text longer,
// or needs a terminated string, copies it.
std::string_view AsText(std::span<const uint8_t> bytes)
{
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.substr(0, text.find('\0'));
}

// The text up to its NUL, or to the message's end when the NUL is missing; the position moves past both.
std::string_view ReadTextToNul(CMessageReader& reader)
{
    const std::span<const uint8_t> rest = reader.ReadBytes(reader.GetRemaining());
    const std::string_view all(reinterpret_cast<const char*>(rest.data()), rest.size());
    const size_t nul = all.find('\0');
    const std::string_view text = all.substr(0, nul);
    // The read above went to the message's end, so the position is taken back and then moved past
    // the text and its NUL. With 10 bytes left that start with "abc" and a NUL, it goes back 10
    // and forward min(10, 4) = 4. Without a NUL the sum is min(10, 11) = 10, which stays at the
    // end instead of passing it.
    reader.SetPosition(reader.GetPosition() - rest.size() + std::min(all.size(), text.size() + 1));
    return text;
}

// 16-bit big-endian units up to a zero unit or the message's end, keeping at most `limit`; the
// position moves past the zero unit. `cut` is set when units were left out.
std::u16string ReadUnitsToZero(CMessageReader& reader, size_t limit, bool& cut)
{
    std::u16string units;
    uint16_t unit = 0;
    // Units over the limit are still read, so that the next field starts behind the zero unit. A
    // single odd byte at the end is left unread. The cut flag is only set here and never cleared,
    // which lets one flag gather the result of several calls.
    while (reader.GetRemaining() >= 2 && reader.ReadUInt16(unit) && unit != 0) {
        if (units.size() < limit)
            units.push_back(static_cast<char16_t>(unit));
        else
            cut = true;
    }
    return units;
}

// The windows the bounds push out close as the player closes them: a right click deletes each (the
// player's own profile sends its changed text, a tip writes its check box).
void DeleteWindow(CGump* window) { delete window; }

// A byte length and that many bytes.
std::span<const uint8_t> ReadByteCounted(CMessageReader& reader) { return reader.ReadBytes(reader.Byte()); }
// A 16-bit length and that many bytes.
std::span<const uint8_t> ReadWordCounted(CMessageReader& reader) { return reader.ReadBytes(reader.UInt16()); }

void OpenOrUpdateBook(uint32_t serial, bool heldWhole, bool editable, uint16_t pageCount, std::string_view title,
    std::string_view author, int headerKind)
{
    CDynamicItem* book = FindObjectBySerial(serial);
    if (!book)
        return;
    // A book that is already open gets only the new title and author; its page count, editable
    // flag and header kind stay as they were when the window was made.
    if (CBookGump* open = FindBookGump(book)) {
        open->SetHeader(title, author);
        return;
    }
    (new CBookGump(0, 0, kBookFrameArt, book, title, author, pageCount, heldWhole, editable, headerKind))
        ->AddToParent(nullptr);
}

// Finds the window that shows a board, first by the container's own link and then by a search. The
// link alone is not enough: it may be empty, no longer valid, or belong to a window of another
// kind.
CBulletinBoardGump* BoardWindowOf(CDynamicItem* board)
{
    if (!board || !board->HasCellShift())
        return FindBulletinBoardGump(board);
    // The cast to CContainerItem is made only after HasCellShift has answered true; keep that
    // order, also in OpenBoard.
    CGump* window = static_cast<CContainerItem*>(board)->m_openGump;
    // IsValidGump has to come before the first call through the pointer.
    if (window && IsValidGump(window) && window->IsBulletinBoardGump())
        return static_cast<CBulletinBoardGump*>(window);
    return FindBulletinBoardGump(board);
}

void OpenBoard(CMessageReader& reader)
{
    const uint32_t serial = reader.UInt32();
    const std::u16string name = FromUtf8(reader.ReadBytes(kBoardNameBytes), kBoardNameChars);
    CDynamicItem* board = FindObjectBySerial(serial);
    // The board must already be in the world; for an unknown serial nothing is opened.
    if (!board)
        return;
    // A container another window shows (a backpack, a corpse) is no board: the board would take its
    // window's link and, on closing, its contents.
    if (board->HasCellShift()) {
        CGump* window = static_cast<CContainerItem*>(board)->m_openGump;
        if (window && IsValidGump(window) && !window->IsBulletinBoardGump()) {
            ReportError("HandleBulletinBoardMessage - 0x%08X is open in another window; no board opened\n", serial);
            return;
        }
    }
    // A board that is already open is raised and kept on screen instead of getting a second
    // window. Its name is not updated from the message.
    bool open = false;
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
        if (gump->IsBulletinBoardGump() && gump->ownerObject == board) {
            gump->BringToFront();
            gump->KeepOnScreen();
            open = true;
        }
    });
    if (!open)
        (new CBulletinBoardGump(board, name))->AddToParent(nullptr);
}

void AddSummary(CMessageReader& reader)
{
    const uint32_t boardSerial = reader.UInt32();
    const uint32_t messageSerial = reader.UInt32();
    const uint32_t parentSerial = reader.UInt32();
    // Each field is read in a statement of its own, because C++ does not fix the order in which
    // call arguments are evaluated and the reads depend on their order.
    const std::u16string poster = FromUtf8(ReadByteCounted(reader), kBoardAuthorChars);
    const std::u16string subject = FromUtf8(ReadByteCounted(reader), kBoardSubjectChars);
    const std::u16string time = FromUtf8(ReadByteCounted(reader), kBoardTimeChars);
    CDynamicItem* board = FindObjectBySerial(boardSerial);
    CDynamicItem* message = FindObjectBySerial(messageSerial);
    if (!board || !message)
        return;
    // This only reports; the line is still added below, but with no parent, so a message never
    // becomes its own parent.
    if (parentSerial == messageSerial)
        ReportError("HandleBulletinBoardMessage - message 0x%08X answers itself; shown as a thread\n", messageSerial);
    // Without an open window for the board the summary is dropped.
    if (CBulletinBoardGump* window = BoardWindowOf(board)) {
        // The parent is null in three cases: serial 0, the message's own serial, or a serial that
        // is not in the world.
        CDynamicItem* parent = parentSerial && parentSerial != messageSerial ? FindObjectBySerial(parentSerial) : nullptr;
        window->AddMessageLine(message, parent, poster, subject, time);
    }
}

void ShowWholeMessage(CMessageReader& reader)
{
    const uint32_t boardSerial = reader.UInt32();
    const uint32_t messageSerial = reader.UInt32();
    const std::u16string poster = FromUtf8(ReadByteCounted(reader), kBoardAuthorChars);
    const std::u16string subject = FromUtf8(ReadByteCounted(reader), kBoardSubjectChars);
    const std::u16string time = FromUtf8(ReadByteCounted(reader), kBoardTimeChars);
    // These two values, and the counted list of 4-byte entries after them, are not used, but they
    // must be read to reach the line count. A count of 3 skips 12 bytes.
    reader.UInt16();
    reader.UInt16();
    const uint8_t pairs = reader.Byte();
    reader.ReadBytes(static_cast<size_t>(pairs) * 4);
    const uint8_t lineCount = reader.Byte();
    // Any answer ends the wait, also one for a message that is gone: the next can be asked for.
    CBulletinBoardGump* asker = BoardWindowOf(FindObjectBySerial(boardSerial));
    // The serial being answered is copied from the board's window before the request is cleared,
    // and goes into the message window made below.
    const uint32_t replyTo = asker ? asker->pendingReplyTo : 0;
    ClearBoardMessageRequest();
    CDynamicItem* item = FindObjectBySerial(messageSerial);
    if (!item)
        return;
    // A second answer for the same message takes the place of its open window.
    for (CGump* shown : item->m_attachedGumps)
        if (shown && IsValidGump(shown) && shown->IsBulletinBoardMessageGump()
            && !static_cast<CBBMsgGump*>(shown)->IsNewPost()) {
            // The loop ends right after the deletion, because deleting a window may change the
            // list being walked. Windows for a new post are passed over, so text the player is
            // writing is not lost.
            delete shown;
            break;
        }
    auto* window = new CBBMsgGump(item, replyTo, poster, subject, time, false);
    int dropped = 0;
    // The line count is only an upper bound; the loop also ends when the message runs out of
    // bytes.
    for (int i = 0; i < lineCount && reader.GetRemaining() > 0; ++i) {
        const std::span<const uint8_t> bytes = ReadByteCounted(reader);
        // The counted length includes one closing byte that is not text: a length of 6 gives 5
        // bytes. The empty case is tested first because size() - 1 would wrap round to a huge
        // value at 0.
        const std::span<const uint8_t> text = bytes.empty() ? bytes : bytes.first(bytes.size() - 1);
        if (i < kBoardBodyMaxLines)
            window->AddBodyLine(FromUtf8(text, kBoardBodyLineChars));
        else
            ++dropped;
    }
    if (dropped)
        ReportError("HandleBulletinBoardMessage - message 0x%08X: %d body lines past %d dropped\n", messageSerial,
            dropped, kBoardBodyMaxLines);
    window->Redraw();
    window->PlaceBeside(asker);
    window->AddToParent(nullptr);
}

} // namespace

// The older header has fixed-width text fields, hence the check of the whole length before
// anything is read.
void HandleBookHeaderMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Book header"))
        return;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const bool heldWhole = reader.Byte() != 0;
    const bool editable = reader.Byte() != 0;
    const uint16_t pages = reader.UInt16();
    // A title that fills all 60 bytes without a NUL is kept whole, as AsText then stops at the
    // field's end.
    const std::string title(AsText(reader.ReadBytes(kBookTitleBytes)));
    const std::string author(AsText(reader.ReadBytes(kBookAuthorBytes)));
    OpenOrUpdateBook(serial, heldWhole, editable, pages, title, author, kBookHeaderOld);
}

// Carries the same fields as the older header, except that both texts come with a 16-bit length in
// front. Both handlers end in OpenOrUpdateBook and differ there only in the header kind.
void HandleBookHeaderNewMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const bool heldWhole = reader.Byte() != 0;
    const bool editable = reader.Byte() != 0;
    const uint16_t pages = reader.UInt16();
    const std::string title(AsText(ReadWordCounted(reader)));
    const std::string author(AsText(ReadWordCounted(reader)));
    OpenOrUpdateBook(serial, heldWhole, editable, pages, title, author, kBookHeaderNew);
}

void HandleBookPagesMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t entries = reader.UInt16();
    CBookGump* book = FindBookGump(FindObjectBySerial(serial));
    // Pages are taken only for a book window that is open and has no parent; otherwise the whole
    // message is ignored.
    if (!book || book->parent)
        return;
    int outside = 0, extraLines = 0, longLines = 0;
    for (int entry = 0; entry < entries && reader.GetRemaining() > 0; ++entry) {
        const uint16_t pageNumber = reader.UInt16();
        const uint16_t lineCount = reader.UInt16();
        // When the message ends inside an entry's two header words, the values read cannot be
        // relied on, so no page is stored from them.
        if (reader.HasOverrun())
            break;
        std::vector<std::u16string> lines;
        for (int i = 0; i < lineCount && reader.GetRemaining() > 0; ++i) {
            const std::string_view text = ReadTextToNul(reader);
            // Surplus lines are read before they are skipped, since the next entry begins only
            // after the last of them.
            if (i >= kBookMaxLines) {
                ++extraLines;
                continue;
            }
            // UTF-8 never needs more UTF-16 units than it has bytes, so this buffer takes the
            // whole line. The limit is applied after the conversion because it counts characters,
            // not bytes, and so that cut lines can be counted for the report.
            std::vector<char16_t> units(text.size() + 1, 0);
            Utf8ToWideBounded(units, text);
            std::u16string line(units.data());
            if (line.size() > static_cast<size_t>(kBookMaxLineChars)) {
                ++longLines;
                line.resize(kBookMaxLineChars);
            }
            lines.push_back(std::move(line));
        }
        // A page sent with no lines is stored too, with an empty list. A page number the book does
        // not accept is counted, and the loop goes on with the next entry.
        if (!book->StorePage(pageNumber, lines)) {
            ++outside;
            continue;
        }
        // A book held whole is redrawn only when the stored page is showing; any other book is
        // redrawn after each stored page.
        if (!book->HeldWhole() || book->IsVisiblePage(pageNumber))
            book->Render();
    }
    // One line sums up the whole message, so a bad book does not produce a report for every page
    // or line.
    if (outside || extraLines || longLines)
        ReportError("HandleBookPagesMessage - book 0x%08X: %d pages outside the book, %d lines past %d, %d lines cut to "
                    "%d characters\n",
            serial, outside, extraLines, kBookMaxLines, longLines, kBookMaxLineChars);
}

// Serves two message ids; both bytes are read and dropped, and nothing changes.
void HandleReserved69Message(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    reader.Byte();
    reader.Byte();
}

void HandleBulletinBoardMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    // The first byte picks the action, and the same reader passes on, so the helper starts at the
    // byte after it. Other values are ignored.
    switch (reader.Byte()) {
    case 0:
        OpenBoard(reader);
        break;
    case 1:
        AddSummary(reader);
        break;
    case 2:
        ShowWholeMessage(reader);
        break;
    default:
        break;
    }
}

void HandleSignGumpMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t art = reader.UInt16();
    const std::string first(AsText(ReadWordCounted(reader)));
    const std::string text(AsText(ReadWordCounted(reader)));
    // Serial 0 is not looked up. The window is then made with a null object and is known only by
    // its entry among the server windows.
    CDynamicItem* sign = serial ? FindObjectBySerial(serial) : nullptr;
    // A sign whose object is in the world and already has a window keeps that window, and the new
    // texts are dropped.
    if (sign && FindSignGump(sign))
        return;
    // A sign without an object (serial 0, or one not in the world) sent again under its serial is
    // shown anew in the old one's place.
    if (CGump* open = FindServerWindow(ServerWindowKind::kSign, serial))
        delete open;
    auto* window = new CSignGump(100, 100, art, first, text, sign);
    window->AddToParent(nullptr);
    // Registering the window under its serial is what lets the next message with that serial find
    // and replace it. DeleteWindow is handed over as the way to close windows pushed out by the
    // bounds.
    AdmitServerWindow(ServerWindowKind::kSign, serial, window, DeleteWindow);
}

void HandleOpenWebPageMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    // The text ends at the first NUL, so the string that is checked is exactly the one c_str()
    // later hands to the browser.
    const std::string address(AsText(reader.ReadBytes(reader.GetRemaining())));
    // A server names web pages only: any other address could start a program on the player's machine.
    // One the browser launcher would refuse does not take the player out of full screen either.
    if (const platform::WebAddressCheck check = platform::CheckWebAddress(address);
        check != platform::WebAddressCheck::kAllowed) {
        // The report gives the length and the reason, not the address itself.
        ReportError("HandleOpenWebPageMessage - refused an address of %zu bytes: %s\n", address.size(),
            platform::DescribeWebAddressCheck(check));
        return;
    }
    LeaveFullScreenIfActive();
    OpenUrlInBrowser(address.c_str());
}

// The type decides both the window and the setting. Type 0 opens a window and stores the number as
// the last tip, type 1 opens none and stores it as the current version, and any other type opens a
// window and stores nothing.
void HandleTipNoticeMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t type = reader.Byte();
    const int32_t number = static_cast<int32_t>(reader.UInt32());
    const uint16_t length = reader.UInt16();
    const std::span<const uint8_t> bytes = reader.ReadBytes(length);
    std::vector<std::string> lines;
    // A length of 0 or 1 leaves the list of lines empty.
    if (length > 1) {
        bool cut = false;
        lines = BreakTipText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), cut);
        if (cut)
            ReportError("HandleTipNoticeMessage - text past %d lines dropped\n", kTipMaxLines);
    }
    if (type != 1)
        AdmitServerWindow(ServerWindowKind::kTipNotice, 0, new CTipsGump(200, 100, lines, type == 0), DeleteWindow);
    // The number is signed from here on: 0xFFFFFFFF on the wire is written as -1.
    const std::string value = std::to_string(number);
    if (type == 0) {
        // The value is changed in memory and in the settings file together, so the two stay in
        // step.
        GetOptions().lastTip = number;
        WriteConfigKey(kCfgLastTip, value, 0);
    } else if (type == 1) {
        GetOptions().currentVer = number;
        WriteConfigKey(kCfgCurrentVer, value, 0);
    }
}

void HandleHelpTextMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    std::u16string text;
    uint16_t unit = 0;
    // The units are read to the message's end and cut at the first zero unit afterwards; a missing
    // zero keeps them all.
    while (reader.GetRemaining() >= 2 && reader.ReadUInt16(unit))
        text.push_back(static_cast<char16_t>(unit));
    text = text.substr(0, text.find(u'\0'));
    if (!FindObjectBySerial(serial))
        return;
    DetectNonEnglishSystem();
    const ConfigOptions& options = GetOptions();
    if (!options.popupHelpEnabled)
        return;
    // At most one help popup is replaced here: a persistent one stays and the new text is dropped,
    // any other is deleted first.
    if (CGump* old = HelpTextPopupGump(); old && IsValidGump(old)) {
        if (GetHelpWindowSettings().persistent)
            return;
        delete old;
    }
    int x = 0, y = 0;
    GetMouseHotSpot(x, y);
    auto* popup = new CTextPopupGump(x, y, kHelpPopupWidth, kHelpPopupHeight, text);
    // Moving by half the width and height puts the popup's middle at the mouse spot; a sticky one
    // keeps the spot as its starting position.
    if (!GetHelpWindowSettings().sticky)
        popup->MoveBy(-kHelpPopupWidth / 2, -kHelpPopupHeight / 2, false);
}

void HandleProfileMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const std::string_view header = ReadTextToNul(reader);
    // The header is only measured here and passed on at full length. The same flag then goes
    // through both reads below, so one report covers all three texts.
    bool cut = header.size() > kProfileTextChars;
    const std::u16string footer = ReadUnitsToZero(reader, kProfileTextChars, cut);
    const std::u16string profile = ReadUnitsToZero(reader, kProfileTextChars, cut);
    if (cut)
        ReportError("HandleProfileMessage - 0x%08X: texts cut to %zu characters\n", serial, kProfileTextChars);
    // An open profile is only brought back on screen; the texts just read are not put into it, so
    // changes the player has typed there remain.
    if (CProfileGump* open = FindProfileGump(serial)) {
        open->KeepOnScreen();
        return;
    }
    const CPlayerMobile* player = GetPlayer();
    // Before there is a player object, the session's serial decides whether the profile is the
    // player's own.
    const uint32_t own = player ? player->GetSerial() : GetSession().playerSerial;
    AdmitServerWindow(
        ServerWindowKind::kProfile, serial, new CProfileGump(header, footer, profile, serial == own, serial), DeleteWindow);
}

void RegisterTextWindowHandlers()
{
    RegisterMessageHandler(0x66, HandleBookPagesMessage);
    RegisterMessageHandler(0x69, HandleReserved69Message);
    RegisterMessageHandler(0x6A, HandleReserved69Message);
    RegisterMessageHandler(0x71, HandleBulletinBoardMessage);
    RegisterMessageHandler(0x8B, HandleSignGumpMessage);
    RegisterMessageHandler(0x93, HandleBookHeaderMessage);
    RegisterMessageHandler(0xA5, HandleOpenWebPageMessage);
    RegisterMessageHandler(0xA6, HandleTipNoticeMessage);
    RegisterMessageHandler(0xB7, HandleHelpTextMessage);
    RegisterMessageHandler(0xB8, HandleProfileMessage);
    RegisterMessageHandler(0xD4, HandleBookHeaderNewMessage);
}
