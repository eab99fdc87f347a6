/*
 * Builds outgoing mails in two kinds of window and sends them over the messenger link. Both kinds
 * share g_compose, so opening either one deletes the other, and both pass their commands and
 * dialog answers to the same helpers. A press on the recipient field opens the picker, whose
 * choice returns as a dialog result and is kept as an address, not an index. Send then looks that
 * address up again, builds the header lines and body as one text, and closes the window only if
 * the link accepted it.
 */
#include "comms/messenger_compose.h"

#include <algorithm>

#include "app/session.h"
#include "comms/messenger_addresses.h"
#include "comms/messenger_lists.h"
#include "comms/messenger_messages.h"
#include "comms/messenger_notices.h"
#include "comms/gm_link_protocol.h"
#include "comms/messenger_store.h"
#include "gump/html_document.h"
#include "gump/rich_text_gump.h"

namespace {

// Typed as the common base because it points to a compose window or a mail form, whichever is
// open.
CMessengerGump* g_compose = nullptr;
CMessengerAddressPickerGump* g_picker = nullptr;

enum : int {
    kCancel = 4,
    kSend = 6,
    kToggleQuote = 14,
    kRecipientPressed = 50,
};

constexpr int32_t kRecipientFlags = 823;
constexpr int32_t kSubjectFlags = 309;
// The fixed variants differ from the editable ones by 2: 311 is 309 + 2, and the fixed body's 2 is
// the quoting body's 0 + 2. The mail form picks them when its caller does not allow editing.
constexpr int32_t kFixedSubjectFlags = 311;
constexpr int32_t kBodyFlags = 64;
constexpr int32_t kQuotingBodyFlags = 0;
constexpr int32_t kFixedBodyFlags = 2;
constexpr int32_t kTextColour = 1;
constexpr int kNoticeWidth = 260;
constexpr int kNoticeHeight = 190;

// Decimal digits are plain ASCII, so copying each char into a char16_t is enough: 42 becomes
// u"42".
std::u16string Decimal(int32_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Header fields are one line each: a line break in a name or subject would start a header of its
// own in the recipient's mail (a forged "From:").
std::u16string HeaderField(std::u16string_view text)
{
    std::u16string out(text);
    std::replace_if(out.begin(), out.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    return out;
}

// The address kept for a window's recipient: the entry's own address, none for an index outside the
// book.
std::optional<std::u16string> AddressAt(int index)
{
    const MessengerAddress* entry = GetMessengerAddress(index);
    return entry ? std::optional<std::u16string>(entry->address) : std::nullopt;
}

// Searches the book on each call, so the index is good only until the book changes; -1 when no
// address is kept.
int IndexOf(const std::optional<std::u16string>& address) { return address ? FindMessengerAddress(*address) : -1; }

// An index outside the book, such as the -1 of a mail without a recipient, shows the prompt to
// pick one.
std::u16string DisplayTextOf(int index)
{
    const MessengerAddress* entry = GetMessengerAddress(index);
    return entry ? MessengerAddressDisplayText(*entry) : std::u16string(kRecipientPrompt);
}

// The FROM line for a recipient: service entries get the account name.
std::u16string SenderTextFor(int index)
{
    const MessengerAddress* entry = GetMessengerAddress(index);
    return entry && entry->flag ? MessengerAccountName() : MessengerSenderDisplayName();
}

CRichTextGump* MakeView(CGump* window, int command, int32_t flags, std::u16string_view text, bool placeholder)
{
    auto* view = new CRichTextGump(window, command, flags, 1, 1);
    view->SetText(text, kTextColour);
    view->placeholder = placeholder;
    return view;
}

// The subject as typed: the placeholder counts as no subject.
std::u16string SubjectOf(const CRichTextGump* field)
{
    const std::u16string subject = FirstRunText(field);
    return subject == kSubjectPlaceholder ? std::u16string() : HeaderField(subject);
}

// Compares with the whole placeholder, its final line break included. Any other text counts as
// written, an empty one too.
bool BodyWritten(const CRichTextGump* body) { return FirstRunText(body) != kBodyPlaceholder; }

void ClosePicker()
{
    if (CMessengerAddressPickerGump* picker = MessengerAddressPicker())
        delete picker;
}

// The compose constructor calls this after setting g_compose, so whatever the other windows ask of
// MessengerComposeWindow while they lay themselves out already takes the new window into account.
void RelayoutOpenWindows()
{
    for (CMessengerGump* window : { static_cast<CMessengerGump*>(MessengerMessagesWindow()),
             static_cast<CMessengerGump*>(MessengerReadWindow()),
             static_cast<CMessengerGump*>(MessengerAddressesWindow()),
             static_cast<CMessengerGump*>(MessengerAddressPicker()) })
        if (window)
            window->RelayoutAtLeastMinimum();
}

// Queues the mail; false (after telling the player inside the window) when the link took nothing,
// so the mail stays in its window instead of vanishing.
bool SendMail(CMessengerGump* window, const std::u16string& mail)
{
    // Only a result above 0 counts as queued; OnComposeCommand deletes the window on true, so
    // returning true for anything less would lose the player's text.
    if (SendGmsCommand(7, mail.c_str()) > 0)
        return true;
    new CMessengerInfoGump(window, window->width / 2 - 100, window->height / 2 - 60, 200, 120, 0,
        u"The messenger is not available. Your message was not sent.");
    return false;
}

// ---- What both compose kinds do alike ----

// Cancel asks whether to discard the mail; Send sends a mail that can go and closes the window; a
// press on the recipient opens the picker over the window.
template <typename ComposeWindow> void OnComposeCommand(ComposeWindow& window, int command)
{
    switch (command) {
    case kCancel:
        new CMessengerNoticeGump(&window, window.width / 2 - 130, window.height / 2 - 95, kNoticeWidth, kNoticeHeight,
            kDialogDiscardMail, u"You have not sent this message. Are you sure you want to discard it?", 0);
        break;
    case kSend:
        // The order matters: CanSend guards against a mail without recipient or body, SendMail
        // runs only if that holds, and the window goes only after the link took the mail.
        if (window.CanSend() && SendMail(&window, window.BuildMailText()))
            delete &window;
        break;
    case kRecipientPressed:
        // Asks for half the window's size, a quarter of the way in: over a 450 x 300 window at
        // 100, 50 that is 225 x 150 at 212, 125. The picker hands its own minimum size to
        // BuildAddressBookFrame along with this.
        new CMessengerAddressPickerGump(
            &window, window.x + window.width / 4, window.y + window.height / 4, window.width / 2, window.height / 2);
        break;
    default:
        break;
    }
}

// The discard question's OK closes the window (false: it is gone); a recipient picked in the address
// book is kept by its address, with the FROM line that goes with it. The compose window's field
// stops counting as a placeholder; the mail form's keeps its flag.
bool OnComposeDialogResult(CMessengerGump& window, int code, int index, std::optional<std::u16string>& recipient,
    bool fieldStopsBeingPlaceholder)
{
    // After the delete nothing of the window may be used, nor may recipient, which is a reference
    // to one of its members.
    if (code == kDialogDiscardMail) {
        delete &window;
        return false;
    }
    if (code == kDialogUseRecipient && index >= 0) {
        // The index is turned into an address at once, while it still matches the book the picker
        // showed. The sender text is chosen again too, as a service entry calls for the account
        // name.
        recipient = AddressAt(index);
        window.fromText = SenderTextFor(index);
        if (CRichTextGump* field = window.recipientField; field && IsValidGump(field)) {
            field->SetText(DisplayTextOf(index), kTextColour);
            if (fieldStopsBeingPlaceholder)
                field->placeholder = false;
        }
        // The size is unchanged; the layout is redone because the recipient and sender texts are
        // new.
        window.Relayout(window.width, window.height);
    }
    return true;
}

// Tab leaves the body's placeholder for the player's own text.
void ClearBodyPlaceholder(CMessengerGump& window)
{
    if (window.bodyView && IsValidGump(window.bodyView))
        window.bodyView->ClearPlaceholder();
}

// A press on the compose window brings its address picker forward.
void BringPickerForward(const CMessengerGump& window);

} // namespace

CMessengerGump* MessengerComposeWindow() { return g_compose && IsValidGump(g_compose) ? g_compose : nullptr; }
CMessengerAddressPickerGump* MessengerAddressPicker() { return g_picker && IsValidGump(g_picker) ? g_picker : nullptr; }

std::u16string MessengerAccountName()
{
    const std::string& account = GetSession().acctId;
    return std::u16string(account.begin(), account.end());
}

// The index goes into one of two slots and the other gets -1: index 3 gives a reply index of 3 and
// a forward index of -1, or the reverse when forward is true. The address slot is -1 in both
// cases.
void OpenMessengerComposeGump(CGump* over, int index, bool forward)
{
    if (!over || !IsValidGump(over))
        return;
    new CMessengerComposeGump(
        over, over->x, over->y, over->width, over->height, -1, forward ? -1 : index, forward ? index : -1);
}

void OpenMessengerMailFormGump(bool askRecipient, const char16_t* toId, const char16_t* toName, bool useAccountName,
    bool editSubject, const char16_t* subject, bool editBody, const char16_t* body, const char16_t* title,
    const char16_t*)
{
    // Callers may pass null for any of the texts; it becomes an empty view, which the form treats
    // as not given.
    const auto text = [](const char16_t* t) { return t ? std::u16string_view(t) : std::u16string_view {}; };
    CGump* messages = GetMessengerMessagesGump();
    const int fx = messages ? messages->x : 120;
    const int fy = messages ? messages->y : 90;
    const int fw = messages ? messages->width : CMessengerMailFormGump::kMinWidth;
    const int fh = messages ? messages->height : CMessengerMailFormGump::kMinHeight;
    new CMessengerMailFormGump(messages, fx, fy, fw, fh, askRecipient, text(toId), text(toName), useAccountName,
        editSubject, text(subject), editBody, text(body), text(title));
}

std::u16string MessengerSenderAddress() { return Decimal(MessengerUserId()) + u"@" + MessengerMailDomain(); }

// ---- Compose ----------------------------------------------------------------------------------------

CMessengerComposeGump::CMessengerComposeGump(
    CGump*, int px, int py, int w, int h, int addressIndex, int replyIndex, int forwardIndex)
    : CMessengerGump(0)
{
    debugName = "messenger compose gump";
    // Deleting the old window runs its destructor, which clears g_compose and closes its picker.
    // That has to happen before g_compose is set to this window, or the lookup could find this
    // one.
    if (CMessengerGump* old = MessengerComposeWindow())
        delete old;
    g_compose = this;
    RelayoutOpenWindows();
    x = px;
    y = py;

    isReply = replyIndex >= 0;
    // A reply wins if both indexes are given, so at most one of isReply and forward is true.
    const bool forward = !isReply && forwardIndex >= 0;
    const MessengerMessage* quoted = GetMessengerMessage(isReply ? replyIndex : forwardIndex);
    int recipientIndex = addressIndex;
    if (isReply) {
        recipientIndex = -1;
        // A reply finds its recipient by the sender's address and name together, taking the first
        // entry that matches both. With no match the index stays -1, recipient stays empty and
        // CanSend is false.
        for (int i = 0; quoted && i < MessengerAddressCount(); ++i) {
            const MessengerAddress* entry = GetMessengerAddress(i);
            if (entry->address == quoted->fromAddress && entry->name == quoted->fromName) {
                recipientIndex = i;
                break;
            }
        }
    }
    recipient = AddressAt(recipientIndex);

    CreateIconFrame();
    title = isReply ? u"Reply To Message" : forward ? u"Forward Message" : u"Send Message";
    showTo = true;
    // A reply shows its recipient as fixed text; the other kinds get a field that can be pressed
    // to open the picker.
    if (isReply)
        toText = DisplayTextOf(recipientIndex);
    else
        recipientField = MakeView(this, kRecipientPressed, kRecipientFlags, DisplayTextOf(recipientIndex), false);
    showFrom = true;
    fromText = SenderTextFor(recipientIndex);
    showSubject = true;
    // The prefix goes in front of the quoted subject as it stands, so a reply to "Re: Hello"
    // starts out as "Re: Re: Hello".
    if (quoted && (isReply || forward))
        subjectField = MakeView(this, 0, kSubjectFlags, (isReply ? u"Re: " : u"Fwd: ") + quoted->subject, false);
    else
        subjectField = MakeView(this, 0, kSubjectFlags, kSubjectPlaceholder, true);

    if (quoted && (isReply || forward)) {
        const std::u16string body = quoted->body ? *quoted->body : std::u16string();
        // The player's text comes before the quote, and the quote sits in its own <BQ> block.
        // BuildMailText relies on that split: it takes the first run as the player's text and the
        // later runs as quotes.
        bodyView = MakeView(this, 0, quoted->toName.empty() ? kBodyFlags : kQuotingBodyFlags,
            u"[Enter message body here.]\n\n<BQ>" + body + u"\n</BQ>", true);
        includeQuote = true;
    } else {
        bodyView = MakeView(this, 0, kBodyFlags, kBodyPlaceholder, true);
    }

    AddStandardButton(kMinimiseButton, 0);
    AddStandardButton(kCloseButton, 0);
    AddStandardButton(kResizeGrip, 0);
    if (isReply) {
        // The box starts in its first state (art 211, ticked): the quote is included.
        AddStandardButton(kCheckBox, 1);
        checkBoxLabel = u"Include the message you are answering";
        AddStandardButton(kSend, 4);
    } else {
        AddStandardButton(kSend, 1);
    }
    AddStandardButton(kCancel, 5);
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    ApplySize(w, h, false);
    AddToParent(nullptr);

    if (quoted && (isReply || forward)) {
        const int index = isReply ? replyIndex : forwardIndex;
        // Opening a reply or forward marks the quoted message as read, whether or not the mail is
        // ever sent. The service is told with the id and a 1: message 57 gives "57 1".
        if (MessengerMessage* message = GetMessengerMessage(index)) {
            message->read = 1;
            SendGmsCommand(14, (Decimal(message->id) + u" 1").c_str());
            RefreshMessengerWindows();
        }
    }
}

CMessengerComposeGump::~CMessengerComposeGump()
{
    // Clears the global only if it still points here, so another window's registration is left
    // alone.
    if (g_compose == this)
        g_compose = nullptr;
    // The picker holds a plain pointer to the window it reports to, so it is closed along with
    // that window.
    ClosePicker();
}

int CMessengerComposeGump::RecipientIndex() const { return IndexOf(recipient); }

bool CMessengerComposeGump::CanSend() const { return RecipientIndex() >= 0 && BodyWritten(bodyView); }

std::u16string CMessengerComposeGump::BuildMailText() const
{
    // With no recipient in the book the result is empty; OnComposeCommand checks CanSend first, so
    // Send does not get this far in that case.
    const MessengerAddress* to = GetMessengerAddress(RecipientIndex());
    if (!to)
        return {};
    // Three header lines, a blank line, then the body, for example: To: <12@mail> "Ann" (friend),
    // From: <34@mail> "Bob", Subject: Hello. Names and subject pass through HeaderField, while the
    // body keeps its line breaks.
    std::u16string mail = u"To: <" + HeaderField(to->address) + u"> \"" + HeaderField(to->name) + u"\" ("
        + HeaderField(to->description) + u")\r\nFrom: <" + MessengerSenderAddress() + u"> \"" + HeaderField(fromText)
        + u"\"\r\nSubject: " + SubjectOf(subjectField) + u"\r\n\r\n" + FirstRunText(bodyView);
    const CHtmlDocument* document = bodyView && IsValidGump(bodyView) ? bodyView->Document() : nullptr;
    // Starts at 1 because run 0, the player's own text, is already in the mail. Each quoted run is
    // wrapped in <BQ> again: a document with three runs adds two blocks.
    if (includeQuote && document)
        for (size_t i = 1; i < document->runs.size(); ++i)
            mail += u"<BQ>" + document->runs[i].text + u"\n</BQ>";
    return mail;
}

void CMessengerComposeGump::OnCommand(int command)
{
    switch (command) {
    case kToggleQuote:
        includeQuote = !includeQuote;
        if (bodyView && IsValidGump(bodyView)) {
            // Without the quote only the reply's own text shows.
            if (includeQuote)
                bodyView->flags &= ~kHtmlFirstRunOnly;
            else
                bodyView->flags |= kHtmlFirstRunOnly;
            // The document has flags of its own beside the view's, so both must be updated before
            // Render for the quote to appear or disappear.
            if (CHtmlDocument* document = bodyView->Document())
                document->flags = bodyView->flags;
            bodyView->Render();
        }
        RelayoutAtLeastMinimum();
        break;
    default:
        OnComposeCommand(*this, command);
        break;
    }
}

// False means the window has deleted itself, and the caller must not use it again.
bool CMessengerComposeGump::OnDialogResult(int code, const char16_t*, int index)
{
    return OnComposeDialogResult(*this, code, index, recipient, true);
}

void CMessengerComposeGump::UpdateButtons() { SetButtonEnabled(kSend, CanSend()); }

void CMessengerComposeGump::OnTabKey() { ClearBodyPlaceholder(*this); }

void CMessengerComposeGump::OnPressedBringPicker() { BringPickerForward(*this); }

// ---- Mail form --------------------------------------------------------------------------------------------

CMessengerMailFormGump::CMessengerMailFormGump(CGump*, int px, int py, int w, int h, bool askRecipient,
    std::u16string_view toId, std::u16string_view toName, bool useAccountName, bool editSubject,
    std::u16string_view subject, bool editBody, std::u16string_view body, std::u16string_view formTitle)
    : CMessengerGump(0)
{
    debugName = "messenger mail form gump";
    if (CMessengerGump* old = MessengerComposeWindow())
        delete old;
    g_compose = this;
    x = px;
    y = py;
    CreateIconFrame();
    title = formTitle.empty() ? std::u16string(u"Send Message") : std::u16string(formTitle.substr(0, 255));
    showTo = true;
    // Either the player picks the recipient, or the caller's id and name are used as given. In the
    // second case recipientField stays unset, which CanSend reads as already addressed.
    if (askRecipient) {
        recipientField = MakeView(this, 50, kRecipientFlags, kRecipientPrompt, false);
    } else {
        toText = std::u16string(toName.substr(0, 255));
        givenToId = std::u16string(toId.substr(0, 255));
    }
    showFrom = true;
    fromText = useAccountName ? MessengerAccountName() : MessengerSenderDisplayName();
    showSubject = true;
    // An empty subject or body is replaced by its placeholder text and the view is flagged as one;
    // text from the caller counts as real content.
    subjectField = MakeView(this, 0, editSubject ? kSubjectFlags : kFixedSubjectFlags,
        subject.empty() ? std::u16string_view(kSubjectPlaceholder) : subject, subject.empty());
    bodyView = MakeView(this, 0, editBody ? kQuotingBodyFlags : kFixedBodyFlags,
        body.empty() ? std::u16string_view(u"[Enter message body here.]") : body, body.empty());
    AddStandardButton(kMinimiseButton, 0);
    AddStandardButton(kCloseButton, 0);
    AddStandardButton(kResizeGrip, 0);
    AddStandardButton(kSend, 1);
    AddStandardButton(kCancel, 5);
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    ApplySize(w, h, true);
    AddToParent(nullptr);
}

CMessengerMailFormGump::~CMessengerMailFormGump()
{
    if (g_compose == this)
        g_compose = nullptr;
    ClosePicker();
}

int CMessengerMailFormGump::PickedIndex() const { return IndexOf(picked); }

bool CMessengerMailFormGump::CanSend() const
{
    // A form with a fixed recipient needs only a written body; one that asks also needs a picked
    // address that is still in the book.
    const bool addressed = !recipientField || PickedIndex() >= 0;
    return addressed && BodyWritten(bodyView);
}

std::u16string CMessengerMailFormGump::BuildMailText() const
{
    // A picked entry supplies address, name and description. Otherwise the caller's id and name
    // are used, with the word "dummy" filling the description so that the To line keeps the same
    // shape.
    const MessengerAddress* to = GetMessengerAddress(PickedIndex());
    return u"To: <" + HeaderField(to ? to->address : givenToId) + u"> \""
        + HeaderField(to ? to->name : toText) + u"\" (" + HeaderField(to ? to->description : u"dummy")
        + u")\r\nFrom: <" + MessengerSenderAddress() + u"> \"" + HeaderField(fromText) + u"\"\r\nSubject: "
        + SubjectOf(subjectField) + u"\r\n\r\n" + FirstRunText(bodyView);
}

void CMessengerMailFormGump::OnCommand(int command) { OnComposeCommand(*this, command); }

bool CMessengerMailFormGump::OnDialogResult(int code, const char16_t*, int index)
{
    return OnComposeDialogResult(*this, code, index, picked, false);
}

void CMessengerMailFormGump::UpdateButtons() { SetButtonEnabled(kSend, CanSend()); }

void CMessengerMailFormGump::OnTabKey() { ClearBodyPlaceholder(*this); }

void CMessengerMailFormGump::OnPressedBringPicker() { BringPickerForward(*this); }

namespace {

// Acts only when the pressed window is the current compose window, as the open picker belongs to
// that one.
void BringPickerForward(const CMessengerGump& window)
{
    if (CMessengerAddressPickerGump* picker = MessengerAddressPicker(); picker && MessengerComposeWindow() == &window)
        picker->BringToFront();
}

} // namespace

// ---- Address picker ------------------------------------------------------------------------------------------

CMessengerAddressPickerGump::CMessengerAddressPickerGump(CGump* ownerWindow, int px, int py, int w, int h)
    : CMessengerGump(0)
    , owner(ownerWindow)
{
    debugName = "messenger address picker gump";
    // As with the compose windows, the old picker must go before g_picker is set to the new one.
    if (CMessengerAddressPickerGump* old = MessengerAddressPicker())
        delete old;
    g_picker = this;
    BuildAddressBookFrame(px, py, w, h, kMinWidth, kMinHeight, { { kOkButton, 1 }, { kCancelButton, 5 } });
}

CMessengerAddressPickerGump::~CMessengerAddressPickerGump()
{
    if (g_picker == this)
        g_picker = nullptr;
}

void CMessengerAddressPickerGump::OnCommand(int command)
{
    if (command == kOkButton) {
        // OK with nothing usable selected reports nothing but still closes the picker, so the mail
        // keeps the recipient it had.
        const int selected = addressList && IsValidGump(addressList) ? addressList->SelectedIndex() : -1;
        if (GetMessengerAddress(selected))
            ReportDialogResult(owner, kDialogUseRecipient, nullptr, selected);
        // The owner handles the choice before this line and may have closed the picker meanwhile,
        // so it is checked before it is deleted.
        if (IsValidGump(this))
            delete this;
    } else if (command == kCancelButton) {
        delete this;
    }
}
