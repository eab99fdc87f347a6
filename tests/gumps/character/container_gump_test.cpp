// Container windows and the amount window in a scene with the demo art, driven by the container
// messages and the real mouse dispatch: what opens, what is drawn where, and what a click, a double
// click, a drag, a drop and a split send to the shard.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "gump/drag_gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/stack_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/view_state.h"
#include "testkit/datakit/container_art.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/imagekit/golden.h"
#include "testkit/scenekit/scene.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"
#include "world_scene_fixture.h"

namespace {

using fakeshard::Wire;
using world_scene::Message;
using namespace datakit::demo;

// Fixed serials, so a test can look an object up by serial and compare the same number with the
// bytes of a sent message. Item serials in this protocol start at 0x40000000.
constexpr uint32_t kBag = 0x40000501;
constexpr uint32_t kBox = 0x40000502;
constexpr uint32_t kCoinPile = 0x40000510;
constexpr uint32_t kIngotPile = 0x40000511;
constexpr uint32_t kCrystalItem = 0x40000512;

// One entry of a 0x3C contents message. x and y are positions in the container's window, not world
// tiles. The hue comes last so that an initialiser may leave it out and get 0.
struct Record {
    uint32_t serial;
    uint16_t graphic;
    uint16_t amount;
    uint16_t x;
    uint16_t y;
    uint16_t hue = 0;
};

class ContainerGumpTest : public world_scene::WorldSceneFixture {
protected:
    // Both sets of gump art go into one index and data pair before the single write, so controls
    // and container windows find their pictures in the same files.
    ContainerGumpTest()
        : WorldSceneFixture([](const datakit::InstallFolder& folder) {
            datakit::IdxMulPair gumps;
            datakit::AddControlArt(gumps);
            datakit::AddContainerArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        })
    {
    }
    // The base must set up first because it provides the scene. The scene makes the bag with a
    // serial of its own; it is renamed to kBag so that messages naming kBag reach this object. The
    // cast relies on the backpack graphic producing a container item.
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        bag_ = static_cast<CContainerItem*>(scene_.AddItem(kBackpack, 33, 32, 0));
        bag_->SetSerial(kBag);
    }
    // Tracing is a global switch that one test turns on. Turning it off here also covers a test
    // that left early through a failed ASSERT.
    void TearDown() override
    {
        SetHookTracing(false);
        WorldSceneFixture::TearDown();
    }

    // The handler is picked by the first byte of the delivered message and called directly, so its
    // effects can be checked on the very next line.
    static void Deliver(const Message& message)
    {
        const Message delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // 0x24 then 0x3C with the records, as the shard answers a use.
    static CContainerGump* Open(uint32_t container, uint16_t art, const std::vector<Record>& records)
    {
        // The window is opened before its contents arrive. 0x24 has a fixed length, while 0x3C
        // grows with its records and is built as a variable one that starts with the record count.
        Deliver(Wire(0x24).U32(container).U16(art).Fixed());
        Wire contents(0x3C, true);
        contents.U16(static_cast<uint16_t>(records.size()));
        for (const Record& r : records)
            contents.U32(r.serial).U16(r.graphic).U8(0).U16(r.amount).U16(r.x).U16(r.y).U32(container).U16(r.hue);
        Deliver(contents.Var());
        // The result is null when the client does not know the container or opened no window for
        // it, so callers check it with ASSERT_NE before use.
        auto* object = static_cast<CContainerItem*>(FindObjectBySerial(container));
        return object ? static_cast<CContainerGump*>(object->m_openGump) : nullptr;
    }
    // Tests lean on these numbers: the 30 ingots are the maximum of the amount window, and the
    // single crystal can be lifted without a question. The box is itself a container, so it serves
    // for drops into it and for a second window. Opening again after a close delivers the items
    // afresh.
    CContainerGump* OpenBag()
    {
        return Open(kBag, 60,
            { { kCoinPile, kCoins, 120, 56, 74 }, { kIngotPile, kIngots, 30, 96, 118 },
                { kCrystalItem, kCrystal, 1, 150, 96 }, { kBox, kWoodenBox, 1, 124, 70, kHueBlue } });
    }
    // A screen point on the item in the window (its first drawn pixel from the top left).
    static std::pair<int, int> PointOnItem(CContainerGump* window, uint32_t serial)
    {
        // Asking ItemAt for each pixel, row by row, gives a point where a real click would hit
        // this item, even when another item covers part of it.
        for (int y = 0; y < window->height; ++y)
            for (int x = 0; x < window->width; ++x)
                if (const CStaticItem* item = window->ItemAt(x, y);
                    item && static_cast<const CDynamicItem*>(item)->GetSerial() == serial) {
                    // LocalToScreen changes its arguments in place, so it gets copies and the loop
                    // counters stay untouched.
                    int sx = x, sy = y;
                    window->LocalToScreen(sx, sy);
                    return { sx, sy };
                }
        // This marks the test as failed but lets it run on with the point (0, 0), so later
        // failures in the same test may just follow from this one.
        ADD_FAILURE() << "no point on the item";
        return { 0, 0 };
    }
    // Presses at a point, moves 10 pixels and lets the hover see it: a pick-up.
    void DragFrom(int x, int y)
    {
        // The button is still down on return. The caller decides where to release it: on another
        // window for a drop, or at the same place to end the gesture.
        Press(x, y);
        MoveTo(x + 10, y);
        Tick(10);
    }
    // Gives the sound numbers traced since the last call, as text. "PlaySound " has 10 characters,
    // so the number runs from index 10 to the next space: "PlaySound 72 ..." gives "72". Without a
    // further space the count is huge and substr stops at the end of the string. Tracing must have
    // been switched on first.
    static std::vector<std::string> Sounds()
    {
        std::vector<std::string> sounds;
        for (const std::string& call : TakeHookTrace())
            if (call.rfind("PlaySound ", 0) == 0)
                sounds.push_back(call.substr(10, call.find(' ', 10) - 10));
        return sounds;
    }

    // The fixture does not delete this item. The test that has the server delete the bag leaves
    // the pointer alone afterwards.
    CContainerItem* bag_ = nullptr;
};

// These lookups need no scene and no art, so this is a plain TEST without the fixture.
TEST(ContainerTables, GraphicsArtsAreasAndSounds)
{
    // Several graphics may share one art, as 2620 and 2635 share 81. Graphic 0 stands for no real
    // container and must still give an art, 9.
    const struct {
        int graphic, art;
    } arts[] = { { 3648, 66 }, { 3701, 60 }, { 2620, 81 }, { 2635, 81 }, { 12518, 268 }, { 9755, 10851 },
        { 4006, 2330 }, { 3700, 9 }, { 0, 9 } };
    for (const auto& c : arts)
        EXPECT_EQ(ContainerGumpForGraphic(c.graphic), c.art) << c.graphic;

    // The four numbers are left, top, right and bottom edges, not a width and a height: art 9's
    // area runs from (20, 85) to (124, 196).
    const struct {
        int art;
        GumpRect area;
    } areas[] = { { 9, { 20, 85, 124, 196 } }, { 74, { 18, 105, 162, 178 } }, { 75, { 16, 51, 184, 124 } },
        { 265, { 10, 10, 160, 105 } }, { 2350, { 0, 0, 282, 210 } }, { 5, { 0, 0, 200, 200 } } };
    for (const auto& c : areas) {
        // Starting from zeros makes a lookup that leaves the rectangle untouched fail, since no
        // expected area is all zeros.
        GumpRect area {};
        ContainerItemArea(c.art, area);
        EXPECT_EQ(area, c.area) << c.art;
    }

    const struct {
        int art, opening, closing;
    } sounds[] = { { 66, 45, 44 }, { 60, 72, 88 }, { 270, 47, 46 }, { 258, 79, 88 }, { 10851, 391, 457 }, { 9, 0, 0 },
        { 64, 0, 0 } };
    for (const auto& c : sounds) {
        EXPECT_EQ(ContainerSoundForArt(c.art, true), c.opening) << c.art;
        EXPECT_EQ(ContainerSoundForArt(c.art, false), c.closing) << c.art;
    }
}

TEST_F(ContainerGumpTest, OpeningShowsTheItemsOnTheWindowArtAndClosingForgetsThem)
{
    // Tracing has to be on before the bag opens, or the opening sound would be missing from the
    // trace.
    SetHookTracing(true);
    CContainerGump* window = OpenBag();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->artId, 60);
    EXPECT_EQ(window->ownerSerial, kBag);
    EXPECT_EQ(window->width, datakit::kBackpackWindowWidth);
    // 72 is art 60's opening sound. Reading it here also takes it out of the trace, so the check
    // after the close sees the closing sound alone.
    EXPECT_EQ(Sounds(), (std::vector<std::string> { "72" }));
    const GumpImage* frame = window->GetFrame(0);
    imagekit::Image16 picture(frame->width, frame->height);
    picture.pixels = frame->pixels;
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/backpack_window", picture));

    // A point inside the window but on no item gives null.
    EXPECT_EQ(window->ItemAt(5, 5), nullptr);

    // A right click closes it: the bag's contents are forgotten and the closing sound plays.
    const auto [x, y] = PointOnItem(window, kCoinPile);
    MoveTo(x, y);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    // Closing must clear both links: the bag no longer points to a window, and its content list is
    // empty. The pile is looked up by serial because a pointer to it would no longer be valid.
    EXPECT_EQ(bag_->m_openGump, nullptr);
    EXPECT_EQ(FindObjectBySerial(kCoinPile), nullptr);
    EXPECT_EQ(bag_->m_contents, nullptr);
    EXPECT_EQ(Sounds(), (std::vector<std::string> { "88" }));
}

TEST_F(ContainerGumpTest, ACorpseWindowKeepsTheContentsWhenClosedAndAGoneContainerTakesItsWindow)
{
    auto* corpse = new CCorpseItem(0x40000600, kCorpseGraphic);
    corpse->PlaceAt(33, 33, 0);
    CContainerGump* window = Open(0x40000600, 9, { { 0x40000601, kCoins, 3, 30, 100 } });
    ASSERT_NE(window, nullptr);
    // Deleting the window is a close as well. For a corpse the coins must still be known
    // afterwards, unlike the contents of a bag.
    delete window;
    EXPECT_NE(FindObjectBySerial(0x40000601), nullptr);

    // The server deletes the bag while its window is open: the window goes with it.
    ASSERT_NE(OpenBag(), nullptr);
    // 0x1D removes an object from the client. The corpse window is already deleted, so any
    // container window found by the loop would be the bag's.
    Deliver(Wire(0x1D).U32(kBag).Fixed());
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        EXPECT_FALSE(g->IsContainerGump());
}

TEST_F(ContainerGumpTest, ItemsAreKeptInsideTheItemArea)
{
    // Art 9's area is (20, 85)-(124, 196): x 10 is moved to 21, y 300 up so the item ends inside.
    CContainerGump* window = Open(kBag, 9, { { kCrystalItem, kCrystal, 1, 10, 300 } });
    ASSERT_NE(window, nullptr);
    const CDynamicItem* crystal = FindObjectBySerial(kCrystalItem);
    ASSERT_NE(crystal, nullptr);
    // The left limit is one pixel inside the edge: 20 + 1 = 21.
    EXPECT_EQ(crystal->m_x, 21);
    // The height is checked as a range because the exact y depends on how tall the crystal's
    // picture is. The y of 300 that was sent lies far below the bottom edge at 196.
    EXPECT_LT(crystal->m_y, 196 - 20);
    EXPECT_GT(crystal->m_y, 85);

    // Single items (0x25) are clamped and drawn at once.
    Deliver(Wire(0x25).U32(kCoinPile).U16(kCoins).U8(0).U16(1).U16(200).U16(90).U32(kBag).U16(0).Fixed());
    const CDynamicItem* coins = FindObjectBySerial(kCoinPile);
    ASSERT_NE(coins, nullptr);
    const int coinsWidth = GetArtImage(kStaticArtBase + coins->GetArtImageId()).width;
    // Without this check missing art of width 0 could make the next comparison mean something
    // else.
    ASSERT_GT(coinsWidth, 0);
    // The right limit is also one pixel inside: x 200 is moved left until the picture ends at 123.
    // The y of 90 already lies below the top edge at 85 and stays as sent.
    EXPECT_EQ(coins->m_x + coinsWidth, 124 - 1);
    EXPECT_EQ(coins->m_y, 90);
}

TEST_F(ContainerGumpTest, DropsArePlacedInsideTheAreaIntoInnerContainersOrOntoPiles)
{
    CContainerGump* window = OpenBag();
    ASSERT_NE(window, nullptr);
    // The drag record is filled in by hand in place of a real pick-up. For free places the serial
    // is enough; the pile case further down also sets graphic, amount and flags.
    DragRecord& drag = GetDragRecord();
    drag.serial = 0x40000777;

    // At a free point: centred on it and kept inside art 60's area (44, 65)-(186, 159).
    const struct {
        // The dragged picture is 40 by 30. At (100, 150) centring gives (80, 135), but the bottom
        // edge allows at most 159 - 30 = 129. At (10, 10) it gives (-10, -5), raised to (44, 65).
        // At (220, 70) it gives (200, 55), held to 186 - 40 = 146 and 65.
        int x, y;
        uint16_t dropX, dropY;
    } points[] = { { 100, 150, 80, 129 }, { 10, 10, 44, 65 }, { 220, 70, 146, 65 } };
    for (const auto& p : points) {
        sent_.clear();
        ASSERT_EQ(window->ItemAt(p.x, p.y), nullptr);
        EXPECT_TRUE(window->DropItemAt(p.x, p.y, 40, 30));
        ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x08 }));
        // In the 0x08 drop message the item's serial is at byte 1, x at 5, y at 7, a height byte
        // at 9 and the target container at 10.
        EXPECT_EQ(WordAt(sent_[0], 5), p.dropX) << p.x;
        EXPECT_EQ(WordAt(sent_[0], 7), p.dropY) << p.y;
        EXPECT_EQ(SerialAt(sent_[0], 10), kBag);
    }

    // On the box: into it, anywhere; a picture larger than the box's area is refused.
    const CDynamicItem* box = FindObjectBySerial(kBox);
    sent_.clear();
    EXPECT_TRUE(window->DropItemAt(box->m_x + 12, box->m_y + 12, 20, 20));
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x08 }));
    EXPECT_EQ(WordAt(sent_[0], 5), 0xFFFF);
    EXPECT_EQ(SerialAt(sent_[0], 10), kBox);
    sent_.clear();
    EXPECT_FALSE(window->DropItemAt(box->m_x + 12, box->m_y + 12, 200, 20));
    EXPECT_TRUE(sent_.empty());

    // On a pile of the same kind: onto the pile, at its place.
    const CDynamicItem* ingots = FindObjectBySerial(kIngotPile);
    // The dragged item must look like the pile and be stackable to count as the same kind.
    drag.graphic = kIngots;
    drag.amount = 4;
    drag.tileFlags = kTileFlagStackable;
    const auto [ix, iy] = PointOnItem(window, kIngotPile);
    // PointOnItem answers in screen coordinates while DropItemAt takes window ones, so the point
    // is converted back, again on copies.
    int lx = ix, ly = iy;
    window->ScreenToLocal(lx, ly);
    sent_.clear();
    EXPECT_TRUE(window->DropItemAt(lx, ly, 20, 20));
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x08 }));
    EXPECT_EQ(WordAt(sent_[0], 5), ingots->m_x);
    EXPECT_EQ(WordAt(sent_[0], 7), ingots->m_y);
    // The pile's own serial takes the container's place in the message, which asks the shard to
    // merge the two.
    EXPECT_EQ(SerialAt(sent_[0], 10), kIngotPile);
}

TEST_F(ContainerGumpTest, DraggingAnItemToAnotherWindowSendsLiftAndDrop)
{
    CContainerGump* bagWindow = OpenBag();
    ASSERT_NE(bagWindow, nullptr);
    // The box is known to the client because the bag's contents brought it, so the bag has to be
    // opened first. An empty list still sends a contents message, with a count of 0.
    CContainerGump* boxWindow = Open(kBox, 67, {});
    ASSERT_NE(boxWindow, nullptr);
    boxWindow->MoveTo(300, 250, false);
    sent_.clear();

    const auto [x, y] = PointOnItem(bagWindow, kCrystalItem);
    DragFrom(x, y);
    // The lift goes out as soon as the drag begins, while the button is still down. Its amount is
    // the word at byte 5.
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x07 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), kCrystalItem);
    EXPECT_EQ(WordAt(sent_[0], 5), 1);
    // A lifted single item leaves the client's objects at once; from here on the drag gump shows
    // it.
    EXPECT_EQ(FindObjectBySerial(kCrystalItem), nullptr);
    ASSERT_NE(GetDragGump(), nullptr);

    int bx = 100, by = 80;
    boxWindow->LocalToScreen(bx, by);
    MoveTo(bx, by);
    // The tick lets the hover see the box window before the button is released over it.
    Tick(10);
    Release(bx, by);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x07, 0x08 }));
    EXPECT_EQ(SerialAt(sent_[1], 1), kCrystalItem);
    EXPECT_EQ(SerialAt(sent_[1], 10), kBox);
    EXPECT_EQ(GetDragGump(), nullptr);
}

TEST_F(ContainerGumpTest, ClicksWaitForTheDoubleClickTimeAndDoubleClicksUse)
{
    CContainerGump* window = OpenBag();
    ASSERT_NE(window, nullptr);
    sent_.clear();
    const auto [x, y] = PointOnItem(window, kBox);
    Press(x, y);
    Release(x, y);
    // The second click follows after 100, well within the double click time. The later tick of 600
    // gives a wrongly kept single click time to send its message, which would then show up beside
    // the 0x06.
    Tick(100);
    Press(x, y);
    Release(x, y);
    Tick(600);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x06 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), kBox);

    sent_.clear();
    Press(x, y);
    Release(x, y);
    // After 400 the click may still become a double click, so nothing is sent yet. At 600 in all
    // the wait is over.
    Tick(400);
    EXPECT_TRUE(Ids().empty());
    Tick(200);
    // The context menu is asked for; a container has a property list, so no look request follows.
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0xBF }));
    // 0xBF carries its length in bytes 1 and 2, so the subcommand is at 3 and the serial at 5.
    EXPECT_EQ(WordAt(sent_[0], 3), 0x13);
    EXPECT_EQ(SerialAt(sent_[0], 5), kBox);

    // A press on the leather moves the window.
    sent_.clear();
    const int oldX = window->x;
    Press(window->x + 115, window->y + 30);
    MoveTo(window->x + 135, window->y + 30);
    Tick(10);
    // window->x is read again here, after the window has moved by 20. The release therefore falls
    // on oldX + 135, exactly where the pointer already is.
    Release(window->x + 115, window->y + 30);
    EXPECT_EQ(window->x, oldX + 20);
    EXPECT_TRUE(Ids().empty());
}

TEST_F(ContainerGumpTest, ASplitThroughTheAmountWindowLiftsTheTypedAmount)
{
    CContainerGump* window = OpenBag();
    ASSERT_NE(window, nullptr);
    sent_.clear();
    const auto [x, y] = PointOnItem(window, kIngotPile);
    DragFrom(x, y);
    // Releasing the button must not drop anything, because nothing has been lifted yet.
    Release(x + 10, y);
    // A pile of several asks first.
    EXPECT_TRUE(Ids().empty());
    CDynamicItem* pile = FindObjectBySerial(kIngotPile);
    ASSERT_NE(pile, nullptr);
    // The pile keeps a link to its amount window. The window starts with the whole pile chosen, so
    // accepting it unchanged would take all 30.
    auto* amount = static_cast<CStackGump*>(pile->m_stackGump);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->amount, 30);
    EXPECT_EQ(amount->maximum, 30);

    // "0" first is ignored, "5" stays, a further "0" would make 50 > 30.
    for (int key : { '0', '5', '0' })
        amount->OnKey(key);
    EXPECT_STREQ(amount->amountText, "5");
    EXPECT_EQ(amount->amount, 5);
    // 8 is the backspace key. It removes the one digit, and an empty text counts as 0.
    amount->OnKey(8);
    EXPECT_EQ(amount->amount, 0);
    amount->OnKey('7');

    // Enter takes it: the lift is for seven.
    amount->OnKey(13);
    // Accepting closes the amount window, so the amount pointer must not be used from here on.
    // Reading the pile relies on a part lift leaving the pile object in place.
    EXPECT_EQ(pile->m_stackGump, nullptr);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x07 }));
    EXPECT_EQ(SerialAt(sent_[0], 1), kIngotPile);
    EXPECT_EQ(WordAt(sent_[0], 5), 7);
    ASSERT_NE(GetDragGump(), nullptr);
    EXPECT_EQ(GetDragRecord().amount, 7);
}

TEST_F(ContainerGumpTest, TheAmountThumbSharesTheTrackAndAGonePileClosesTheWindow)
{
    ASSERT_NE(OpenBag(), nullptr);
    CDynamicItem* pile = FindObjectBySerial(kIngotPile);
    // The window is made directly, without a drag, and a null parent puts it among the top-level
    // windows that the loop below walks.
    auto* amount = new CStackGump(10, 10, pile);
    amount->AddToParent(nullptr);
    // The thumb's position on the track becomes the same share of the pile: 50 of 100 with 30
    // ingots gives 15. The text must follow the number.
    amount->OnThumbMoved(50, 100, nullptr);
    EXPECT_EQ(amount->amount, 15);
    EXPECT_STREQ(amount->amountText, "15");
    // A track of length 0 would mean a division by zero; the amount becomes 0 instead.
    amount->OnThumbMoved(3, 0, nullptr);
    EXPECT_EQ(amount->amount, 0);

    Deliver(Wire(0x1D).U32(kIngotPile).Fixed());
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        EXPECT_FALSE(g->IsStackGump());
    // Without a pile: 0 out of 1, and OK lifts nothing.
    auto* empty = new CStackGump(10, 10, nullptr);
    empty->AddToParent(nullptr);
    EXPECT_EQ(empty->maximum, 1);
    sent_.clear();
    empty->Accept();
    EXPECT_TRUE(Ids().empty());
}

TEST_F(ContainerGumpTest, WalkingClosesTheBankBoxAndWindowsOutOfReach)
{
    CPlayerMobile* player = scene_.Player();
    // The bank box is a container worn by the player on layer 29. It has to be attached before its
    // window opens for BankBoxWindow to recognise it.
    auto* bank = static_cast<CContainerItem*>(CreateServerObject(0x40000700, kBackpack, 0));
    ASSERT_TRUE(bank->AttachToLayer(player, 29));
    CContainerGump* bankWindow = Open(0x40000700, 60, { { 0x40000701, kCoins, 500, 60, 80 } });
    ASSERT_EQ(BankBoxWindow(), bankWindow);
    ASSERT_NE(OpenBag(), nullptr);
    // This bag lies seven tiles further east than the fixture's bag at (33, 32), which makes it
    // the one out of reach.
    auto* far = static_cast<CContainerItem*>(scene_.AddItem(kBackpack, 40, 32, 0));
    far->SetSerial(0x40000800);
    ASSERT_NE(Open(0x40000800, 60, {}), nullptr);

    // The hook is called directly, so the player does not have to move. It has to tell three
    // windows apart: the bank box, the near bag and the far bag.
    GetWorldWindowHooks().closeContainersOutOfReach();
    EXPECT_EQ(BankBoxWindow(), nullptr);
    // The bank box itself is gone from the client with its window; the near bag stays open.
    EXPECT_EQ(FindObjectBySerial(0x40000700), nullptr);
    EXPECT_EQ(player->m_layers[29], nullptr);
    EXPECT_NE(bag_->m_openGump, nullptr);
    // The far bag loses its window but stays in the world as an object, whereas the bank box is
    // removed altogether.
    EXPECT_EQ(far->m_openGump, nullptr);
}

TEST_F(ContainerGumpTest, AContainerThatWouldHoldItselfIsRefusedAndAMissingOneOpensNothing)
{
    ASSERT_NE(OpenBag(), nullptr);
    // The box inside the bag is sent as holding the bag: refused, nothing loops.
    Deliver(Wire(0x25).U32(kBag).U16(kBackpack).U8(0).U16(1).U16(50).U16(90).U32(kBox).U16(0).Fixed());
    // Both links are checked: the bag is still the same object, and the box still lies in it.
    // Accepting the message would have made each the other's parent.
    EXPECT_EQ(FindObjectBySerial(kBag), bag_);
    EXPECT_EQ(FindObjectBySerial(kBox)->m_parent, bag_);
    // Contents and opening for a container the client does not know.
    Deliver(Wire(0x24).U32(0x40009999).U16(60).Fixed());
    Wire contents(0x3C, true);
    contents.U16(1).U32(0x40009998).U16(kCoins).U8(0).U16(0xFFFF).U16(0xFFFF).U16(0xFFFF).U32(0x40009999).U16(0);
    Deliver(contents.Var());
    EXPECT_EQ(FindObjectBySerial(0x40009998), nullptr);
    int windows = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        windows += g->IsContainerGump();
    // The one window left is the bag's from the start of the test. A second would mean that the
    // unknown container had opened one.
    EXPECT_EQ(windows, 1);
}

} // namespace

namespace {

TEST_F(ContainerGumpTest, TheBackpackClaspMinimisesAndADoubleClickRestores)
{
    CContainerGump* window = OpenBag();
    ASSERT_NE(window, nullptr);
    const int x = window->x, y = window->y;
    // This point in the window's own coordinates lies on the clasp; a single click there
    // minimises.
    int cx = 110, cy = 170;
    window->LocalToScreen(cx, cy);
    Press(cx, cy);
    Release(cx, cy);
    ASSERT_TRUE(window->minimised);
    // Minimised, the window shows its second picture, frame 1, so its shown width must be that
    // picture's.
    EXPECT_EQ(window->ShownWidth(), window->GetFrame(1)->width);
    int mx = 20, my = 20;
    // The point is converted anew because it refers to the window in its minimised state.
    window->LocalToScreen(mx, my);
    Press(mx, my);
    Release(mx, my);
    Tick(50);
    Press(mx, my);
    Release(mx, my);
    EXPECT_FALSE(window->minimised);
    // Minimising and restoring must bring the window back to exactly where it was.
    EXPECT_EQ(window->x, x);
    EXPECT_EQ(window->y, y);
}

} // namespace

namespace {

TEST_F(ContainerGumpTest, InThe565FormatTheWholeWindowIsTheConvertedPicture)
{
    CContainerGump* window = OpenBag();
    ASSERT_NE(window, nullptr);
    // The pixels are copied, not referenced, because the window that holds them is deleted on the
    // next line.
    const std::vector<uint16_t> picture555 = window->GetFrame(0)->pixels;
    delete window;
    // The format is set before the window opens, so that its picture is put together in 565. It is
    // switched back before the ASSERT, so that a failed test does not leave the global setting on
    // for the next one.
    SetBackBuffer565(true);
    window = OpenBag();
    SetBackBuffer565(false);
    ASSERT_NE(window, nullptr);
    const std::vector<uint16_t>& picture565 = window->GetFrame(0)->pixels;
    ASSERT_EQ(picture565.size(), picture555.size());
    int differing = 0;
    // Differences are counted, so a wrong picture gives one failure with a total and not one for
    // each pixel. The size check above keeps the index within both pictures.
    for (size_t i = 0; i < picture555.size(); ++i)
        differing += picture565[i] != Convert555To565(picture555[i]);
    EXPECT_EQ(differing, 0);
}

TEST_F(ContainerGumpTest, EveryPlainWindowKeepsFlickeringWhenAnotherChangesTheStep)
{
    // Two windows need two containers, so the second bag gets a serial of its own.
    auto* second = static_cast<CContainerItem*>(scene_.AddItem(kBackpack, 32, 33, 0));
    second->SetSerial(0x40000900);
    CContainerGump* a = Open(kBag, 9, {});
    CContainerGump* b = Open(0x40000900, 9, {});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The windows share the step length, which each step draws anew (5 to 24 frames): a window whose
    // count is already past a new, shorter length steps at once rather than never again.
    int flipsA = 0, flipsB = 0;
    // Both windows are updated in the same frame, so each can meet a step length that the other
    // has just drawn.
    for (int frame = 0; frame < 400; ++frame) {
        const int beforeA = a->animationFrame, beforeB = b->animationFrame;
        a->Update();
        b->Update();
        flipsA += a->animationFrame != beforeA;
        flipsB += b->animationFrame != beforeB;
    }
    // A step lasts at most 24 frames, and 16 steps of 24 take 384 of the 400 frames. So 16 flips
    // are reached whatever lengths are drawn, while a window that stops stepping falls short.
    EXPECT_GE(flipsA, 16);
    EXPECT_GE(flipsB, 16);
}

} // namespace
