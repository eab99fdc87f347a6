// The mobile attribute and notice messages and the status message: fields read from hand-made
// bytes into the mobile, the player and the bars; the death sequence; the group notices.

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/options.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "comms/system_messages.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/bark_gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

// The player and the wolf have mobile serials; the rock's serial has the 0x40000000 bit set and
// belongs to an item, for the tests where a known object is not a mobile.
constexpr uint32_t kPlayer = 0x1000;
constexpr uint32_t kWolf = 0x2000;
constexpr uint32_t kRock = 0x40000001;

// Sets the player, the wolf and the rock side by side at x 100, 101 and 102. The two sinks collect
// what a handler sends and what it writes as system lines, so a test can also check that nothing
// was sent.
class MobileMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        ResetObjectUpdatesForTest();
        ClearStatusSlots();
        // The session's serial has to match the player object made next, since the status and
        // death tests expect the player's own treatment.
        GetSession().playerSerial = kPlayer;
        player_ = new CPlayerMobile(kPlayer, 400, 0);
        player_->PlaceAt(100, 100, 0);
        wolf_ = new CMobile(kWolf, 225, 0);
        wolf_->PlaceAt(101, 100, 0);
        CreateServerObject(kRock, 3000, 0)->PlaceAt(102, 100, 0);
        // Both sinks capture the fixture by pointer, so TearDown has to unset them before the
        // fixture goes away.
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetSystemMessageSink([this](int hue, int, const std::string& text) {
            lines_.push_back(text);
            hues_.push_back(hue);
        });
    }
    // Gumps go before the world objects, because the status bars were built on pointers to
    // mobiles.
    void TearDown() override
    {
        CloseAllGumpsExceptView();
        // Takes the head of the list anew on each turn; the loop ends only because deleting a gump
        // also unlinks it from the top-level list.
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(nullptr);
        // The fade counter is global and the death tests leave it at 1, so it is put back for the
        // next test.
        DeathFadeCounter() = 0;
        ClearStatusSlots();
        InstallClientWiring();
        ResetObjectUpdatesForTest();
        worldkit::DestroyAllWorldObjects();
    }
    // Finds the handler by the message's first byte and calls it directly, without a connection.
    // The ASSERT leaves only this helper when no handler is registered; the calling test runs on
    // with the failure recorded.
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = Delivered(message);
        MessageHandler handler = GetMessageHandler(delivered[0]);
        ASSERT_NE(handler, nullptr) << std::hex << int(delivered[0]);
        handler(delivered);
    }
    // Parent nullptr puts the bar in the top-level list. The test may delete the bar itself;
    // otherwise TearDown's loop does.
    static CStatusGump* Bar(CMobile* mobile)
    {
        auto* bar = new CStatusGump(mobile, mobile->GetSerial(), true);
        bar->AddToParent(nullptr);
        return bar;
    }
    // Reads the first overhead text only and gives "" when there is none, so an expected "" means
    // that nothing is shown.
    static std::string OverheadText(const CStaticItem* object)
    {
        const CBarkGump* bark = object->m_firstOverheadText;
        return bark ? bark->GetText().GetBuffer() : "";
    }

    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    CMobile* wolf_ = nullptr;
    std::vector<Bytes> sent_;
    std::vector<std::string> lines_;
    std::vector<int> hues_;
};

// The expected values run current before maximum, while the attribute messages carry the maximum
// first.
struct PairCase {
    const char* name;
    Bytes message;
    // hits, hits maximum, mana, mana maximum, stamina, stamina maximum after it.
    uint16_t expected[6];
};

// Each message must reach two places, the mobile's own fields and the record of its first bar, and
// must leave alone the pairs it does not carry.
TEST_F(MobileMessagesTest, AttributeMessagesStoreTheirPairsInTheMobileAndItsFirstBar)
{
    // On the wire 0x2D goes hits, mana, stamina, each as maximum then current: 50, 40 is 40 of 50
    // hits, 30, 20 is 20 of 30 mana, and 60, 55 is 55 of 60 stamina. The message cut after 90
    // therefore sets the maximum to 90 and the current hits to 0.
    const PairCase cases[] = {
        { "0x2D all three", Wire(0x2D).U32(kWolf).U16(50).U16(40).U16(30).U16(20).U16(60).U16(55).Fixed(),
            { 40, 50, 20, 30, 55, 60 } },
        { "0xA1 hits", Wire(0xA1).U32(kWolf).U16(80).U16(8).Fixed(), { 8, 80, 0, 0, 0, 0 } },
        { "0xA2 mana", Wire(0xA2).U32(kWolf).U16(70).U16(7).Fixed(), { 0, 0, 7, 70, 0, 0 } },
        { "0xA3 stamina", Wire(0xA3).U32(kWolf).U16(65).U16(6).Fixed(), { 0, 0, 0, 0, 6, 65 } },
        // Missing fields read as 0.
        { "0xA1 cut short", Wire(0xA1).U32(kWolf).U16(90).Fixed(), { 0, 90, 0, 0, 0, 0 } },
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed for each case, so that a pair the message does not carry must still be 0
        // afterwards and nothing is left from the case before.
        wolf_->m_hits = wolf_->m_hitsMax = wolf_->m_mana = wolf_->m_manaMax = wolf_->m_stamina = wolf_->m_staminaMax
            = 0;
        // Made first, so it ends up behind the other bar in the list.
        CStatusGump* second = Bar(wolf_);
        CStatusGump* first = Bar(wolf_); // the newest is first in the top-level list
        Deliver(c.message);
        const uint16_t got[6] = { wolf_->m_hits, wolf_->m_hitsMax, wolf_->m_mana, wolf_->m_manaMax, wolf_->m_stamina,
            wolf_->m_staminaMax };
        // Bytes narrows each value to eight bits, so the numbers in the table have to stay below
        // 256 for this comparison to be exact.
        EXPECT_EQ(Bytes(got, got + 6), Bytes(c.expected, c.expected + 6));
        const StatusRecord& r = first->record;
        const uint16_t shown[6] = { r.hits, r.hitsMax, r.mana, r.manaMax, r.stamina, r.staminaMax };
        EXPECT_EQ(Bytes(shown, shown + 6), Bytes(c.expected, c.expected + 6));
        // A later bar of the same mobile is left alone.
        EXPECT_EQ(second->record.hitsMax + second->record.manaMax + second->record.staminaMax, 0);
        // Both bars go before the next case, which needs its own newest bar to be the first one
        // found.
        delete first;
        delete second;
    }
}

// An unknown serial and an item's serial must pass without effect: no bar opens and no request
// goes out.
TEST_F(MobileMessagesTest, AttributeMessagesIgnoreUnknownSerialsAndItems)
{
    Deliver(Wire(0xA1).U32(0x9999).U16(80).U16(8).Fixed());
    // The rock is in the world, so finding an object by the serial is not enough; it must also be
    // a mobile.
    Deliver(Wire(0x2D).U32(kRock).U16(50).U16(40).U16(30).U16(20).U16(60).U16(55).Fixed());
    // A mobile without a bar only stores the values.
    Deliver(Wire(0xA2).U32(kWolf).U16(70).U16(7).Fixed());
    EXPECT_EQ(wolf_->m_mana, 7);
    EXPECT_EQ(TopLevelGumpList(), nullptr);
    EXPECT_TRUE(sent_.empty());
}

// Target windows follow a serial and show hits alone, so mana and stamina for the same serial must
// not leak into them.
TEST_F(MobileMessagesTest, OnlyHitsReachTheTargetWindows)
{
    auto* target = new CTargetGump(kWolf);
    target->AddToParent(nullptr);
    auto* targetBar = new CTargetStatusGump(kWolf);
    targetBar->AddToParent(nullptr);
    // The maximum of 70 differs from both starting values, 1 and 0, so a wrongly stored mana or
    // stamina pair would show.
    Deliver(Wire(0xA2).U32(kWolf).U16(70).U16(7).Fixed());
    Deliver(Wire(0xA3).U32(kWolf).U16(70).U16(7).Fixed());
    // A target gump starts at 1 of 1.
    EXPECT_EQ(target->hitsMax, 1);
    EXPECT_EQ(targetBar->hitsMax, 0);
    Deliver(Wire(0xA1).U32(kWolf).U16(80).U16(8).Fixed());
    EXPECT_EQ(target->hits, 8);
    EXPECT_EQ(targetBar->hits, 8);
    EXPECT_EQ(targetBar->hitsMax, 80);
    // 0x2D carries hits along with the other pairs, so it updates the target windows too: 40 of 50
    // here.
    Deliver(Wire(0x2D).U32(kWolf).U16(50).U16(40).U16(30).U16(20).U16(60).U16(55).Fixed());
    EXPECT_EQ(target->hits, 40);
    EXPECT_EQ(targetBar->hitsMax, 50);
}

// The message names the player first and the wolf second; the second serial is the one remembered.
TEST_F(MobileMessagesTest, FightNoticeNamesTheDefenderAsSwingTarget)
{
    Deliver(Wire(0x2F).U8(0).U32(kPlayer).U32(kWolf).Fixed());
    EXPECT_EQ(LastSwingDefenderSerial(), kWolf);
}

// Everything the full death sequence would clear is set up first, to show that action 1 leaves it
// in place.
TEST_F(MobileMessagesTest, DeathStatusActionOneOnlyClosesTheClosableAndModalGumps)
{
    auto* closable = new CGump();
    closable->AddToParent(nullptr);
    auto* modal = new CGump();
    modal->AddToParent(nullptr);
    // The modal slot holds a plain pointer, so closing the gump must also clear the slot or it
    // would point at a deleted gump.
    ModalGump() = modal;
    // War mode is on so that an attempt to leave it would show up as a sent message.
    player_->m_warMode = 1;
    player_->AddOverheadText("hello", 0, 3, nullptr, 0);
    ShowSystemMessageW(0, 3, u"a system line", nullptr);

    Deliver(Wire(0x2C).U8(1).Fixed());
    // The gumps may be deleted by now, so the test only asks whether the pointers are still valid
    // and does not read through them.
    EXPECT_FALSE(IsValidGump(closable));
    EXPECT_FALSE(IsValidGump(modal));
    EXPECT_EQ(ModalGump(), nullptr);
    EXPECT_EQ(DeathFadeCounter(), 0);
    EXPECT_EQ(OverheadText(player_), "hello");
    EXPECT_NE(SystemLineTexts(), nullptr);
    EXPECT_TRUE(sent_.empty());
}

// Actions 0 and 2 lie on either side of 1 and must act alike: the fade starts, overhead and system
// texts go, and war mode is asked to end.
TEST_F(MobileMessagesTest, DeathStatusOtherActionsStartTheDeathSequenceAndEndWarMode)
{
    for (uint8_t action : { 0, 2 }) {
        SCOPED_TRACE(int(action));
        // Cleared on each pass, since the checks below expect exactly one message and a counter of
        // exactly 1.
        sent_.clear();
        DeathFadeCounter() = 0;
        player_->m_warMode = 1;
        player_->AddOverheadText("hello", 0, 3, nullptr, 0);
        wolf_->AddOverheadText("grr", 0, 3, nullptr, 0);
        ShowSystemMessageW(0, 3, u"a system line", nullptr);
        ShowSystemMessageW(0, 3, u"another", nullptr);
        Deliver(Wire(0x2C).U8(action).Fixed());
        EXPECT_EQ(DeathFadeCounter(), 1);
        EXPECT_EQ(player_->m_firstOverheadText, nullptr);
        EXPECT_EQ(wolf_->m_firstOverheadText, nullptr);
        EXPECT_EQ(SystemLineTexts(), nullptr);
        // Leaving war mode asks the server (0x72 with mode 0).
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(sent_[0][0], 0x72);
        EXPECT_EQ(sent_[0][1], 0);
        // Takes the client out of war mode between passes, so that the second action does not
        // start from what the first one left.
        ApplyWarMode(0);
    }
}

// With a first serial of 0 the second acts as a code: 0 and 1 have a text over the player, 2 has
// none. With the player first, the text goes over the second mobile if it is known. The wolf as
// first serial gives no text.
TEST_F(MobileMessagesTest, GroupNoticesShowOverTheRightMobile)
{
    struct Case {
        uint32_t first, second;
        const char* overPlayer;
        const char* overWolf;
    };
    const Case cases[] = {
        { 0, 0, "Illegal group.", "" },
        { 0, 1, "Removed from group.", "" },
        { kPlayer, kWolf, "", "Now grouped." },
        { 0, 2, "", "" },
        { kWolf, kPlayer, "", "" },
        { kPlayer, 0x9999, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "/" + std::to_string(c.second));
        // Only the first overhead text is read, so one left from the case before would be mistaken
        // for this case's result.
        DeleteOverheadTexts(player_);
        DeleteOverheadTexts(wolf_);
        Deliver(Wire(0x39).U32(c.first).U32(c.second).Fixed());
        EXPECT_EQ(OverheadText(player_), c.overPlayer);
        EXPECT_EQ(OverheadText(wolf_), c.overWolf);
    }
}

// ---- The status message ----

// 0x11 up to the version byte: serial, name[30], hits, maximum, rename flag, version.
Wire StatusHead(uint32_t serial, const std::string& name, uint8_t version)
{
    // The true goes with a variable-length message, which has to be finished with Var() and not
    // Fixed(). The hits are fixed at 45 of 60, current first, unlike the attribute messages; later
    // checks rely on these two numbers.
    Wire w(0x11, true);
    w.U32(serial).Text(name, 30).U16(45).U16(60).U8(0).U8(version);
    return w;
}

// The fields of versions 1 and up, to the weight: female, stats, stamina, mana, gold, armour, weight.
Wire& Version1Fields(Wire& w, uint16_t strength)
{
    // Appends to the wire passed in and returns it, so later versions can chain their extra
    // fields. Dexterity is 20 and intelligence 30; stamina is 11 of 12 and mana 13 of 14.
    return w.U8(1).U16(strength).U16(20).U16(30).U16(11).U16(12).U16(13).U16(14).U32(99999).U16(8).U16(77);
}

// One bar takes all four messages in turn, so each block also shows what a new status overwrites.
TEST_F(MobileMessagesTest, StatusVersionsFillTheRecordWithTheirDefaults)
{
    CStatusGump* bar = Bar(wolf_);
    {
        SCOPED_TRACE("version 0");
        // Version 0 ends at its version byte, so the rest of the record comes from defaults, such
        // as 0 of 5 followers.
        Deliver(StatusHead(kWolf, "Grey Wolf", 0).Var());
        const StatusRecord& r = bar->record;
        EXPECT_STREQ(r.name, "Grey Wolf");
        EXPECT_EQ(r.hits, 45);
        EXPECT_EQ(r.hitsMax, 60);
        EXPECT_EQ(r.followers, 0);
        EXPECT_EQ(r.followersMax, 5);
        EXPECT_EQ(r.strength, 0);
        // The mobile keeps what it had: version 0 says nothing about it.
        EXPECT_EQ(wolf_->m_hits, 0);
    }
    {
        SCOPED_TRACE("version 3");
        Wire w = StatusHead(kWolf, "Grey Wolf", 3);
        // Version 3 adds a stat cap of 230 and 2 of 6 followers after the common fields, but no
        // maximum weight.
        Version1Fields(w, 51).U16(230).U8(2).U8(6);
        Deliver(w.Var());
        const StatusRecord& r = bar->record;
        EXPECT_EQ(r.strength, 51);
        EXPECT_EQ(r.dexterity, 20);
        EXPECT_EQ(r.intelligence, 30);
        EXPECT_EQ(r.stamina, 11);
        EXPECT_EQ(r.staminaMax, 12);
        EXPECT_EQ(r.mana, 13);
        EXPECT_EQ(r.manaMax, 14);
        EXPECT_EQ(r.gold, 99999u);
        EXPECT_EQ(r.armour, 8);
        EXPECT_EQ(r.weight, 77);
        // Without a maximum in the message the limit is worked out from strength in whole numbers:
        // 51 * 7 is 357, halved to 178, plus 40 gives 218.
        EXPECT_EQ(r.weightMax, 51 * 7 / 2 + 40);
        EXPECT_EQ(r.statCap, 230);
        EXPECT_EQ(r.followers, 2);
        EXPECT_EQ(r.followersMax, 6);
        EXPECT_EQ(r.fire + r.cold + r.poison + r.energy + r.luck + r.damageMin + r.damageMax, 0);
        EXPECT_EQ(r.tithing, 0u);
        // From here on the mobile gets the values too, where version 0 left its hits at 0.
        EXPECT_EQ(wolf_->m_hits, 45);
        EXPECT_EQ(wolf_->m_stamina, 11);
        EXPECT_EQ(wolf_->m_manaMax, 14);
    }
    {
        SCOPED_TRACE("version 5");
        Wire w = StatusHead(kWolf, "Grey Wolf", 5);
        // Version 5 puts the maximum weight (300) and the race byte ahead of the stat cap (240)
        // and the followers, so reading it with the version 3 layout would take 300 for the cap.
        Version1Fields(w, 51).U16(300).U8(1).U16(240).U8(1).U8(5);
        // fire, cold, poison, energy, luck, then the minimum and maximum damage, tithing.
        w.U16(uint16_t(-4)).U16(5).U16(6).U16(7).U16(uint16_t(-100)).U16(3).U16(9).U32(1500);
        Deliver(w.Var());
        const StatusRecord& r = bar->record;
        EXPECT_EQ(r.weightMax, 300);
        EXPECT_EQ(r.statCap, 240);
        // Resistances and luck are signed: -4 travels as 0xFFFC and must not come back as 65532.
        EXPECT_EQ(r.fire, -4);
        EXPECT_EQ(r.energy, 7);
        EXPECT_EQ(r.luck, -100);
        EXPECT_EQ(r.damageMin, 3);
        EXPECT_EQ(r.damageMax, 9);
        EXPECT_EQ(r.tithing, 1500u);
    }
    {
        SCOPED_TRACE("a name of 30 bytes without its NUL keeps 29");
        // The name fills its whole field, so the last character gives way to the terminating NUL.
        Deliver(StatusHead(kWolf, std::string(30, 'N'), 0).Var());
        EXPECT_EQ(std::strlen(bar->record.name), 29u);
    }
}

TEST_F(MobileMessagesTest, TheRaceByteOfAVersion5StatusGoesToTheMobile)
{
    Wire elf = StatusHead(kWolf, "Grey Wolf", 5);
    Version1Fields(elf, 51).U16(300).U8(2).U16(240).U8(1).U8(5);
    // Stands for the rest of version 5 as zeros: four resistances, luck and two damage values make
    // 14 bytes, and tithing adds 4.
    elf.Raw(Bytes(18, 0));
    Deliver(elf.Var());
    EXPECT_EQ(wolf_->m_race, 2);
    // Version 0 says nothing about the mobile; the race stays.
    Deliver(StatusHead(kWolf, "Grey Wolf", 0).Var());
    EXPECT_EQ(wolf_->m_race, 2);
    // An older layout carries no race: the plain figure again.
    Wire old = StatusHead(kWolf, "Grey Wolf", 3);
    Version1Fields(old, 51).U16(230).U8(2).U8(6);
    Deliver(old.Var());
    EXPECT_EQ(wolf_->m_race, 0);
}

TEST_F(MobileMessagesTest, ThePlayersStatChangesAreNotedOnceTheOldValueIsKnown)
{
    // The options outlive the fixture, so the old setting is kept and put back at the end.
    const bool saved = GetOptions().statReport;
    GetOptions().statReport = true;
    // -1 marks a value not yet known. The first status then only records the stats; otherwise it
    // would report a change from -1 to 50.
    player_->m_lastStrength = player_->m_lastDexterity = player_->m_lastIntelligence = -1;
    Wire first = StatusHead(kPlayer, "Aldric", 1);
    Version1Fields(first, 50);
    Deliver(first.Var());
    EXPECT_TRUE(lines_.empty());
    Wire second = StatusHead(kPlayer, "Aldric", 1);
    // Strength goes from 50 to 51 while dexterity and intelligence stay at 20 and 30, so exactly
    // one line is due.
    Version1Fields(second, 51);
    Deliver(second.Var());
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0], "Your strength has changed by 1.  It is now 51.");
    EXPECT_EQ(hues_[0], 368);
    EXPECT_EQ(player_->m_lastStrength, 51);
    GetOptions().statReport = false;
    Wire third = StatusHead(kPlayer, "Aldric", 1);
    // A drop from 51 to 40 would be reported if the option were on; the count staying at 1 shows
    // that it is obeyed.
    Version1Fields(third, 40);
    Deliver(third.Var());
    EXPECT_EQ(lines_.size(), 1u);
    GetOptions().statReport = saved;
}

// A status for a serial with no mobile closes the target gumps of that serial and leaves those of
// others open.
TEST_F(MobileMessagesTest, AStatusForAMobileNotInTheWorldClosesItsTargetGumps)
{
    constexpr uint32_t kGone = 0x3000;
    auto* goneTarget = new CTargetGump(kGone);
    goneTarget->AddToParent(nullptr);
    // A second gump on the same serial shows that the search does not stop at the first match.
    auto* secondGone = new CTargetGump(kGone);
    secondGone->AddToParent(nullptr);
    auto* wolfTarget = new CTargetGump(kWolf);
    wolfTarget->AddToParent(nullptr);
    Deliver(StatusHead(kGone, "Ghost", 0).Var());
    EXPECT_FALSE(IsValidGump(goneTarget));
    EXPECT_FALSE(IsValidGump(secondGone));
    // Fatal on failure, because the gump is read through its pointer below.
    ASSERT_TRUE(IsValidGump(wolfTarget));
    Deliver(StatusHead(kWolf, "Grey Wolf", 0).Var());
    EXPECT_EQ(wolfTarget->hits, 45);
    EXPECT_EQ(wolfTarget->hitsMax, 60);
}

} // namespace
