#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hardware_report.h"
#include "app/hook_trace.h"
#include "app/igr_reporting.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/movie_player.h"
#include "app/server_config_sync.h"
#include "app/session_commands.h"
#include "comms/context_help_gump.h"
#include "gump/rich_text_gump.h"
#include "comms/speech_entry_line.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gumps/character/options_gump.h"
#include "net/login_confirm_messages.h"
#include "net/stream_connection.h"
#include "platform/accelerators.h"
#include "platform/clipboard.h"
#include "platform/display.h"
#include "platform/exit_handlers.h"
#include "platform/message_queue.h"
#include "render/ascii_fonts.h"
#include "render/frame.h"
#include "render/view_state.h"
#include "session_test_support.h"
#include "testkit/datakit/font_writer.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace platform;

class KeyGump : public CGump {
public:
    void OnKey(int code) override { keys.push_back(code); }
    std::vector<int> keys;
};

// Records the mouse operations it receives, in its own coordinates.
class MouseGump final : public CGump {
public:
    MouseGump(int x, int y, int width, int height)
        : CGump(x, y, nullptr, nullptr, 0, width, height)
    {
    }
    void OnLeftButtonDown(int x, int y) override { Record("down", x, y); }
    void OnLeftButtonUp(int x, int y) override { Record("up", x, y); }
    void OnRightButtonDown(int x, int y) override { Record("rdown", x, y); }
    void OnRightButtonUp(int x, int y) override { Record("rup", x, y); }
    void OnMouseWheel(int x, int y, int notches) override
    {
        events.push_back("wheel " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(notches));
    }
    void Record(const char* what, int x, int y)
    {
        events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string> events;
};

class InputControl final : public KeyGump {
public:
    bool IsInputControl() const override { return true; }
};

// Messages go straight into the procedure, as the window layer would hand them over; no display
// is needed.
class MainWindowTest : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        ResetMainWindowForTest();
        MouseStartup();
        GumpSystemStartup();
        MainMessageQueue().Clear();
        SetHookTracing(true);
        SetInGameFlag(true);
        SetQuittingFlag(false);
        SetCurrentKeyModifiers(0);
        ResetMacrosForTest();
        TakeHookTrace();
        ViewDrawState() = ViewDrawStateValues {};
        GetSession().playerSerial = 0x55;
        player_ = CreatePlayerMobile();
        CreateSpeechEntryLine();
        // The speech line takes characters in the world, and only those its font can show.
        SetInWorldFlag(true);
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
    }
    void TearDown() override
    {
        SetGameWindowSize(640, 480);
        GumpSystemShutdown();
        if (CPlayerMobile* player = GetPlayer())
            player->Destroy();
        DestroySpeechEntryLine();
        SetInWorldFlag(false);
        FreeAsciiFonts();
        ResetMacrosForTest();
        SetInGameFlag(false);
        SetQuittingFlag(false);
        SetHookTracing(false);
        SetCurrentKeyModifiers(0);
        MainMessageQueue().Clear();
        ResetMainWindowForTest();
        SessionFixture::TearDown();
    }

    intptr_t Send(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0, uint32_t modifiers = 0)
    {
        SetCurrentKeyModifiers(modifiers);
        return MainWindowProc(GetMainWindow(), id, wParam, lParam);
    }
    intptr_t Command(uint16_t id) { return Send(WM_COMMAND, id); }
    // The war-mode requests sent so far (the mode byte of each 0x72).
    std::vector<int> WarRequests() const
    {
        std::vector<int> modes;
        for (const auto& m : sent_)
            if (!m.empty() && m[0] == 0x72)
                modes.push_back(m[1]);
        return modes;
    }
    static bool Traced(const std::vector<std::string>& trace, const std::string& name)
    {
        for (const auto& t : trace)
            if (t == name)
                return true;
        return false;
    }

    CPlayerMobile* player_ = nullptr;
};

TEST_F(MainWindowTest, SizeIsRoundedUpOrSnapsBackToTheGameWindow)
{
    struct Case {
        bool allowResize;
        int gameWidth, gameHeight, width, height;
        int wantWidth, wantHeight;
    };
    const Case cases[] = {
        { true, 640, 480, 701, 531, 704, 532 },
        { true, 640, 480, 1024, 768, 1024, 768 },
        { true, 800, 600, 700, 500, 800, 600 },
        { false, 640, 480, 701, 531, 640, 480 },
        { false, 800, 600, 1024, 768, 800, 600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        GetOptions().allowWindowResize = c.allowResize;
        SetGameWindowSize(c.gameWidth, c.gameHeight); // as GamePlayWindowSize does
        ViewDrawState().scrollStartX = -8;
        ViewDrawState().scrollStartY = 12;
        EXPECT_EQ(Send(WM_SIZE, SIZE_RESTORED, MakeLParam(c.width, c.height)), 0);
        EXPECT_EQ(GetMainWindowState().clientWidth, c.wantWidth);
        EXPECT_EQ(GetMainWindowState().clientHeight, c.wantHeight);
        // The re-created back buffer is redrawn whole, from the start of its ring.
        EXPECT_EQ(ViewDrawState().scrollStartX, 0);
        EXPECT_EQ(ViewDrawState().scrollStartY, 0);
        // The back buffer follows the drawing area.
        EXPECT_EQ(::BackBuffer().width, c.wantWidth);
        EXPECT_EQ(::BackBuffer().height, c.wantHeight);
    }

    // A minimised window leaves the drawing area as it was.
    TakeHookTrace();
    Send(WM_SIZE, SIZE_MINIMIZED, MakeLParam(0, 0));
    EXPECT_EQ(GetMainWindowState().clientWidth, 800);
    EXPECT_TRUE(TakeHookTrace().empty());
}

TEST_F(MainWindowTest, PositionChangingCorrectsTheDraggedSize)
{
    ScopedDisplayFacts facts({ 16, 1000, 700 });
    GetOptions().allowWindowResize = true;
    WindowPos pos { 0, 0, 701, 531, 0 };
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(pos.cx, 704);
    EXPECT_EQ(pos.cy, 532);
    pos = { 0, 0, 300, 200, 0 };
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(pos.cx, 640);
    EXPECT_EQ(pos.cy, 480);
    // Never larger than the screen.
    pos = { 0, 0, 1203, 901, 0 };
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(pos.cx, 1000);
    EXPECT_EQ(pos.cy, 700);
    // A move without a size change is left alone.
    pos = { 5, 5, 701, 531, 0x0001 };
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(pos.cx, 701);

    GetOptions().allowWindowResize = false;
    pos = { 0, 0, 1024, 768, 0 };
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(pos.cx, 640);
    EXPECT_EQ(pos.cy, 480);

    // The 800 x 600 game area: the window is never dragged smaller than it, and without resizing
    // it is exactly that.
    SetGameWindowSize(800, 600);
    pos = { 0, 0, 1024, 768, 0 };
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(pos.cx, 800);
    EXPECT_EQ(pos.cy, 600);
    GetOptions().allowWindowResize = true;
    pos = { 0, 0, 701, 531, 0 };
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    EXPECT_EQ(pos.cx, 800);
    EXPECT_EQ(pos.cy, 600);
}

TEST_F(MainWindowTest, HoldingTabEntersWarModeOnceAndReleasingLeavesIt)
{
    GetOptions().holdTabForCombat = true;
    Send(WM_KEYDOWN, VK_TAB, 0);
    Send(WM_KEYDOWN, VK_TAB, kKeyPreviousStateBit);
    Send(WM_KEYDOWN, VK_TAB, kKeyPreviousStateBit);
    EXPECT_EQ(WarRequests(), (std::vector<int> { 1 }));
    // Released before the server answered: the pending request to war is taken back.
    Send(WM_KEYUP, VK_TAB, kKeyTransitionBit);
    EXPECT_EQ(WarRequests(), (std::vector<int> { 1, 0 }));
    ApplyWarMode(0);

    // Held again after the server put the player in war: no request while already at war, and
    // the release asks for peace.
    ApplyWarMode(1);
    Send(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(WarRequests().size(), 2u);
    Send(WM_KEYUP, VK_TAB, kKeyTransitionBit);
    EXPECT_EQ(WarRequests(), (std::vector<int> { 1, 0, 0 }));

    // Out of the game Tab changes nothing.
    SetInGameFlag(false);
    Send(WM_KEYDOWN, VK_TAB, 0);
    Send(WM_KEYUP, VK_TAB, kKeyTransitionBit);
    EXPECT_EQ(WarRequests().size(), 3u);
}

TEST_F(MainWindowTest, TabTogglesWarModeOnPressButNotOnRepeat)
{
    GetOptions().holdTabForCombat = false;
    Send(WM_KEYDOWN, VK_TAB, 0);
    Send(WM_KEYDOWN, VK_TAB, kKeyPreviousStateBit);
    Send(WM_KEYUP, VK_TAB, kKeyTransitionBit);
    EXPECT_EQ(WarRequests(), (std::vector<int> { 1 }));
    ApplyWarMode(1);
    Send(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(WarRequests(), (std::vector<int> { 1, 0 }));
}

// The macro the window procedure started last, from the start-up trace; -1 before any.
int LastStartedMacro()
{
    static int last = -1;
    for (const std::string& line : TakeHookTrace())
        if (line.rfind("StartMacro ", 0) == 0)
            last = std::stoi(line.substr(11));
    return last;
}

Macro KeyMacro(uint32_t key, bool ctrl, bool alt, bool shift)
{
    Macro macro;
    macro.virtualKey = key;
    macro.ctrl = ctrl;
    macro.alt = alt;
    macro.shift = shift;
    return macro;
}

TEST_F(MainWindowTest, MacroKeysMatchExactlyAndAltDropsOnlyTheCharacterThatFollows)
{
    MacroList()
        = { KeyMacro('A', false, false, false), KeyMacro('A', false, true, false), KeyMacro('B', true, false, true) };
    MessageQueue& queue = MainMessageQueue();

    EXPECT_EQ(Send(WM_KEYDOWN, 'B', 0, kModCtrl | kModShift), 0);
    EXPECT_EQ(LastStartedMacro(), 2);
    Send(WM_KEYDOWN, 'B', 0, kModCtrl); // Shift missing: no macro
    EXPECT_EQ(LastStartedMacro(), 2);

    // Alt: the system character the key made is removed, nothing else.
    queue.Post({ 0, WM_SYSCHAR, 'a', 0, kModAlt });
    queue.Post({ 0, WM_SYSKEYUP, 'A', 0, kModAlt });
    EXPECT_EQ(Send(WM_SYSKEYDOWN, 'A', kKeyContextBit, kModAlt), 0);
    EXPECT_EQ(LastStartedMacro(), 1);
    WindowMessage m;
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_SYSKEYUP);
    EXPECT_FALSE(queue.Take(m));

    // A key that made no character must not cost the player the next message.
    queue.Post({ 0, WM_LBUTTONDOWN, 0, MakeLParam(3, 4), 0 });
    Send(WM_SYSKEYDOWN, 'A', kKeyContextBit, kModAlt);
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_LBUTTONDOWN);

    // Without Alt the character stays.
    queue.Post({ 0, WM_CHAR, 'a', 0, 0 });
    Send(WM_KEYDOWN, 'A', 0, 0);
    EXPECT_EQ(LastStartedMacro(), 0);
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_CHAR);
}

// Stands in for the options window: it records which child told it of a change.
class OptionsWindow final : public CGump {
public:
    bool IsOptionsGump() const override { return true; }
    void OnChildChanged(CGump* child) override { lastChanged = child; }
    CGump* lastChanged = nullptr;
};

TEST_F(MainWindowTest, OptionsKeyFieldTakesTheKeyBeforeMacros)
{
    MacroList() = { KeyMacro('K', false, false, false) };
    auto* options = new OptionsWindow;
    options->AddToParent(nullptr, 0);
    auto* field = new CMacroKeyInput(0, 0, 2443);
    field->AddToParent(options, 0);
    SetKeyboardFocus(field);
    const int macroBefore = LastStartedMacro();
    EXPECT_EQ(Send(WM_KEYDOWN, 'K', 0x250001), 0);
    EXPECT_EQ(field->lastKey, uint32_t('K'));
    EXPECT_EQ(field->lastKeyData, 0x250001);
    EXPECT_EQ(options->lastChanged, field);
    EXPECT_EQ(LastStartedMacro(), macroBefore);
}

TEST_F(MainWindowTest, F1TwiceRaisesTheSameHelpWindow)
{
    EXPECT_EQ(Send(WM_KEYDOWN, VK_F1), 0);
    CContextHelpGump* help = GetContextHelpGump();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->PageView(), nullptr);
    EXPECT_NE(help->PageView()->Document(), nullptr);
    // Another window comes in front; F1 brings the same help window forward again.
    auto* other = CGump::CGumpWithGeometry(0, 0, nullptr, nullptr, 1, 10, 10);
    other->AddToParent(nullptr);
    EXPECT_EQ(TopLevelGumpList(), other);
    EXPECT_EQ(Send(WM_KEYDOWN, VK_F1), 0);
    EXPECT_EQ(GetContextHelpGump(), help);
    EXPECT_EQ(TopLevelGumpList(), help);
    int count = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        count += g->IsContextHelpGump();
    EXPECT_EQ(count, 1);
    // With a modifier F1 is no help key.
    other->BringToFront(0);
    Send(WM_KEYDOWN, VK_F1, 0, kModShift);
    EXPECT_EQ(TopLevelGumpList(), other);
    delete other;
}

TEST_F(MainWindowTest, NavigationKeysGoToTheFocusedGumpElseTheSpeechLine)
{
    auto* gump = new KeyGump;
    gump->AddToParent(nullptr, 0);
    SetKeyboardFocus(gump);
    for (uint32_t key : { VK_PRIOR, VK_DOWN, VK_INSERT, VK_DELETE })
        EXPECT_EQ(Send(WM_KEYDOWN, key), 0);
    Send(WM_KEYDOWN, VK_F12); // not a navigation key
    EXPECT_EQ(gump->keys, (std::vector<int> { 0xE021, 0xE028, 0xE02D, 0xE02E }));

    ReleaseKeyboardFocus();
    TakeHookTrace();
    EXPECT_EQ(Send(WM_KEYDOWN, VK_UP), 0);
    EXPECT_EQ(gump->keys.size(), 4u);
    // Alt and F10 alone do not open the system menu.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_MENU, 0, kModAlt), 0);
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_F10), 0);
}

TEST_F(MainWindowTest, CharactersGoToTheTypedCharacterRouting)
{
    for (char16_t unit : std::u16string(u"h\u00E9\U0001F600"))
        EXPECT_EQ(Send(WM_CHAR, unit), 0);
    // The 8-bit line keeps what its font can show: not the two halves of the emoji.
    EXPECT_EQ(GetSpeechEntryLine()->GetText(), u"h\u00E9");
}

TEST_F(MainWindowTest, PasteLimitsFollowTheReceiver)
{
    FakeClipboard clipboard;
    const std::u16string longLine(300, u'x');
    // The speech line's own limits are below 240, so its share is counted in lines said: each "ab"
    // and line feed is one line (a line feed is Enter there), 80 of them in 240 units.
    std::u16string lines;
    for (int i = 0; i < 100; ++i)
        lines += u"ab\n";
    struct Case {
        const char* name;
        int receiver; // 0 speech line, 1 input control, 2 other gump
        std::u16string text;
        size_t want;
    };
    const Case cases[] = {
        { "speech line stops at 240", 0, lines, 80 },
        { "speech line stops at the first break", 0, u"ab\nab\nab\rab\n", 2 },
        { "input control stops at 80", 1, longLine, 80 },
        { "input control stops at the first break", 1, u"ab\rcd", 2 },
        { "text gump takes 1000 with breaks", 2, std::u16string(600, u'y') + u"\r\n" + std::u16string(600, u'z'),
            1000 },
    };
    auto linesSaid = [this] {
        size_t n = GetSpamQueueCount();
        for (const auto& m : sent_)
            n += !m.empty() && m[0] == 0xAD;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.SetText(c.text);
        sent_.clear();
        ResetSpamLimiterForTest();
        KeyGump* gump = nullptr;
        if (c.receiver == 1)
            gump = new InputControl;
        else if (c.receiver == 2)
            gump = new KeyGump;
        if (gump) {
            gump->AddToParent(nullptr, 0);
            SetKeyboardFocus(gump);
        }
        EXPECT_EQ(Send(WM_KEYDOWN, 'V', 0, kModCtrl), 0);
        const size_t got = gump ? gump->keys.size() : linesSaid();
        EXPECT_EQ(got, c.want);
        if (c.receiver == 2) {
            EXPECT_EQ(gump->keys[600], '\r');
        }
        delete gump;
    }
    // Ctrl+Shift+V and an empty clipboard paste nothing.
    const std::u16string before = GetSpeechEntryLine()->GetText();
    clipboard.SetText(u"cd");
    Send(WM_KEYDOWN, 'V', 0, kModCtrl | kModShift);
    clipboard.Empty();
    Send(WM_KEYDOWN, 'V', 0, kModCtrl);
    EXPECT_EQ(GetSpeechEntryLine()->GetText(), before);
}

TEST_F(MainWindowTest, BackspaceTabAndEscapeInPastedTextAreNoKeys)
{
    FakeClipboard clipboard;
    clipboard.SetText(u"a\bb\tc\x1B" u"d");
    auto* field = new KeyGump;
    field->AddToParent(nullptr, 0);
    SetKeyboardFocus(field);
    Send(WM_KEYDOWN, 'V', 0, kModCtrl);
    EXPECT_EQ(field->keys, (std::vector<int> { 'a', 'b', 'c', 'd' }));
    EXPECT_EQ(KeyboardFocusGump(), field);
    delete field;

    // Into the speech line with a target cursor up: the pasted Escape cancels nothing.
    GetTargetModeState().active = true;
    sent_.clear();
    Send(WM_KEYDOWN, 'V', 0, kModCtrl);
    EXPECT_TRUE(GetTargetModeState().active);
    EXPECT_EQ(GetSpeechEntryLine()->GetText(), u"abcd");
    EXPECT_TRUE(sent_.empty());
    GetTargetModeState() = {};
}

TEST_F(MainWindowTest, MouseMessagesReachTheGumpUnderThePointerWithSignedPositions)
{
    auto* back = new MouseGump(-10, -10, 700, 500);
    back->AddToParent(nullptr, 0);
    auto* front = new MouseGump(100, 100, 50, 50);
    front->AddToParent(nullptr, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(-5, 7));
    // The release over another gump still goes to the gump that took the press.
    Send(WM_LBUTTONUP, 0, MakeLParam(110, 120));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(110, 120));
    Send(WM_RBUTTONUP, 0, MakeLParam(3, -4));
    // The middle button only takes and releases the window's capture.
    Send(WM_MBUTTONDOWN, MK_MBUTTON, MakeLParam(3, 4));
    Send(WM_MBUTTONUP, 0, MakeLParam(3, 4));
    // The wheel goes to the gump under the last pointer position, in whole notches.
    Send(WM_MOUSEWHEEL, uintptr_t(uint16_t(-240)) << 16, 0);
    Send(WM_MOUSEWHEEL, uintptr_t(120) << 16, 0);
    // A completion notice of no open MIDI piece is stale and moves no music.
    Send(MM_MCINOTIFY, 1, 0);
    EXPECT_EQ(back->events, (std::vector<std::string> { "down 5,17", "up 120,130", "wheel 13,6,-2", "wheel 13,6,1" }));
    EXPECT_EQ(front->events, (std::vector<std::string> { "rdown 10,20", "rup -97,-104" }));
    EXPECT_EQ(GetMouseCapture(), nullptr);
    EXPECT_TRUE(TakeHookTrace().empty());
}

TEST_F(MainWindowTest, CommandsToggleSettingsAndActInTheGameOnly)
{
    ConfigOptions& o = GetOptions();
    o.music = o.sound = o.obscenityFilter = o.footsteps = false;
    for (uint16_t id :
        { kCommandToggleMusic, kCommandToggleSound, kCommandToggleObscenityFilter, kCommandToggleFootsteps })
        EXPECT_EQ(Command(id), 0);
    EXPECT_TRUE(o.music && o.sound && o.obscenityFilter && o.footsteps);
    Command(kCommandToggleMusic);
    EXPECT_FALSE(o.music);

    TakeHookTrace();
    for (uint16_t id :
        { kCommandOptions, kCommandOptions2, kCommandRadar, kCommandHelpRequest, kCommandUndoKey, kCommandAltZ })
        EXPECT_EQ(Command(id), 0);
    EXPECT_EQ(TakeHookTrace(),
        (std::vector<std::string> { "CreateGumpByArtId 5000", "CreateGumpByArtId 5000", "CreateGumpByArtId 5010" }));
    // The help request: byte 0 and an empty 256-byte text field.
    std::vector<uint8_t> helpRequest(258, 0);
    helpRequest[0] = 0x9B;
    EXPECT_EQ(std::count(sent_.begin(), sent_.end(), helpRequest), 1);
    Command(kCommandToggleWarMode);
    EXPECT_EQ(WarRequests(), (std::vector<int> { 1 }));

    SetInGameFlag(false);
    Command(kCommandOptions);
    Command(kCommandRadar);
    Command(kCommandToggleWarMode);
    Command(kCommandGoFullScreen);
    EXPECT_TRUE(TakeHookTrace().empty());
    EXPECT_EQ(WarRequests().size(), 1u);
    EXPECT_FALSE(GetMainWindowState().fullScreen);
}

TEST_F(MainWindowTest, AltEnterSwitchesFullScreenAndSavesTheSetting)
{
    settings_test::WriteBytes(VhCfg(), "Sound=on\r\n");
    GetOptions().fullScreen = false;
    GetOptions().verboseDiagnostics = true;
    GetOptions().allowWindowResize = true;
    Send(WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600));
    ViewDrawState().scrollStartX = 40;

    // Alt+Enter reaches the window as command 40089 through the accelerators.
    WindowMessage command;
    ASSERT_TRUE(TranslateAccelerator({ 0, WM_SYSKEYDOWN, VK_RETURN, kKeyContextBit, kModAlt }, command));
    EXPECT_EQ(Send(command.id, command.wParam, command.lParam), 0);
    EXPECT_TRUE(GetMainWindowState().fullScreen);
    EXPECT_FALSE(GetMainWindowState().modeSwitch);
    EXPECT_EQ(GetMainWindowState().windowedWidth, 800);
    EXPECT_TRUE(GetOptions().fullScreen);
    EXPECT_NE(settings_test::ReadBytes(VhCfg()).find("FullScreen=on"), std::string::npos);
    ASSERT_FALSE(lines_.empty());
    EXPECT_EQ(lines_.back(), "Switching to Full Screen Mode 800x600 (hue 33, font 3)");

    Command(kCommandFullScreen);
    EXPECT_FALSE(GetMainWindowState().fullScreen);
    EXPECT_NE(settings_test::ReadBytes(VhCfg()).find("FullScreen=off"), std::string::npos);
    EXPECT_EQ(lines_.back(), "Switching to Windowed Mode 800x600 (hue 33, font 3)");

    // The posted toggle arrives as a command of the window.
    PostFullScreenToggle();
    WindowMessage m;
    ASSERT_TRUE(MainMessageQueue().Take(m));
    EXPECT_EQ(m.id, WM_COMMAND);
    EXPECT_EQ(m.wParam & 0xFFFF, kCommandToggleFullScreen);

    // The in-game command and SetFullScreen reset the scroll start and redraw everything.
    Command(kCommandGoFullScreen);
    EXPECT_TRUE(GetMainWindowState().fullScreen);
    EXPECT_EQ(ViewDrawState().scrollStartX, 0);
    EXPECT_TRUE(IsFullRedrawPending());
    SetFullScreen(true); // already: nothing happens
    EXPECT_TRUE(GetMainWindowState().fullScreen);
    LeaveFullScreenIfActive();
    EXPECT_FALSE(GetMainWindowState().fullScreen);
    EXPECT_FALSE(GetOptions().fullScreen);

    // The options window's switch reaches the window through the option hooks.
    InstallClientWiring();
    GetOptionHooks().setFullScreen(true);
    EXPECT_TRUE(GetOptionHooks().isFullScreen());
}

TEST_F(MainWindowTest, DestroySavesAndQuitsUnlessSwitchingModes)
{
    settings_test::WriteBytes(VhCfg(), "Sound=on\r\n");
    GetMainWindowState().modeSwitch = true;
    Send(WM_DESTROY);
    EXPECT_EQ(MainMessageQueue().Size(), 0u);
    EXPECT_FALSE(IsQuittingFlagSet());

    GetMainWindowState().modeSwitch = false;
    TakeHookTrace();
    Send(WM_DESTROY);
    EXPECT_EQ(TakeHookTrace(), (std::vector<std::string> { "SaveDesktop" }));
    EXPECT_TRUE(IsQuittingFlagSet());
    WindowMessage m;
    ASSERT_TRUE(MainMessageQueue().Take(m));
    EXPECT_EQ(m.id, WM_QUIT);
    // The desktop save ran the settings save.
    EXPECT_NE(settings_test::ReadBytes(VhCfg()).find("FullScreen="), std::string::npos);
}

void IgnoreProcessEnd(int) { }

TEST_F(MainWindowTest, CloseInTheGameRunsTheQuitStep)
{
    settings_test::WriteBytes(VhCfg(), "Sound=on\r\n");
    // The quit step ends the process; here the end is caught.
    SetProcessExitHook(IgnoreProcessEnd);
    try {
        Command(kCommandClose);
        ADD_FAILURE() << "the quit step must end the process";
    } catch (const ProcessExitRequested& end) {
        EXPECT_EQ(end.code, 0);
    }
    SetProcessExitHook(nullptr);
    const std::vector<std::string> trace = TakeHookTrace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace[0], "QuitGame");
    EXPECT_EQ(trace[1], "SaveDesktop");
    // The desktop save ran the settings save.
    EXPECT_NE(settings_test::ReadBytes(VhCfg()).find("FullScreen="), std::string::npos);
    MainMessageQueue().Clear();
    SetInGameFlag(false);
    EXPECT_EQ(Send(WM_CLOSE), 0); // the default procedure: no window to destroy here
    EXPECT_TRUE(TakeHookTrace().empty());
}

TEST_F(MainWindowTest, ActivationTracksTheFlagAndRestoresTheCursorInTargetMode)
{
    EnterTargetMode();
    EXPECT_EQ(GetCursorKind(), kCursorTarget);
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(GetMainWindowState().active);
    EXPECT_EQ(GetCursorKind(), kCursorNormal);
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_FALSE(GetMainWindowState().active);
    LeaveTargetMode();
}

TEST_F(MainWindowTest, CreateStartsThePointerTimerWhenMouseThreadIsOn)
{
    GetOptions().mouseThread.value = false;
    Send(WM_CREATE);
    EXPECT_FALSE(IsMouseTimerRunning());
    GetOptions().mouseThread.value = true;
    Send(WM_CREATE);
    EXPECT_TRUE(IsMouseTimerRunning());
    StopMouseTimer();
    EXPECT_FALSE(IsMouseTimerRunning());
}

TEST_F(MainWindowTest, Helpers)
{
    struct CursorCase {
        int kind, cursor;
    };
    for (CursorCase c : std::vector<CursorCase> {
             { 1, 0 }, { 8, 0 }, { 9, 17 }, { 30, 17 }, { 31, 0 }, { 38, 0 }, { 39, 17 }, { 0, 17 } }) {
        SetCursorForKind(c.kind);
        EXPECT_EQ(GetCursorKind(), c.cursor) << c.kind;
    }

    SetMainWindowTitle(nullptr);
    EXPECT_EQ(GetMainWindowState().title, "Varnhold Online");
    SetMainWindowTitle("acct Smith");
    EXPECT_EQ(GetMainWindowState().title, "Varnhold Online - acct Smith");
    SetMainWindowTitle(""); // what the way back to the login screen passes
    EXPECT_EQ(GetMainWindowState().title, "Varnhold Online");

    // Addresses that are no web page are never handed to a launcher.
    TakeHookTrace();
    EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(OpenUrlInBrowser("javascript:alert(1)"));
    EXPECT_EQ(TakeHookTrace(),
        (std::vector<std::string> {
            "ShowMessageBox Web browser not found!", "ShowMessageBox Web browser not found!" }));
    GetMainWindowState().suppressBrowserErrors = true;
    EXPECT_FALSE(OpenUrlInBrowser(nullptr));
    EXPECT_FALSE(OpenUrlInBrowser("http://example.com/\nrm"));
    EXPECT_TRUE(TakeHookTrace().empty());
}

} // namespace
