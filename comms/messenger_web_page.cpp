/*
 * Keeps one window registered for a page of markup and lets the link fill it. Opening the window
 * or pressing Back only sends an address with SendGmsCommand; the markup comes back separately
 * through SetMessengerWebPage, which drops it unless its target is still the registered window.
 * The constructor sets the registered pointer, the destructor clears it, and lookups go through
 * MessengerWebPageWindow, which also tests it with IsValidGump. Visited addresses live in the
 * shared HtmlLinkHistory rather than in the window.
 */
#include "comms/messenger_web_page.h"

#include "comms/gm_link_protocol.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/html_document.h"
#include "gump/rich_text_gump.h"

namespace {

CMessengerWebPageGump* g_webPage = nullptr;
constexpr int32_t kPageFlags = 0;
constexpr int32_t kPageColour = 1;

} // namespace

CMessengerWebPageGump* MessengerWebPageWindow() { return g_webPage && IsValidGump(g_webPage) ? g_webPage : nullptr; }

CMessengerWebPageGump::CMessengerWebPageGump(int px, int py, int w, int h)
    : CMessengerGump(0)
{
    debugName = "messenger web page gump";
    // The old window must go before g_webPage is set: afterwards this lookup would find the new
    // window itself.
    if (CMessengerWebPageGump* old = MessengerWebPageWindow())
        delete old;
    g_webPage = this;
    x = px;
    y = py;
    CreateIconFrame();
    bodyView = new CRichTextGump(this, 0, kPageFlags, 0, 1);
    bodyView->placeholder = false;
    bodyView->SetText(u"<TITLE>LOADING</TITLE><BODY>Loading page, please wait...</BODY>", kPageColour);
    titleCentred = true;
    if (const CHtmlDocument* document = bodyView->Document())
        title = document->title.substr(0, CHtmlDocument::kMaxTitle);
    HtmlLinkHistory& history = GetHtmlLinkHistory();
    // Seeding an empty history with the start page gives Back an address to send, and current 0
    // enables its button.
    if (history.count == 0) {
        history.entries[0] = MessengerStartPage();
        history.current = 0;
        history.count = 1;
    }
    AddStandardButton(kCloseButton, 0);
    AddStandardButton(kResizeGrip, 0);
    AddStandardButton(kBackCommand, 5);
    minWidth = kMinWidth;
    minHeight = kMinHeight;
    ApplySize(w, h, true);
    AddToParent(nullptr);
}

CMessengerWebPageGump::~CMessengerWebPageGump()
{
    if (g_webPage == this)
        g_webPage = nullptr;
    if (ModalGump())
        SendGmsCommandA(0, "leaving");
}

void CMessengerWebPageGump::SetPage(std::u16string_view html)
{
    if (!bodyView || !IsValidGump(bodyView))
        return;
    // The title is read after SetText so that it belongs to the new document; the relayout keeps
    // the window's size.
    bodyView->SetText(html, kPageColour);
    if (const CHtmlDocument* document = bodyView->Document())
        title = document->title.substr(0, CHtmlDocument::kMaxTitle);
    Relayout(width, height);
}

void CMessengerWebPageGump::OnCommand(int command)
{
    HtmlLinkHistory& history = GetHtmlLinkHistory();
    if (command != kBackCommand || history.current < 0)
        return;
    // Copied before current moves, so the press asks for the entry current pointed at. With count
    // 3 and current 1, presses send entries 1, 2, 1 and so on. With a single entry current drops
    // from 0 to -1, and UpdateButtons then disables Back.
    const std::u16string address = history.entries[static_cast<size_t>(history.current % HtmlLinkHistory::kSize)];
    // Back alternates between the newest page and the one before it.
    if (history.current == history.count - 1)
        --history.current;
    else
        ++history.current;
    SendGmsCommand(1, address.c_str());
}

void CMessengerWebPageGump::UpdateButtons() { SetButtonEnabled(kBackCommand, GetHtmlLinkHistory().current >= 0); }

CGump* GetMessengerWebPageGump() { return MessengerWebPageWindow(); }

void SetMessengerWebPage(CGump* window, const char16_t* html)
{
    // The comparison with the registered window is what makes the cast valid. Null markup is shown
    // as an empty page.
    if (window && window == MessengerWebPageWindow())
        static_cast<CMessengerWebPageGump*>(window)->SetPage(html ? std::u16string_view(html) : std::u16string_view {});
}

void OpenMessengerWebPage()
{
    if (CMessengerWebPageGump* open = MessengerWebPageWindow()) {
        open->BringToFront();
    } else {
        const SavedWindowPlace& saved = GetDesktopSavedPlaces().messengerWebPage;
        // A page saved minimised was saved at its icon's place (see OpenMessengerMessages).
        const bool icon = saved.known && saved.minimised;
        CMessengerWebPageGump* window = saved.known && !icon
            ? new CMessengerWebPageGump(saved.x, saved.y, saved.width, saved.height)
            : new CMessengerWebPageGump(0, 0, saved.known ? saved.width : 640, saved.known ? saved.height : 480);
        // The window is built at its full saved size first; the saved x and y belong to the icon
        // and are applied only once it is minimised.
        if (icon && IsValidGump(window)) {
            window->Minimise();
            window->MoveTo(saved.x, saved.y, true);
        }
    }
    // Sent on both paths, so raising a window that is already open also asks for the start page
    // again.
    SendGmsCommand(1, MessengerStartPage());
}
