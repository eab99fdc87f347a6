#pragma once
// The GM's side of the page queue: message 0xCB tells how many help calls wait; message 0xC3 hands
// the GM one call, shown as a page in a movable, resizable rich-text view (the page details view).
// A right press on that view opens a menu with which the GM acts on the caller (spoken "=" commands)
// and closes the call with a resolution (message 0x12), or escalates it (escalate_gump.h). The caller
// is drawn highlighted in the world while the call is on this shard. Main thread only.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CGump;
class CRichTextGump;
struct PopupMenuText;

// The fields of the last 0xC3 that carried details.
struct PageQueueCall {
    static constexpr int32_t kNothingAvailable = -1;
    static constexpr int32_t kTextIdentified = -16;
    int32_t number = 0;
    uint32_t secondCustomer = 0;
    uint32_t firstCustomer = 0;
    uint32_t customerSerial = 0;
    std::string identifier; // at most 28 bytes
    uint8_t details = 1;
    std::string type; // at most 100 bytes
    std::string name; // at most 28 bytes
    std::string shard; // at most 62 bytes
    uint32_t callSeconds = 0;
    uint16_t facet = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    int32_t z = 0;
    uint32_t volume = 0;
    uint32_t rank = 0;
    uint32_t callType = 0;
    uint8_t shardCheck = 0;
    std::string language; // three letters
    std::u16string text;
};
const PageQueueCall& GetCurrentPageCall();

// Message 0xCB (fixed, 7 bytes): u32 count at offset 3.
void HandlePageQueueCountMessage(std::span<const uint8_t> message);
// Message 0xC3 (variable): the call (see the .cpp for its fields).
void HandlePageDetailsMessage(std::span<const uint8_t> message);
void RegisterPageQueueHandlers();

// The page details view, or null.
CRichTextGump* GetPageDetailsView();
// The caller drawn highlighted in the world: the serial, 0 when none.
uint32_t GetPageCustomerSerial();
// The current call's customer serial (the target a click on a rich-text view answers with).
uint32_t GetPageCallCustomerSerial();

// The details view's right press: the menu at the screen point, and the chosen action.
void ShowPageQueueMenu(CGump* view, int x, int y);
// Runs a menu command: 20 find, 21 go to the scene, 5 transfer, 3 jail, 46 see skills, 47 follow,
// 48 stop following, 23 to 43 and 45 close the call with a resolution (45 escalates), 1 close the view.
void RunPageQueueCommand(int command);
// Closes the current call with a resolution code (14 escalates).
void ClosePageCall(int code);
// The menu runs while the program goes on: the pump runs one pass of it and answers false when the
// program must stop. Start-up installs it.
void SetPageQueueMenuPump(std::function<bool()> pump);
bool HasPageQueueMenuPump();

// The menu's items, as the menu shows them (tests).
std::vector<PopupMenuText> PageQueueMenuItems(int submenu);

// ---- For tests ----
void ResetPageQueueForTest();
