/*
 * Turns passing time and queued messages into the client's work. A pass empties the message queue,
 * pumps the network and then compares the tick counter with g_loop.frameStart to see whether a
 * frame is due. A frame samples the system clock once into g_tick and runs whichever ticks have
 * waited long enough, so a frame may find nothing to do. Drawing hangs on the world tick or the
 * fast tick, depending on the reduceFramerate option.
 */
#include "app/main_loop.h"

#include <algorithm>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/movie_player.h"
#include "app/options.h"
#include "app/server_config_sync.h"
#include "app/session.h"
#include "app/spam_limiter.h"
#include "app/utilities.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "comms/translation_link.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gumps/character/buff_icons_gump.h"
#include "gumps/character/options_gump.h"
#include "gumps/character/timer_manager.h"
#include "net/connection_registry.h"
#include "platform/accelerators.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "render/frame.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_queue.h"
#include "world/object_updates.h"
#include "world/overhead_texts.h"
#include "world/spells/weapon_abilities.h"
#include "world/target_lists.h"
#include "world/update_range.h"
#include "world/weather/weather.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

using namespace platform;

namespace {

MainLoopState g_loop;
FrameTickState g_tick;

// Least gaps, tested only when a frame runs, so real gaps round up to whole frames: with frames
// every 20 ms, the 33 ms tick runs every 40 ms.
constexpr uint32_t kTimerCheckMs = 500;
constexpr uint32_t kWorldTickMs = 76;
constexpr uint32_t kAnimationTickMs = 62;
constexpr uint32_t kFastTickMs = 33;
constexpr uint32_t kClockStepMs = 1000;
constexpr uint32_t kLongestWaitMs = 10;

// With reduceFramerate on, the picture is drawn here, at most about 13 times a second (1000 / 76),
// and the fast tick leaves drawing alone.
void WorldTick(int catchUp)
{
    DecaySpamCounter();
    DrainSpamQueue();
    AutoWalkStep();
    UpdateMusicFade();
    UpdateSound();
    AdvancePlayerWalk();
    RefreshWorldObjects();
    UpdateWeather();
    MacroTick();
    UpdateRangeTick();
    if (AutoTargetPending())
        ProcessAutoCastTarget();
    UpdateCurrentWeapon();
    ProcessPropertyRequests();
    // The delay is held by reference and counted in world ticks, not milliseconds: a value of 5
    // reaches 0 on the fifth tick and stays there.
    if (int& delay = ActionDelay(); delay > 0)
        --delay;
    SendKeepAlivePing();
    ProcessReopenQueue();
    if (!catchUp && GetOptions().reduceFramerate)
        RenderFrame();
}

// A game minute is 20 steps of one real second; a game day 8 real hours.
void StepGameClock()
{
    SessionState& s = GetSession();
    // Each unit carries only when the one below wraps: at 23:59 and step 19 the next call sets all
    // three to 0.
    if (++s.gameSecondStep < 20)
        return;
    s.gameSecondStep = 0;
    if (++s.gameMinute < 60)
        return;
    s.gameMinute = 0;
    if (++s.gameHour >= 24)
        s.gameHour = 0;
}

void DispatchMessage(const WindowMessage& message)
{
    MainWindow& window = GetMainWindow();
    WindowMessage command;
    // A key that is an accelerator becomes its command and is neither translated nor dispatched.
    if (TranslateAccelerator(message, command)) {
        window.Dispatch(command);
        return;
    }
    // Translation comes first so that the character a key makes is already queued when OnKeyDown
    // looks for it in DropMacroCharacter.
    MainMessageQueue().Translate(message);
    window.Dispatch(message);
}

} // namespace

MainLoopState& GetMainLoopState() { return g_loop; }
FrameTickState& GetFrameTickState() { return g_tick; }

void StartFramePacing() { g_loop.frameStart = GetTickCount32(); }

void RunFrame(int catchUp)
{
    // All differences are unsigned: a clock that steps back wraps to a large difference, so every
    // tick fires once and takes the new time as its base.
    g_tick.frameClock = GetSystemMilliseconds32();
    g_tick.frameSeconds = static_cast<uint32_t>(GetCalendarSeconds());
    SetFrameClocks(g_tick.frameClock, g_tick.frameSeconds);
    const uint32_t now = g_tick.frameClock;

    if (now - g_tick.lastTimerCheck >= kTimerCheckMs) {
        GetTimerManager().CheckTimers(GetCalendarSeconds());
        g_tick.lastTimerCheck = now;
    }

    // Unsigned subtraction also survives the counter's wrap: from 0xFFFFFFF0 to 0x20 is 48 ms. The
    // base becomes the present time, so a 200 ms gap gives one world tick, not two.
    if (now - g_tick.lastWorldTick >= kWorldTickMs) {
        g_tick.lastWorldTick = now;
        WorldTick(catchUp);
    } else if (IsMoviePlaying()) {
        // Keeps the gumps visible over the movie.
        const MainWindowState& window = GetMainWindowState();
        RedrawGumps({ 0, 0, window.clientWidth, window.clientHeight }, 1);
    }

    if (now - g_tick.lastAnimationTick >= kAnimationTickMs) {
        g_tick.lastAnimationTick = now;
        TickAnimations();
    }

    if (now - g_tick.lastFastTick >= kFastTickMs) {
        g_tick.lastFastTick = now;
        bool clockStepped = false;
        // Nested in the fast tick, so the game clock and AgeSavedBarks move at most once per fast
        // tick.
        if (now - g_tick.lastClockStep >= kClockStepMs) {
            g_tick.lastClockStep = now;
            StepGameClock();
            clockStepped = true;
        }
        UpdateMouseHover();
        if (bool& rebuild = BuffIconRebuildRequest(); rebuild) {
            // Cleared before the rebuild, so a request raised while the gump is being built lasts
            // until the next fast tick.
            rebuild = false;
            ShowBuffIconsGump();
        }
        UpdateGumps();
        if (clockStepped)
            AgeSavedBarks();
        if (!catchUp && !GetOptions().reduceFramerate)
            RenderFrame();
    }
}

bool RunMainLoopPass(int& exitCode)
{
    if (--g_loop.passCounter <= 0) {
        g_loop.passCounter = 100;
        CPlayerMobile* player = GetPlayer();
        const uint32_t serial = GetSession().playerSerial;
        // The session's serial wins over the one in the player object; a session serial of 0
        // changes nothing.
        if (player && serial != 0 && player->GetSerial() != serial)
            player->SetSerial(serial);
    }

    if (GetSession().serverStoredFiles && IsInGame())
        CServerConfigSync::CheckFiles(false);

    MessageQueue& queue = MainMessageQueue();
    WindowMessage message;
    while (queue.Take(message)) {
        if (message.id == WM_QUIT) {
            exitCode = static_cast<int>(message.wParam);
            // Quitting skips the rest of the pass: later messages, the network and the frame are
            // left undone.
            return false;
        }
        DispatchMessage(message);
        UpdateSound();
        PollTranslationReplies();
    }

    PumpNetwork();
    UpdateSound();
    // The desktop sends no periodic messages, so an idle client polls the link once a pass as well.
    PollTranslationReplies();

    const uint32_t interval = GetSession().frameInterval;
    const uint32_t now = GetTickCount32();
    const uint32_t elapsed = now - g_loop.frameStart;
    if (elapsed >= interval) {
        // With interval 20 and frameStart 1000, a pass at 1025 runs one frame and moves the base
        // to 1020, so small delays do not add up. At 1045 the lag is 45, past 2 * 20, and the base
        // restarts at 1045. The 64-bit product cannot overflow.
        if (uint64_t(elapsed) < 2 * uint64_t(interval)) {
            RunFrame(0);
            g_loop.frameStart += interval;
        } else {
            // Lost frames are dropped, never replayed.
            if (GetOptions().frameSkipping)
                RunFrame(1);
            RunFrame(0);
            g_loop.frameStart = now;
        }
    }
    return true;
}

int RunMainLoop()
{
    int exitCode = 0;
    while (RunMainLoopPass(exitCode)) {
        const uint32_t interval = GetSession().frameInterval;
        const uint32_t elapsed = GetTickCount32() - g_loop.frameStart;
        // The test keeps interval - elapsed from wrapping when a frame is already due. With
        // interval 20 and elapsed 15 the wait is 5 ms.
        if (elapsed < interval)
            MainMessageQueue().WaitForMessage(std::min(interval - elapsed, kLongestWaitMs));
    }
    return exitCode;
}

void ResetMainLoopForTest()
{
    g_loop = MainLoopState {};
    g_tick = FrameTickState {};
}
