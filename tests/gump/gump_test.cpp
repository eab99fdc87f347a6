#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "comms/speech_entry_line.h"
#include "gump/gump.h"
#include "gump/message_box.h"
#include "gump_fixture.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "world/world_objects.h"

namespace {

using namespace gump_test;

class GumpTest : public GumpFixture { };

TEST_F(GumpTest, LinksStayConsistentThroughAddingBringingToFrontAndDeleting)
{
    auto* a = new TestGump(0, 0, 10, 10);
    auto* b = new TestGump(0, 0, 10, 10);
    auto* c = new TestGump(0, 0, 10, 10);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { c, b, a }));
    a->BringToFront(0);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { a, c, b }));
    b->BringToFront(0);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { b, a, c }));
    // Linking again moves the gump to the front instead of tying the list into a loop.
    c->AddToParent(nullptr, 0);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { c, b, a }));
    delete b;
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { c, a }));
    EXPECT_FALSE(IsValidGump(b));
    // In front of a sibling: at the head, from the tail, in the middle; nothing before itself, a
    // gump of another list or where it already stands.
    auto* d = new TestGump(0, 0, 10, 10);
    a->PlaceInFrontOf(d);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { a, d, c }));
    c->PlaceInFrontOf(d);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { a, c, d }));
    auto* child = new TestGump(1, 1, 2, 2, d);
    child->PlaceInFrontOf(a);
    a->PlaceInFrontOf(child);
    a->PlaceInFrontOf(a);
    a->PlaceInFrontOf(c);
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { a, c, d }));
    EXPECT_EQ(d->firstChild, child);
    c->PlaceInFrontOf(a);
    delete d;
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { c, a }));

    // Children: the newest is the first (front) child; the parent deletes them with itself.
    auto* first = new TestGump(1, 1, 2, 2, a);
    auto* second = new TestGump(1, 1, 2, 2, a);
    EXPECT_EQ(a->firstChild, second);
    EXPECT_EQ(a->lastChild, first);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->prev, second);
    first->BringToFront(0);
    EXPECT_EQ(a->firstChild, first);
    EXPECT_EQ(a->lastChild, second);
    delete second;
    EXPECT_EQ(a->firstChild, first);
    EXPECT_EQ(a->lastChild, first);
    delete a;
    EXPECT_FALSE(IsValidGump(first));
    EXPECT_EQ(TopLevel(), (std::vector<CGump*> { c }));
    EXPECT_EQ(LiveGumpCount(), 1u);
    // A character-creation screen never changes its place.
    auto* creation = new TestGump(0, 0, 10, 10, nullptr, { "charcreation" });
    new TestGump(0, 0, 10, 10);
    creation->BringToFront(0);
    EXPECT_NE(TopLevelGumpList(), creation);
}

TEST_F(GumpTest, CoordinatesAddEveryAncestorAndTheWorldViewOnce)
{
    auto* view = new CMapGump;
    view->x = 30;
    view->y = 40;
    SetWorldViewGump(view);
    view->AddToParent(nullptr, 0);
    auto* window = new TestGump(100, 50, 200, 200);
    auto* panel = new TestGump(10, 20, 50, 50, window);
    auto* button = new TestGump(3, 4, 5, 5, panel);
    int x = 1, y = 2;
    button->LocalToScreen(x, y);
    EXPECT_EQ(x, 114);
    EXPECT_EQ(y, 76);
    button->ScreenToLocal(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    auto* anchored = new TestGump(5, 5, 10, 10, nullptr, { "anchored" });
    auto* inside = new TestGump(1, 1, 2, 2, anchored, { "anchored" });
    x = y = 0;
    inside->LocalToScreen(x, y);
    EXPECT_EQ(x, 36);
    EXPECT_EQ(y, 46);
    SetWorldViewGump(nullptr);
}

TEST_F(GumpTest, ShapeTestFollowsPixelsTransparencyAndTheNoHitFlag)
{
    auto* gump = new TestGump(0, 0, 4, 3);
    GumpImage* frame = gump->AllocateFrame(0, 4, 3);
    frame->pixels = { 0, 1, 1, 0, /**/ 1, 1, 1, 1, /**/ 0, 0, 0, 0 };
    auto* opaque = new TestGump(0, 0, 4, 3, nullptr, { "opaque" });
    opaque->frames.push_back(std::make_unique<GumpImage>(*frame));
    auto* bare = new TestGump(0, 0, 4, 3);
    // The frame is narrower than the gump claims: outside the frame nothing is hit.
    auto* narrow = new TestGump(0, 0, 8, 3);
    narrow->AllocateFrame(0, 2, 3)->pixels.assign(6, 1);
    auto* art = new TestGump(0, 0, 4, 3);
    art->artId = 123; // no such art: no point inside
    struct Case {
        CGump* gump;
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        { gump, 0, 0, false }, // colour 0 is see-through
        { gump, 1, 0, true },
        { gump, 0, 1, true },
        { gump, 3, 2, false },
        { gump, -1, 1, false },
        { gump, 4, 1, false },
        { gump, 1, 3, false },
        { opaque, 0, 0, true }, // an opaque gump takes its whole rectangle
        { opaque, 3, 2, true },
        { opaque, 4, 2, false },
        { bare, 2, 2, true }, // no pixels: the rectangle is the shape
        { narrow, 1, 1, true },
        { narrow, 5, 1, false },
        { art, 1, 1, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.gump->ContainsPoint(c.x, c.y), c.inside) << c.gump << " " << c.x << "," << c.y;
    bare->noHit = true;
    EXPECT_FALSE(bare->ContainsPoint(2, 2));
}

TEST_F(GumpTest, HitTestFindsTheDeepestVisibleChildOnThePage)
{
    auto* window = new TestGump(0, 0, 100, 100);
    window->page = 1;
    auto* back = new TestGump(0, 0, 50, 50, window);
    auto* onPage2 = new TestGump(0, 0, 50, 50, window);
    onPage2->page = 2;
    auto* hidden = new TestGump(0, 0, 50, 50, window);
    hidden->visible = false;
    auto* minimisedOnly = new TestGump(0, 0, 50, 50, window, { "button", "minimisedbutton" });
    auto* grandchild = new TestGump(10, 10, 5, 5, back);
    EXPECT_EQ(window->HitTest(12, 12, nullptr), grandchild);
    EXPECT_EQ(window->HitTest(20, 20, nullptr), back);
    EXPECT_EQ(window->HitTest(60, 60, nullptr), window);
    EXPECT_EQ(window->HitTest(120, 60, nullptr), nullptr);
    EXPECT_EQ(window->HitTest(12, 12, back), window);
    // On page 2 the page-2 child takes the point; a page-0 child takes it on every page.
    window->page = 2;
    EXPECT_EQ(window->HitTest(12, 12, nullptr), onPage2);
    // A button shown only while minimised answers once the window is.
    window->minimised = 1;
    EXPECT_EQ(window->HitTest(12, 12, nullptr), minimisedOnly);
    (void)hidden;
}

TEST_F(GumpTest, MovingKeepsFiftyPixelsOrTheWholeSmallGumpOnScreen)
{
    struct Case {
        int width, height;
        int dx, dy;
        int x, y;
    };
    const Case cases[] = {
        { 30, 30, 5000, 5000, 640 - 30, 480 - 30 },
        { 400, 300, 5000, 5000, 640 - 50, 480 - 50 },
        { 400, 300, -5000, -5000, 50 - 400, 50 - 300 },
        { 30, 30, -5000, -5000, 0, 0 },
        { 100, 100, 20, 30, 120, 130 },
    };
    for (const Case& c : cases) {
        TestGump gump(100, 100, c.width, c.height);
        gump.MoveBy(c.dx, c.dy, true);
        EXPECT_EQ(gump.x, c.x) << c.width << " " << c.dx;
        EXPECT_EQ(gump.y, c.y) << c.width << " " << c.dy;
    }
    // Without the flag the move is free; overhead texts hung on the gump follow it.
    TestGump window(100, 100, 30, 30);
    TestGump bark(90, 80, 10, 10, nullptr, { "bark" });
    bark.anchor = &window;
    window.MoveTo(-500, 10, false);
    EXPECT_EQ(window.x, -500);
    EXPECT_EQ(bark.x, -510);
    EXPECT_EQ(bark.y, -10);
}

TEST_F(GumpTest, KeepOnScreenAndClampInsideParent)
{
    struct Case {
        const char* kind;
        int x, y;
        int wantX, wantY;
    };
    const Case cases[] = {
        { "", -10, -10, 0, 20 }, // a negative y becomes 20, not 0
        { "", 700, 500, 640, 480 }, // no art: size 0 x 0
        { "options", 300, 200, 140, 80 }, // the options window counts as 500 x 400
        { "hue", 400, 400, 350, 310 },
    };
    for (const Case& c : cases) {
        TestGump gump(c.x, c.y, 10, 10, nullptr, { c.kind });
        gump.KeepOnScreen();
        EXPECT_EQ(gump.x, c.wantX) << c.kind;
        EXPECT_EQ(gump.y, c.wantY) << c.kind;
    }
    TestGump parent(0, 0, 100, 50);
    TestGump child(90, 45, 20, 20, &parent);
    child.ClampInsideParent();
    EXPECT_EQ(child.x, 80);
    EXPECT_EQ(child.y, 30);
    TestGump big(5, 5, 200, 200, &parent);
    big.ClampInsideParent();
    EXPECT_EQ(big.x, 0);
    EXPECT_EQ(big.y, 0);
}

TEST_F(GumpTest, MinimisedWindowsFillTheFirstColumnAndRememberMovedIcons)
{
    GetOptions().autoArrangeMinimized = true;
    std::vector<TestGump*> windows;
    for (int i = 0; i < 7; ++i) {
        windows.push_back(new TestGump(300, 200, 100, 100));
        windows.back()->Minimise();
    }
    const int want[7][2] = { { 16, 16 }, { 16, 80 }, { 16, 144 }, { 16, 208 }, { 16, 272 }, { 16, 336 }, { 112, 16 } };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(windows[i]->x, want[i][0]) << i;
        EXPECT_EQ(windows[i]->y, want[i][1]) << i;
        EXPECT_EQ(windows[i]->minimised, 1);
    }
    // The player moves an icon: the window reopens where it was and minimises to the new place.
    TestGump* w = windows[1];
    w->MoveTo(500, 400, false);
    w->Restore();
    EXPECT_EQ(w->x, 300);
    EXPECT_EQ(w->y, 200);
    EXPECT_EQ(w->minimised, 0);
    // Its old place is free again and goes to the next window that asks.
    auto* newcomer = new TestGump(0, 0, 10, 10);
    newcomer->Minimise();
    EXPECT_EQ(newcomer->x, 16);
    EXPECT_EQ(newcomer->y, 80);
    w->Minimise();
    EXPECT_EQ(w->x, 500);
    EXPECT_EQ(w->y, 400);
    // Deleting the window that gave its place up frees nobody else's place.
    delete w;
    int x = 0, y = 0;
    ASSERT_TRUE(FindFreeScreenPosition(x, y));
    EXPECT_EQ(x, 112);
    EXPECT_EQ(y, 80);
    GetOptions().autoArrangeMinimized = false;
}

TEST_F(GumpTest, DeletingAGumpClearsEveryPointerToIt)
{
    CreateSpeechEntryLine();
    SetInGameFlag(true);
    auto* window = new TestGump(0, 0, 100, 100);
    auto* field = new TestGump(5, 5, 10, 10, window);
    SetKeyboardFocus(field);
    EXPECT_EQ(KeyboardFocusGump(), field);
    SetMouseCapture(field);
    CWaitingGump* box = ShowMessageBox("text", window);
    EXPECT_EQ(box->owner, window);
    EXPECT_EQ(KeyboardFocusGump(), box);
    delete box;
    // The box gave the focus back.
    EXPECT_EQ(KeyboardFocusGump(), field);
    box = ShowMessageBox("again", window);
    delete window;
    EXPECT_EQ(GetMouseCapture(), nullptr);
    EXPECT_EQ(box->owner, nullptr);
    EXPECT_EQ(box->savedFocus, nullptr);
    EXPECT_EQ(ModalGump(), box);
    delete box;
    EXPECT_EQ(ModalGump(), nullptr);
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    // The speech line was told: with no focus left its caret shows again.
    EXPECT_EQ(GetSpeechEntryLine()->GetDisplay().text, u"_");
    (void)TakeShownMessageBoxes();

    // The world object's pointers back to its window are cleared.
    auto* pack = new CContainerItem(0x40000001, 0x0E75, 0, false);
    auto* shown = new TestGump(0, 0, 10, 10);
    shown->ownerObject = pack;
    pack->m_openGump = shown;
    pack->m_attachedGumps[1] = shown;
    delete shown;
    EXPECT_EQ(pack->m_openGump, nullptr);
    EXPECT_EQ(pack->m_attachedGumps[1], nullptr);
    pack->Destroy();
    DestroySpeechEntryLine();
}

TEST_F(GumpTest, TooltipTextComesFromTheClilocOrTheArt)
{
    TestGump gump(0, 0, 10, 10);
    CWideString text;
    EXPECT_EQ(gump.GetToolTipString(text, 0, 0).Length(), 0);
    gump.tooltipCliloc = 1000000;
    EXPECT_EQ(gump.GetToolTipString(text, 0, 0).Length(), 0); // no tooltip tables yet
    EXPECT_TRUE(gump.OnDialogResult(1, u"text", 3));
    EXPECT_FALSE(gump.AcceptsDrop());
    EXPECT_STREQ(gump.GetDebugName(), "normal gump");
}

} // namespace
