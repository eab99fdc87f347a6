#pragma once
// CProfileGump: a character's profile on a scrolling parchment: the header line, the character's
// own profile text and a read-only footer. The player's own profile can be edited; when the window
// closes with a changed text, the whole new text goes to the server (0xB8 update). The server sends
// the window (0xB8) when the paperdoll's profile scroll asks for it.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CThumbGump;

// Each text of the window keeps at most this many characters.
inline constexpr size_t kProfileTextChars = 1023;
// Typing stops once the profile holds more than this many characters.
inline constexpr size_t kProfileEditLimit = 510;

class CProfileGump : public CGump {
public:
    // The window of a character at (170, 90), linked at the top level; editable for the player's
    // own profile. Texts are cut to kProfileTextChars characters.
    CProfileGump(std::string_view header, std::u16string_view footer, std::u16string_view profile, bool editable,
        uint32_t serial);
    // Sends the update when the text changed and a game connection exists.
    ~CProfileGump() override;

    void Render();
    // The resize handle: an outline for heights from 220 to the screen's bottom less 20.
    void BeginHeightResize();
    // The keyboard focus left the window: editing ends.
    void OnFocusLost();

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void Resize(int newWidth, int newHeight, int flag) override;
    void OnKey(int code) override;
    bool IsProfileGump() const override { return true; }

    uint32_t Serial() const { return serial; }
    bool Editable() const { return editable != 0; }
    bool Editing() const { return editing != 0; }
    const std::u16string& Header() const { return header; }
    const std::u16string& Footer() const { return footer; }
    const std::u16string& Profile() const { return profile; }
    const std::u16string& ReceivedProfile() const { return receivedProfile; }
    int Caret() const { return caret; }
    int ScrollOffset() const { return scrollOffset; }
    int MaxScrollOffset() const { return maxScrollOffset; }
    // True when closing would send the profile (the player's own, changed).
    bool WouldSendUpdate() const { return editable && profile != receivedProfile; }

private:
    std::u16string& EditText() { return editable ? profile : footer; }
    // One pass of drawing; false when the scroll offset changed and the picture must be drawn again.
    bool RenderPass();

    int32_t editable = 0;
    CThumbGump* thumb = nullptr;
    uint32_t serial = 0;
    int32_t buttonDown = 0;
    int32_t clickStage = 0;
    uint32_t pressTime = 0;
    int32_t scrollOffset = 0;
    int32_t maxScrollOffset = 0;
    int32_t editing = 0;
    std::u16string header;
    std::u16string footer, receivedFooter;
    std::u16string profile, receivedProfile;
    int32_t caret = 0;
};

// The profile window of a character, or null.
CProfileGump* FindProfileGump(uint32_t serial);
// The paperdoll's profile scroll: asks the server for the character's profile while connected.
void SendProfileRequest(uint32_t serial);
