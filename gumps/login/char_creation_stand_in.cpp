#include "gumps/login/char_creation_stand_in.h"

#include "gumps/login/login_flow.h"

CCharCreationGump::CCharCreationGump()
    : CGump(0, 0, nullptr, nullptr, 1, 640, 480)
{
    debugName = "CharCreation gump";
    LoginFlowGumps().charCreation = this;
}

CCharCreationGump::~CCharCreationGump()
{
    if (LoginFlowGumps().charCreation == this)
        LoginFlowGumps().charCreation = nullptr;
}

CStartMapGump::~CStartMapGump()
{
    if (LoginFlowGumps().startMap == this)
        LoginFlowGumps().startMap = nullptr;
}
