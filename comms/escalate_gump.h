#pragma once
// CEscalateGump: the small parchment window in which the GM types the text that goes with a call's
// escalation (the page queue's "Escalate", page_queue.h). Escalate sends the escalation with the
// typed text (message 0x12) and closes the call's details view; Cancel only closes the window.

#include <cstdint>
#include <string>

#include "gump/gump.h"

class CRichTextGump;
class CThumbGump;

class CEscalateGump : public CGump {
public:
    static constexpr int kBackgroundArt = 2080;
    static constexpr int kTopPieceArt = 2093;
    static constexpr int kGripArt = 2094;
    static constexpr int kGripHoverArt = 2095;
    static constexpr int kMinimisedArt = 2516;
    static constexpr int kThumbArt = 31;
    static constexpr int kHeight = 300;
    static constexpr int kMinHeight = 220;
    static constexpr int kMaxText = 255;
    static constexpr uint16_t kTextColour = 0x0860;
    enum Command : int { kCancel = 20, kEscalate = 21 };

    // At (170, 90), as wide as art 2080 and 300 high, at the top level.
    CEscalateGump(int closeCode, CRichTextGump* ownerView);
    ~CEscalateGump() override;

    // 21 sends the escalation and closes the details view and this window; 20 closes this window.
    void OnCommand(int command) override;
    // The keyboard focus went elsewhere: editing ends.
    void EndTextEntry();
    void Render();

    const std::u16string& Text() const { return text; }
    bool Editing() const { return editing; }
    int32_t ScrollOffset() const { return scrollOffset; }
    int32_t MaxScrollOffset() const { return maxScrollOffset; }
    int32_t Caret() const { return caret; }

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void Resize(int newWidth, int newHeight, int flag) override;
    void OnKey(int code) override;
    bool IsEscalateGump() const override { return true; }

    // The details view it was opened from is going: escalating no longer closes a view.
    void ForgetOwnerView(const CRichTextGump* view)
    {
        if (ownerView == view)
            ownerView = nullptr;
    }

    // The grip's callback: the resize handle.
    void BeginHeightResize();

private:
    void StartEditing();
    void ScrollToBottom();

    CThumbGump* thumb = nullptr;
    CRichTextGump* ownerView = nullptr;
    int32_t dragging = 0;
    int32_t clickState = 0;
    uint32_t doubleClickDeadline = 0;
    bool editing = false;
    int32_t scrollOffset = 0;
    int32_t maxScrollOffset = 0;
    std::u16string prompt = u"Enter call escalation text to be passed to the GQ menu.";
    std::u16string text;
    int32_t caret = 0;
    int32_t thumbTrackEnd = 0;
    int32_t bottomScrollOffset = 0;
    int32_t closeCode = 14;
    bool changed = false;
};
