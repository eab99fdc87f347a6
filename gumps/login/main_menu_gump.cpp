/*
 * Builds the login screen as a menu gump that carries an account panel as its child, and supplies
 * the side buttons, their web pages and the logout notice. The menu's constructor paints the
 * background, registers itself in the login flow and creates the panel, which fills its two fields
 * from the session and options. From then on Update passes from menu to panel to controls, while
 * Tab and mouse presses move the selected mark between the fields. The session data must therefore
 * be settled before the panel is constructed.
 */
#include "gumps/login/main_menu_gump.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/igr_reporting.h"
#include "app/launcher_handoff.h"
#include "app/movie_gump.h"
#include "app/utilities.h"
#include "data/language.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "gumps/login/credits.h"
#include "gumps/login/login_controls.h"
#include "gumps/login/login_flow.h"
#include "net/connection_registry.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/gump_composition.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "render/view_state.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kLoginButtonFlashArt = 5541;
constexpr const char* kLegalNotice = "Varnhold Online. All rights reserved.";

LoginWebSites g_sites;

// The length test comes first because std::equal reads as many characters of text as the prefix
// has. The casts matter as well: std::tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// No known language counts as English, and the comparison ignores case: "ENU" and "" qualify,
// "deu" does not. Even then only the account login panel gets the button.
bool RatingsButtonWanted(const CGump* gump)
{
    const std::string language = GetProfileLanguage().substr(0, 4);
    const bool englishOrNone = language.empty() || StartsWithNoCase(language, "enu");
    return englishOrNone && gump->IsAcctLoginGump();
}

// An empty address turns the button into one that does nothing.
void Open(const std::string& url)
{
    if (!url.empty())
        OpenUrlInBrowser(url.c_str());
}

} // namespace

// ---- The main menu ----------------------------------------------------------------------------------

CMainMenuGump::CMainMenuGump()
    : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight)
{
    debugName = "MainMenu gump";
    artId = 5500;
    SessionState& session = GetSession();
    // Has to happen before the panel is created below, because its constructor copies these
    // session values into the input fields.
    if (HasIgrId()) {
        session.acctId.clear();
        session.acctPassword.clear();
    }
    // The login screen is always 640 x 480.
    SetInGameFlag(false);
    RequestFullRedraw();

    GumpImage* image = AllocateFrame(0, kScreenWidth, kScreenHeight);
    const platform::SurfaceView view = image->View();
    // The tiles go down first and the two pictures over them; the drawing order decides what stays
    // visible.
    TileGumpArt(3604, view);
    ::DrawGumpArt(SpanCopyNonZero, 5500, 0, 0, view);
    ::DrawGumpArt(SpanCopyNonZero, 5536, 0, 4, view);

    LoginFlowGumps().mainMenu = this;
    auto* panel = new CAcctLoginGump;
    // GetAcctLoginGump finds the panel by walking the children, so it has to be attached here.
    panel->AddToParent(this, 0);
    AddLoginScreenButtons(this);
}

CMainMenuGump::~CMainMenuGump()
{
    LoginFlowGumpSet& set = LoginFlowGumps();
    // When a newer menu has already registered itself, its pointer must survive the end of this
    // one.
    if (set.mainMenu == this)
        set.mainMenu = nullptr;
}

CAcctLoginGump* CMainMenuGump::GetAcctLoginGump() const
{
    // The cast below depends on IsAcctLoginGump being true for CAcctLoginGump alone; another class
    // answering true would break it.
    for (CGump* child = firstChild; child; child = child->next)
        if (child->IsAcctLoginGump())
            return static_cast<CAcctLoginGump*>(child);
    return nullptr;
}

// The whole rectangle counts, whatever is painted there. The far edges are outside: with a width
// of 640, px 639 hits and 640 misses.
bool CMainMenuGump::ContainsPoint(int px, int py) { return visible && px >= 0 && py >= 0 && px < width && py < height; }

void CMainMenuGump::OnLeftButtonDown(int, int) { BringToFront(0); }
void CMainMenuGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }
void CMainMenuGump::OnRightButtonUp(int, int) { SetMouseCapture(nullptr); }

void CMainMenuGump::Update()
{
    GumpWalkCursor walk(firstChild, GumpWalkCursor::kTowardBack);
    while (CGump* child = walk.Get()) {
        // The cursor steps on before the child runs, because an update may remove the child and
        // its next pointer could then no longer be read.
        walk.Set(child->next);
        child->Update();
    }
}

// ---- The account login panel ------------------------------------------------------------------------

CAcctLoginGump::CAcctLoginGump()
    : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight)
{
    debugName = "AcctLogin gump";
    artId = 1040;
    GumpImage* image = AllocateFrame(0, kScreenWidth, kScreenHeight);
    const platform::SurfaceView view = image->View();
    ::DrawGumpArt(SpanCopyNonZero, 9001, 0, 0, view);
    ::DrawGumpArt(SpanCopyNonZero, 5536, 0, 4, view);
    DrawGumpArtFrameRect(128, 288, 451, 157, 5054, view, false);

    AddLabel(this, "Log in to Varnhold Online", 250, 303, 320, 30, 2, 847);
    AddLabel(this, kLegalNotice, 200, 453, 360, 30, 6, 1153);
    AddLabel(this, BuildVersionLine(), 200, 419, 360, 30, 9, 847);
    AddLabel(this, "Account Name", 180, 343, 160, 30, 2, 847);
    AddLabel(this, "Password", 180, 383, 140, 30, 2, 847);

    SessionState& session = GetSession();
    const ConfigOptions& options = GetOptions();
    account_ = new CFramedInputControl(328, 343, 210, 30, 0, 16, 5, 847, true, false, false);
    account_->leftMargin = 7;
    account_->topMargin = 0;
    account_->tooltipCliloc = 100009;
    // The account name is filled in whenever the session has one; unlike the password below, it
    // does not depend on the remember option.
    if (!session.acctId.empty())
        account_->SetText(session.acctId);
    account_->Render();
    account_->AddToParent(this, 0);

    password_ = new CFramedInputControl(328, 383, 210, 30, 0, 16, 5, 847, true, false, false);
    password_->leftMargin = 7;
    password_->topMargin = 2;
    // Set ahead of SetText and Render, so that the field's first picture is already drawn as a
    // password field.
    password_->password = true;
    password_->tooltipCliloc = 100010;
    if (options.rememberAcctPW && !session.acctPassword.empty())
        password_->SetText(session.acctPassword);
    password_->Render();
    password_->AddToParent(this, 0);

    // With no account remembered (a first start) the player types the account first: a password
    // focus would store the password as the account name.
    CFramedInputControl* focused = HasIgrId() || session.acctId.empty() ? account_ : password_;
    // Exactly one of the two fields is selected at a time; OnTabKey and OnChildPressed keep that
    // up by always changing both.
    focused->selected = true;
    focused->Render();
    SetKeyboardFocus(focused);

    if (options.rememberAcctPW) {
        session.passwordNotRemembered = false;
    } else {
        // With the forget flag set these writes take the lines out of vh.cfg.
        session.passwordNotRemembered = true;
        WriteBaseConfigKey(kCfgRememberAcctPW, "no");
        WriteBaseConfigKey(kCfgAcctPassword, "");
        WriteBaseConfigKey(kCfgNumPassTries, "-1");
    }

    login_ = AddPushButton(this, 610, 435, 5540, 5542, 5541, 100008, GumpAction(&CAcctLoginGump::OnLogin));
    // These only set the rhythm. Update turns the flashing itself on and off through flashArt.
    login_->flashOffTicks = 12;
    login_->flashOnTicks = 6;
    // In the constructor body the object already has the type CAcctLoginGump, so the virtual
    // IsAcctLoginGump answers true and the buttons meant for this panel alone are added too.
    AddLoginScreenButtons(this);
    LoginFlowGumps().acctLogin = this;
}

CAcctLoginGump::~CAcctLoginGump()
{
    LoginFlowGumpSet& set = LoginFlowGumps();
    if (set.acctLogin == this)
        set.acctLogin = nullptr;
}

bool CAcctLoginGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }
void CAcctLoginGump::OnLeftButtonDown(int, int) { BringToFront(0); }
void CAcctLoginGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }
void CAcctLoginGump::OnRightButtonUp(int, int) { SetMouseCapture(nullptr); }
// Keep this the last action: a fresh login screen takes the place of the one this panel belongs
// to.
void CAcctLoginGump::OnEscapeKey() { ReturnToMainMenu(this); }

void CAcctLoginGump::OnTabKey()
{
    BringToFront(1);
    // Has to be read before the focus is released, as afterwards the answer is lost. If neither
    // field has the focus, the password field counts as the one being left and Tab leads to the
    // account field.
    const bool accountHadFocus = KeyboardFocusGump() == account_;
    ReleaseKeyboardFocus();
    CFramedInputControl* from = accountHadFocus ? account_ : password_;
    CFramedInputControl* to = accountHadFocus ? password_ : account_;
    from->selected = false;
    from->Render();
    to->selected = true;
    SetKeyboardFocus(to);
    to->Render();
}

// Moves only the selected mark and redraws both fields. Presses on other children, or on the field
// already selected, change nothing.
void CAcctLoginGump::OnChildPressed(CGump* child)
{
    if (child != account_ && child != password_)
        return;
    auto* pressed = static_cast<CFramedInputControl*>(child);
    if (pressed->selected)
        return;
    CFramedInputControl* other = pressed == account_ ? password_ : account_;
    pressed->selected = true;
    other->selected = false;
    pressed->Render();
    other->Render();
}

void CAcctLoginGump::Update()
{
    // The button flashes only while both fields hold text; an account name with an empty password
    // gives 0, which stops it. The validity test covers a button that was deleted while the panel
    // lives on.
    if (login_ && IsValidGump(login_))
        login_->flashArt = !account_->GetText().empty() && !password_->GetText().empty() ? kLoginButtonFlashArt : 0;
    GumpWalkCursor walk(firstChild, GumpWalkCursor::kTowardBack);
    while (CGump* child = walk.Get()) {
        walk.Set(child->next);
        child->Update();
    }
}

// ---- The logout notice ------------------------------------------------------------------------------

CIGRSaveGump::CIGRSaveGump(std::u16string_view text)
{
    debugName = "IGRSave gump";
    const platform::SurfaceView view = SizeToArtBackground(this, 2070)->View();
    const int w = width, h = height;
    // Centred on the 640 x 480 login screen: a background of 300 x 200 would land at 170, 140.
    x = (kScreenWidth - w) / 2;
    y = (kScreenHeight - h) / 2;
    SelectUnicodeFont(1);
    // The text keeps a margin of 33 at the sides and 30 above and below. The max calls stop a
    // small background from turning the rectangle inside out: a width of 50 gives 33 as the right
    // edge instead of 17.
    DrawUnicodeText(view, text, 33, 30, 1, { 33, 30, std::max(33, w - 33), std::max(30, h - 30) });
    // The notice takes the modal place for as long as it lives; the destructor gives it up only if
    // no other gump has taken it since.
    ModalGump() = this;
}

CIGRSaveGump::~CIGRSaveGump()
{
    if (ModalGump() == this)
        ModalGump() = nullptr;
}

// Remembers where the notice was grabbed; HandleCapturedMouseMove measures from this point until
// the button is released.
void CIGRSaveGump::OnLeftButtonDown(int px, int py)
{
    dragging_ = true;
    pressX = px;
    pressY = py;
}
void CIGRSaveGump::OnLeftButtonUp(int, int)
{
    dragging_ = false;
    SetMouseCapture(nullptr);
}
void CIGRSaveGump::OnRightButtonUp(int, int) { SetMouseCapture(nullptr); }
void CIGRSaveGump::HandleCapturedMouseMove(int px, int py)
{
    if (dragging_)
        MoveBy(px - pressX, py - pressY, true);
}

// ---- The shared buttons -----------------------------------------------------------------------------

void AddLoginScreenButtons(CGump* gump)
{
    if (!gump)
        return;
    // The rows of the table below follow this member order; a row that omits the last value gets
    // false.
    struct ButtonPlace {
        int x, y, art, pressed, hover, tooltip;
        CLoginScreenButton::Action action;
        // Quitting leaves from any state before the world, a wait box up or not.
        bool reachableUnderModal = false;
    };
    const ButtonPlace always[] = {
        { 14, 146, 5519, 5521, 5520, 100000, OpenAccountWebSite },
        { 555, 4, 5513, 5515, 5514, 100011, [] { QuitFromLoginScreen(); }, true },
        { 14, 205, 5522, 5524, 5523, 100001, OpenNewAccountWebSite },
        { 14, 354, 5525, 5527, 5526, 100002, OpenSupportWebSite },
    };
    // The menu and its panel each call this function, so each gets its own set of these buttons.
    for (const ButtonPlace& s : always) {
        auto* button = new CLoginScreenButton(s.x, s.y, s.art, s.pressed, s.hover, s.tooltip, s.action);
        button->reachableUnderModal = s.reachableUnderModal;
        button->AddToParent(gump, 0);
    }
    // The panel is told apart by the virtual call, not by its place in the window tree.
    if (gump->IsAcctLoginGump())
        (new CLoginScreenButton(14, 306, 5510, 5512, 5511, 100005, ReplayIntroMovie))->AddToParent(gump, 0);
    (new CLoginScreenButton(14, 330, 5507, 5509, 5508, 100006, [] { ShowCredits(); }))->AddToParent(gump, 0);
    if (RatingsButtonWanted(gump))
        (new CLoginScreenButton(50, 383, 9013, 9013, 9013, 0, OpenRatingsWebSite))->AddToParent(gump, 0);
}

LoginWebSites& GetLoginWebSites() { return g_sites; }

// Full screen is left first so that the browser can be seen. The Japanese page needs a code of
// exactly three letters, in either case: "JPN" matches, a longer code starting with it does not. A
// null code gives the general page.
void OpenAccountWebSite()
{
    LeaveFullScreenIfActive();
    const char* language = GetLanguageCode();
    Open(language && StartsWithNoCase(language, "jpn") && std::strlen(language) == 3 ? g_sites.accountJapanese
                                                                                     : g_sites.account);
}

// With an IGR id the address comes from GetIgrUrl instead of the site table.
void OpenNewAccountWebSite()
{
    LeaveFullScreenIfActive();
    Open(HasIgrId() ? GetIgrUrl() : g_sites.registration);
}

void OpenSupportWebSite()
{
    LeaveFullScreenIfActive();
    Open(g_sites.support);
}

void OpenRatingsWebSite()
{
    LeaveFullScreenIfActive();
    Open(g_sites.ratings);
}

void ReplayIntroMovie()
{
    // The leave message needs the connection still open, so it goes out before the close.
    SendDisconnectNotice();
    SetConnectionLossNotice(false);
    CloseGameConnection();
    SetInGameFlag(false);
    GetLoginFlowFlags() = {};
    EnsureGameConnection();
    // The main menu goes; the movie's end shows a fresh login screen.
    if (CMainMenuGump*& menu = LoginFlowGumps().mainMenu) {
        delete menu; // the destructor clears the pointer
        menu = nullptr;
    }
    new CIntroMovieGump;
}

std::string GetProfileLanguage()
{
    // The system's language code; a system language that is not known reads as none.
    std::string code = GetSystemLanguageCode();
    // The empty result makes RatingsButtonWanted treat an unknown language like English.
    return code == "def" ? std::string() : code;
}

std::string BuildVersionLine()
{
    const int patch = ReadBuildTagNumber();
    std::string line = std::string("VH Version ") + GetClientVersionString();
    // Only a negative number means unknown; 0 is shown as a patch. Version "1.2.3" with tag 7
    // reads "VH Version 1.2.3 (Patch 7)".
    return patch < 0 ? line + " (Patch Unknown)" : line + " (Patch " + std::to_string(patch) + ")";
}
