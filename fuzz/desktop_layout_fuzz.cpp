// Feeds arbitrary bytes to the desktop file's record reader, with and without the default-desktop
// rule: every window it opens must be a live top-level gump lying whole on the screen where it fits,
// and the pending table must keep to its size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/report.h"
#include "app/session.h"
#include "app/utilities.h"
#include "gump/desktop_layout.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "net/send_game_message.h"
#include "world/world_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetReportEcho(false);
        CreateObjectRegistry();
        MouseStartup();
        GumpSystemStartup();
        GetSession().playerSerial = 0xABC;
        CPlayerMobile* player = CreatePlayerMobile();
        auto* pack = new CContainerItem(0x40000300, 0x0E75, 0, true);
        pack->AttachToLayer(player, 21);
        SetGameMessageSink([](std::span<const uint8_t>) {});
        SetInGameFlag(true);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    ResetDesktopLayoutForTest();
    ReadDesktopRecords(std::span(data + 1, size - 1), data[0] & 1);
    if (PendingRestoreCount() > kPendingRestoreCapacity)
        std::abort();
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            std::abort();
        const bool fits = gump->ShownWidth() <= screenW && gump->ShownHeight() <= screenH;
        if (fits && !gump->IsWorldViewGump()
            && (gump->x < 0 || gump->y < 0 || gump->x + gump->ShownWidth() > screenW
                || gump->y + gump->ShownHeight() > screenH))
            std::abort();
    }
    while (CGump* gump = TopLevelGumpList())
        delete gump;
    ClearReopenQueue();
    return 0;
}
