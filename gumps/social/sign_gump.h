#pragma once
// CSignGump: the picture of a sign with its text written into the picture's text area. The sign
// message opens it; the player drags it about and closes it with a right click.

#include <string_view>

#include "gump/gump.h"

class CWorldObject;

class CSignGump : public CGump {
public:
    // The sign picture (gump art) at (x, y) with the sign text (8-bit) wrapped into the area the
    // container table gives the art; the first text is not shown. The owner is the sign object, or
    // null. Not linked: the opener adds it at the top level.
    CSignGump(int x, int y, int art, std::string_view firstText, std::string_view signText, CWorldObject* owner);

    // A non-zero pixel of the picture.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    bool IsSignGump() const override { return true; }

private:
    int32_t dragging = 0;
};

// The sign window of an object, or null.
CSignGump* FindSignGump(const CWorldObject* owner);
