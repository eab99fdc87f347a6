#pragma once
// The least of the login windows that the session uses before they are built: the login screen
// with its account login child. The login windows replace this file with the same names.

#include "gump/gump.h"

// The account login window, pre-filled with the saved account name.
class CAcctLoginGump final : public CGump {
public:
    // Set while a login request is under way; the login-phase messages that answer it clear it.
    bool busy = false;
};

// The login screen; it creates its account login child.
class CMainMenuGump final : public CGump {
public:
    CMainMenuGump();
    CAcctLoginGump* GetAcctLoginGump() const { return acctLogin_; }

private:
    CAcctLoginGump* acctLogin_;
};

// The login screen while it exists, else null.
CMainMenuGump* GetMainMenuGump();
