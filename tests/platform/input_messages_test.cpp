/*
 * Feeds hand-made SDL events to an EventTranslator and compares the messages that come out, which
 * use Win32 ids, flags and packing. Small builders fill in one event each, and Feed runs a list of
 * them through one translator. The translator carries state from event to event: modifiers last
 * seen, buttons held, part notches of the wheel and the client size. The order of events in a list
 * therefore matters, and the key and text tables take a new translator for each row. The pointer
 * position is shared and read through a free function.
 */
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input_messages.h"
#include "platform/pointer_timer.h"

namespace {

using namespace platform;

// Must not be 0, which marks a message that belongs to no window. The tests use kWindow + 1 as a
// foreign window.
constexpr WindowId kWindow = 7;

// The pressed or released state follows from type, so the two cannot disagree. Keycode and scan
// code are given apart because the translator can fall back on the scan code.
SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e {};
    e.type = type;
    e.key.windowID = kWindow;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

// SDL text events hold UTF-8 in a fixed array, so a longer string is cut to fit and stays
// zero-terminated. They have no field for modifiers.
SDL_Event Text(const char* utf8)
{
    SDL_Event e {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = kWindow;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event e {};
    e.type = type;
    e.button.windowID = kWindow;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// y counts whole notches while preciseY also holds fractions: half a notch is y 0 with preciseY
// 0.5.
SDL_Event Wheel(int y, float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
{
    SDL_Event e {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = kWindow;
    e.wheel.y = y;
    e.wheel.preciseY = preciseY;
    e.wheel.direction = direction;
    return e;
}

// data1 and data2 are width and height for a size change and a position for a move; other events
// leave them 0.
SDL_Event WindowEvent(Uint8 what, int data1 = 0, int data2 = 0, WindowId window = kWindow)
{
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// The translator belongs to the caller, so what one call leaves in it, such as a held modifier,
// still counts in the next. An event that makes no message adds nothing, so the result can be
// shorter than the list.
std::vector<WindowMessage> Feed(EventTranslator& translator, std::initializer_list<SDL_Event> events)
{
    std::vector<WindowMessage> out;
    for (const SDL_Event& e : events)
        translator.Translate(e, out);
    return out;
}

struct KeyCase {
    const char* name;
    SDL_Event event;
    uint32_t id;
    uintptr_t vk;
    intptr_t lParam;
};

// lParam is the repeat count 1, the scan code from bit 16 up, and flag bits: page up gives 1 |
// (0x49 << 16) plus the extended bit. Alt turns a key into a system key and sets the context bit,
// but Ctrl and Alt together leave it an ordinary key, since AltGr arrives that way. F10 is a
// system key without the context bit.
TEST(EventTranslatorTest, KeyEventsBecomeKeyMessages)
{
    // A key being released was down before, so key-up carries the previous-state bit as well as
    // the transition bit.
    const intptr_t up = kKeyPreviousStateBit | kKeyTransitionBit;
    const KeyCase cases[] = {
        { "letter", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), WM_KEYDOWN, 'A', 1 | (0x1E << 16) },
        { "repeat sets bit 30", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 0, 1), WM_KEYDOWN, 'A',
            1 | (0x1E << 16) | kKeyPreviousStateBit },
        { "release", Key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), WM_KEYUP, 'A', 1 | (0x1E << 16) | up },
        { "digit", Key(SDL_KEYDOWN, SDLK_7, SDL_SCANCODE_7), WM_KEYDOWN, '7', 1 | (0x08 << 16) },
        { "tab", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB), WM_KEYDOWN, VK_TAB, 1 | (0x0F << 16) },
        { "tab repeat", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, 0, 1), WM_KEYDOWN, VK_TAB,
            1 | (0x0F << 16) | kKeyPreviousStateBit },
        { "tab release", Key(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB), WM_KEYUP, VK_TAB, 1 | (0x0F << 16) | up },
        { "page up is extended", Key(SDL_KEYDOWN, SDLK_PAGEUP, SDL_SCANCODE_PAGEUP), WM_KEYDOWN, VK_PRIOR,
            1 | (0x49 << 16) | kKeyExtendedBit },
        { "left arrow", Key(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT), WM_KEYDOWN, VK_LEFT,
            1 | (0x4B << 16) | kKeyExtendedBit },
        { "delete", Key(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE), WM_KEYDOWN, VK_DELETE,
            1 | (0x53 << 16) | kKeyExtendedBit },
        { "F1", Key(SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1), WM_KEYDOWN, VK_F1, 1 | (0x3B << 16) },
        { "F10 is a system key", Key(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), WM_SYSKEYDOWN, VK_F10, 1 | (0x44 << 16) },
        { "Alt alone", Key(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), WM_SYSKEYDOWN, VK_MENU,
            1 | (0x38 << 16) | kKeyContextBit },
        { "Alt+Z", Key(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_Z, KMOD_LALT), WM_SYSKEYDOWN, 'Z',
            1 | (0x2C << 16) | kKeyContextBit },
        { "Alt+Z release", Key(SDL_KEYUP, SDLK_z, SDL_SCANCODE_Z, KMOD_LALT), WM_SYSKEYUP, 'Z',
            1 | (0x2C << 16) | kKeyContextBit | up },
        { "Ctrl+Alt is not a system key", Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT), WM_KEYDOWN,
            'Q', 1 | (0x10 << 16) },
        { "right Ctrl", Key(SDL_KEYDOWN, SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL), WM_KEYDOWN, VK_CONTROL,
            1 | (0x1D << 16) | kKeyExtendedBit },
        { "left Shift", Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), WM_KEYDOWN, VK_SHIFT,
            1 | (0x2A << 16) },
        { "keypad enter", Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), WM_KEYDOWN, VK_RETURN,
            1 | (0x1C << 16) | kKeyExtendedBit },
        // A layout letter with no keycode entry falls back to the key's position.
        { "o umlaut on the semicolon key", Key(SDL_KEYDOWN, 0xF6, SDL_SCANCODE_SEMICOLON), WM_KEYDOWN, VK_OEM_1,
            1 | (0x27 << 16) },
    };
    for (const KeyCase& c : cases) {
        // With a translator shared between rows, the Alt of one row could leak into the next.
        EventTranslator translator;
        translator.SetWindow(kWindow);
        auto out = Feed(translator, { c.event });
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].id, c.id) << c.name;
        EXPECT_EQ(out[0].wParam, c.vk) << c.name;
        EXPECT_EQ(out[0].lParam, c.lParam) << c.name;
        EXPECT_EQ(out[0].window, kWindow) << c.name;
    }
}

// The first event has neither a known keycode nor a known scan code. The second is a good key
// press, but its window id is 8 and the translator's is 7.
TEST(EventTranslatorTest, UnknownKeysAndOtherWindowsMakeNoMessage)
{
    EventTranslator translator;
    translator.SetWindow(kWindow);
    SDL_Event other = Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    other.key.windowID = kWindow + 1;
    EXPECT_TRUE(Feed(translator, { Key(SDL_KEYDOWN, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), other }).empty());
}

// SDL tells left from right and the message does not: left Ctrl with right Shift gives plain
// kModCtrl | kModShift. No window is set here, and the key event still gets through.
TEST(EventTranslatorTest, ModifiersAreRecordedWithEachMessage)
{
    EventTranslator translator;
    auto out = Feed(translator, { Key(SDL_KEYDOWN, SDLK_f, SDL_SCANCODE_F, KMOD_LCTRL | KMOD_RSHIFT) });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].modifiers, uint32_t(kModCtrl | kModShift));
}

// Each UTF-16 unit is expected as a message of its own, so the length of units is also the
// expected message count.
struct TextCase {
    const char* name;
    const char* utf8;
    Uint16 mod; // of the key pressed before the text
    uint32_t id;
    std::u16string units;
};

TEST(EventTranslatorTest, TextBecomesUtf16CharacterMessages)
{
    // For the surrogate pair, U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and
    // its lower ten 0xDE00, so one character makes two messages.
    const TextCase cases[] = {
        { "ascii", "a", KMOD_NONE, WM_CHAR, u"a" },
        { "two letters", "ab", KMOD_NONE, WM_CHAR, u"ab" },
        { "latin-1", "\xC3\xA9", KMOD_NONE, WM_CHAR, u"\u00E9" },
        { "BMP", "\xE2\x82\xAC", KMOD_NONE, WM_CHAR, u"\u20AC" },
        { "beyond the BMP as a surrogate pair", "\xF0\x9F\x98\x80", KMOD_NONE, WM_CHAR, u"\xD83D\xDE00" },
        { "with Alt a system character", "q", KMOD_LALT, WM_SYSCHAR, u"q" },
        { "AltGr text is an ordinary character", "@", KMOD_LCTRL | KMOD_RALT, WM_CHAR, u"@" },
    };
    for (const TextCase& c : cases) {
        EventTranslator translator;
        translator.SetWindow(kWindow);
        // The key goes first because only it can tell the translator which modifiers are down; the
        // text event after it becomes WM_SYSCHAR or WM_CHAR accordingly. Its own message is not
        // looked at.
        Feed(translator, { Key(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, c.mod) });
        auto out = Feed(translator, { Text(c.utf8) });
        ASSERT_EQ(out.size(), c.units.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].id, c.id) << c.name;
            EXPECT_EQ(out[i].wParam, uintptr_t(c.units[i])) << c.name;
        }
    }
}

struct ControlCase {
    const char* name;
    SDL_Event key;
    uint32_t id; // 0: no character
    uintptr_t code;
};

// Ctrl with a letter gives the letter's place in the alphabet, so Ctrl+V is 22, and Shift makes no
// difference. Keys that arrive as text must give nothing here, or the character would come twice.
TEST(EventTranslatorTest, KeysWithoutTextMakeControlCharacters)
{
    const ControlCase cases[] = {
        { "backspace", Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), WM_CHAR, 8 },
        { "tab", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB), WM_CHAR, 9 },
        { "tab repeat", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, 0, 1), WM_CHAR, 9 },
        { "enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN), WM_CHAR, 13 },
        { "keypad enter", Key(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), WM_CHAR, 13 },
        { "escape", Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), WM_CHAR, 27 },
        { "Ctrl+A", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), WM_CHAR, 1 },
        { "Ctrl+Shift+A", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LSHIFT), WM_CHAR, 1 },
        { "Ctrl+V", Key(SDL_KEYDOWN, SDLK_v, SDL_SCANCODE_V, KMOD_RCTRL), WM_CHAR, 22 },
        { "Ctrl+Z", Key(SDL_KEYDOWN, SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL), WM_CHAR, 26 },
        { "Ctrl+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL), WM_CHAR, 10 },
        { "Ctrl+Backspace", Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL), WM_CHAR, 0x7F },
        { "Alt+Backspace", Key(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LALT), WM_SYSCHAR, 8 },
        { "plain letter comes as text instead", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), 0, 0 },
        { "Ctrl+Alt+A (AltGr)", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LALT), 0, 0 },
        { "Ctrl+Tab", Key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL), 0, 0 },
        { "Ctrl+digit", Key(SDL_KEYDOWN, SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL), 0, 0 },
        { "key up", Key(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB), 0, 0 },
    };
    for (const ControlCase& c : cases) {
        EventTranslator translator;
        auto out = Feed(translator, { c.key });
        // One message even for Tab or Enter shows that Translate makes just the key message; the
        // character is a separate step on top of it.
        ASSERT_EQ(out.size(), 1u) << c.name;
        WindowMessage ch;
        bool made = MakeControlCharacter(out[0], ch);
        EXPECT_EQ(made, c.id != 0) << c.name;
        // ch is compared only when a character was made; rows with id 0 expect none.
        if (made) {
            EXPECT_EQ(ch.id, c.id) << c.name;
            EXPECT_EQ(ch.wParam, c.code) << c.name;
        }
    }
}

// wParam holds the buttons down after the event, so a press includes its own button and a release
// does not. MK_SHIFT comes from the Shift key event fed earlier in the list. Positions beyond 16
// bits are clamped: 70000 becomes 32767, where plain truncation would give 4464.
TEST(EventTranslatorTest, ButtonsCarrySigned16BitClientPositions)
{
    EventTranslator translator;
    translator.SetWindow(kWindow);
    auto out = Feed(translator,
        { Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, -5, 479),
            Key(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT),
            Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 70000, -70000),
            Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 4),
            Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1) });
    struct Want {
        uint32_t id;
        uintptr_t flags;
        int x, y;
    };
    const Want want[] = {
        { WM_LBUTTONDOWN, MK_LBUTTON, 100, 200 },
        { WM_LBUTTONUP, 0, -5, 479 },
        { WM_KEYDOWN, VK_SHIFT, 0, 0 },
        { WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 32767, -32768 },
        { WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON | MK_SHIFT, 1, 2 },
        { WM_RBUTTONUP, MK_MBUTTON | MK_SHIFT, 3, 4 },
    };
    // Seven events make six messages, as the X1 button has none.
    ASSERT_EQ(out.size(), std::size(want));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].id, want[i].id) << i;
        EXPECT_EQ(out[i].wParam, want[i].flags) << i;
        // The lParam of the Shift key message holds a scan code, not a position, so x and y of
        // that row are unused.
        if (out[i].id != WM_KEYDOWN) {
            EXPECT_EQ(LParamX(out[i].lParam), want[i].x) << i;
            EXPECT_EQ(LParamY(out[i].lParam), want[i].y) << i;
        }
    }
    // This is the place of the right button's release. The X1 press at 1, 1 came later and did not
    // move the pointer.
    EXPECT_EQ(GetPointerPosition().x, 3);
    EXPECT_EQ(GetPointerPosition().y, 4);
}

// Negative values must survive, as the pointer can be left of or above the client area.
TEST(EventTranslatorTest, MotionMovesTheSharedPointerWithoutAMessage)
{
    EventTranslator translator;
    SDL_Event e {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = -12;
    e.motion.y = 345;
    auto out = Feed(translator, { e });
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(GetPointerPosition().x, -12);
    EXPECT_EQ(GetPointerPosition().y, 345);
}

// Part notches add up until they make a whole one: the two halves give a single 120, and the last
// quarter is held back without a message. A flipped direction reverses the sign, so 1 becomes
// -120. Six events thus make four messages.
TEST(EventTranslatorTest, WheelDeltasAre120PerNotch)
{
    EventTranslator translator;
    auto out = Feed(translator,
        { Wheel(1, 1.0f), Wheel(-2, -2.0f), Wheel(1, 1.0f, SDL_MOUSEWHEEL_FLIPPED), Wheel(0, 0.5f), Wheel(0, 0.5f),
            Wheel(0, 0.25f) });
    const int want[] = { 120, -240, -120, 120 };
    ASSERT_EQ(out.size(), std::size(want));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].id, WM_MOUSEWHEEL);
        EXPECT_EQ(WheelDelta(out[i].wParam), want[i]) << i;
    }
}

// The restore event brings no size of its own, so the 800 x 600 in its WM_SIZE must be remembered
// from the earlier size change, across the minimize. The close of window 8 and the move make no
// message, which leaves seven from nine events.
TEST(EventTranslatorTest, WindowEventsBecomeWindowMessages)
{
    EventTranslator translator;
    translator.SetWindow(kWindow);
    auto out = Feed(translator,
        { WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
            WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
            WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
            WindowEvent(SDL_WINDOWEVENT_CLOSE), WindowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0, kWindow + 1),
            WindowEvent(SDL_WINDOWEVENT_MOVED, 5, 5) });
    struct Want {
        uint32_t id;
        uintptr_t wParam;
        intptr_t lParam;
    };
    const Want want[] = {
        { WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600) },
        { WM_SIZE, SIZE_MINIMIZED, 0 },
        { WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600) },
        { WM_ACTIVATE, WA_ACTIVE, 0 },
        { WM_ACTIVATE, WA_INACTIVE, 0 },
        { WM_PAINT, 0, 0 },
        { WM_CLOSE, 0, 0 },
    };
    ASSERT_EQ(out.size(), std::size(want));
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].id, want[i].id) << i;
        EXPECT_EQ(out[i].wParam, want[i].wParam) << i;
        EXPECT_EQ(out[i].lParam, want[i].lParam) << i;
    }
}

// The hook changes width and height in place before they are packed into lParam. This one rounds
// up to a multiple of 4: 701 + 3 = 704 stays 704, and 531 + 3 = 534 drops to 532.
TEST(EventTranslatorTest, ResizeHookCorrectsTheReportedSize)
{
    EventTranslator translator;
    translator.SetResizeHook([](int& w, int& h) {
        w = (w + 3) & ~3;
        h = (h + 3) & ~3;
    });
    auto out = Feed(translator, { WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 701, 531) });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].lParam, MakeLParam(704, 532));

    // In full screen the picture's fixed size is reported whatever the desktop's size.
    translator.SetFixedClientSize(640, 480);
    // The hook is still set, but 640 and 480 are multiples of 4 already, so it would not alter
    // them.
    out = Feed(translator, { WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080) });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].lParam, MakeLParam(640, 480));
}

// SDL_QUIT names no window, so the translator's own window decides: with one set, the request
// becomes that window's WM_CLOSE.
TEST(EventTranslatorTest, QuitRequestClosesTheWindowOrEndsTheLoop)
{
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    EventTranslator withWindow;
    withWindow.SetWindow(kWindow);
    auto out = Feed(withWindow, { quit });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, WM_CLOSE);
    EXPECT_EQ(out[0].window, kWindow);

    // Without a window nobody could receive WM_CLOSE, so the request becomes WM_QUIT with window
    // 0.
    EventTranslator noWindow;
    out = Feed(noWindow, { quit });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, WM_QUIT);
    EXPECT_EQ(out[0].window, 0u);
}

} // namespace
