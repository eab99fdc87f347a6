#pragma once
// Window messages {id, wParam, lParam} with the classic message ids and virtual-key codes, and
// the translator that turns SDL events into them, so the window procedure keeps its message shape
// and can be driven in tests by injecting messages or synthetic SDL events.

#include <cstdint>
#include <functional>
#include <vector>

union SDL_Event;

namespace platform {

// SDL's window id of the window a message belongs to; 0 for thread messages such as WM_QUIT.
using WindowId = uint32_t;

// Modifier state recorded with every message, read back like a key-state query.
enum KeyModifier : uint32_t {
    kModShift = 1,
    kModCtrl = 2,
    kModAlt = 4,
};

struct WindowMessage {
    WindowId window = 0;
    uint32_t id = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t modifiers = 0; // KeyModifier bits when the message was made
};

// Message ids.
inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t MM_MCINOTIFY = 0x03B9;
inline constexpr uint32_t WM_USER = 0x0400;

// WM_SIZE kinds, WM_ACTIVATE states, mouse key flags, the wheel unit.
inline constexpr uintptr_t SIZE_RESTORED = 0;
inline constexpr uintptr_t SIZE_MINIMIZED = 1;
inline constexpr uintptr_t SIZE_MAXIMIZED = 2;
inline constexpr uintptr_t WA_INACTIVE = 0;
inline constexpr uintptr_t WA_ACTIVE = 1;
inline constexpr uintptr_t MK_LBUTTON = 0x01;
inline constexpr uintptr_t MK_RBUTTON = 0x02;
inline constexpr uintptr_t MK_SHIFT = 0x04;
inline constexpr uintptr_t MK_CONTROL = 0x08;
inline constexpr uintptr_t MK_MBUTTON = 0x10;
inline constexpr int WHEEL_DELTA = 120;

// Key message lParam bits.
inline constexpr intptr_t kKeyExtendedBit = intptr_t(1) << 24;
inline constexpr intptr_t kKeyContextBit = intptr_t(1) << 29; // Alt held
inline constexpr intptr_t kKeyPreviousStateBit = intptr_t(1) << 30; // repeat on key down
inline constexpr intptr_t kKeyTransitionBit = intptr_t(1) << 31; // key up

// Virtual keys ('0'-'9' and 'A'-'Z' are their ASCII codes).
inline constexpr uint32_t VK_BACK = 0x08;
inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr uint32_t VK_CLEAR = 0x0C;
inline constexpr uint32_t VK_RETURN = 0x0D;
inline constexpr uint32_t VK_SHIFT = 0x10;
inline constexpr uint32_t VK_CONTROL = 0x11;
inline constexpr uint32_t VK_MENU = 0x12;
inline constexpr uint32_t VK_PAUSE = 0x13;
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_SPACE = 0x20;
inline constexpr uint32_t VK_PRIOR = 0x21;
inline constexpr uint32_t VK_NEXT = 0x22;
inline constexpr uint32_t VK_END = 0x23;
inline constexpr uint32_t VK_HOME = 0x24;
inline constexpr uint32_t VK_LEFT = 0x25;
inline constexpr uint32_t VK_UP = 0x26;
inline constexpr uint32_t VK_RIGHT = 0x27;
inline constexpr uint32_t VK_DOWN = 0x28;
inline constexpr uint32_t VK_SNAPSHOT = 0x2C;
inline constexpr uint32_t VK_INSERT = 0x2D;
inline constexpr uint32_t VK_DELETE = 0x2E;
inline constexpr uint32_t VK_LWIN = 0x5B;
inline constexpr uint32_t VK_RWIN = 0x5C;
inline constexpr uint32_t VK_APPS = 0x5D;
inline constexpr uint32_t VK_NUMPAD0 = 0x60;
inline constexpr uint32_t VK_MULTIPLY = 0x6A;
inline constexpr uint32_t VK_ADD = 0x6B;
inline constexpr uint32_t VK_SUBTRACT = 0x6D;
inline constexpr uint32_t VK_DECIMAL = 0x6E;
inline constexpr uint32_t VK_DIVIDE = 0x6F;
inline constexpr uint32_t VK_F1 = 0x70;
inline constexpr uint32_t VK_F10 = 0x79;
inline constexpr uint32_t VK_F12 = 0x7B;
inline constexpr uint32_t VK_NUMLOCK = 0x90;
inline constexpr uint32_t VK_SCROLL = 0x91;
inline constexpr uint32_t VK_OEM_1 = 0xBA; // ;:
inline constexpr uint32_t VK_OEM_PLUS = 0xBB;
inline constexpr uint32_t VK_OEM_COMMA = 0xBC;
inline constexpr uint32_t VK_OEM_MINUS = 0xBD;
inline constexpr uint32_t VK_OEM_PERIOD = 0xBE;
inline constexpr uint32_t VK_OEM_2 = 0xBF; // /?
inline constexpr uint32_t VK_OEM_3 = 0xC0; // `~
inline constexpr uint32_t VK_OEM_4 = 0xDB; // [{
inline constexpr uint32_t VK_OEM_5 = 0xDC; // \|
inline constexpr uint32_t VK_OEM_6 = 0xDD; // ]}
inline constexpr uint32_t VK_OEM_7 = 0xDE; // '"
inline constexpr uint32_t VK_OEM_102 = 0xE2;

// Packs two values into an lParam as low and high 16-bit words.
constexpr intptr_t MakeLParam(int low, int high)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(low)))
        | (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
// The signed 16-bit x and y of a mouse message.
constexpr int LParamX(intptr_t lParam) { return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF)); }
constexpr int LParamY(intptr_t lParam) { return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF)); }
// The signed wheel delta in the high word of a WM_MOUSEWHEEL wParam.
constexpr int WheelDelta(uintptr_t wParam) { return static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF)); }

// Virtual key of an SDL keycode (layout-aware for letters and digits); 0 when there is none.
uint32_t VirtualKeyFromKeycode(int32_t sdlKeycode);
// Virtual key by physical position, for keys whose keycode has no entry (punctuation on
// other layouts); 0 when unknown.
uint32_t VirtualKeyFromScancode(int scancode);

struct ScanCode {
    uint8_t code = 0; // set-1 make code
    bool extended = false; // the E0 prefix
};
// The keyboard scan code a key message carries in lParam bits 16-24.
ScanCode ScanCodeFromScancode(int scancode);

// The state the last message taken from a queue was made with (a key-state query).
uint32_t CurrentKeyModifiers();
void SetCurrentKeyModifiers(uint32_t modifiers);

// Corrects a size the user dragged the window to, before it takes effect; returns the size to keep.
// Stands in for the position-changing message, which the window layer sends through this hook.
using ResizeHook = std::function<void(int& width, int& height)>;

// Turns SDL events into window messages. Pure apart from the shared pointer position it updates,
// so tests feed it synthetic events.
class EventTranslator {
public:
    // The main window's SDL id; events of other windows are dropped.
    void SetWindow(WindowId window) { window_ = window; }
    WindowId Window() const { return window_; }
    // The last client size seen, reported again when a minimised window is restored.
    void SetClientSize(int width, int height);
    void SetResizeHook(ResizeHook hook) { resizeHook_ = std::move(hook); }
    // While set, size changes report this size instead of the window's (full screen shows a
    // fixed-size picture scaled to the desktop).
    void SetFixedClientSize(int width, int height);
    void ClearFixedClientSize() { fixedWidth_ = fixedHeight_ = 0; }

    // Appends the messages the event makes (none, one or several) to `out`.
    void Translate(const SDL_Event& event, std::vector<WindowMessage>& out);

private:
    WindowMessage Make(uint32_t id, uintptr_t wParam, intptr_t lParam) const;
    void TranslateKey(const SDL_Event& event, std::vector<WindowMessage>& out);
    void TranslateText(const char* utf8, std::vector<WindowMessage>& out);
    void TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
    uintptr_t MouseKeyFlags() const;

    WindowId window_ = 0;
    uint32_t modifiers_ = 0;
    uint32_t buttons_ = 0; // MK_ button bits held
    int width_ = 0, height_ = 0;
    int fixedWidth_ = 0, fixedHeight_ = 0;
    bool maximised_ = false;
    int wheelRemainder_ = 0; // in 1/120 notches, for high-resolution wheels
    ResizeHook resizeHook_;
};

// Builds the character messages a key-down makes for keys that give no text event: Backspace 8,
// Tab 9, Enter 13, Escape 27 and Ctrl+A..Z 1..26, as WM_SYSCHAR when Alt is held. Returns false
// for any other message.
bool MakeControlCharacter(const WindowMessage& keyDown, WindowMessage& character);

} // namespace platform
