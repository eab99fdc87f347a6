#pragma once
// The login screen: the full-screen main menu (CMainMenuGump) carrying the account login panel
// (CAcctLoginGump) where the player types the account name and password, the row of buttons every
// login-flow screen shares (AddLoginScreenButtons), and the notice shown while a logout waits for
// the server (CIGRSaveGump).

#include <string>
#include <string_view>

#include "gump/gump.h"

class CButtonGump;
class CAcctLoginGump;
class CFramedInputControl;

class CMainMenuGump final : public CGump {
public:
    CMainMenuGump();
    ~CMainMenuGump() override;
    CAcctLoginGump* GetAcctLoginGump() const;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void Update() override;
    bool IsWorldAnchored() const override { return true; }
    bool IsClosable() const override { return false; }
};

class CAcctLoginGump final : public CGump {
public:
    CAcctLoginGump();
    ~CAcctLoginGump() override;

    // OK and Enter: the account login of the login flow.
    void OnLogin();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnTabKey() override;
    void OnEnterKey() override { OnLogin(); }
    void OnEscapeKey() override;
    void OnChildPressed(CGump* child) override;
    void Update() override;
    bool IsWorldAnchored() const override { return true; }
    bool IsClosable() const override { return false; }
    bool IsAcctLoginGump() const override { return true; }

    CFramedInputControl* AccountField() const { return account_; }
    CFramedInputControl* PasswordField() const { return password_; }
    CButtonGump* LoginButton() const { return login_; }

    // Set while a login request is under way; the login-phase messages that answer it clear it.
    bool busy = false;

private:
    CButtonGump* login_ = nullptr;
    CFramedInputControl* account_ = nullptr;
    CFramedInputControl* password_ = nullptr;
};

// The notice shown while the server saves the settings files of a logout.
class CIGRSaveGump final : public CGump {
public:
    explicit CIGRSaveGump(std::u16string_view text);
    ~CIGRSaveGump() override;

    bool ContainsPoint(int, int) override { return true; }
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnEnterKey() override { }
    void OnEscapeKey() override { }
    bool IsClosable() const override { return false; }

private:
    bool dragging_ = false;
};

// Adds the shared login-screen buttons (web sites, quit, credits; the introduction replay and the
// ratings board only on the account login panel).
void AddLoginScreenButtons(CGump* gump);

// The web addresses of the buttons (settings of this client; only http and https are opened).
struct LoginWebSites {
    std::string account = "https://www.varnhold-online.example/account";
    std::string accountJapanese = "https://www.varnhold-online.example/jp/account";
    std::string registration = "https://www.varnhold-online.example/register";
    std::string support = "https://www.varnhold-online.example/support";
    std::string ratings = "https://www.varnhold-online.example/ratings";
};
LoginWebSites& GetLoginWebSites();

void OpenAccountWebSite();
void OpenNewAccountWebSite();
void OpenSupportWebSite();
void OpenRatingsWebSite();
// Leaves the login phase and plays the introduction again with subtitles; a fresh login screen
// follows it.
void ReplayIntroMovie();
// The language of the user's profile, for the ratings button ("" when none is known).
std::string GetProfileLanguage();

// The version line of the account login panel.
std::string BuildVersionLine();
