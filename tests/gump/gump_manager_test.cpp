#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "gump/gump_manager.h"
#include "gump/gump_redraw.h"
#include "gump/gump.h"
#include "gump_fixture.h"
#include "gumps/character/target_gump.h"
#include "platform/message_box.h"
#include "render/view_state.h"
#include "world/world_objects.h"

namespace {

using namespace gump_test;

class GumpManagerTest : public GumpFixture { };

// A gump deleted while a walk stands on or next to it never leaves the walk on freed memory: the
// walk goes on at the next live gump, and every gump alive at the end was updated exactly once.
TEST_F(GumpManagerTest, UpdatePassSurvivesDeletionsInsideItself)
{
    using Gumps = std::vector<TestGump*>;
    struct Case {
        const char* name;
        // Set-up of the five gumps a..e (front to back); the middle one's update runs `act`.
        std::function<void(Gumps&)> arrange;
        std::function<void(Gumps&)> act;
        std::vector<int> updated; // per gump a..e, -1 for deleted
    };
    auto none = [](Gumps&) {};
    const Case cases[] = {
        { "deletes itself", none, [](Gumps& g) { delete g[2]; }, { 1, 1, -1, 1, 1 } },
        { "deletes the next", none, [](Gumps& g) { delete g[3]; }, { 1, 1, 1, -1, 1 } },
        { "deletes the next, whose going takes the one after", [](Gumps& g) { g[3]->onDelete = [&g] { delete g[4]; }; },
            [](Gumps& g) { delete g[3]; }, { 1, 1, 1, -1, -1 } },
        { "deletes one already done", none, [](Gumps& g) { delete g[0]; }, { -1, 1, 1, 1, 1 } },
        { "closes all inside the pass", none, [](Gumps&) { CloseClosableGumps(); }, { -1, -1, -1, -1, -1 } },
        { "a close loop inside a close loop",
            [](Gumps& g) {
                g[0]->onDelete = [] { CloseEffectGumps(); };
                g[3]->onDelete = [] { CloseClosableGumps(); };
            },
            [](Gumps&) { CloseClosableGumps(); }, { -1, -1, -1, -1, -1 } },
        { "moves the next to the front", none, [](Gumps& g) { g[3]->BringToFront(0); }, { 1, 1, 1, 0, 1 } },
        { "opens a new gump at the front", none, [](Gumps&) { new TestGump(0, 0, 1, 1); }, { 1, 1, 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gumps g(5);
        for (int i = 4; i >= 0; --i)
            g[static_cast<size_t>(i)] = new TestGump(0, 0, 10, 10);
        c.arrange(g);
        g[2]->onUpdate = [&] { c.act(g); };
        UpdateGumps();
        for (size_t i = 0; i < 5; ++i) {
            const bool live = IsValidGump(g[i]);
            EXPECT_EQ(live, c.updated[i] >= 0) << i;
            if (live) {
                EXPECT_EQ(g[i]->updates, c.updated[i]) << i;
            }
        }
        // A gump opened during the pass waits for the next one.
        for (CGump* gump : TopLevel()) {
            if (std::find(g.begin(), g.end(), gump) == g.end()) {
                EXPECT_EQ(static_cast<TestGump*>(gump)->updates, 0);
            }
        }
        for (CGump* gump : TopLevel())
            static_cast<TestGump*>(gump)->onDelete = nullptr;
        CloseClosableGumps();
        EXPECT_EQ(LiveGumpCount(), 0u);
    }
}

TEST_F(GumpManagerTest, CloseFamiliesPickTheirKinds)
{
    const std::vector<std::set<std::string>> kinds = {
        { "missile" },
        { "container" },
        { "journal" },
        { "status" },
        { "paperdoll" },
        { "chat" },
        { "generic" },
        { "view", "unclosable" },
        { "pointer" },
        { "unclosable" },
        {},
    };
    struct Case {
        const char* name;
        void (*close)();
        // The kinds (by index above) left open; the chat window is minimised by the close-all.
        std::vector<size_t> kept;
    };
    const Case cases[] = {
        { "effects", CloseEffectGumps, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { "all closable (server)", CloseAllClosableGumps, { 2, 3, 4, 5, 7, 9 } },
        { "closable", CloseClosableGumps, { 7, 9 } },
        { "world", CloseWorldGumps, { 0, 2, 5, 7, 8, 9, 10 } },
        { "all but the view", CloseAllGumpsExceptView, { 7, 8 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TestGump*> gumps;
        for (const auto& k : kinds)
            gumps.push_back(new TestGump(0, 0, 10, 10, nullptr, k));
        c.close();
        std::vector<size_t> kept;
        for (size_t i = 0; i < gumps.size(); ++i)
            if (IsValidGump(gumps[i]))
                kept.push_back(i);
        EXPECT_EQ(kept, c.kept);
        if (c.close == CloseAllClosableGumps) {
            EXPECT_EQ(gumps[5]->minimised, 1);
        }
        GumpSystemShutdown();
    }
}

TEST_F(GumpManagerTest, PointLocationHonoursTheModalGumpAndLetsSpeechOverThingsThrough)
{
    auto* back = new TestGump(0, 0, 640, 480);
    auto* wallBark = new TestGump(100, 100, 50, 20, nullptr, { "bark" });
    auto* mobileBark = new TestGump(300, 100, 50, 20, nullptr, { "bark" });
    auto* mobile = new CMobile(0x1234, 400, 0);
    mobileBark->ownerObject = mobile;
    auto* wall = new CStaticItem;
    wallBark->ownerObject = wall;
    EXPECT_EQ(GumpAtPoint(110, 110, nullptr, true), back);
    EXPECT_EQ(GumpAtPoint(110, 110, nullptr, false), wallBark);
    EXPECT_EQ(GumpAtPoint(310, 110, nullptr, true), mobileBark);
    EXPECT_EQ(GumpAtPoint(310, 110, mobileBark, true), back);
    EXPECT_EQ(GumpAtPointForRightClick(310, 110), back); // speech never takes a right click
    EXPECT_EQ(GumpAtPoint(700, 10, nullptr, true), nullptr);
    back->visible = false;
    EXPECT_EQ(GumpAtPoint(10, 10, nullptr, true), nullptr);
    back->visible = true;

    auto* box = new TestGump(250, 200, 100, 60);
    ModalGump() = box;
    const GumpRect r = box->ScreenRect();
    EXPECT_EQ(GumpAtPoint(r.left + 5, r.top + 5, nullptr, true), box);
    EXPECT_EQ(GumpAtPoint(10, 10, nullptr, true), nullptr);
    EXPECT_EQ(GumpAtPointForRightClick(10, 10), nullptr);
    delete box;
    EXPECT_EQ(ModalGump(), nullptr);
    EXPECT_EQ(GumpAtPoint(10, 10, nullptr, true), back);
    delete wall;
    mobile->Destroy();
    EXPECT_FALSE(IsInteractiveBarkGump(mobileBark)); // its mobile is gone
}

TEST_F(GumpManagerTest, FocusMovesAndTheFormerHolderIsReleased)
{
    auto* a = new TestGump(0, 0, 10, 10);
    auto* b = new TestGump(0, 0, 10, 10);
    auto* child = new TestGump(0, 0, 5, 5, b);
    SetKeyboardFocus(a);
    EXPECT_EQ(KeyboardFocusGump(), a);
    SetKeyboardFocus(child);
    EXPECT_EQ(KeyboardFocusGump(), child);
    // Bringing the focused control's window to front keeps the focus; another window takes it.
    b->BringToFront(0);
    EXPECT_EQ(KeyboardFocusGump(), child);
    a->BringToFront(1);
    EXPECT_EQ(KeyboardFocusGump(), child);
    a->BringToFront(0);
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    SetKeyboardFocus(child);
    delete b;
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
}

TEST_F(GumpManagerTest, FactoryReopensCascadesAndRefusesMissingOptionsArt)
{
    auto* box = new CContainerItem(0x40000010, 0x0E75, 0, false);
    GetOptions().offsetGumps = true;
    CGump* first = CreateGumpByArtId(box, 60, nullptr, true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsContainerGump());
    EXPECT_EQ(first->ownerObject, box);
    EXPECT_EQ(first->x, 32);
    EXPECT_EQ(first->y, 32);
    // Asked again, the open window comes to the front as it was, restored and on screen.
    auto* other = new TestGump(0, 0, 10, 10);
    first->x = -100;
    EXPECT_EQ(CreateGumpByArtId(box, 60, nullptr, true, false), first);
    EXPECT_EQ(TopLevelGumpList(), first);
    EXPECT_EQ(first->x, 0);
    first->Minimise();
    other->BringToFront(0);
    EXPECT_EQ(CreateGumpByArtId(box, 60, nullptr, true, false), first);
    EXPECT_EQ(TopLevelGumpList(), first);
    EXPECT_EQ(first->minimised, 0);
    // Successive containers step 16 pixels and start again at 16 near the edge.
    std::vector<int> xs;
    std::vector<CContainerItem*> items;
    for (int i = 0; i < 40; ++i) {
        items.push_back(new CContainerItem(0x40000100 + static_cast<uint32_t>(i), 0x0E75, 0, false));
        xs.push_back(CreateGumpByArtId(items.back(), 60, nullptr, true, false)->x);
    }
    EXPECT_EQ(xs[0], 48);
    EXPECT_EQ(xs[1], 64);
    EXPECT_EQ(std::count(xs.begin(), xs.end(), 16), 1);
    GetOptions().offsetGumps = false;
    auto* fixed = new CContainerItem(0x40000200, 0x0E75, 0, false);
    CGump* placed = CreateGumpByArtId(fixed, 60, nullptr, true, false);
    EXPECT_EQ(placed->x, 640 - 0 - 10);
    EXPECT_EQ(placed->y, 10);

    // The options window needs both of its arts.
    {
        platform::MessageBoxRecorder boxes;
        EXPECT_EQ(CreateGumpByArtId(5000), nullptr);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Missing ClientCfg GUMP art!");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    }
    // A plain art window lies at the right edge; a child is linked under its parent.
    CGump* child = CreateGumpByArtId(nullptr, 12345, other, false, false);
    EXPECT_EQ(child->parent, other);
    EXPECT_EQ(child->x, 640);
    EXPECT_STREQ(child->GetDebugName(), "normal gump");
    GumpSystemShutdown();
    box->Destroy();
    fixed->Destroy();
    for (CContainerItem* item : items)
        item->Destroy();
}

TEST_F(GumpManagerTest, FindsTheWindowOfAnObject)
{
    auto* mobile = new CMobile(0x00001234, 400, 0);
    auto* status = new TestGump(0, 0, 10, 10, nullptr, { "status" });
    status->ownerObject = mobile;
    auto* doll = new TestGump(0, 0, 10, 10, nullptr, { "paperdoll" });
    doll->ownerObject = mobile;
    auto* other = new TestGump(0, 0, 10, 10);
    other->ownerObject = mobile;
    auto* bySerial = new TestGump(0, 0, 10, 10, nullptr, { "status" });
    bySerial->ownerSerial = 0x00001234;
    EXPECT_EQ(FindGumpForObject(mobile, true, false, TopLevelGumpList(), false), doll);
    EXPECT_EQ(FindGumpForObject(mobile, false, false, TopLevelGumpList(), true), bySerial);
    delete bySerial;
    EXPECT_EQ(FindGumpForObject(mobile, false, false, TopLevelGumpList(), true), status);
    EXPECT_EQ(FindGumpForObject(mobile, false, false, TopLevelGumpList(), false), other);
    // Children are searched too.
    delete other;
    auto* holder = new TestGump(0, 0, 10, 10);
    auto* nested = new TestGump(0, 0, 5, 5, holder);
    nested->ownerObject = mobile;
    EXPECT_EQ(FindGumpForObject(mobile, false, false, TopLevelGumpList(), false), nested);
    mobile->Destroy();
    EXPECT_EQ(FindGumpForObject(mobile, true, false, TopLevelGumpList(), false), nullptr);
}

TEST_F(GumpManagerTest, FreeScreenPlacesRunColumnByColumnAndEndWhenFull)
{
    int x = -1, y = -1;
    std::vector<std::pair<int, int>> places;
    while (FindFreeScreenPosition(x, y))
        places.push_back({ x, y });
    // 640 x 480: columns at 16, 112, 208, 304, 400, 496 of six places each.
    ASSERT_EQ(places.size(), 36u);
    EXPECT_EQ(places[5], std::make_pair(16, 336));
    EXPECT_EQ(places[6], std::make_pair(112, 16));
    EXPECT_EQ(places.back(), std::make_pair(496, 336));
    ReleaseScreenPosition(304, 208);
    ReleaseScreenPosition(1, 1); // not taken: nothing
    ASSERT_TRUE(FindFreeScreenPosition(x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(304, 208));
    // A screen too narrow has no places; the outputs stay.
    GetMainWindowState().clientWidth = 128;
    x = y = -7;
    EXPECT_FALSE(FindFreeScreenPosition(x, y));
    EXPECT_EQ(x, -7);
}

TEST_F(GumpManagerTest, RedrawDrawsOverTheWorldAndPutsItBack)
{
    GetMainWindowState().clientWidth = 64;
    GetMainWindowState().clientHeight = 48;
    RecreateBackBufferDC();
    BackBufferState& buffer = BackBuffer();
    for (size_t i = 0; i < buffer.pixels.size(); ++i)
        buffer.pixels[i] = static_cast<uint16_t>(0x100 + i % 97);
    const std::vector<uint16_t> world = buffer.pixels;
    auto* back = new TestGump(10, 10, 4, 4, nullptr, { "opaque" });
    back->AllocateFrame(0, 4, 4)->pixels.assign(16, 0x7C00);
    auto* front = new TestGump(12, 12, 4, 4);
    GumpImage* frame = front->AllocateFrame(0, 4, 4);
    frame->pixels.assign(16, 0x001F);
    frame->pixels[0] = 0; // see-through
    auto* child = new TestGump(1, 1, 1, 1, front);
    child->AllocateFrame(0, 1, 1)->pixels = { 0x03E0 };
    auto at = [&](int x, int y) { return buffer.pixels[static_cast<size_t>(y) * buffer.width + x]; };

    RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
    EXPECT_EQ(at(10, 10), 0x7C00);
    EXPECT_EQ(at(12, 12), 0x7C00); // front's see-through corner shows the back gump
    EXPECT_EQ(at(14, 14), 0x001F);
    EXPECT_EQ(at(13, 13), 0x03E0); // the child over its parent
    EXPECT_EQ(at(16, 16), world[16 * buffer.width + 16]);
    EXPECT_EQ(SavedBackgroundCount(), 2u); // the children lie inside their parent's save
    // Presenting puts the world back, so the buffer holds the world alone between frames.
    RedrawGumps({}, 1);
    EXPECT_EQ(buffer.pixels, world);
    EXPECT_EQ(SavedBackgroundCount(), 0u);
    // A clip rectangle limits both the saving and the drawing.
    RedrawGumps({ 0, 0, 11, 11 }, 0);
    EXPECT_EQ(at(10, 10), 0x7C00);
    EXPECT_EQ(at(11, 11), world[11 * buffer.width + 11]);
    RedrawGumps({}, 1);
    EXPECT_EQ(buffer.pixels, world);
    // An invisible gump draws nothing, its children neither.
    front->visible = false;
    RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
    EXPECT_EQ(at(15, 15), world[15 * buffer.width + 15]);
    RedrawGumps({}, 1);
}

// Children are drawn with the frame's clip, not clipped to their parent: whatever of them lies
// outside the parent is drawn, and after the present the world under it is back.
TEST_F(GumpManagerTest, ChildrenOutsideTheirParentAreDrawnAndLeaveNothingBehind)
{
    struct Case {
        const char* what;
        int parentX, parentY, childX, childY, grandchildX, grandchildY;
        int pixelX, pixelY; // a screen pixel only the outermost descendant covers
    };
    const Case cases[] = {
        { "over the parent's right edge", 10, 10, 6, 2, -1, 0, 19, 13 },
        { "wholly beside the parent", 10, 10, 20, 0, -1, 0, 31, 11 },
        { "a grandchild outside a child inside", 10, 10, 1, 1, 10, 10, 22, 22 },
        { "on screen under a parent off screen", -40, 10, 45, 0, -1, 0, 6, 11 },
    };
    RecreateBackBufferDC();
    BackBufferState& buffer = BackBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < buffer.pixels.size(); ++i)
            buffer.pixels[i] = static_cast<uint16_t>(0x100 + i % 97);
        const std::vector<uint16_t> world = buffer.pixels;
        auto* parent = new TestGump(c.parentX, c.parentY, 8, 8);
        parent->AllocateFrame(0, 8, 8)->pixels.assign(64, 0x7C00);
        auto* child = new TestGump(c.childX, c.childY, 4, 4, parent);
        child->AllocateFrame(0, 4, 4)->pixels.assign(16, 0x03E0);
        if (c.grandchildX >= 0)
            new TestGump(c.grandchildX, c.grandchildY, 4, 4, child);
        CGump* outermost = child->firstChild ? child->firstChild : child;
        outermost->AllocateFrame(0, 4, 4)->pixels.assign(16, 0x001F);

        RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
        EXPECT_EQ(buffer.pixels[static_cast<size_t>(c.pixelY) * buffer.width + c.pixelX], 0x001F);
        RedrawGumps({}, 1);
        EXPECT_EQ(buffer.pixels, world);
        delete parent;
    }
}

TEST_F(GumpManagerTest, AFrameAskedForAgainIsClearAtItsNewSize)
{
    auto* gump = new CGump(0, 0, nullptr, nullptr, 2, 4, 4);
    gump->AddToParent(nullptr);
    gump->AllocateFrame(1, 4, 3)->pixels.assign(12, 0x7C00);
    // The same size: the picture comes back transparent. Another size: the picture has that size.
    for (const auto& [w, h] : { std::pair { 4, 3 }, std::pair { 4, 3 }, std::pair { 3, 4 }, std::pair { 0, 0 } }) {
        GumpImage* frame = gump->AllocateFrame(1, w, h);
        ASSERT_EQ(frame, gump->GetFrame(1));
        EXPECT_EQ(frame->width, w);
        EXPECT_EQ(frame->height, h);
        EXPECT_EQ(frame->pixels, std::vector<uint16_t>(static_cast<size_t>(w * h), 0));
        frame->pixels.assign(frame->pixels.size(), 0x03E0);
    }
    delete gump;
}

} // namespace
