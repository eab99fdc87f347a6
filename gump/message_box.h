#pragma once
// The message box: CWaitingGump, a framed box with a text and one button, centred on the game
// view (before the game, on the 640 x 480 login screen). It takes the keyboard focus and gives it
// back when it goes; shown through ShowMessageBox it is also the modal gump that alone takes the
// mouse. It serves short notices ("Connection lost") and large please-wait boxes (which show the
// busy cursor while they exist with button kind 1). A small box whose text would run under its
// button grows to the text, up to the large box's size.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gump/gump.h"

class CButtonGump;

class CWaitingGump : public CGump {
public:
    static constexpr int kFrameArt = 2600;
    // The text field holds 1023 8-bit or 511 16-bit characters; a longer text is cut.
    static constexpr size_t kMaxText8 = 1023;
    static constexpr size_t kMaxText16 = 511;

    // x and y are replaced by the centring. Button kind 0: the OK-style arts 1153, 1155 (pressed)
    // and 1154 (hover); kind 1: 1150, 1152 and 1151 (and, on a large box, the busy cursor).
    CWaitingGump(int x, int y, std::string_view text, CGump* owner, int buttonKind, bool large, bool returnToLogin,
        bool backdrop);
    CWaitingGump(int x, int y, std::u16string_view text, CGump* owner, int buttonKind, bool large, bool returnToLogin,
        bool backdrop);
    ~CWaitingGump() override;

    // The button's action (and Enter's): the owner shows again; with the return-to-login mark the
    // client goes back to the login screen, otherwise the box closes.
    void OnMessageBoxButton();
    // Hides the button: a wait box the player cannot close.
    void HideButton();
    CButtonGump* Button() const { return button_; }
    // The text as given, for either kind of box (UTF-8 for a 16-bit text).
    std::string TextForDisplay() const;
    bool IsLarge() const { return large_; }
    bool ReturnsToLogin() const { return returnToLogin_; }
    bool ShowsBusyCursor() const { return busyCursor_; }

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnKey(int code) override;
    bool IsWorldAnchored() const override { return true; }
    bool IsClosable() const override { return false; }
    bool IsWaitingGump() const override { return true; }

    // The box's owner (made visible by the button; cleared when the owner goes) and the gump that
    // had the keyboard focus before the box (it gets the focus back; cleared when it goes).
    CGump* owner = nullptr;
    CGump* savedFocus = nullptr;

private:
    void Build(CGump* owner, int buttonKind);
    // The ASCII font of an 8-bit text; the Unicode look of a 16-bit one.
    int AsciiFont() const;
    static void UseBoxUnicodeStyle();
    // The height of the text wrapped to the width.
    int TextHeight(int wrapWidth) const;

    bool dragging_ = false;
    bool large_;
    bool returnToLogin_;
    bool backdrop_;
    bool wide_;
    bool busyCursor_ = false;
    std::string text8_;
    std::u16string text16_;
    CButtonGump* button_ = nullptr;
};

// Creates a centred box with the OK-style button, makes it the modal gump and links it at top
// level. The 16-bit form shows the text in Unicode font 0.
CWaitingGump* ShowMessageBox(std::string_view text, CGump* owner = nullptr, bool large = false,
    bool returnToLogin = false, bool backdrop = false);
CWaitingGump* ShowMessageBox(std::u16string_view text, CGump* owner = nullptr, bool large = false,
    bool returnToLogin = false, bool backdrop = false);
inline CWaitingGump* ShowMessageBox(const char* text) { return ShowMessageBox(std::string_view(text ? text : "")); }

// Every box shown since the last take, oldest first, as UTF-8: the client's record of its notices
// (tests read it).
std::vector<std::string> TakeShownMessageBoxes();
// A dying gump's share: boxes and questions that name it as owner, saved focus or covered modal
// gump forget it. Only the open boxes and questions are looked at, so a gump's end costs the same
// however many windows and effects are up.
void ForgetWaitingGumpOwner(const CGump* gump);
// The boxes and questions enter the list ForgetWaitingGumpOwner reads when they are made and
// leave it as they go.
void RegisterOwnerDialog(CGump* dialog);
void UnregisterOwnerDialog(const CGump* dialog);
