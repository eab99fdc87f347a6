// The server's error codes (0x53): a message box over the login windows, and for some codes the
// end of the game connection or of the process.

#include <algorithm>

#include "app/login_steps.h"
#include "app/report.h"
#include "app/igr_reporting.h"
#include "app/utilities.h"
#include "app/wide_string.h"
#include "data/cliloc.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "net/message_reader.h"
#include "net/server_list_messages.h"
#include "net/small_messages.h"
#include "platform/exit_handlers.h"

namespace {

// Code 7 keeps the login windows open.
constexpr uint8_t kKeepWindowsCode = 7;

struct ErrorCodeBox {
    uint32_t cliloc;
    bool ownedByAccountLogin; // else by the character list
    bool secondFlag;
};

ErrorCodeBox GetErrorCodeBox(uint8_t code, bool listOpen)
{
    switch (code) {
    case 0:
        return { listOpen ? 3000007u : 3000008u, false, !listOpen };
    case 1:
        return { 3000009, false, false };
    case 2:
        return { 3000006, false, false };
    case 5:
        return { 3000012, true, false };
    case 6:
        return { 3000013, false, false };
    case 7:
        return { 3000005, false, false };
    case 9:
        return { 1062848, false, true };
    case 10:
        return { 3000611, false, true };
    default:
        return { 3000014, !listOpen, false };
    }
}

void CloseLoginWindows()
{
    DeleteLoginWaitBox();
    DeleteProfessionGump();
    DeleteCharCreationGump();
    DeleteServerListGump();
    DeleteStartMapGump();
}

// The handler closes the connection itself, so no "Connection lost" box follows.
void LeaveGameServer(bool leaveWorld)
{
    if (leaveWorld)
        SetInWorldFlag(false);
    SetConnectionLossNotice(false);
    GetLoginFlowFlags().gameServerLogin = false;
    CloseGameConnection();
}

// The bound's closer: what the box's button does, short of going back to the login screen.
void CloseBox(CGump* window)
{
    auto* box = static_cast<CWaitingGump*>(window);
    if (box->owner && IsValidGump(box->owner))
        box->owner->visible = true;
    delete box;
}

// One error box at a time: a new code takes the open box's place. The new box keeps the old one's
// way back to the login screen, so a lost connection's box cannot be covered by one that stays.
bool SetAsideOpenErrorBox()
{
    CGump* open = FindServerWindow(ServerWindowKind::kErrorBox, 0);
    if (!open)
        return false;
    const bool backToLogin = static_cast<CWaitingGump*>(open)->ReturnsToLogin();
    CloseBox(open);
    return backToLogin;
}

} // namespace

// 0x53: byte code.
void HandleErrorCodeMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    uint8_t code = 0;
    if (!reader.ReadByte(code)) {
        ReportError("Error code (0x53): no code; dropped\n");
        return;
    }
    if (code != kKeepWindowsCode)
        CloseLoginWindows();
    if (code == 9)
        SaveDesktop();
    if (code == 9 || code == 10)
        LeaveGameServer(true);

    CLoginGump* list = LoginGumpGlobal();
    const ErrorCodeBox box = GetErrorCodeBox(code, list != nullptr);
    CWideString text;
    GetClilocString(text, box.cliloc);
    const std::u16string_view wide(text.GetBuffer() ? text.GetBuffer() : u"");
    CGump* owner = box.ownedByAccountLogin ? static_cast<CGump*>(GetAcctLoginGump()) : list;
    const bool backToLogin = SetAsideOpenErrorBox() || box.secondFlag;
    AdmitServerWindow(ServerWindowKind::kErrorBox, 0, ShowMessageBox(wide, owner, false, backToLogin), CloseBox);

    if (code == 1) {
        if (!list) {
            ShowWideMessageBoxAndExit(wide, u"Access Denied!", 0);
            StopIgrThreadsAndWait();
            platform::ExitProcess(0);
        }
        LoginTables& tables = GetLoginTables();
        list->RemoveCharacter(tables.chosenSlot);
        tables.chosenSlot = std::max(0, tables.chosenSlot - 1);
    } else if (code == 5) {
        LeaveGameServer(false);
    }
}
