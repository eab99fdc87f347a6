// The frame around the game area: where its four pieces lie for each game size, how their strips
// are tiled, moving the game area by dragging a piece through the real mouse dispatch, and the
// close-all operations leaving the pieces alone.

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/client_wiring.h"
#include "app/options.h"
#include "gump/gump_manager.h"
#include "gumps/character/game_area_edges.h"
#include "gumps/character/world_view_gump.h"
#include "render/back_buffer.h"
#include "render/gump_composition.h"
#include "testkit/datakit/edge_art.h"
#include "world/world_helpers.h"

namespace {

using datakit::kEdgeStripLength;
using datakit::kEdgeStripThickness;

class GameAreaEdgesTest : public gump_test::ControlFixture {
protected:
    GameAreaEdgesTest() { extraArt = datakit::AddGameAreaEdgeArt; }
    void SetUp() override
    {
        ControlFixture::SetUp();
        InstallClientWiring();
        GetOptions().allowWindowResize = true;
        SetGameWindowSize(640, 480);
        // A client area larger than the game area.
        SetClientArea(800, 600);
        CreateWorldViewGump();
        ShowWorldViewGump();
    }
    void TearDown() override
    {
        MoveGameAreaTo(0, 0);
        SetGameWindowSize(640, 480);
        SetClientArea(640, 480);
        ControlFixture::TearDown();
    }
    // As the window's size message sets it.
    static void SetClientArea(int width, int height)
    {
        GetMainWindowState().clientWidth = width;
        GetMainWindowState().clientHeight = height;
        BackBuffer().width = width;
        BackBuffer().height = height;
        RecreateBackBufferDC();
    }
    static void MoveGameAreaTo(int x, int y)
    {
        if (CMapGump* view = GetWorldViewGump()) {
            view->x = x;
            view->y = y;
        }
        BackBuffer().viewOffsetX = x;
        BackBuffer().viewOffsetY = y;
    }
    static std::pair<int, int> Offset()
    {
        int x = 0, y = 0;
        GetWorldViewOffset(x, y);
        EXPECT_EQ(x, BackBuffer().viewOffsetX) << "the world's picture moves with the gumps";
        EXPECT_EQ(y, BackBuffer().viewOffsetY);
        return { x, y };
    }
};

TEST_F(GameAreaEdgesTest, ThePiecesFrameTheGameAreaForEachGameSize)
{
    struct Case {
        int gameW, gameH;
    };
    for (const Case c : { Case { 640, 480 }, Case { 800, 600 } }) {
        SCOPED_TRACE(c.gameW);
        // The option's side effect lays the pieces out again.
        GetOptionHooks().setGameWindowSize(c.gameW, c.gameH);
        struct Piece {
            int side, x, y, width, height;
        };
        const Piece pieces[] = {
            { CGameAreaEdgeGump::kTop, -kEdgeStripThickness, -kEdgeStripThickness, c.gameW + 2 * kEdgeStripThickness,
                kEdgeStripThickness },
            { CGameAreaEdgeGump::kBottom, -kEdgeStripThickness, c.gameH, c.gameW + 2 * kEdgeStripThickness,
                kEdgeStripThickness },
            { CGameAreaEdgeGump::kLeft, -kEdgeStripThickness, 0, kEdgeStripThickness, c.gameH },
            { CGameAreaEdgeGump::kRight, c.gameW, 0, kEdgeStripThickness, c.gameH },
        };
        for (const Piece& p : pieces) {
            const CGameAreaEdgeGump* edge = GetGameAreaEdge(p.side);
            ASSERT_NE(edge, nullptr) << p.side;
            EXPECT_EQ(edge->x, p.x) << p.side;
            EXPECT_EQ(edge->y, p.y) << p.side;
            ASSERT_NE(edge->GetFrame(0), nullptr);
            EXPECT_EQ(edge->GetFrame(0)->width, p.width) << p.side;
            EXPECT_EQ(edge->GetFrame(0)->height, p.height) << p.side;
            EXPECT_EQ(edge->rowPitch, p.width);
        }
    }
    // The strip repeats from the piece's start, every strip length, and the last copy is cut.
    GumpImage strip(kEdgeStripLength, kEdgeStripThickness);
    TileGumpArt(CGameAreaEdgeGump::kHorizontalStripArt, strip.View());
    const GumpImage& top = *GetGameAreaEdge(CGameAreaEdgeGump::kTop)->GetFrame(0);
    for (int x = 0; x < top.width; ++x)
        for (int y = 0; y < top.height; ++y)
            ASSERT_EQ(top.At(x, y), strip.At(x % kEdgeStripLength, y)) << x << "," << y;
    EXPECT_NE(top.At(0, 3), top.At(2, 3)) << "the strip has a pattern to compare";
}

TEST_F(GameAreaEdgesTest, DraggingAPieceMovesTheGameAreaInsideTheClientArea)
{
    MoveGameAreaTo(20, 40);
    RepositionGameAreaEdges();
    const CGameAreaEdgeGump* top = GetGameAreaEdge(CGameAreaEdgeGump::kTop);
    const CGameAreaEdgeGump* right = GetGameAreaEdge(CGameAreaEdgeGump::kRight);

    Drag(top, 100, 4, 30, 10);
    EXPECT_EQ(Offset(), std::make_pair(50, 50));
    // The pieces are placed relative to the game area, so they come along.
    EXPECT_EQ(top->ScreenRect().left, 50 - kEdgeStripThickness);

    // 50 pixels left from x 20 stops at 0; down past the bottom stops where the game area touches it.
    MoveGameAreaTo(20, 40);
    Drag(top, 100, 4, -50, 400);
    EXPECT_EQ(Offset(), std::make_pair(0, 600 - 480));
    Drag(right, 4, 100, 500, -500);
    EXPECT_EQ(Offset(), std::make_pair(800 - 640, 0));
    // A smaller window keeps the game area inside it, the world's picture with it.
    SetClientArea(700, 600);
    EXPECT_EQ(Offset(), std::make_pair(700 - 640, 0));
    SetClientArea(800, 600);

    // The right button only takes the grab; the game area stays.
    const auto [x, y] = At(right, 4, 100);
    HandleRightButtonDown(x, y);
    MovePointer(x - 60, y);
    UpdateMouseHover();
    HandleRightButtonUp(x - 60, y);
    EXPECT_EQ(Offset(), std::make_pair(700 - 640, 0));
}

TEST_F(GameAreaEdgesTest, AnEightHundredWideGameAreaStaysWhollyInsideASmallerWindow)
{
    // GamePlayWindowSize 800x600 in a larger window, the game area dragged to its lower right.
    SetClientArea(1024, 768);
    GetOptionHooks().setGameWindowSize(800, 600);
    const CGameAreaEdgeGump* right = GetGameAreaEdge(CGameAreaEdgeGump::kRight);
    Drag(right, 4, 100, 500, 500);
    EXPECT_EQ(Offset(), std::make_pair(1024 - 800, 768 - 600));
    // The window shrinks: the game area moves in with it, the world's picture too.
    SetClientArea(900, 650);
    EXPECT_EQ(Offset(), std::make_pair(900 - 800, 650 - 600));
    SetClientArea(800, 600);
    EXPECT_EQ(Offset(), std::make_pair(0, 0));
}

TEST_F(GameAreaEdgesTest, CloseAllLeavesThePiecesAndTheyComeOnlyWhenTheClientAreaMayBeLarger)
{
    CloseAllClosableGumps();
    CloseAllGumpsExceptView();
    for (int side = 0; side < 4; ++side)
        EXPECT_NE(GetGameAreaEdge(side), nullptr) << side;

    GumpSystemShutdown();
    GumpSystemStartup();
    GetOptions().allowWindowResize = false;
    CreateWorldViewGump();
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(GetGameAreaEdge(side), nullptr) << side;
    RepositionGameAreaEdges(); // nothing to lay out
    GetOptions().allowWindowResize = true;
}

} // namespace
