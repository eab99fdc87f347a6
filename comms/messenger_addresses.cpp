/*
 * Runs the address book window and the small dialog that edits one description. The window keeps
 * no entry of its own: commands and dialog answers alike look up in the messenger store whichever
 * entry addressList has selected at that moment. Deleting and editing first open a child dialog;
 * its answer comes back to OnDialogResult, which changes the store and tells the service.
 * g_addresses holds the one open window, so building a new one deletes its predecessor.
 */
#include "comms/messenger_addresses.h"

#include "comms/messenger_compose.h"
#include "comms/messenger_lists.h"
#include "comms/messenger_notices.h"
#include "comms/gm_link_protocol.h"
#include "comms/messenger_store.h"
#include "gump/rich_text_gump.h"

namespace {

CMessengerAddressesGump* g_addresses = nullptr;

enum : int {
    kWrite = 6,
    kDeleteCard = 9,
    kEditDescription = 11,
};

constexpr int32_t kDescriptionFlags = 309;
constexpr int32_t kTextColour = 1;

} // namespace

CMessengerAddressesGump* MessengerAddressesWindow()
{
    return g_addresses && IsValidGump(g_addresses) ? g_addresses : nullptr;
}

CMessengerAddressesGump::CMessengerAddressesGump(CGump*, int px, int py, int w, int h)
    : CMessengerGump(0)
{
    debugName = "messenger addresses gump";
    // The old window goes before g_addresses is reassigned; afterwards this lookup could find the
    // window under construction and delete that instead.
    if (CMessengerAddressesGump* old = MessengerAddressesWindow())
        delete old;
    g_addresses = this;
    BuildAddressBookFrame(px, py, w, h, kMinWidth, kMinHeight, { { kWrite, 1 }, { kDeleteCard, 2 }, { kEditDescription, 5 } });
}

CMessengerAddressesGump::~CMessengerAddressesGump()
{
    if (g_addresses == this)
        g_addresses = nullptr;
}

int CMessengerAddressesGump::SelectedIndex() const
{
    return addressList && IsValidGump(addressList) ? addressList->SelectedIndex() : -1;
}

bool CMessengerAddressesGump::SelectionUsable() const
{
    const MessengerAddress* entry = GetMessengerAddress(SelectedIndex());
    return entry && !entry->flag;
}

void CMessengerAddressesGump::OnCommand(int command)
{
    const int index = SelectedIndex();
    const MessengerAddress* entry = GetMessengerAddress(index);
    switch (command) {
    // Service entries can be written to as well, so this asks only for an entry, not for
    // SelectionUsable. The two -1 arguments mean neither a reply nor a forward.
    case kWrite:
        if (entry)
            new CMessengerComposeGump(this, x + 5, y + 5, width, height, index, -1, -1);
        break;
    case kDeleteCard:
        if (!SelectionUsable())
            break;
        // 130 and 95 are half of 260 and 190, which centres the notice: in a window 400 wide it
        // starts at 200 - 130 = 70 and leaves 70 on the right.
        new CMessengerNoticeGump(this, width / 2 - 130, height / 2 - 95, 260, 190, kDialogDeleteCard,
            u"This will permanently delete the greeting card you gave " + MessengerAddressDisplayText(*entry)
                + u". Are you sure you want to do this?",
            0);
        break;
    case kEditDescription:
        if (!SelectionUsable())
            break;
        new CMessengerEditDescriptionGump(this, width / 2 - 125, height / 2 - 75, 250, 150, kDialogStoreDescription,
            entry->name, entry->description);
        break;
    default:
        break;
    }
}

bool CMessengerAddressesGump::OnDialogResult(int code, const char16_t* text, int)
{
    const int index = SelectedIndex();
    MessengerAddress* entry = GetMessengerAddress(index);
    if (entry && code == kDialogDeleteCard) {
        // The command text is built from the entry, so it has to go out before
        // RemoveMessengerAddress takes that entry out of the store.
        SendGmsCommand(5, FormatMessengerAddressEntry(*entry).c_str());
        RemoveMessengerAddress(index);
        if (addressList)
            addressList->ClearSelection();
        SendGmsCommand(9, u"");
    } else if (entry && code == kDialogStoreDescription && text) {
        entry->description = std::u16string(text).substr(0, kMessengerFieldLength);
        SendGmsCommand(3, (FormatOwnMessengerAddress() + FormatMessengerAddressEntry(*entry)).c_str());
    }
    RelayoutAtLeastMinimum();
    return true;
}

void CMessengerAddressesGump::UpdateButtons()
{
    // MessengerComposeWindow covers both compose kinds, so Write is off while a mail form is open
    // too.
    SetButtonEnabled(kWrite, !MessengerComposeWindow() && SelectedIndex() >= 0);
    SetButtonEnabled(kDeleteCard, SelectionUsable());
    SetButtonEnabled(kEditDescription, SelectionUsable());
}

CMessengerEditDescriptionGump::CMessengerEditDescriptionGump(CGump* owner, int px, int py, int w, int h, int code,
    std::u16string_view prompt, std::u16string_view text)
    : CMessengerGump(0)
    , resultCode(code)
{
    debugName = "messenger edit description gump";
    x = px;
    y = py;
    title = u"Edit Description";
    titleCentred = true;
    topText = std::u16string(prompt.substr(0, 255));
    tallBodyEditor = true;
    bodyView = new CRichTextGump(this, 0, kDescriptionFlags, 0, 1);
    bodyView->SetText(text, kTextColour);
    bodyView->placeholder = false;
    AddStandardButton(kOkButton, 1);
    AddStandardButton(kCancelButton, 5);
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    ApplySize(w, h, true);
    AddToParent(owner);
}

void CMessengerEditDescriptionGump::OnCommand(int command)
{
    if (command == kOkButton) {
        // Only the first run is reported. With no runs nothing is reported and the description
        // stays as it was, yet the dialog still closes.
        const CHtmlDocument* document = bodyView && IsValidGump(bodyView) ? bodyView->Document() : nullptr;
        if (parent && IsValidGump(parent) && document && !document->runs.empty()) {
            // A copy, so the text outlives this dialog's document if handling the answer destroys
            // the dialog.
            const std::u16string text = document->runs.front().text;
            parent->OnDialogResult(resultCode, text.c_str(), 0);
        }
        if (IsValidGump(this))
            delete this;
    } else if (command == kCancelButton) {
        delete this;
    }
}
