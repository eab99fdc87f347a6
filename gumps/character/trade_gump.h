#pragma once
// The secure trade window: the two traders' offer containers side by side, one acceptance switch
// each and the names. The server drives it (0x6F): it opens and closes the window and tells both
// switches; the player's switch and the right button only ask the server.

#include <cstdint>
#include <string>

#include "gump/gump.h"

class CContainerGump;
class CMobile;
class CToggleControl;

class CTradeGump final : public CGump {
public:
    static constexpr int kArt = 2150;
    static constexpr int kOfferArt = 82;

    // An offer area is made only for a serial that names a known container.
    CTradeGump(CMobile* partner, uint32_t myContainer, uint32_t partnerContainer, std::string partnerName);
    ~CTradeGump() override;

    // The server's word on both switches (0x6F action 2).
    void SetAcceptance(bool mine, bool partners);
    // Asks the server to end the trade (0x6F action 1 for the player's offer container).
    void SendCancel();
    // True when one of the offer areas shows the container.
    bool ShowsContainer(uint32_t serial) const;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnChildChanged(CGump* child) override;
    bool IsTradeGump() const override { return true; }

    int32_t dragging = 0;
    // At most 30 characters, always ended.
    std::string partnerName;
    uint32_t myContainerSerial = 0;
    uint32_t partnerContainerSerial = 0;
    CContainerGump* myArea = nullptr;
    CContainerGump* partnerArea = nullptr;
    CToggleControl* mySwitch = nullptr;
    CToggleControl* partnerSwitch = nullptr;

private:
    CContainerGump* MakeArea(uint32_t serial, int x, int y, bool own);
    void SendAction(uint8_t action, uint32_t value1, uint32_t value2);
};
