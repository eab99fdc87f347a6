// The paperdoll in a scene with the demo art and the data kit's paperdoll art, through the open
// message and the real mouse dispatch: where it opens, the composed figure, the hit test of worn
// items and slot boxes, lifting and wearing, the preview of a dragged item and the buttons.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "gump/button_gump.h"
#include "gump/drag_gump.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gump/yes_no_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/skill_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/bark_gump.h"
#include "gumps/social/party_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/pointer_timer.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/paperdoll_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/imagekit/golden.h"
#include "testkit/scenekit/scene.h"
#include "testkit/worldkit/storage_reuse.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world_scene_fixture.h"

namespace {

using fakeshard::Wire;
using world_scene::Message;
using namespace datakit::demo;

void WritePaperdollGumps(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddControlArt(gumps);
    datakit::AddPaperdollArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
}

// The player wears clothes, a sword, a hat and a backpack, and a second mobile stands near by. The
// tests open dolls with the server's message, act through screen coordinates and read the requests
// that were sent from sent_.
class PaperdollTest : public world_scene::WorldSceneFixture {
protected:
    PaperdollTest()
        : WorldSceneFixture(WritePaperdollGumps)
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        player_ = scene_.Player();
        player_->m_hue = 0x83EA;
        // The session and the scene must agree on who the player is, since the player's own doll
        // differs from that of others.
        GetSession().playerSerial = player_->GetSerial();
        scene_.Dress(player_,
            { { kShirt, kHueRed }, { kPants, kHueBlue }, { kShoes, 0 }, { kHair, 0 }, { kSword, 0 },
                { kHat, kHueGreen }, { kBackpack, 0 } });
        other_ = scene_.AddMobile(kHumanBody, 33, 32, 0, 4, { { kShirt, kHueYellow }, { kPants, 0 } }, 0x83EA);
    }
    void TearDown() override
    {
        // Hook tracing and the target mode outlive a test, so both are put back for the next one.
        SetHookTracing(false);
        GetTargetModeState() = {};
        WorldSceneFixture::TearDown();
        FreeAsciiFonts();
    }

    static void Deliver(const Message& message)
    {
        const Message delivered = fakeshard::Delivered(message);
        MessageHandler handler = GetMessageHandler(delivered[0]);
        // A failed ASSERT leaves only this function, so the calling test goes on.
        ASSERT_NE(handler, nullptr);
        handler(delivered);
    }
    static Message OpenMessage(uint32_t serial, const std::string& title, uint8_t flags)
    {
        // The serial, a title field of exactly 60 bytes and the flags. With the message number
        // that makes 1 + 4 + 60 + 1 = 66 bytes.
        return Wire(0x88).U32(serial).Text(title, 60).U8(flags).Fixed();
    }
    CPaperdollGump* Open(CMobile* mobile, uint8_t flags = 0, const std::string& title = "Aldric the Wanderer")
    {
        Deliver(OpenMessage(mobile->GetSerial(), title, flags));
        // Null when the message opened no doll, which is why the tests check the result before
        // they use it.
        return FindPaperdollOf(mobile);
    }
    static void MovePointer(int x, int y)
    {
        MoveTo(x, y);
        UpdateMouseHover();
    }
    void Press(CGump* gump, int lx, int ly)
    {
        // The point is given in the window's coordinates and turned into a screen point in place.
        // The pointer goes there before the button does, so that the hover state already belongs
        // to the pressed spot.
        gump->LocalToScreen(lx, ly);
        MovePointer(lx, ly);
        HandleLeftButtonDown(lx, ly);
    }
    void Release(CGump* gump, int lx, int ly)
    {
        gump->LocalToScreen(lx, ly);
        MovePointer(lx, ly);
        HandleLeftButtonUp(lx, ly);
    }
    void Click(CGump* gump, int lx, int ly)
    {
        Press(gump, lx, ly);
        Release(gump, lx, ly);
    }
    // The doll's figure with its buttons' normal art over it.
    static imagekit::Image16 Picture(CPaperdollGump* doll)
    {
        // Composes only when a redraw is due, so that the picture shows the doll as the next frame
        // would.
        if (doll->needsRedraw)
            doll->Compose();
        const GumpImage* frame = doll->GetFrame(0);
        imagekit::Image16 picture(frame->width, frame->height);
        picture.pixels.assign(frame->pixels.begin(), frame->pixels.end());
        // Goes from the last child to the first, so where two overlap the earlier child ends on
        // top.
        for (CGump* child = doll->lastChild; child; child = child->prev)
            for (int y = 0; y < child->height; ++y)
                for (int x = 0; x < child->width; ++x)
                    if (const uint16_t p = GetGumpArtPixel(child->artId, x, y))
                        picture.At(child->x + x, child->y + y) = p;
        return picture;
    }

    CPlayerMobile* player_ = nullptr;
    CMobile* other_ = nullptr;
};

// Local points of the figure's pictures (the figure is drawn at (8, 19)).
constexpr int kSwordX = 8 + 132, kSwordY = 19 + 80;
// A point in the figure's picture plus the place the figure is drawn at: 8 + 80 = 88 across and 19
// + 100 = 119 down.
constexpr int kShirtX = 8 + 80, kShirtY = 19 + 100;
// The backpack's picture counts from 3 instead of 8 across, so it starts five pixels further left
// than the rest of the figure.
constexpr int kBackpackX = 3 + 30, kBackpackY = 19 + 90;
// A point with neither a worn item nor a slot box, used to drag or close the window itself.
constexpr int kEmptyX = 30, kEmptyY = 250;

TEST_F(PaperdollTest, TheOpenMessagePlacesTheDollAtTheRightEdgeOrRaisesTheOpenOne)
{
    CPaperdollGump* own = Open(player_, 0);
    ASSERT_NE(own, nullptr);
    // The scene is 640 pixels wide, so the doll's right edge meets the edge of the screen.
    EXPECT_EQ(own->x, 640 - datakit::kPaperdollWidth);
    EXPECT_EQ(own->y, 0);
    EXPECT_STREQ(own->Title(), "Aldric the Wanderer");
    EXPECT_TRUE(own->IsOwn());
    EXPECT_EQ(own->warButton->artId, 2021);

    // A second message for the same mobile restores and raises it, with the new lifting flag.
    own->Minimise();
    CPaperdollGump* doll = Open(other_, 2);
    ASSERT_NE(doll, nullptr);
    EXPECT_FALSE(doll->IsOwn());
    EXPECT_EQ(doll->warButton, nullptr);
    // Flag 2 of the message permits lifting. A later message replaces the permission, so flags of
    // 0 take it away again below.
    EXPECT_EQ(doll->mayLift, 1);
    // The same pointer comes back, so the minimised doll was restored and brought to the front
    // instead of a second one being made.
    EXPECT_EQ(Open(player_, 1), own);
    EXPECT_EQ(own->minimised, 0);
    EXPECT_EQ(TopLevelGumpList(), own);
    EXPECT_EQ(Open(other_, 0), doll);
    EXPECT_EQ(doll->mayLift, 0);

    // A serial that names no mobile opens nothing.
    const size_t before = LiveGumpCount();
    // The first serial exists but belongs to an item, and the second belongs to nothing. Neither
    // may leave a window behind.
    Deliver(OpenMessage(scene_.AddItem(kIngots, 30, 30, 0)->GetSerial(), "x", 0));
    Deliver(OpenMessage(0x7777, "x", 0));
    EXPECT_EQ(LiveGumpCount(), before);
}

TEST_F(PaperdollTest, TheOwnDollShowsTheFigureDressedWithTheHatInItsSlotBox)
{
    CPaperdollGump* doll = Open(player_);
    ASSERT_NE(doll, nullptr);
    // Compares the composed picture, buttons included, with the stored one.
    EXPECT_TRUE(imagekit::MatchesGolden("gumps/paperdoll_own", Picture(doll)));
}

TEST_F(PaperdollTest, LayerAtFindsSlotBoxesAndWornItemsButNeverHairOrTheBackpackUnlessAsked)
{
    CPaperdollGump* doll = Open(player_);
    ASSERT_NE(doll, nullptr);
    struct Case {
        int x, y;
        bool backpack;
        // The expected layer, or -1 when the point hits nothing that counts.
        int layer;
    } cases[] = {
        { kSwordX, kSwordY, false, 1 },
        { kShirtX, kShirtY, false, 5 },
        { 8 + 80, 19 + 180, false, 4 }, // pants
        { 8 + 75, 19 + 45, false, -1 }, // the hair beside the face
        { 8 + 90, 19 + 15, false, 6 }, // the hat's crown
        { kBackpackX, kBackpackY, false, -1 },
        { kBackpackX, kBackpackY, true, 21 },
        { 10, 85, false, 6 }, // the hat's slot box
        { 10, 106, false, -1 }, // an empty slot box
        { kEmptyX, kEmptyY, true, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(doll->LayerAt(c.x, c.y, c.backpack), c.layer);
    }
    // The point that gave the shirt above gives nothing once the doll is minimised.
    doll->Minimise();
    EXPECT_EQ(doll->LayerAt(kShirtX, kShirtY, true), -1);
}

TEST_F(PaperdollTest, APressOnAnEmptyPartDragsTheWindowAndOnAnItemAFivePixelDragLiftsIt)
{
    CPaperdollGump* doll = Open(player_);
    ASSERT_NE(doll, nullptr);
    const int x0 = doll->x, y0 = doll->y;
    Press(doll, kEmptyX, kEmptyY);
    // The move is 30 left and 10 down from the pressed point, and the window must follow by
    // exactly that much.
    MovePointer(x0 + kEmptyX - 30, y0 + kEmptyY + 10);
    HandleLeftButtonUp(x0 + kEmptyX - 30, y0 + kEmptyY + 10);
    EXPECT_EQ(doll->x, x0 - 30);
    EXPECT_EQ(doll->y, y0 + 10);
    // Moving a window is the client's own affair and sends nothing to the server.
    EXPECT_TRUE(Ids().empty());

    // Taken before the drag, because lifting empties the layer at once, as the last check shows.
    const uint32_t shirt = player_->GetLayer(5)->GetSerial();
    Press(doll, kShirtX, kShirtY);
    // Four pixels are still a press and five are a drag, so these two moves stand on either side
    // of the limit.
    MovePointer(doll->x + kShirtX + 4, doll->y + kShirtY);
    EXPECT_TRUE(Ids().empty());
    MovePointer(doll->x + kShirtX + 5, doll->y + kShirtY);
    ASSERT_EQ(Ids(), std::vector<uint8_t> { 0x07 });
    // Compares the message number and the serial, high byte first. The bytes after them are left
    // out of the comparison.
    EXPECT_EQ(Message(sent_[0].begin(), sent_[0].begin() + 5),
        (Message { 0x07, uint8_t(shirt >> 24), uint8_t(shirt >> 16), uint8_t(shirt >> 8), uint8_t(shirt) }));
    EXPECT_NE(GetDragGump(), nullptr);
    EXPECT_EQ(player_->GetLayer(5), nullptr);
}

TEST_F(PaperdollTest, AnotherMobilesItemsLiftOnlyWhenTheOpenMessageAllowedIt)
{
    for (const uint8_t flags : { 0, 2 }) {
        SCOPED_TRACE(int(flags));
        // Next to the player, within reach.
        CMobile* mobile = scene_.AddMobile(kHumanBody, 32, 33, 0, 4, { { kShirt, kHueYellow } }, 0x83EA);
        CPaperdollGump* doll = Open(mobile, flags);
        ASSERT_NE(doll, nullptr);
        // Emptied after the doll is open, so that only what the drag sends is compared.
        sent_.clear();
        Press(doll, kShirtX, kShirtY);
        MovePointer(doll->x + kShirtX + 10, doll->y + kShirtY);
        EXPECT_EQ(Ids(), flags ? std::vector<uint8_t> { 0x07 } : std::vector<uint8_t> {});
        HandleLeftButtonUp(doll->x + kShirtX + 10, doll->y + kShirtY);
        // Ends the round so that the next one starts with nothing in hand. With flags of 0 there
        // may be no drag, and deleting null does nothing.
        delete GetDragGump();
        delete doll;
    }
}

TEST_F(PaperdollTest, ADraggedWearableShowsTranslucentOverItsFreeLayerAndIsWornOnRelease)
{
    CPaperdollGump* doll = Open(player_);
    ASSERT_NE(doll, nullptr);
    // The shirt comes off and goes back on: while it hovers over the doll its free layer shows it.
    Press(doll, kShirtX, kShirtY);
    MovePointer(doll->x + kShirtX + 10, doll->y + kShirtY);
    ASSERT_NE(GetDragGump(), nullptr);
    // Taken while the shirt hovers over the doll, to be compared below with the figure that has no
    // shirt.
    const imagekit::Image16 previewed = Picture(doll);
    EXPECT_EQ(doll->markedLayer, 5);
    EXPECT_EQ(GetDragGump()->markedPaperdoll, doll);

    // Away from the doll the figure is bare again.
    MovePointer(10, 400);
    EXPECT_EQ(doll->markedLayer, -1);
    const imagekit::Image16 bare = Picture(doll);
    // The point (98, 89) lies on the shirt's picture, so it differs between the figure with the
    // preview and the bare one.
    const int px = kShirtX + 10, py = kShirtY - 30;
    EXPECT_NE(previewed.At(px, py), bare.At(px, py));

    // Drops the lift request, so that only the request to wear the shirt is left to compare.
    sent_.clear();
    MovePointer(doll->x + kShirtX, doll->y + kShirtY);
    HandleLeftButtonUp(doll->x + kShirtX, doll->y + kShirtY);
    // The drag record still names the shirt after the release, when the drag gump itself is gone.
    const uint32_t shirt = GetDragRecord().serial;
    ASSERT_EQ(Ids(), std::vector<uint8_t> { 0x13 });
    const uint32_t me = player_->GetSerial();
    // The item's serial, the layer it goes to and the serial of the mobile that is to wear it.
    EXPECT_EQ(sent_[0],
        (Message { 0x13, uint8_t(shirt >> 24), uint8_t(shirt >> 16), uint8_t(shirt >> 8), uint8_t(shirt), 5,
            uint8_t(me >> 24), uint8_t(me >> 16), uint8_t(me >> 8), uint8_t(me) }));
    EXPECT_EQ(GetDragGump(), nullptr);
}

TEST_F(PaperdollTest, ClicksOnItemsAskForTheNameOrUseThemAndADeadPlayerIsRefused)
{
    CPaperdollGump* doll = Open(player_);
    ASSERT_NE(doll, nullptr);
    const uint32_t pack = player_->GetLayer(21)->GetSerial();
    const Message use { 0x06, uint8_t(pack >> 24), uint8_t(pack >> 16), uint8_t(pack >> 8), uint8_t(pack) };

    // One click: the context menu once the double-click time has passed; the backpack has a
    // property list, so no look request follows.
    Click(doll, kBackpackX, kBackpackY);
    EXPECT_TRUE(Ids().empty());
    // A single click acts only when no second one can follow any more, so nothing may be sent
    // before this wait.
    Tick(600);
    ASSERT_EQ(Ids(), std::vector<uint8_t> { 0xBF });
    // The word at 3 follows the message number and the length word. It selects the kind of
    // request, and the serial comes after it at 5.
    EXPECT_EQ(WordAt(sent_[0], 3), 0x13);
    EXPECT_EQ(SerialAt(sent_[0], 5), pack);
    sent_.clear();

    // Two: the backpack is used.
    Click(doll, kBackpackX, kBackpackY);
    // No time passes between the two clicks, so they make one double click. The single request
    // shows that the first click did not also ask for the menu.
    Click(doll, kBackpackX, kBackpackY);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], use);
    sent_.clear();

    // From here the same double click sends nothing, and the refusal appears as text over the
    // player.
    player_->m_dead = 1;
    Click(doll, kBackpackX, kBackpackY);
    Click(doll, kBackpackX, kBackpackY);
    EXPECT_TRUE(Ids().empty());
    ASSERT_NE(player_->m_firstOverheadText, nullptr);
    // Nor can a ghost lift.
    Press(doll, kShirtX, kShirtY);
    MovePointer(doll->x + kShirtX + 10, doll->y + kShirtY);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(GetDragGump(), nullptr);
}

TEST_F(PaperdollTest, TheButtonsSendTheirRequestsAndOpenTheirWindows)
{
    CPaperdollGump* doll = Open(player_);
    ASSERT_NE(doll, nullptr);
    const uint32_t me = player_->GetSerial();
    // Serials are sent high byte first, so the expected messages are spelled out from these four
    // bytes.
    const uint8_t m0 = uint8_t(me >> 24), m1 = uint8_t(me >> 16), m2 = uint8_t(me >> 8), m3 = uint8_t(me);
    struct Case {
        int y;
        Message sent;
    } cases[] = {
        { 44, { 0x9B } }, // help (first byte only compared)
        { 124, { 0xD7, 0, 0, m0, m1, m2, m3, 0, 50, 0x0A } }, // the length word is not compared
        { 151, { 0x34, 0xED, 0xED, 0xED, 0xED, 5, m0, m1, m2, m3 } },
        { 179, { 0xD7, 0, 0, m0, m1, m2, m3, 0, 40, 0x0A } },
        { 205, { 0x72, 1 } },
        { 233, { 0x34, 0xED, 0xED, 0xED, 0xED, 4, m0, m1, m2, m3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        sent_.clear();
        // The case holds the button's top edge. The buttons start at 185 across, and the click
        // lands 20 and 10 pixels inside.
        Click(doll, 185 + 20, c.y + 10);
        ASSERT_FALSE(Ids().empty());
        Message got = sent_.back();
        // The two bytes after the message number hold the length, so they are set to 0 to match
        // the expected message.
        if (got[0] == 0xD7)
            got[1] = got[2] = 0;
        // An expected message of one or two bytes stands for the beginning only, so the sent one
        // is cut to that size first.
        if (c.sent.size() <= 2)
            got.resize(c.sent.size());
        EXPECT_EQ(got, c.sent);
    }
    // The skill button only asks the server and notes that a window is wanted, while the status
    // window is already there.
    EXPECT_TRUE(IsSkillGumpPending());
    EXPECT_NE(FindStatusGumpBySerial(me), nullptr);

    // The quit button saves the player's files first (into a scratch folder here), then asks.
    datakit::TempInstallFolder scratch;
    // The files go to the current directory, so it is changed for this one click. It is put back
    // before the first ASSERT below, which might leave the test early.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    Click(doll, 185 + 20, 98 + 10);
    std::filesystem::current_path(here);
    CGump* question = ModalGump();
    ASSERT_NE(question, nullptr);
    EXPECT_NE(dynamic_cast<CYesNoGump*>(question), nullptr);
    // Answering no must leave the doll open and the session running.
    static_cast<CYesNoGump*>(question)->OnCancel();
    EXPECT_TRUE(IsValidGump(doll));
    // The pending request lives outside the scene and would otherwise reach the next test.
    SetSkillGumpPending(false);
}

TEST_F(PaperdollTest, TheScrollsAndTheIconAskForTheProfilePartyAndVirtuesAndARightClickCloses)
{
    CPaperdollGump* doll = Open(player_);
    ASSERT_NE(doll, nullptr);
    const uint32_t me = player_->GetSerial();
    const uint8_t m0 = uint8_t(me >> 24), m1 = uint8_t(me >> 16), m2 = uint8_t(me >> 8), m3 = uint8_t(me);
    sent_.clear();
    // The scrolls act on a double click, so each one gets two clicks without time passing between
    // them.
    Click(doll, 26, 205);
    Click(doll, 26, 205);
    Click(doll, 42, 205);
    Click(doll, 42, 205);
    // The profile scroll asks for the mobile's profile.
    ASSERT_EQ(Ids(), std::vector<uint8_t> { 0xB8 });
    // The first three bytes, the number and the length, are skipped. A zero for the kind of
    // request and the mobile's serial remain.
    EXPECT_EQ(Message(sent_[0].begin() + 3, sent_[0].end()), (Message { 0, m0, m1, m2, m3 }));
    // The party button opened the party manifest.
    ASSERT_NE(GetPartyGump(), nullptr);
    delete GetPartyGump();
    // The icon answers the server's gump 461 with the mobile as its one switch.
    sent_.clear();
    Click(doll, 95, 20);
    Click(doll, 95, 20);
    ASSERT_EQ(Ids(), std::vector<uint8_t> { 0xB1 });
    // After the serial comes the gump number 461, which is 0x1CD, then button 1, a count of one
    // switch with the mobile's serial as its value, and a count of zero text entries.
    EXPECT_EQ(Message(sent_[0].begin() + 3, sent_[0].end()),
        (Message { m0, m1, m2, m3, 0, 0, 1, 0xCD, 0, 0, 0, 1, 0, 0, 0, 1, m0, m1, m2, m3, 0, 0, 0, 0 }));

    int x = 30, y = 250;
    doll->LocalToScreen(x, y);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_EQ(FindPaperdollOf(player_), nullptr);
}

TEST_F(PaperdollTest, LabelsOnTheDollStandWhereItWasPressedMoveWithItAndCloseWithIt)
{
    CDynamicItem* hat = nullptr;
    // Finds the hat by its graphic, so the test does not depend on which layer the scene put it
    // on.
    for (int layer = 1; layer < kLayerCount; ++layer)
        if (CDynamicItem* item = player_->GetLayer(layer); item && item->m_graphic == kHat)
            hat = item;
    ASSERT_NE(hat, nullptr);
    struct Case {
        const char* name;
        int pressX, pressY;
        // Made after the press: the server's label of a worn item (0x1C type 6), or nothing (the
        // press itself is the single click on the profile scroll).
        bool serverLabel;
        const char* text;
        CStaticItem* owner;
    } cases[] = {
        { "the profile scroll's name", 26, 205, false, "Character Profile", player_ },
        { "the server's label of the worn hat", kShirtX, kShirtY, true, "a green hat", hat },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaperdollGump* doll = Open(player_);
        ASSERT_NE(doll, nullptr);
        Click(doll, c.pressX, c.pressY);
        // Long enough for the click to count as a single one, which is what brings up the scroll's
        // name.
        Tick(600);
        // The text's length is one more than its characters, for the zero that ends it.
        if (c.serverLabel)
            Deliver(Wire(0x1C, true)
                        .U32(hat->GetSerial())
                        .U16(kHat)
                        .U8(6)
                        .U16(0x3B2)
                        .U16(3)
                        .Text("", 30)
                        .Text(c.text, std::string(c.text).size() + 1)
                        .Var());
        const CBarkGump* label = c.owner->m_firstOverheadText;
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->GetText().GetBuffer(), c.text);
        // The label belongs to the doll and not to a place in the world, which decides what it
        // moves with below.
        EXPECT_EQ(label->AttachedToGump(), doll);
        EXPECT_FALSE(label->IsWorldAnchored());
        // Its bottom edge on the point pressed, centred on it.
        int px = c.pressX, py = c.pressY;
        doll->LocalToScreen(px, py);
        const GumpRect placed = label->ScreenRect();
        EXPECT_EQ(placed.bottom, py);
        // The halved width is rounded down: a label 81 wide pressed at 100 starts at 60.
        EXPECT_EQ(placed.left, px - label->width / 2);
        // The doll carries it; the player's walk does not.
        doll->MoveBy(-40, 30, true);
        // Lays the labels out again after the move. The result must be the old rectangle shifted
        // by the same (-40, 30) as the doll.
        RelayoutOverheadGumps();
        EXPECT_EQ(label->ScreenRect(), placed.Offset(-40, 30));
        HandleRightButtonDown(doll->x + kEmptyX, doll->y + kEmptyY);
        HandleRightButtonUp(doll->x + kEmptyX, doll->y + kEmptyY);
        ASSERT_EQ(FindPaperdollOf(player_), nullptr);
        // The label was deleted along with the doll, so the pointer in label must not be used any
        // more.
        EXPECT_EQ(c.owner->m_firstOverheadText, nullptr);
    }
}

TEST_F(PaperdollTest, ABodyWithoutAFigureOfItsOwnIsDrawnAsAPersonOfTheMobilesRace)
{
    struct Case {
        int race;
        bool female;
        int lookalike; // the body whose own figure the doll must show
    };
    const Case cases[] = {
        { 0, false, 400 },
        { 1, true, 401 },
        { 2, false, 605 },
        { 2, true, 606 },
    };
    // Opens a doll for a new mobile of the given body and returns the pixels of its figure. The
    // mobile is destroyed afterwards and the update closes its doll, so the next call starts
    // afresh.
    const auto composed = [this](int body, int race, bool female) {
        CMobile* mobile = scene_.AddMobile(body, 34, 33, 0, 4, {}, 0x83EA);
        mobile->m_race = static_cast<uint8_t>(race);
        // This flag marks the mobile as female, which together with the race picks the figure.
        if (female)
            mobile->m_flags |= 0x02;
        CPaperdollGump* doll = Open(mobile);
        EXPECT_NE(doll, nullptr);
        std::vector<uint16_t> pixels;
        if (doll) {
            doll->Compose();
            pixels.assign(doll->GetFrame(0)->pixels.begin(), doll->GetFrame(0)->pixels.end());
        }
        mobile->Destroy();
        UpdateGumps();
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("race " + std::to_string(c.race) + (c.female ? " female" : " male"));
        const std::vector<uint16_t> expected = composed(c.lookalike, 0, c.female);
        // Two empty results would compare as equal, so the expected figure must have pixels first.
        ASSERT_FALSE(expected.empty());
        // Body 9 has no figure of its own, so the mobile's race and sex must lead to the same
        // picture as the named body.
        EXPECT_EQ(composed(9, c.race, c.female), expected);
    }
}

TEST_F(PaperdollTest, AGhostsDollShowsOnlyTheRobeAndADollWhoseMobileLeftCloses)
{
    CMobile* ghost = scene_.AddMobile(402, 34, 32, 0, 4, { { kRobe, kHueBlue }, { kShirt, kHueRed } }, 0x83EA);
    CPaperdollGump* doll = Open(ghost);
    ASSERT_NE(doll, nullptr);
    doll->Compose();
    const GumpImage* frame = doll->GetFrame(0);
    // The robe's hem lies below the figure's feet; the shirt's sleeve would stand beside the robe.
    EXPECT_NE(frame->At(8 + 90, 19 + 231), 0);
    // At this point the answer is the robe on layer 22, although the ghost also wears a shirt on
    // layer 5.
    EXPECT_EQ(doll->LayerAt(8 + 60, 19 + 60, true), 22);

    ghost->Destroy();
    // The doll closes in the update that follows, not in Destroy itself, so the check comes after
    // this call.
    UpdateGumps();
    EXPECT_FALSE(IsValidGump(doll));
}

// The doll's mobile goes (0x1D) and the next one comes in its block (0x78): the next open message
// gives that mobile a doll of its own, with its own title; the old doll shows nobody and closes.
TEST_F(PaperdollTest, ADollNeverShowsTheMobileMadeInTheBlockOfItsDeletedOne)
{
    CPaperdollGump* doll = Open(other_);
    ASSERT_NE(doll, nullptr);
    // Kept only to compare addresses. The object it points to is gone after the next message.
    const void* block = other_;
    Deliver(Wire(0x1D).U32(other_->GetSerial()).Fixed());
    other_ = nullptr;
    // A mobile with one worn item, a shirt on layer 5. A zero in the place of the next item's
    // serial ends the list.
    Deliver(Wire(0x78, true)
                .U32(0x222)
                .U16(kHumanBody)
                .U16(33)
                .U16(32)
                .U8(0)
                .U8(4)
                .U16(0)
                .U8(0)
                .U8(1)
                .U32(0x40000222)
                .U16(kShirt)
                .U8(5)
                .U32(0)
                .Var());
    CDynamicItem* next = FindObjectBySerial(0x222);
    ASSERT_TRUE(next && next->IsMobile());
    // The test means something only if the new mobile lies at the address of the old one.
    ASSERT_MADE_IN_SAME_BLOCK(next, block);

    // The doll must not take the new mobile for its own merely because the address is the same.
    EXPECT_EQ(doll->Mobile(), nullptr);
    CPaperdollGump* its = Open(static_cast<CMobile*>(next), 0, "Bran the Smith");
    ASSERT_NE(its, nullptr);
    EXPECT_NE(its, doll);
    EXPECT_STREQ(its->Title(), "Bran the Smith");
    // The old doll has lost its mobile and closes in this update, while the one opened for the new
    // mobile stays.
    UpdateGumps();
    EXPECT_FALSE(IsValidGump(doll));
    EXPECT_TRUE(IsValidGump(its));
}

TEST_F(PaperdollTest, AnotherMobileGoingHiddenClosesItsWindowsButItsStatusBar)
{
    CPaperdollGump* doll = Open(other_);
    ASSERT_NE(doll, nullptr);
    CStatusGump* bar = OpenStatusGump(other_, true);
    ASSERT_NE(bar, nullptr);
    CPaperdollGump* mine = Open(player_);
    ASSERT_NE(mine, nullptr);

    // Flags that do not newly hide leave the windows open.
    SetObjectFlags(other_, 0x40);
    EXPECT_TRUE(IsValidGump(doll));
    // Adds 0x80, the hidden flag, to the 0x40 set before. The windows close on the change from
    // visible to hidden.
    SetObjectFlags(other_, 0xC0);
    EXPECT_FALSE(IsValidGump(doll));
    EXPECT_TRUE(IsValidGump(bar));
    EXPECT_TRUE(IsValidGump(mine));

    // A window opened while it stays hidden is left alone; so is the player's own when it hides.
    doll = Open(other_);
    ASSERT_NE(doll, nullptr);
    // The flags change from 0xC0 to 0x80, so the mobile was hidden already and this does not count
    // as going hidden.
    SetObjectFlags(other_, 0x80);
    EXPECT_TRUE(IsValidGump(doll));
    SetObjectFlags(player_, 0x80);
    EXPECT_TRUE(IsValidGump(mine));
    // Makes the player visible again before the scene is taken down.
    SetObjectFlags(player_, 0);
}

} // namespace
