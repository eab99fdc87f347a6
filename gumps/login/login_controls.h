#pragma once
// Small pieces the login windows share: a push button that runs a free function (the login-screen
// buttons sit on windows of every kind), a window sized to its art, a label, and a box the player
// can drag.

#include <string_view>

#include "gump/button_gump.h"
#include "gump/input_control.h"

class CLoginScreenButton final : public CButtonGump {
public:
    using Action = void (*)();
    CLoginScreenButton(int x, int y, int art, int pressedArt, int hoverArt, int tooltip, Action action);
    void OnLeftButtonUp(int px, int py) override;
    Action Callback() const { return action_; }

private:
    Action action_;
};

// A push button with its three arts and tooltip, calling an operation of its parent window.
CButtonGump* AddPushButton(
    CGump* parent, int x, int y, int art, int pressedArt, int hoverArt, int tooltip, GumpCallback callback);

// Sizes the window to the gump art (at least 1 x 1) and draws the art into a new frame 0; that
// frame, for what is drawn over the art.
GumpImage* SizeToArtBackground(CGump* gump, int artId);

// A non-editable text label (mode 2), added and rendered.
CInputControl* AddLabel(
    CGump* parent, std::string_view text, int x, int y, int width, int height, int font, int hue, int maximum = 16);

// A box that follows the pointer while its background is held.
class CDraggableBoxGump : public CGump {
public:
    using CGump::CGump;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;

private:
    bool dragging_ = false;
};
