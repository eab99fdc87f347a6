/*
 * Gives the login flow a minimal set of creation windows, which take themselves out of
 * LoginFlowGumps when destroyed, and one global record of choices handed out by reference, while
 * CollectCharacterCreationChoices only leaves a trace and copies nothing.
 */
#include "gumps/login/char_creation_stand_in.h"

#include "app/hook_trace.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"

namespace {
CharacterCreationChoices g_choices;
} // namespace

CProfessionGump::CProfessionGump()
    : CGump(0, 0, nullptr, nullptr, 1, 640, 480)
{
    debugName = "Profession gump";
    LoginFlowGumps().profession = this;
}

CProfessionGump::~CProfessionGump()
{
    if (LoginFlowGumps().profession == this)
        LoginFlowGumps().profession = nullptr;
}

void CProfessionGump::OnBack()
{
    CLoginGump* selection = LoginGumpGlobal();
    if (selection && selection->GetCharacterCount() > 0)
        selection->visible = true;
    else
        Relogin(this);
    // Relogin is handed this window, so the delete must come after it, and nothing may use a
    // member afterwards.
    delete this;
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

CharacterCreationChoices& GetCharacterCreationChoices() { return g_choices; }
void CollectCharacterCreationChoices() { TraceHook("CollectCharacterCreationChoices"); }
