#pragma once
// The context pop-up menu: the windows that show objects ask the server which actions an object
// offers (0xBF 0x13), the server answers with a list of localised entries (0xBF 0x14), the menu
// opens where the player clicked, and the chosen entry goes back (0xBF 0x15). Only the last
// requested object's menu is ever shown, and one menu at a time. The same menu also lets the player
// choose among plain texts (the links to several shards), waiting for the answer.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gump/gump.h"
#include "render/gump_composition.h"

class CMessageReader;

// Entry flags the menu uses.
inline constexpr uint16_t kPopupEntryDimmed = 0x01;
inline constexpr uint16_t kPopupEntryHiddenInShortForm = 0x02;
inline constexpr uint16_t kPopupEntryOwnColour = 0x20;
inline constexpr uint32_t kPopupFirstCliloc = 3000000;

struct PopupMenuEntry {
    uint32_t cliloc = 0;
    uint16_t tag = 0;
    uint16_t colour = 0;
    uint16_t flags = 0;
    // A plain text shown in place of the cliloc's (menus the client makes itself).
    std::u16string text;
};

// The one record: the entries of the last menu, where it goes (screen) and the requested object.
struct PopupMenuRecord {
    std::vector<PopupMenuEntry> entries;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t objectSerial = 0;
};
PopupMenuRecord& GetPopupMenuRecord();

class CPopupMenuGump final : public CGump {
public:
    static constexpr int kShortForm = 1;
    static constexpr int kFullForm = 2;
    static constexpr int kMargin = 12;

    // The menu of the record in the short or full form, placed at the record's point on the screen.
    // Not linked: ShowShortPopupMenu and ShowFullPopupMenu link it.
    CPopupMenuGump(int form, const PopupMenuRecord& record);
    ~CPopupMenuGump() override;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;

    // The "more" button's action: the full form.
    void ShowFull();
    // The shown line under a local point, -1 when none.
    int LineAt(int px, int py) const;

    int32_t form = kShortForm;
    std::vector<uint16_t> tags;
    int32_t shownCount = 0;
    uint32_t objectSerial = 0;
    GumpImage normalImage;
    GumpImage highlightImage;
    int32_t widest = 0;
    int32_t totalHeight = 0;
    int32_t lineHeight = 0;
    int32_t hoveredLine = -1;
    // Set for the client's own menus: a choice is handed here (the entry's tag) instead of the server.
    std::function<void(uint16_t)> onChoose;

private:
    void ShowLine(int line);
};

// Closes any menu, remembers the last press point and the object, and asks the server (0xBF 0x13).
void RequestPopupMenu(uint32_t serial);
// The server's menu (the reader after the sub-command 0x14): shown in the short form when it is the
// last requested object's and the object is known; bad entries are dropped with one error line.
void DecodePopupMenuMessage(CMessageReader& reader);
void ShowShortPopupMenu();
void ShowFullPopupMenu();
void ClosePopupMenu();
bool IsPopupMenuOpen();
CPopupMenuGump* GetOpenPopupMenu();
// True when the open menu holds the screen point.
bool PopupMenuContainsPoint(int x, int y);
// The mouse dispatch's share: a press, release or wheel event off the open menu closes it first.
void ClosePopupMenuUnlessAt(int x, int y);
// The Shift state of the last left release matches ShiftForContext: the windows' single click asks
// for the context menu first.
bool WantsContextMenu();

// A menu of plain texts at the pointer, in the full form; a disabled text is dimmed. `pump` runs the
// program once (input, network, a frame) and answers false when it must stop. The index of the
// chosen text, or -1 when the menu was closed without a choice.
struct PopupMenuText {
    std::u16string text;
    bool enabled = true;
};
int RunTextPopupMenu(const std::vector<PopupMenuText>& items, const std::function<bool()>& pump);

// Test support: no menu, an empty record.
void ResetPopupMenuForTest();
