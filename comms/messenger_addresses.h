#pragma once
// The address book: CMessengerAddressesGump lists the greeting-card partners the service sends and
// lets the player write to one, delete the card given to one, and edit one's description, which
// CMessengerEditDescriptionGump asks for.

#include <cstdint>
#include <string_view>

#include "comms/messenger_gump.h"

class CMessengerAddressesGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 400;
    static constexpr int kMinHeight = 400;

    CMessengerAddressesGump(CGump* owner, int x, int y, int width, int height);
    ~CMessengerAddressesGump() override;

    void OnCommand(int command) override;
    bool OnDialogResult(int code, const char16_t* text, int index) override;
    void UpdateButtons() override;

    // The selected entry's index when it is in the store, else -1.
    int SelectedIndex() const;
    // Selected, stored and not a service entry.
    bool SelectionUsable() const;
};

class CMessengerEditDescriptionGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 150;
    static constexpr int kMinHeight = 75;

    CMessengerEditDescriptionGump(CGump* parent, int x, int y, int width, int height, int code,
        std::u16string_view prompt, std::u16string_view text);

    void OnCommand(int command) override;

    int32_t resultCode = 0;
};

CMessengerAddressesGump* MessengerAddressesWindow();
