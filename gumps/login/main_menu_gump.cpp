#include "gumps/login/main_menu_gump.h"

#include "app/utilities.h"
#include "gump/gump_manager.h"

CMainMenuGump::CMainMenuGump()
    : acctLogin_(new CAcctLoginGump)
{
    acctLogin_->AddToParent(this, 0);
}

CMainMenuGump* GetMainMenuGump()
{
    for (CGump* g = TopLevelGumpList(); g; g = g->next) {
        if (auto* menu = dynamic_cast<CMainMenuGump*>(g))
            return menu;
    }
    return nullptr;
}
