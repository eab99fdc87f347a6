// Feeds arbitrary bytes to the desktop file's record reader, with and without the default-desktop
// rule: every window it opens must be a live top-level gump lying whole on the screen where it fits,
// and the pending table must keep to its size.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>


#include "app/file_manager.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/report.h"
#include "app/session.h"
#include "app/utilities.h"
#include "gump/desktop_layout.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "net/send_game_message.h"
#include "platform/display.h"
#include "render/back_buffer.h"
#include "render/render_target.h"
#include "render/view_state.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/overview_art.h"
#include "world/world_objects.h"

namespace {

// Closing a window writes its settings to vh.cfg: into a folder of the run's own, never into the
// folder the fuzzer was started in; kept in memory where the system offers that, as every settings
// write is made durable with fsync, which on a disk took longer than the rest of the input's run.
const datakit::TempInstallFolder& SettingsFolder()
{
    static const datakit::TempInstallFolder folder(datakit::MemoryTempBase());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetReportEcho(false);
        // The radar's colour file, as every install has. Without it each radar a record opens looked
        // for it in every search folder, listing them (most of such an input's time), and showed
        // nothing but black.
        SettingsFolder().Write("radarcol.mul", datakit::RadarColourFile());
        ShutdownFileManager();
        FileManager::SetCommandLine(std::vector<std::string> { "desktop_layout_fuzz", "-r", SettingsFolder().Path() });
        InitFileManager();
        // The desktop a window-place record is fitted to. A running client always has one; without
        // it the fit falls back to 8192 x 8192, and where a fuzzer's display would answer, runs on two
        // machines would differ.
        static platform::ScopedDisplayFacts desktop({ 32, 1024, 768 });
        CreateObjectRegistry();
        MouseStartup();
        GumpSystemStartup();
        GetSession().playerSerial = 0xABC;
        CPlayerMobile* player = CreatePlayerMobile();
        auto* pack = new CContainerItem(0x40000300, 0x0E75, 0, true);
        pack->AttachToLayer(player, 21);
        SetGameMessageSink([](std::span<const uint8_t>) {});
        SetInGameFlag(true);
        // A running client has its back buffer, at the login screen's size.
        RecreateBackBufferDC();
        return true;
    }();
    (void)ready;
    // The window, view and back buffer as set-up left them, put back after every input (below).
    static const MainWindowState startWindow = GetMainWindowState();
    static const ViewDrawStateValues startView = ViewDrawState();
    static const BackBufferState startBuffer = [] {
        BackBufferState fields = BackBuffer();
        fields.pixels = {};
        return fields;
    }();
    static const size_t startPixels = BackBuffer().pixels.size();
    if (size == 0)
        return 0;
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
    // The input's windows and desktop state go now, not at the start of the next input: what one
    // input made it frees itself, so libFuzzer sees no input keep memory and run it again to look
    // for a leak.
    while (CGump* gump = TopLevelGumpList())
        delete gump;
    ClearReopenQueue();
    ResetDesktopLayoutForTest();
    // A window-place record resizes the window and makes the back buffer again: left in place, one
    // input's full-desktop window would make every later input clear it, and a crash would depend on
    // the inputs before it. Each input starts on the screen the first one had. The buffer's storage
    // is kept, cut to the start size: the client keeps storage that has room for the size it makes
    // a buffer at, so once the inputs have reached the desktop's size no resize takes memory again
    // (a fresh megabyte-sized block is most of a resizing input's time). Nothing here draws into
    // it: the full redraws only clear it.
    GetMainWindowState() = startWindow;
    ViewDrawState() = startView;
    BackBufferState& buffer = BackBuffer();
    std::vector<uint16_t> pixels = std::move(buffer.pixels);
    ForgetRenderTargetIn(pixels.data(), static_cast<ptrdiff_t>(pixels.size()));
    pixels.resize(startPixels);
    buffer = startBuffer;
    buffer.pixels = std::move(pixels);
    // What one input's windows wrote is not there for the next one to read and rewrite.
    SettingsFolder().Remove("vh.cfg");
    return 0;
}
