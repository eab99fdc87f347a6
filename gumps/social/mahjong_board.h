#pragma once
// The mahjong board window: one table of 670 x 670 pixels with every player's name and score along
// its edges, the 136 tiles, the dealer and wall break markers, two dice, a pane that repeats the
// journal and the local player's check box; and, at its right edge, the control panel of the player
// who may work the table. The server opens it (0xDA sub-command 25) and the board owns the table's
// model; closing it any way but the server's close tells the server the player left.

#include <cstdint>
#include <memory>

#include "gump/gump.h"

class CDiceGump;
class CMahjongDealerIndicatorGump;
class CMahjongGame;
class CMahjongInnerBoardGump;
class CMahjongTextGump;
class CMahjongWallBreakIndicatorGump;
class CTextButtonGump;
class CToggleControl;
class CWorldObject;

inline constexpr int kMahjongBoardArt = 11264;
inline constexpr int kMahjongPanelArt = 11265;

// The press, click and drag state the board and its panel share.
struct MahjongPressState {
    int32_t pressed = 0;
    int32_t clickState = 0;
    uint32_t clickTime = 0;
    // The press began on the local player's coins (a drag from there hands points over).
    bool onCoins = false;
};

class CMahjongBoardGump : public CGump {
public:
    static constexpr int kOpenX = 5;
    static constexpr int kOpenY = 32;

    // The board of a table with its model, pieces and panel, added at the top level.
    explicit CMahjongBoardGump(uint32_t serial);
    // Cancels a seat pick in progress, closes the panel and the dice, and unless the server closed
    // the table, tells it the player left (0x06).
    ~CMahjongBoardGump() override;

    CMahjongGame* Game() const { return m_game.get(); }
    // The table's model leaves the board without a word to the server (its close, sub-command 26).
    std::unique_ptr<CMahjongGame> DetachGame();

    // Draws the table art, the coins and every seat's name and score into the board's bitmap.
    void Render();
    // The redraw of the whole table state: the dice, the panel's option boxes and the local player's
    // check box at once; the picture when it is next drawn or hit (a burst of messages draws it once,
    // a board that goes before it is shown never does).
    void Refresh();
    // The local player's coins (the bottom row) hold the board point.
    bool IsOnLocalCoins(int px, int py) const;
    // Puts the panel against the board's right edge.
    void PlacePanel();
    // A drag from the local player's coins: the amount prompt at the pointer, grabbed at its centre.
    void StartScoreTransfer();
    // The score token at the pointer, following it; nothing for an amount of 0.
    void CreateScoreToken(int32_t amount);
    // The leave notice tells its board when it goes.
    void ForgetNotice(const CGump* notice);

    void BringToFront(int keepFocus = 0) override;
    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    uint16_t* GetPixels() override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnMouseMove(int px, int py) override;
    void OnChildChanged(CGump* child) override;
    // The leave notice's OK: the board goes, and the notice with it.
    bool OnDialogResult(int code, const char16_t* text, int index) override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsMahjongBoardGump() const override { return true; }

    CMahjongTextGump* textPane = nullptr;
    CMahjongInnerBoardGump* panel = nullptr;
    CDiceGump* dice = nullptr;
    CMahjongDealerIndicatorGump* dealerGump = nullptr;
    CMahjongWallBreakIndicatorGump* wallBreakGump = nullptr;
    CToggleControl* checkBox = nullptr;
    CGump* notice = nullptr;
    MahjongPressState press;

private:
    // Renders the picture when the table state changed since it was last drawn.
    void RenderIfStale();

    std::unique_ptr<CMahjongGame> m_game;
    bool m_pictureStale = true;
};

// The control panel: four text buttons and two option boxes, shown only to the player who may work
// the table.
class CMahjongInnerBoardGump : public CGump {
public:
    explicit CMahjongInnerBoardGump(CMahjongBoardGump* board);
    ~CMahjongInnerBoardGump() override;

    // Shows the option bits 0 and 1 in the two boxes.
    void ShowOptions(uint32_t options);

    // Before each frame: visible only to a player who may work the table, and at the board's edge.
    void SaveBackground(const GumpRect& clip) override;
    // The picture (the panel art and the option labels) is drawn when the panel is first shown or
    // hit: most who sit at a table never work it.
    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    uint16_t* GetPixels() override;
    void BringToFront(int keepFocus = 0) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnMouseMove(int px, int py) override;
    void OnChildChanged(CGump* child) override;

    // The four buttons' actions.
    void OnFirstCommand();
    void OnSecondCommand();
    void OnFirstSeatCommand();
    void OnSecondSeatCommand();

    CMahjongBoardGump* board = nullptr;
    CTextButtonGump* buttons[4] = {};
    CToggleControl* optionBoxes[2] = {};
    MahjongPressState press;

private:
    void RenderIfNone();
};

// The board that is open, or null.
CMahjongBoardGump* GetMahjongBoard();
// Opens the board of a table when none is open.
void OpenMahjongBoard(uint32_t serial);
// Redraws the open board (nothing without one).
void RefreshMahjongBoard();
// Closes the open board; the server hears that the player left.
void CloseMahjongBoard();
// The server closed the table: the board goes without a word back.
void CloseMahjongBoardQuietly();
// The table object left the world: its board closes.
void CloseMahjongBoardOfTable(uint32_t serial);
// The cursor over the board, its panel and its pane: the target cursor while a pick waits.
void ShowMahjongCursor();
// The seat picks of the panel's seat buttons: the target callbacks that take the pointer's place.
void PickMahjongSeatForFirstCommand(CWorldObject* object);
void PickMahjongSeatForSecondCommand(CWorldObject* object);
