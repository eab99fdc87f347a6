/*
 * Turns SDL events into messages shaped like the Win32 ones: keys, characters, mouse buttons,
 * wheel, size, activation, paint and close. Translate takes one event, drops it if it belongs to
 * another window, and appends what results to the caller's vector, so messages keep the order of
 * the events. Key events refresh the modifiers that later text, mouse and window messages are
 * stamped with. Control characters do not come from text events; MakeControlCharacter derives them
 * from a key-down message. Between events the translator keeps the pressed buttons, the leftover
 * wheel movement and the client size.
 */
#include "platform/input_messages.h"

#include <atomic>
#include <cmath>
#include <string>

#include <SDL.h>

#include "app/text_utf.h"
#include "platform/pointer_timer.h"

namespace platform {

namespace {
    // Separate from the modifiers_ that each EventTranslator keeps. Relaxed order makes each load
    // and store whole but orders no other data around it, so nothing else may be published through
    // this value.
    std::atomic<uint32_t> g_keyModifiers { 0 };

    // Left and right keys fold together, since each KMOD mask covers both sides: right Shift alone
    // gives kModShift. Caps Lock, Num Lock and the GUI keys are dropped.
    uint32_t ModifiersFromSdl(uint16_t mod)
    {
        uint32_t result = 0;
        if (mod & KMOD_SHIFT)
            result |= kModShift;
        if (mod & KMOD_CTRL)
            result |= kModCtrl;
        if (mod & KMOD_ALT)
            result |= kModAlt;
        return result;
    }

    // Keeps a coordinate or wheel delta within a signed 16-bit word, the room it has in half of a
    // wParam or lParam. Cut to 16 bits, 40000 would read as -25536; here it becomes 32767.
    int ClampToInt16(int value) { return value < -32768 ? -32768 : (value > 32767 ? 32767 : value); }
}

uint32_t CurrentKeyModifiers() { return g_keyModifiers.load(std::memory_order_relaxed); }
void SetCurrentKeyModifiers(uint32_t modifiers) { g_keyModifiers.store(modifiers, std::memory_order_relaxed); }

// Maps by what the current layout assigns to the key, not by where the key sits. Returns 0 for a
// key with no counterpart here, such as an accented letter, which TranslateKey takes as the cue to
// try the scan code.
uint32_t VirtualKeyFromKeycode(int32_t key)
{
    // SDL's letter keycodes are the lowercase characters, while virtual keys use the capitals:
    // SDLK_c is 2 past SDLK_a and gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + static_cast<uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    // F13 does not follow F12 in SDL's numbering, so one range cannot cover both groups; F13
    // itself gives VK_F1 + 12.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return VK_F1 + 12 + static_cast<uint32_t>(key - SDLK_F13);
    // SDL places keypad 0 after keypad 9, so only 1 to 9 fit this run and keypad 0 has its own
    // case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_CLEAR: return VK_CLEAR;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

// Maps by position on a US keyboard, whatever the layout prints there. On a German layout the key
// right of P gives an accented u that VirtualKeyFromKeycode cannot map; its position is
// SDL_SCANCODE_LEFTBRACKET, so it becomes VK_OEM_4 here.
uint32_t VirtualKeyFromScancode(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
    // SDL's scan codes run from 1 to 9 and then 0, whereas the characters start at '0', so 0 is
    // handled apart.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + static_cast<uint32_t>(scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    // Keys that make no character have keycodes derived from their scan code.
    default: return VirtualKeyFromKeycode(SDL_SCANCODE_TO_KEYCODE(scancode));
    }
}

// Gives the code that goes into a key message's lParam. The second value marks an extended key and
// separates keys that share a code: 0x47 is Home when extended and keypad 7 when not, and 0x1C is
// keypad Enter or Return. A scan code without an entry, F13 for one, yields an empty ScanCode.
ScanCode ScanCodeFromScancode(int scancode)
{
    // Set-1 make codes of the main block, in SDL's (USB usage) order from A.
    static constexpr uint8_t kLetters[26] = { 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26,
        0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C };
    // Set-1 codes follow the rows of keys and not the alphabet (A is 0x1E, B is 0x30), so letters
    // need a table where digits and F1 to F10 need only an offset.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return { kLetters[scancode - SDL_SCANCODE_A], false };
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) // 1..9, 0 are 0x02..0x0B
        return { static_cast<uint8_t>(0x02 + (scancode - SDL_SCANCODE_1)), false };
    // F10 is 9 past F1 and gives 0x44; F11 and F12 lie outside the run and are listed below.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return { static_cast<uint8_t>(0x3B + (scancode - SDL_SCANCODE_F1)), false };
    switch (scancode) {
    case SDL_SCANCODE_RETURN: return { 0x1C, false };
    case SDL_SCANCODE_ESCAPE: return { 0x01, false };
    case SDL_SCANCODE_BACKSPACE: return { 0x0E, false };
    case SDL_SCANCODE_TAB: return { 0x0F, false };
    case SDL_SCANCODE_SPACE: return { 0x39, false };
    case SDL_SCANCODE_MINUS: return { 0x0C, false };
    case SDL_SCANCODE_EQUALS: return { 0x0D, false };
    case SDL_SCANCODE_LEFTBRACKET: return { 0x1A, false };
    case SDL_SCANCODE_RIGHTBRACKET: return { 0x1B, false };
    case SDL_SCANCODE_BACKSLASH: return { 0x2B, false };
    case SDL_SCANCODE_SEMICOLON: return { 0x27, false };
    case SDL_SCANCODE_APOSTROPHE: return { 0x28, false };
    case SDL_SCANCODE_GRAVE: return { 0x29, false };
    case SDL_SCANCODE_COMMA: return { 0x33, false };
    case SDL_SCANCODE_PERIOD: return { 0x34, false };
    case SDL_SCANCODE_SLASH: return { 0x35, false };
    case SDL_SCANCODE_CAPSLOCK: return { 0x3A, false };
    case SDL_SCANCODE_F11: return { 0x57, false };
    case SDL_SCANCODE_F12: return { 0x58, false };
    case SDL_SCANCODE_PRINTSCREEN: return { 0x37, true };
    case SDL_SCANCODE_SCROLLLOCK: return { 0x46, false };
    // Pause and Num Lock share 0x45, and the extended flag belongs to Num Lock, as in Windows key
    // messages.
    case SDL_SCANCODE_PAUSE: return { 0x45, false };
    case SDL_SCANCODE_INSERT: return { 0x52, true };
    case SDL_SCANCODE_HOME: return { 0x47, true };
    case SDL_SCANCODE_PAGEUP: return { 0x49, true };
    case SDL_SCANCODE_DELETE: return { 0x53, true };
    case SDL_SCANCODE_END: return { 0x4F, true };
    case SDL_SCANCODE_PAGEDOWN: return { 0x51, true };
    case SDL_SCANCODE_RIGHT: return { 0x4D, true };
    case SDL_SCANCODE_LEFT: return { 0x4B, true };
    case SDL_SCANCODE_DOWN: return { 0x50, true };
    case SDL_SCANCODE_UP: return { 0x48, true };
    case SDL_SCANCODE_NUMLOCKCLEAR: return { 0x45, true };
    case SDL_SCANCODE_KP_DIVIDE: return { 0x35, true };
    case SDL_SCANCODE_KP_MULTIPLY: return { 0x37, false };
    case SDL_SCANCODE_KP_MINUS: return { 0x4A, false };
    case SDL_SCANCODE_KP_PLUS: return { 0x4E, false };
    case SDL_SCANCODE_KP_ENTER: return { 0x1C, true };
    case SDL_SCANCODE_KP_1: return { 0x4F, false };
    case SDL_SCANCODE_KP_2: return { 0x50, false };
    case SDL_SCANCODE_KP_3: return { 0x51, false };
    case SDL_SCANCODE_KP_4: return { 0x4B, false };
    case SDL_SCANCODE_KP_5: return { 0x4C, false };
    case SDL_SCANCODE_KP_6: return { 0x4D, false };
    case SDL_SCANCODE_KP_7: return { 0x47, false };
    case SDL_SCANCODE_KP_8: return { 0x48, false };
    case SDL_SCANCODE_KP_9: return { 0x49, false };
    case SDL_SCANCODE_KP_0: return { 0x52, false };
    case SDL_SCANCODE_KP_PERIOD: return { 0x53, false };
    case SDL_SCANCODE_NONUSBACKSLASH: return { 0x56, false };
    case SDL_SCANCODE_APPLICATION: return { 0x5D, true };
    case SDL_SCANCODE_LCTRL: return { 0x1D, false };
    case SDL_SCANCODE_LSHIFT: return { 0x2A, false };
    case SDL_SCANCODE_LALT: return { 0x38, false };
    case SDL_SCANCODE_LGUI: return { 0x5B, true };
    case SDL_SCANCODE_RCTRL: return { 0x1D, true };
    case SDL_SCANCODE_RSHIFT: return { 0x36, false };
    case SDL_SCANCODE_RALT: return { 0x38, true };
    case SDL_SCANCODE_RGUI: return { 0x5C, true };
    default: return {};
    }
}

// Makes the character message for a key-down that stands for a control code, and tells whether
// there was one. On false, character is left as it was. The result starts as a copy of keyDown, so
// window, lParam and modifiers carry over and only id and wParam change.
bool MakeControlCharacter(const WindowMessage& keyDown, WindowMessage& character)
{
    if (keyDown.id != WM_KEYDOWN && keyDown.id != WM_SYSKEYDOWN)
        return false;
    const bool ctrl = keyDown.modifiers & kModCtrl;
    const bool alt = keyDown.modifiers & kModAlt;
    if (ctrl && alt) // AltGr on many layouts; such keys arrive as text
        return false;
    const uint32_t vk = static_cast<uint32_t>(keyDown.wParam);
    uint32_t code = 0;
    // A code of 0 means no character, so Ctrl+Tab and Ctrl+Escape produce none.
    switch (vk) {
    case VK_BACK: code = ctrl ? 0x7F : 8; break;
    case VK_TAB: code = ctrl ? 0 : 9; break;
    case VK_RETURN: code = ctrl ? 10 : 13; break;
    case VK_ESCAPE: code = ctrl ? 0 : 27; break;
    default:
        // Ctrl with a letter gives its place in the alphabet: for Ctrl+C, 'C' - 'A' + 1 is 3. A
        // letter without Ctrl leaves the code at 0, as its character arrives through SDL's text
        // events.
        if (ctrl && vk >= 'A' && vk <= 'Z')
            code = vk - 'A' + 1;
        break;
    }
    if (code == 0)
        return false;
    character = keyDown;
    character.id = alt ? WM_SYSCHAR : WM_CHAR;
    character.wParam = code;
    return true;
}

// Only records the size that later WM_SIZE messages carry; it sends nothing and does not touch the
// window.
void EventTranslator::SetClientSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

// While both values are above zero, a size change reports this size instead of the window's own,
// and the resize hook is not asked. The stored client size stays as it is until the next
// size-changed event.
void EventTranslator::SetFixedClientSize(int width, int height)
{
    fixedWidth_ = width;
    fixedHeight_ = height;
}

// Stamps the message with the translator's window and the modifiers of the latest key event, so
// TranslateKey has to refresh modifiers_ before calling this.
WindowMessage EventTranslator::Make(uint32_t id, uintptr_t wParam, intptr_t lParam) const
{
    return WindowMessage { window_, id, wParam, lParam, modifiers_ };
}

// Builds the low word of a mouse message's wParam. Alt has no flag there, so a receiver must read
// it from the message's modifiers.
uintptr_t EventTranslator::MouseKeyFlags() const
{
    uintptr_t flags = buttons_;
    if (modifiers_ & kModShift)
        flags |= MK_SHIFT;
    if (modifiers_ & kModCtrl)
        flags |= MK_CONTROL;
    return flags;
}

void EventTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    // While window_ is 0, events of every window are accepted.
    auto ours = [this](uint32_t id) { return window_ == 0 || id == window_; };
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (ours(event.key.windowID))
            TranslateKey(event, out);
        break;
    case SDL_TEXTINPUT:
        if (ours(event.text.windowID))
            TranslateText(event.text.text, out);
        break;
    case SDL_MOUSEMOTION:
        // Movement makes no message: the mouse layer samples the shared position instead.
        if (ours(event.motion.windowID))
            SetPointerPosition(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!ours(event.button.windowID))
            break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        uint32_t id = 0;
        uintptr_t bit = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: id = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; bit = MK_LBUTTON; break;
        case SDL_BUTTON_RIGHT: id = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; bit = MK_RBUTTON; break;
        case SDL_BUTTON_MIDDLE: id = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; bit = MK_MBUTTON; break;
        // Other buttons, such as the side ones, make no message and leave buttons_ unchanged.
        default: return;
        }
        // The bit changes before the flags are read, so a press lists its own button and a release
        // does not. With Shift held and no other button down, left down carries MK_LBUTTON |
        // MK_SHIFT and left up carries MK_SHIFT alone.
        buttons_ = down ? (buttons_ | static_cast<uint32_t>(bit)) : (buttons_ & ~static_cast<uint32_t>(bit));
        SetPointerPosition(event.button.x, event.button.y);
        out.push_back(Make(id, MouseKeyFlags(), MakeLParam(ClampToInt16(event.button.x), ClampToInt16(event.button.y))));
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (!ours(event.wheel.windowID))
            break;
        // The precise value holds fractions of a notch; when it is zero, the whole count in y is
        // used.
        float notches = event.wheel.preciseY != 0.0f ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
        // A flipped wheel reports its values with the opposite sign, so they are turned back to
        // the usual direction.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // Fine-grained wheels send fractions of a notch; they are gathered until a whole notch is
        // reached, since the window procedure counts deltas in whole notches.
        wheelRemainder_ += static_cast<int>(std::lround(notches * WHEEL_DELTA));
        // Division cuts towards zero, so both directions behave alike. With WHEEL_DELTA at 120, a
        // movement of 0.25 adds 30 and the fourth such event makes a notch; a movement of 1.5 adds
        // 180, sends 120 and leaves 60.
        int whole = wheelRemainder_ / WHEEL_DELTA;
        if (whole == 0)
            break;
        wheelRemainder_ -= whole * WHEEL_DELTA;
        int delta = ClampToInt16(whole * WHEEL_DELTA);
        PointerPoint at = GetPointerPosition();
        // Going through uint16_t keeps a negative delta inside its own word: -120 becomes 0xFF88,
        // with no sign bits spilling into the higher part of a 64-bit wParam.
        uintptr_t wParam = (static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16) | MouseKeyFlags();
        out.push_back(Make(WM_MOUSEWHEEL, wParam, MakeLParam(ClampToInt16(at.x), ClampToInt16(at.y))));
        break;
    }
    case SDL_WINDOWEVENT:
        if (ours(event.window.windowID))
            TranslateWindowEvent(event, out);
        break;
    case SDL_QUIT:
        // A request to end from outside (a signal, the session ending) closes the window the
        // ordinary way, so the game saves as it would on a click on the close box.
        if (window_ != 0)
            out.push_back(Make(WM_CLOSE, 0, 0));
        else
            out.push_back(WindowMessage { 0, WM_QUIT, 0, 0, modifiers_ });
        break;
    default:
        break;
    }
}

// Makes one message per key event, or none when neither the keycode nor the scan code maps to a
// virtual key.
void EventTranslator::TranslateKey(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    const SDL_KeyboardEvent& key = event.key;
    // Done before the return for unknown keys, so that even an unmapped key leaves the right
    // modifiers for the text and mouse messages after it.
    modifiers_ = ModifiersFromSdl(key.keysym.mod);
    uint32_t vk = VirtualKeyFromKeycode(key.keysym.sym);
    if (vk == 0)
        vk = VirtualKeyFromScancode(key.keysym.scancode);
    if (vk == 0)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    // When Alt is released its own modifier bit may already be gone, which is why the system test
    // below looks at VK_MENU as well.
    const bool alt = modifiers_ & kModAlt;
    const bool ctrl = modifiers_ & kModCtrl;
    // Keys pressed with Alt (but not Ctrl+Alt), F10 and Alt itself are system keys.
    const bool system = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && !ctrl);
    ScanCode scan = ScanCodeFromScancode(key.keysym.scancode);
    // Bit 0 is a repeat count of 1 and the scan code starts at bit 16: Up, with code 0x48, gives
    // 0x00480001 before the extended and state bits are added.
    intptr_t lParam = 1 | (static_cast<intptr_t>(scan.code) << 16);
    if (scan.extended)
        lParam |= kKeyExtendedBit;
    // F10 pressed alone is a system key too, but goes without this bit because Alt is not held.
    if (alt && system)
        lParam |= kKeyContextBit;
    // A release counts as previously down in every case, a press only when it is an auto-repeat; a
    // receiver can thus tell the first press from the repeats.
    if (!down)
        lParam |= kKeyPreviousStateBit | kKeyTransitionBit;
    else if (key.repeat)
        lParam |= kKeyPreviousStateBit;
    uint32_t id = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back(Make(id, vk, lParam));
}

// Sends one message per UTF-16 unit, so a character outside the basic plane arrives as two
// messages. It relies on the modifiers of the preceding key event: Alt alone makes WM_SYSCHAR,
// while Ctrl+Alt keeps WM_CHAR for text typed with AltGr. The lParam is a bare repeat count of 1,
// without a scan code.
void EventTranslator::TranslateText(const char* utf8, std::vector<WindowMessage>& out)
{
    const bool system = (modifiers_ & kModAlt) && !(modifiers_ & kModCtrl);
    for (char16_t unit : Utf8ToUtf16(utf8))
        out.push_back(Make(system ? WM_SYSCHAR : WM_CHAR, unit, 1));
}

void EventTranslator::TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out)
{
    const SDL_WindowEvent& w = event.window;
    // Reads the stored size when it is called, so a size change must go through SetClientSize
    // first.
    auto sizeMessage = [this](uintptr_t kind) { return Make(WM_SIZE, kind, MakeLParam(width_, height_)); };
    switch (w.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = w.data1, height = w.data2;
        // A fixed size wins over the hook. Otherwise the hook may rewrite both values through its
        // references, and what it leaves is stored and sent.
        if (fixedWidth_ > 0 && fixedHeight_ > 0) {
            width = fixedWidth_;
            height = fixedHeight_;
        } else if (resizeHook_) {
            resizeHook_(width, height);
        }
        SetClientSize(width, height);
        out.push_back(sizeMessage(maximised_ ? SIZE_MAXIMIZED : SIZE_RESTORED));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        // The stored size is not cleared, so a later restore still has a size to report.
        out.push_back(Make(WM_SIZE, SIZE_MINIMIZED, 0));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // Kept because a size-changed event does not say whether the window is maximised; the flag
        // lets the next one carry SIZE_MAXIMIZED.
        maximised_ = true;
        out.push_back(sizeMessage(SIZE_MAXIMIZED));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        maximised_ = false;
        out.push_back(sizeMessage(SIZE_RESTORED));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(Make(WM_ACTIVATE, WA_ACTIVE, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back(Make(WM_ACTIVATE, WA_INACTIVE, 0));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back(Make(WM_PAINT, 0, 0));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Make(WM_CLOSE, 0, 0));
        break;
    default:
        break;
    }
}

} // namespace platform
