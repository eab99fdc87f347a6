/*
 * Shows the stored messages in a list window and one message in a reading window, and turns their
 * buttons into service commands, changes to the message store and follow-up windows. Reply,
 * forward and read need the message body: if it is not loaded, the request is noted in the shared
 * pending-action state and the body is asked for. Deletions first open a notice, and its answer
 * comes back through OnDialogResult. Messages are remembered by id across that wait and looked up
 * again before use, because their table indexes can change. One window of each kind is registered
 * at a time, and a new one deletes its predecessor before taking the slot.
 */
#include "comms/messenger_messages.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "audio/sound_effects.h"
#include "comms/messenger_addresses.h"
#include "comms/messenger_compose.h"
#include "comms/messenger_lists.h"
#include "comms/messenger_notices.h"
#include "comms/gm_link_protocol.h"
#include "comms/messenger_store.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/paperdoll_gump.h"

namespace {

// These pointers do not own the windows. Other code goes through MessengerMessagesWindow and
// MessengerReadWindow, which also check that the gump is still valid.
CMessengerMessagesGump* g_messages = nullptr;
CMessengerReadGump* g_read = nullptr;

// The notices are centred with the literal halves 130 and 95, so a new size here needs new offsets
// in AskToDelete and in the Read window's OnCommand.
constexpr int kNoticeWidth = 260;
constexpr int kNoticeHeight = 190;
constexpr int32_t kReceivedBodyFlags = 2;
constexpr int32_t kSentBodyFlags = 66;
constexpr int32_t kBodyColour = 1;

std::u16string Decimal(int32_t value)
{
    // The text holds only digits and perhaps a minus sign, so widening it character by character
    // is exact: 120 becomes u"120".
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Commands of both windows.
enum : int {
    // The values serve as button ids and as the commands OnCommand receives. Reply and forward are
    // also stored as the pending action while a body is awaited.
    kReply = 7,
    kDeleteMessage = 8,
    kDeleteCard = 9,
    kForward = 10,
    kNew = 12,
    kAddresses = 13,
};

// There is one pending state for both windows, so a second request replaces the action of the
// first. Exactly one of the two asker flags is set, which lets the Read window withdraw its own
// request without touching one made by Messages.
void RequestBody(const MessengerMessage& message, int action, bool byMessages)
{
    PendingBodyActionState& pending = PendingBodyAction();
    pending.action = action;
    pending.askedByMessages = byMessages;
    pending.askedByRead = !byMessages;
    SendGmsCommand(6, Decimal(message.id).c_str());
}

// At most one of the two indexes is set and the other stays -1. Forwarding row 3, for example,
// passes reply -1 and forward 3.
void OpenComposeOver(const CGump* over, int index, int action, int offset)
{
    const int reply = action == kReply ? index : -1;
    const int forward = action == kForward ? index : -1;
    new CMessengerComposeGump(
        const_cast<CGump*>(over), over->x + offset, over->y + offset, over->width, over->height, -1, reply, forward);
}

std::u16string CardQuestion(std::u16string_view name)
{
    return u"This will permanently delete the greeting card you gave " + std::u16string(name)
        + u". Are you sure you want to do this?";
}

} // namespace

CMessengerMessagesGump* MessengerMessagesWindow() { return g_messages && IsValidGump(g_messages) ? g_messages : nullptr; }
CMessengerReadGump* MessengerReadWindow() { return g_read && IsValidGump(g_read) ? g_read : nullptr; }

// An unknown id sends nothing, so answering two open questions about the same message deletes it
// once. The closing refresh lays out the open windows again, so callers must not rely on table
// indexes from before the call.
void DeleteMessengerMessageById(int32_t id)
{
    const int index = FindMessengerMessageById(id);
    if (index < 0)
        return;
    SendGmsCommand(8, Decimal(id).c_str());
    RemoveMessengerMessage(index);
    RefreshMessengerWindows();
}

void DeleteMessengerCardOfMessageId(int32_t id)
{
    const int index = FindMessengerMessageById(id);
    // An id that is not found gives index -1, and the null result for it ends the function before
    // any command is sent.
    const MessengerMessage* message = GetMessengerMessage(index);
    if (!message)
        return;
    const std::u16string from = message->fromAddress;
    for (int i = 0; i < MessengerAddressCount(); ++i) {
        const MessengerAddress* entry = GetMessengerAddress(i);
        if (entry->address == from) {
            // The entry is formatted for the command before it is removed, and the loop ends at
            // once, so neither the entry pointer nor the shifted count is used afterwards. Only
            // the first entry with the sender's address goes.
            SendGmsCommand(5, FormatMessengerAddressEntry(*entry).c_str());
            RemoveMessengerAddress(i);
            break;
        }
    }
    // The message goes even when the sender was not in the address book. No command 8 is sent for
    // it here; both dialog handlers follow up with command 9, which asks for the message list.
    RemoveMessengerMessage(FindMessengerMessageById(id));
    RefreshMessengerWindows();
}

// ---- Messages window ------------------------------------------------------------------------------

CMessengerMessagesGump::CMessengerMessagesGump(int px, int py, int w, int h)
    : CMessengerGump(0)
{
    debugName = "messenger messages gump";
    // The old window must go before g_messages is set: its destructor closes the compose, Read and
    // address windows, resets the pending action and sends command 13, all of which would
    // otherwise hit the new window's session.
    if (CMessengerMessagesGump* old = MessengerMessagesWindow())
        delete old;
    g_messages = this;
    PendingBodyAction() = {};
    x = px;
    y = py;
    CreateIconFrame();
    title = u"Messages";
    messageList = new CMessengerMessageListGump(this);
    AddStandardButton(kMinimiseButton, 0);
    AddStandardButton(kCloseButton, 0);
    AddStandardButton(kResizeGrip, 0);
    AddStandardButton(kNew, 1);
    AddStandardButton(kReply, 6);
    AddStandardButton(kDeleteCard, 7);
    AddStandardButton(kForward, 8);
    AddStandardButton(kDeleteMessage, 9);
    AddStandardButton(kAddresses, 5);
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    ApplySize(w, h, true);
    AddToParent(nullptr);
    PlaySound(kRestoreSound, 0, 0, 0, 0, 0);
}

CMessengerMessagesGump::~CMessengerMessagesGump()
{
    // Unregistering comes first, so lookups made while the other windows close no longer find this
    // one.
    if (g_messages == this)
        g_messages = nullptr;
    PendingBodyAction() = {};
    if (CGump* compose = MessengerComposeWindow())
        delete compose;
    if (CGump* read = MessengerReadWindow())
        delete read;
    if (CGump* book = MessengerAddressesWindow())
        delete book;
    if (CGump* picker = MessengerAddressPicker())
        delete picker;
    SendGmsCommand(13, u"");
}

// The selection can outlive the list it was made on, so the index is checked against the store.
// For a range this is the row where the selection began, not necessarily the lowest.
int CMessengerMessagesGump::SelectedIndex() const
{
    if (!messageList || !IsValidGump(messageList))
        return -1;
    const int index = messageList->selectionStart;
    return GetMessengerMessage(index) ? index : -1;
}

void CMessengerMessagesGump::ActOnSelection(int action)
{
    const int index = SelectedIndex();
    const MessengerMessage* message = GetMessengerMessage(index);
    if (!message)
        return;
    // Without the body no window opens yet; the action is kept with the request. With it, the Read
    // window takes this window's exact place, while compose is shifted by 5 pixels.
    if (!message->bodyLoaded) {
        RequestBody(*message, action, true);
        return;
    }
    if (action == kMessengerReadCommand)
        new CMessengerReadGump(this, x, y, width, height, index);
    else
        OpenComposeOver(this, index, action, 5);
}

// Records the ids of the selected messages under a fresh question number and gives the notice the
// same number, so that its answer finds exactly those messages even if several questions are open.
void CMessengerMessagesGump::AskToDelete(int command)
{
    int first = 0, last = 0;
    if (!messageList || !messageList->SelectionRange(first, last) || !GetMessengerMessage(first))
        return;
    // Questions whose notice is gone (cancelled) are forgotten; the list stays as long as the
    // questions open at once.
    std::erase_if(questions_, [this](const DeleteQuestion& question) {
        for (CGump* child = firstChild; child; child = child->next)
            if (const auto* notice = dynamic_cast<const CMessengerNoticeGump*>(child);
                notice && notice->resultIndex == question.number)
                return false;
        return true;
    });
    DeleteQuestion question;
    question.number = nextQuestion_;
    // Numbers run from 1 to INT32_MAX and then start again at 1, which avoids signed overflow and
    // never hands out 0, the default.
    nextQuestion_ = nextQuestion_ == INT32_MAX ? 1 : nextQuestion_ + 1;
    // Rows that no longer name a stored message are skipped, so there may be fewer ids than rows.
    // The wording still follows the range: rows 2 to 4 ask about "these messages", row 2 alone
    // about "this message".
    for (int i = first; i <= last; ++i)
        if (const MessengerMessage* m = GetMessengerMessage(i))
            question.ids.push_back(m->id);
    const bool range = first != last;
    int code = 0;
    std::u16string text;
    if (command == kDeleteMessage) {
        code = range ? kDialogDeleteMessages : kDialogDeleteMessage;
        text = range ? u"Are you sure you want to delete these messages?" : u"Are you sure you want to delete this message?";
    } else {
        code = range ? kDialogDeleteCards : kDialogDeleteCard;
        text = range ? std::u16string(u"This will permanently delete all of these greeting cards")
                + u". Are you sure you want to do this?"
                     : CardQuestion(GetMessengerMessage(first)->fromName);
    }
    // Centres the notice: in a 400 x 400 window it starts at 70, 105.
    auto* notice = new CMessengerNoticeGump(
        this, width / 2 - 130, height / 2 - 95, kNoticeWidth, kNoticeHeight, code, text, 0);
    notice->resultIndex = question.number;
    questions_.push_back(std::move(question));
}

void CMessengerMessagesGump::OnCommand(int command)
{
    switch (command) {
    case kNew:
        new CMessengerComposeGump(this, x + 5, y + 5, width, height, -1, -1, -1);
        break;
    case kReply:
    case kForward:
    case kMessengerReadCommand:
        ActOnSelection(command);
        break;
    case kDeleteMessage:
    case kDeleteCard:
        AskToDelete(command);
        break;
    case kAddresses:
        // The address book gets half the size and is centred over this window: from 120, 90 at 400
        // x 400 it opens at 220, 190 at 200 x 200.
        new CMessengerAddressesGump(this, x + width / 4, y + height / 4, width / 2, height / 2);
        break;
    default:
        break;
    }
}

bool CMessengerMessagesGump::OnDialogResult(int code, const char16_t*, int index)
{
    std::vector<int32_t> ids;
    const auto asked = std::find_if(
        questions_.begin(), questions_.end(), [index](const DeleteQuestion& q) { return q.number == index; });
    // The ids are moved out and the question is erased before anything is deleted, whatever the
    // answer was. An unknown number leaves the ids empty, so the loops below delete nothing.
    if (asked != questions_.end()) {
        ids = std::move(asked->ids);
        questions_.erase(asked);
    }
    if (code == kDialogDeleteMessage || code == kDialogDeleteMessages) {
        for (int32_t id : ids)
            DeleteMessengerMessageById(id);
        // The old indexes may name other messages after the removals, so the selection is dropped
        // before the final Relayout.
        if (messageList)
            messageList->selectionStart = messageList->selectionEnd = -1;
    } else if (code == kDialogDeleteCard || code == kDialogDeleteCards) {
        for (int32_t id : ids)
            DeleteMessengerCardOfMessageId(id);
        // Sent once after the whole batch rather than for each card.
        SendGmsCommand(9, u"");
        if (messageList)
            messageList->selectionStart = messageList->selectionEnd = -1;
    }
    Relayout(width, height);
    return true;
}

void CMessengerMessagesGump::UpdateButtons()
{
    // While a compose window is open, writing, replying and forwarding are disabled, but deleting
    // still depends only on the selection.
    const bool composing = MessengerComposeWindow() != nullptr;
    const bool selection = SelectedIndex() >= 0;
    SetButtonEnabled(kReply, !composing && selection);
    SetButtonEnabled(kForward, !composing && selection);
    SetButtonEnabled(kDeleteMessage, selection);
    SetButtonEnabled(kDeleteCard, selection);
    SetButtonEnabled(kNew, !composing);
}

// ---- Read window ----------------------------------------------------------------------------------------

CMessengerReadGump::CMessengerReadGump(CGump*, int px, int py, int w, int h, int index)
    : CMessengerGump(0)
    , messageIndex(index)
{
    debugName = "messenger read gump";
    // Deleted before g_read is set, so the old destructor clears only its own registration and
    // flag.
    if (CMessengerReadGump* old = MessengerReadWindow())
        delete old;
    g_read = this;
    PendingBodyAction().askedByRead = false;
    x = px;
    y = py;
    CreateIconFrame();
    title = u"Read Message";
    MessengerMessage* message = GetMessengerMessage(index);
    showTo = showFrom = showDate = showSubject = true;
    // A non-empty toName marks a sent message. A received one has none and shows the account's own
    // name instead; the same test picks the body flags below.
    toText = message && !message->toName.empty() ? message->toName : MessengerAccountName();
    if (message) {
        messageId = message->id;
        fromText = message->fromName;
        dateText = message->date;
        subjectText = message->subject;
    }
    const bool sent = message && !message->toName.empty();
    bodyView = new CRichTextGump(this, 0, sent ? kSentBodyFlags : kReceivedBodyFlags, 0, 1);
    bodyView->placeholder = false;
    // A message that is gone or has no body gives an empty view rather than a failure.
    bodyView->SetText(message && message->body ? std::u16string_view(*message->body) : std::u16string_view {}, kBodyColour);
    AddStandardButton(kMinimiseButton, 0);
    AddStandardButton(kCloseButton, 0);
    AddStandardButton(kResizeGrip, 0);
    AddStandardButton(kReply, 1);
    AddStandardButton(kForward, 3);
    AddStandardButton(kDeleteMessage, 4);
    AddStandardButton(kDeleteCard, 5);
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    ApplySize(w, h, false);
    AddToParent(nullptr);
    // Marking as read comes last, when the window is registered and built, because the refresh
    // lays this window out too. For id 57 the command text is "57 1".
    if (message) {
        message->read = 1;
        SendGmsCommand(14, (Decimal(message->id) + u" 1").c_str());
        RefreshMessengerWindows();
    }
}

CMessengerReadGump::~CMessengerReadGump()
{
    if (g_read == this)
        g_read = nullptr;
    // Only this window's flag is cleared, so a body requested by the Messages window stays
    // pending.
    PendingBodyAction().askedByRead = false;
}

// messageIndex is the place at opening time; later work must use this lookup.
int CMessengerReadGump::CurrentIndex() const { return FindMessengerMessageById(messageId); }

void CMessengerReadGump::OnCommand(int command)
{
    const int index = CurrentIndex();
    const MessengerMessage* message = GetMessengerMessage(index);
    switch (command) {
    case kReply:
    case kForward:
        if (!message)
            break;
        if (!message->bodyLoaded)
            RequestBody(*message, command, false);
        else
            OpenComposeOver(this, index, command, 5);
        break;
    case kDeleteMessage:
        new CMessengerNoticeGump(this, width / 2 - 130, height / 2 - 95, kNoticeWidth, kNoticeHeight,
            kDialogDeleteMessage, u"Are you sure you want to delete this message?", 0);
        break;
    case kDeleteCard:
        // If the message has left the store meanwhile, the name kept from opening fills the
        // question.
        new CMessengerNoticeGump(this, width / 2 - 130, height / 2 - 95, kNoticeWidth, kNoticeHeight, kDialogDeleteCard,
            CardQuestion(message ? std::u16string_view(message->fromName) : std::u16string_view(fromText)), 0);
        break;
    default:
        break;
    }
}

// Returns false once the window has deleted itself and true while it still exists. The deletion is
// the last step because the delete helpers refresh this window as well, and no member may be
// touched after it.
bool CMessengerReadGump::OnDialogResult(int code, const char16_t*, int)
{
    // The message is found by its id: a list that arrived meanwhile may have renumbered the table.
    if (code == kDialogDeleteMessage) {
        DeleteMessengerMessageById(messageId);
    } else if (code == kDialogDeleteCard) {
        DeleteMessengerCardOfMessageId(messageId);
        SendGmsCommand(9, u"");
    } else {
        return true;
    }
    if (CMessengerMessagesGump* messages = MessengerMessagesWindow())
        messages->Relayout(messages->width, messages->height);
    delete this;
    return false;
}

void CMessengerReadGump::UpdateButtons()
{
    const bool composing = MessengerComposeWindow() != nullptr;
    SetButtonEnabled(kReply, !composing);
    SetButtonEnabled(kForward, !composing);
}

// ---- Opening ------------------------------------------------------------------------------------------------

void OpenMessengerMessages()
{
    // Sent even when the window is already open, so reopening also refreshes the list.
    SendGmsCommand(9, u"");
    if (CMessengerMessagesGump* window = MessengerMessagesWindow()) {
        if (window->minimised)
            window->Restore();
        window->BringToFront();
        return;
    }
    const SavedWindowPlace& saved = GetDesktopSavedPlaces().messengerMessages;
    if (!saved.known) {
        new CMessengerMessagesGump(120, 90, 400, 400);
        return;
    }
    // A window saved minimised was saved at its icon's place: the icon goes back there, and the
    // window opens at the usual place when it is restored.
    const bool icon = saved.minimised != 0;
    // The saved size applies in both cases, only the position differs: an icon saved at 10, 20
    // opens at 120, 90, is minimised, and then moves to 10, 20.
    auto* window = new CMessengerMessagesGump(icon ? 120 : saved.x, icon ? 90 : saved.y, saved.width, saved.height);
    if (icon && IsValidGump(window)) {
        window->Minimise();
        window->MoveTo(saved.x, saved.y, true);
    }
}

CGump* GetMessengerMessagesGump() { return MessengerMessagesWindow(); }
CGump* GetMessengerReadGump() { return MessengerReadWindow(); }

void OpenMessengerReadGump(CGump* over, int index)
{
    // The place and size are read before the constructor runs, so the window passed in may be the
    // current Read window, which that constructor deletes.
    if (over && IsValidGump(over))
        new CMessengerReadGump(over, over->x, over->y, over->width, over->height, index);
}

// Paperdolls are only flagged for redrawing, while the Messages, Read and compose windows are laid
// out again at their present size. The casts give the list one element type, and a closed window
// stays null and is skipped.
void RefreshMessengerWindows()
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (gump->IsPaperdollGump())
            static_cast<CPaperdollGump*>(gump)->SetNeedsRedraw();
    });
    for (CMessengerGump* window : { static_cast<CMessengerGump*>(MessengerMessagesWindow()),
             static_cast<CMessengerGump*>(MessengerReadWindow()), static_cast<CMessengerGump*>(MessengerComposeWindow()) })
        if (window)
            window->Relayout(window->width, window->height);
}
