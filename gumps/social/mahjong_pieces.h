#pragma once
// The movable pieces on the mahjong board: one gump per tile, the dealer and wall break markers,
// and the two gumps a seated player hands points to another seat with (the amount prompt and the
// score token). Each piece shows its record in the table's model, turns the player's gestures into
// the model's changes, and is checked by the placement rules first.
//
// Tiles and markers are children of the board, placed in board coordinates; the prompt and the
// token are top-level gumps. Other players' moves reach a tile through its record and are seen
// gliding there over a second; the player's own moves and a turn of the board are placed at once.

#include <cstdint>

#include "gumps/character/icon_gump.h"
#include "gumps/character/stack_gump.h"

class CMahjongDealerIndicator;
class CMahjongGame;
class CMahjongTile;
class CMahjongWallBreakIndicator;

inline constexpr int kMahjongTileBackArt = 11340; // + the face when face up
inline constexpr int kMahjongDealerArt = 11300; // + the dealer value
inline constexpr int kMahjongWallBreakArt = 11320;
inline constexpr int kMahjongCoinArt = 11321;
inline constexpr uint32_t kMahjongGlideMilliseconds = 1000;

class CMahjongTileGump : public CIconGump {
public:
    // At the tile's place; the record links back to it.
    explicit CMahjongTileGump(CMahjongTile* tile);
    ~CMahjongTileGump() override;

    // The record changed: to the front, the picture redrawn when next shown, a glide started toward
    // a new place, and the wall break marker kept above the tiles.
    void Update() override;
    // Jumps to the record's place, ending any glide.
    void PlaceAtRecord();
    // The whole board turned: the tile jumps to its record's place and shows the record's
    // direction, keeping its place in the drawing order (the board restacks its pieces after).
    void ShowTurnedRecord();
    bool IsGliding() const { return m_gliding; }

    void Draw(const GumpRect& clip) override;
    uint16_t* GetPixels() override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    // A double click turns the tile face up or down.
    void Activate() override;

    // The record it shows; null once the record is gone.
    CMahjongTile* tile = nullptr;

private:
    // The local player is seated and the tile may be touched where its record lies.
    bool MayTouch() const;
    // Takes the size of the record's art now; the picture waits for the next draw.
    void Rebuild();
    void PaintIfStale();
    void AdvanceGlide();

    int m_art = 0;
    int m_artDirection = 0;
    bool m_pictureStale = true;

    bool m_gliding = false;
    uint32_t m_glideStart = 0;
    int m_fromX = 0;
    int m_fromY = 0;
    int m_toX = 0;
    int m_toY = 0;
    int m_toLevel = 0;
    // A press was taken (the drop on release belongs to it).
    bool m_pressed = false;
};

class CMahjongDealerIndicatorGump : public CIconGump {
public:
    explicit CMahjongDealerIndicatorGump(CMahjongDealerIndicator* marker);
    ~CMahjongDealerIndicatorGump() override;

    // Takes the record's place and draws its value's art, turned by its direction.
    void Update() override;

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    // Passes the deal to the next seat.
    void Activate() override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;

    CMahjongDealerIndicator* marker = nullptr;
};

class CMahjongWallBreakIndicatorGump : public CIconGump {
public:
    explicit CMahjongWallBreakIndicatorGump(CMahjongWallBreakIndicator* marker);
    ~CMahjongWallBreakIndicatorGump() override;

    void Update() override;

    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void Activate() override;

    CMahjongWallBreakIndicator* marker = nullptr;
};

// How many points to give: the amount prompt of a pile, without a pile, from 0 to the local
// player's score. OK or Enter makes the score token.
class CMahjongScoreAmountGump : public CStackGump {
public:
    CMahjongScoreAmountGump(int x, int y, int maximumAmount);

    void OnKey(int code) override;
    void Confirm();
};

// The points in hand, following the pointer: released over another seat's side it gives them to
// that seat; anywhere else it only goes. At most one exists.
class CMahjongScoreDragGump : public CIconGump {
public:
    CMahjongScoreDragGump(CMahjongGame* game, int32_t amount);
    ~CMahjongScoreDragGump() override;

    void OnLeftButtonUp(int px, int py) override;

    CMahjongGame* game = nullptr;
    int32_t amount = 0;
};
