#pragma once
// CMessengerWebPageGump: a page the messenger service serves as markup over the link ("/g" asks,
// "/h" or "/f" answers), shown in a rich-text view whose document title becomes the window's title,
// with a Back button over the history of visited addresses.

#include <string_view>

#include "comms/messenger_gump.h"

class CMessengerWebPageGump : public CMessengerGump {
public:
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 160;
    static constexpr int kBackCommand = 5;

    CMessengerWebPageGump(int x, int y, int width, int height);
    // Says "leaving" to the service when a modal message box is up meanwhile.
    ~CMessengerWebPageGump() override;

    // The page's markup: the view shows it and the window takes its title.
    void SetPage(std::u16string_view html);

    void OnCommand(int command) override;
    void UpdateButtons() override;
};

CMessengerWebPageGump* MessengerWebPageWindow();
// The link's "/h" and "/f": the page window while open (else null), and its SetPage.
CGump* GetMessengerWebPageGump();
void SetMessengerWebPage(CGump* window, const char16_t* html);
// Raises the page window, or opens it at the desktop's saved place (0, 0, 640 x 480 when none);
// then asks for the start page.
void OpenMessengerWebPage();
