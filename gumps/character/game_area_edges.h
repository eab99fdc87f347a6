#pragma once
// The four frame pieces around the game area, shown when the client area is larger than the game
// area: strips of gump art 2700 above and below, 2701 left and right. Pressing one and dragging it
// moves the whole game area on the desktop, kept inside the client area.

#include <cstdint>

#include "gump/gump.h"

class CGameAreaEdgeGump final : public CGump {
public:
    enum Side { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
    static constexpr int kHorizontalStripArt = 2700;
    static constexpr int kVerticalStripArt = 2701;

    explicit CGameAreaEdgeGump(int side);
    ~CGameAreaEdgeGump() override;

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    bool IsWorldAnchored() const override { return true; }
    bool IsGameAreaEdgeGump() const override { return true; }
    bool IsTransparent() const override { return false; }
    bool IsClosable() const override { return false; }

    // Places and sizes the piece around the game area of the current game size and tiles its strip.
    void Layout(int side);

    int side;
    int32_t moving = 0;
    // The press point less the view offset, corrected after each move.
    int32_t grabX = 0;
    int32_t grabY = 0;

private:
    void TakeGrab(int px, int py);
};

// Makes the four pieces (top, bottom, left, right), lays each out and adds it at top level.
void CreateGameAreaEdges();
// Lays out every piece that exists again (the world was entered, or the game size changed).
void RepositionGameAreaEdges();
// The piece of a side, or null.
CGameAreaEdgeGump* GetGameAreaEdge(int side);
// Puts the game area's top-left at (x, y) on the desktop, kept inside the client area (a saved
// place coming back), and lays the pieces out around it again.
void MoveGameAreaTo(int x, int y);
