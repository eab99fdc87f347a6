#pragma once
// The least of help that the main window and the rich-text view call before the help part is
// built: the context help window (one at a time) and the GM page on display. The help part replaces
// this file with the same names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gump/gump.h"

class CContextHelpGump final : public CGump {
public:
    CContextHelpGump();
    ~CContextHelpGump() override;
    void SetPage(const std::u16string& page) { this->page = page; }
    void BringToFront(int keepFocus = 0) override
    {
        CGump::BringToFront(keepFocus);
        ++frontCount;
    }
    bool IsContextHelpGump() const override { return true; }
    void Refresh() { ++refreshCount; }
    // A rich-text link whose address starts with "?" and is no topic link ("?Index", ...).
    void OnLinkClicked(std::u16string_view address) { clickedLinks.emplace_back(address); }

    std::u16string page;
    int frontCount = 0;
    int refreshCount = 0;
    std::vector<std::u16string> clickedLinks;
};

// The open context help window, or null.
CContextHelpGump* GetContextHelpGump();
// Opens a help topic in the context help window (force: a "?ForceTopic" link). No topics are
// loaded yet, so the topic is only recorded.
void ShowHelpTopic(int topic, int force);
// The last topic ShowHelpTopic was asked for, -1 before any (tests).
int LastShownHelpTopic();
// The page queue's menu at a screen point, for the page-details rich-text view; there is no page
// queue yet.
void ShowPageQueueMenu(CGump* view, int x, int y);
// The page of the last help topic, or the index page.
void BuildCurrentHelpPage(std::u16string& out);
// The serial of the customer of the GM page on display (message 0xC3), 0 when none; the world
// draw colours that mobile.
uint32_t GetPageCustomerSerial();
