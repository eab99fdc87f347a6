// The party messages under the installed extended-message handler: the member list and the leader
// flag, removals, party text, the invitation and its answers, and the outgoing layouts.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/session.h"
#include "gump/gump_manager.h"
#include "gumps/character/status_gump.h"
#include "gump/text_area.h"
#include "gumps/social/bark_gump.h"
#include "gumps/social/party_gump.h"
#include "net/packet_manager.h"
#include "net/party_messages.h"
#include "net/send_game_message.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Wire;

constexpr uint32_t kPlayer = 0x1000;
constexpr uint32_t kNear = 0x2000; // in the world
constexpr uint32_t kAway = 0x3000; // not in the world

// The tests feed raw party messages to the handler registered for 0xBF and check what it leaves
// behind: the party table, the open gumps, the hook trace and the messages caught in sent_. The
// world holds the player and one other mobile, while kAway has no object, so a list naming all
// three covers members both present and absent.
class PartyMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        // The party table outlives a test, so it is reset here and again in TearDown. Every slot
        // then starts with serial 0, which the tests read as empty.
        GetPartyMembers() = CPartyMembers {};
        player_ = new CPlayerMobile(kPlayer, 400, 0);
        player_->PlaceAt(100, 100, 0);
        near_ = new CMobile(kNear, 400, 0);
        near_->PlaceAt(101, 100, 0);
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetHookTracing(true);
    }
    void TearDown() override
    {
        SetHookTracing(false);
        // The sink's lambda holds this, so it has to go before the fixture does. Removing it ahead
        // of the gumps also keeps anything they send while closing out of sent_.
        SetGameMessageSink(nullptr);
        DeleteSystemLineTexts();
        CloseAllGumpsExceptView();
        worldkit::DestroyAllWorldObjects();
        ClearStatusSlots();
        GetPartyMembers() = CPartyMembers {};
    }

    // 0xBF, sub-command 6, the party command and its fields.
    static void Deliver(uint8_t command, const std::function<void(Wire&)>& fields)
    {
        Wire w(0xBF, true);
        w.U16(6).U8(command);
        fields(w);
        const Bytes message = fakeshard::Delivered(w.Var());
        GetMessageHandler(0xBF)(message);
    }
    // Sends party command 1, the member list. A negative count announces the real number of
    // serials; any other value goes out as given, so a test can announce 5 members and supply only
    // 2.
    static void MemberList(std::vector<uint32_t> serials, int count = -1)
    {
        Deliver(1, [&](Wire& w) {
            w.U8(uint8_t(count < 0 ? serials.size() : count));
            for (uint32_t s : serials)
                w.U32(s);
        });
    }
    // Returns every slot, empty ones included as 0, so an expected list has to be padded to the
    // same length before comparing.
    static std::vector<uint32_t> Table()
    {
        std::vector<uint32_t> serials;
        for (const CPartyMembers::Member& m : GetPartyMembers().members)
            serials.push_back(m.serial);
        return serials;
    }
    static std::string Name(int slot) { return GetPartyMembers().members[size_t(slot)].name.data(); }
    // The serials of the status requests (0x34 type 4) sent, in order.
    std::vector<uint32_t> StatusRequests() const
    {
        std::vector<uint32_t> serials;
        for (const Bytes& m : sent_)
            if (m.size() == 10 && m[0] == 0x34 && m[5] == 4)
                serials.push_back(uint32_t(m[6]) << 24 | uint32_t(m[7]) << 16 | uint32_t(m[8]) << 8 | m[9]);
        return serials;
    }
    // Taking the trace also drains it. Tests therefore take it once just before the step they
    // check, so that what this returns comes from that step alone.
    static std::vector<std::string> Traced(std::string_view prefix)
    {
        std::vector<std::string> out;
        for (const std::string& name : TakeHookTrace())
            if (name.starts_with(prefix))
                out.push_back(name);
        return out;
    }
    // The bar becomes a top-level window, and party messages may close it. After a step that can
    // do so, look the bar up by serial instead of using the returned pointer.
    static CStatusGump* OpenBar(uint32_t serial)
    {
        auto* bar = new CStatusGump(nullptr, serial, true);
        bar->AddToParent(nullptr, 0);
        return bar;
    }

    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    CMobile* near_ = nullptr;
    std::vector<Bytes> sent_;
};

// What follows the id and the length word (the sink sees the length in host order).
Bytes Body(const Bytes& m) { return Bytes(m.begin() + 3, m.end()); }

// Fills a short list with zeros to the table's length. It would also cut a longer list, so the
// test with twelve serials spells out its expected ten instead.
std::vector<uint32_t> Padded(std::vector<uint32_t> serials)
{
    serials.resize(CPartyMembers::kSlots, 0);
    return serials;
}

TEST_F(PartyMessagesTest, TheMemberListFillsTheTableAndSetsTheLeaderFlag)
{
    struct Case {
        std::vector<uint32_t> serials;
        uint8_t leader;
    };
    // The first serial in the list is the leader, so the flag is 1 only in the case that starts
    // with the player. kAway is third in both cases, which lets the name checks below use fixed
    // slots.
    const Case cases[] = {
        { { kNear, kPlayer, kAway }, 0 },
        { { kPlayer, kNear, kAway }, 1 },
    };
    // The open manifest follows the leader flag: kick and invite buttons only for the leader.
    ShowPartyGump();
    // The party gump stays open across both cases, so the second one also shows that an open gump
    // gains its buttons when the flag changes from 0 to 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leader);
        sent_.clear();
        TakeHookTrace();
        MemberList(c.serials);
        const CPartyMembers& party = GetPartyMembers();
        EXPECT_EQ(Table(), Padded(c.serials));
        EXPECT_EQ(party.leader, c.leader);
        ASSERT_NE(GetPartyGump(), nullptr);
        EXPECT_EQ(GetPartyGump()->KickButton(0) != nullptr, c.leader != 0);
        EXPECT_EQ(GetPartyGump()->InviteButton() != nullptr, c.leader != 0);
        // Everyone is asked for, online or not; only the one away is named for it.
        EXPECT_EQ(StatusRequests(), c.serials);
        EXPECT_EQ(Name(2), "<Not Online>");
        EXPECT_EQ(Name(0), "");
        EXPECT_EQ(Name(1), "");
    }
}

TEST_F(PartyMessagesTest, AMemberInTheWorldHasItsOpenBarMovedToAPartySlot)
{
    CStatusGump* bar = OpenBar(kNear);
    const uint32_t* slots = StatusSlots();
    // Slots below kFirstOtherSlot belong to party members and the rest to everyone else. std::find
    // returns the end of its range when nothing matches, so this asserts that kNear has no party
    // slot yet.
    ASSERT_EQ(std::find(slots, slots + kFirstOtherSlot, kNear), slots + kFirstOtherSlot);
    MemberList({ kPlayer, kNear });
    EXPECT_NE(std::find(slots, slots + kFirstOtherSlot, kNear), slots + kFirstOtherSlot);
    // The old slot must be given up as well; otherwise the same serial would sit in both ranges.
    EXPECT_EQ(std::find(slots + kFirstOtherSlot, slots + kStatusSlotCount, kNear), slots + kStatusSlotCount);
    EXPECT_EQ(bar->compactArt, 0); // drawn as a party member's bar
}

TEST_F(PartyMessagesTest, ListsStoreAtMostTenAndEndWithTheMessage)
{
    // The serials run from 0x5001 to 0x500C and the table keeps the first ten, up to 0x500A.
    // Status requests stop at ten too, so members that were not stored are not asked for.
    std::vector<uint32_t> twelve;
    for (uint32_t i = 1; i <= 12; ++i)
        twelve.push_back(0x5000 + i);
    MemberList(twelve);
    EXPECT_EQ(Table(), std::vector<uint32_t>(twelve.begin(), twelve.begin() + 10));
    EXPECT_EQ(StatusRequests().size(), 10u);

    // Five announced, two present: the rest stay empty and nobody else is asked for.
    sent_.clear();
    MemberList({ kPlayer, kAway }, 5);
    EXPECT_EQ(Table(), Padded({ kPlayer, kAway }));
    // An empty name here shows that the three slots announced but not sent are not taken for
    // members who are offline, which would read "<Not Online>".
    EXPECT_EQ(Name(2), "");
    EXPECT_EQ(StatusRequests(), (std::vector<uint32_t> { kPlayer, kAway }));

    // A removal with more than ten left keeps ten as well.
    Deliver(2, [&](Wire& w) {
        // A removal carries the number of members left, the serial removed, then the members left.
        // The count byte of 12 is more than the table can hold.
        w.U8(12).U32(kAway);
        for (uint32_t s : twelve)
            w.U32(s);
    });
    EXPECT_EQ(Table(), std::vector<uint32_t>(twelve.begin(), twelve.begin() + 10));
}

TEST_F(PartyMessagesTest, RemovingAMemberKeepsThePartyAndClosesOnlyTheirBar)
{
    MemberList({ kNear, kPlayer, kAway });
    OpenBar(kAway);
    CStatusGump* nearBar = OpenBar(kNear);
    sent_.clear();
    TakeHookTrace();

    // kAway is neither the leader nor the player, so the party goes on with the two serials that
    // follow. kNear is still first, so the leader flag stays 0.
    Deliver(2, [](Wire& w) { w.U8(2).U32(kAway).U32(kNear).U32(kPlayer); });
    EXPECT_EQ(Table(), Padded({ kNear, kPlayer }));
    EXPECT_EQ(FindStatusGumpBySerial(kAway), nullptr);
    // Comparing pointers shows that the bar was left open, not closed and opened again.
    EXPECT_EQ(FindStatusGumpBySerial(kNear), nearBar);
    EXPECT_EQ(GetPartyMembers().leader, 0);
    EXPECT_EQ(Traced("SyncPartyList"), std::vector<std::string> { "SyncPartyList" });
    // The members still in are asked for again.
    EXPECT_EQ(StatusRequests(), (std::vector<uint32_t> { kNear, kPlayer }));
}

TEST_F(PartyMessagesTest, WhenTheLeaderOrThePlayerLeavesThePartyIsOver)
{
    // The party ends when the removed serial is the leader, here kNear as first in the list, or
    // the player. Each pass builds the party anew because the one before emptied it.
    for (const uint32_t removed : { kNear, kPlayer }) {
        SCOPED_TRACE(removed);
        MemberList({ kNear, kPlayer, kAway });
        OpenBar(kNear);
        OpenBar(kAway);
        TakeHookTrace();
        // The message still names two members as left, yet the table must end up empty: once the
        // party is over, that list is not stored.
        Deliver(2, [&](Wire& w) { w.U8(2).U32(removed).U32(kNear).U32(kAway); });
        EXPECT_EQ(Table(), Padded({}));
        EXPECT_EQ(FindStatusGumpBySerial(kNear), nullptr);
        EXPECT_EQ(FindStatusGumpBySerial(kAway), nullptr);
        // The party's target list forgets its members too.
        EXPECT_EQ(Traced("SyncPartyList"), std::vector<std::string> { "SyncPartyList" });
    }
}

TEST_F(PartyMessagesTest, PartyTextIsShownForMembersOnly)
{
    GetSession().partyColour = 77;
    MemberList({ kPlayer, kNear });
    // The list message brings serials only, so the name is written straight into slot 1, where
    // kNear sits. It becomes the "[Ann]: " in front of each line.
    std::snprintf(GetPartyMembers().members[1].name.data(), 32, "Ann");
    // Writes the sender's serial and then the text as 16-bit units. With terminated set to false
    // the closing zero is left out, so the message simply stops after the last character.
    auto text = [](uint8_t command, uint32_t sender, std::u16string_view body, bool terminated = true) {
        Deliver(command, [&](Wire& w) {
            w.U32(sender);
            for (char16_t c : body)
                w.U16(c);
            if (terminated)
                w.U16(0);
        });
    };
    // The party chat window takes every party line.
    ShowPartyChat();
    ASSERT_NE(GetPartyChatGump(), nullptr);
    auto chatLines = [] {
        std::vector<std::u16string> lines;
        for (const CTextAreaGump::Line& line : GetPartyChatGump()->Lines()->Lines())
            lines.push_back(line.text);
        lines.erase(lines.begin()); // the title
        return lines;
    };
    for (const uint8_t command : { 3, 4, 5 }) {
        SCOPED_TRACE(int(command));
        // Clearing the system lines first means the head of the list read below can only be the
        // bark made by this command, which the static_cast relies on.
        DeleteSystemLineTexts();
        text(command, kNear, u"hello \u00e9");
        EXPECT_EQ(chatLines().back(), u"[Ann]: hello \u00e9");
        auto* bark = static_cast<CUnicodeBarkGump*>(SystemLineTexts());
        ASSERT_NE(bark, nullptr);
        EXPECT_EQ(std::u16string(bark->GetWideText().GetBuffer()), u"[Ann]: hello \u00e9");
        EXPECT_EQ(bark->GetHue(), 77);
        EXPECT_EQ(bark->GetFont(), 3);
    }

    // Not a member (serial 0 matches only empty slots): nothing is shown or kept.
    DeleteSystemLineTexts();
    const size_t before = chatLines().size();
    text(4, kAway, u"spoof");
    // Unused slots hold serial 0, so a plain search of the table would find a sender of 0 and show
    // its text. The handler has to rule that value out.
    text(4, 0, u"spoof");
    EXPECT_EQ(SystemLineTexts(), nullptr);
    EXPECT_EQ(chatLines().size(), before);

    // A text without its terminator ends with the message; a long one stops at 2048 units.
    text(4, kNear, u"cut", false);
    EXPECT_EQ(chatLines().back(), u"[Ann]: cut");
    text(4, kNear, std::u16string(3000, u'x'));
    // The limit covers the text without its prefix: 2048 units plus the 7 of "[Ann]: " make a line
    // of 2055.
    EXPECT_EQ(chatLines().back().size(), std::u16string(u"[Ann]: ").size() + 2048);
}

TEST_F(PartyMessagesTest, AnInvitationIsAnsweredWithItsLeader)
{
    Deliver(7, [](Wire& w) { w.U32(kNear); });
    CPartyMembers& party = GetPartyMembers();
    EXPECT_EQ(party.inviterSerial, kNear);
    EXPECT_EQ(party.invitationPending, 1);

    // Accepting also sends the loot setting, so two calls produce three messages. Setting the flag
    // to 1 makes its value visible as the last byte of the second one.
    party.canLoot = 1;
    SendPartyAccept(party.inviterSerial);
    SendPartyDecline(party.inviterSerial);
    ASSERT_EQ(sent_.size(), 3u);
    // The bytes are the sub-command 6 as a 16-bit value, the party command 8 for accept, and the
    // inviter's serial 0x2000 in big-endian order. Declining differs only in its command, 9.
    EXPECT_EQ(Body(sent_[0]), (Bytes { 0, 6, 8, 0, 0, 0x20, 0 }));
    EXPECT_EQ(Body(sent_[1]), (Bytes { 0, 6, 6, 1 }));
    EXPECT_EQ(Body(sent_[2]), (Bytes { 0, 6, 9, 0, 0, 0x20, 0 }));
}

TEST_F(PartyMessagesTest, MessagesCutShortOrUnknownChangeNothing)
{
    MemberList({ kPlayer, kNear });
    const std::vector<uint32_t> before = Table();
    Deliver(7, [](Wire& w) { w.U16(1); });
    EXPECT_EQ(GetPartyMembers().invitationPending, 0);
    // Each cut message ends halfway through a serial: the two bytes sent match the low half of
    // kNear or kPlayer. Nothing may be stored, removed or shown from such a half.
    Deliver(2, [](Wire& w) { w.U8(1).U16(0x2000); });
    Deliver(4, [](Wire& w) { w.U16(0x1000); });
    Deliver(6, [](Wire& w) { w.U8(1); });
    Deliver(200, [](Wire&) {});
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(SystemLineTexts(), nullptr);
}

TEST_F(PartyMessagesTest, OutgoingLayouts)
{
    SendPartyAddMember(0);
    SendPartyRemoveMember(kNear);
    SendPartyLootSetting();
    SendPartyPrivateMessage(u"hi", kNear);
    ASSERT_EQ(sent_.size(), 4u);
    EXPECT_EQ(Body(sent_[0]), (Bytes { 0, 6, 1, 0, 0, 0, 0 }));
    EXPECT_EQ(Body(sent_[1]), (Bytes { 0, 6, 2, 0, 0, 0x20, 0 }));
    // The last byte is the loot flag, still 0 from the reset in SetUp.
    EXPECT_EQ(Body(sent_[2]), (Bytes { 0, 6, 6, 0 }));
    EXPECT_EQ(Body(sent_[3]), (Bytes { 0, 6, 3, 0, 0, 0x20, 0, 0, 'h', 0, 'i', 0, 0 }));

    // Longer texts are cut at their limits and still terminated.
    struct Case {
        bool isPrivate;
        // The header is the number of bytes before the text: id 1, length 2, sub-command 2 and
        // command 1 make 6, and a private message adds 4 for the recipient's serial.
        size_t units, header;
    };
    for (const Case c : { Case { false, kPartyPublicTextUnits, 6 }, Case { true, kPartyPrivateTextUnits, 10 } }) {
        sent_.clear();
        // The 200 units must exceed both limits, or nothing would be cut and the size check would
        // fail.
        const std::u16string text(200, u'a');
        if (c.isPrivate)
            SendPartyPrivateMessage(text, kNear);
        else
            SendPartyPublicMessage(text);
        ASSERT_EQ(sent_.size(), 1u);
        const Bytes& m = sent_[0];
        // One unit beyond the limit is the terminator, so the text limit does not include it. The
        // last three bytes are then the low byte of the final 'a' and two zeros.
        ASSERT_EQ(m.size(), c.header + 2 * (c.units + 1)) << c.isPrivate;
        EXPECT_EQ(m[m.size() - 3], 'a');
        EXPECT_EQ(m[m.size() - 2], 0);
        EXPECT_EQ(m[m.size() - 1], 0);
    }
}

} // namespace
