#pragma once
// The string query (0xAB): a prompt, a description and an entry for a text or a number, with an
// accept button and, when the server allows it, a cancel button. It is the modal window while open
// and sends exactly one answer (0xAC) when it closes, however it closes.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CInputControl;

class CStringqueryGump final : public CGump {
public:
    static constexpr int kArt = 1140;
    enum Style : uint8_t { kNoEntry = 0, kTextEntry = 1, kNumberEntry = 2 };

    // `maximum` is the longest text (cut to what the entry holds) or the largest number.
    CStringqueryGump(uint32_t serial, uint16_t queryId, std::string_view prompt, uint8_t cancelAllowed,
        uint8_t style, uint32_t maximum, std::string_view description);
    // Closed without an answer (closing all windows, leaving the world): cancelled.
    ~CStringqueryGump() override;

    void AcceptStringQuery();
    void CancelStringQuery();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnEnterKey() override;
    void OnEscapeKey() override;

    int32_t dragging = 0;
    uint32_t dialogSerial = 0;
    uint16_t queryId = 0;
    uint8_t style = kNoEntry;
    uint8_t cancelAllowed = 0;
    CInputControl* entry = nullptr;
    bool answered = false;

private:
    void Answer(uint8_t accepted);
};
