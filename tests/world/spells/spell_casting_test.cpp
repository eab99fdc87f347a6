// Casting and the spellbook messages through the client's own wiring: the cast request's two forms
// as bytes, the open-spellbook request per kind, and the server's spellbook contents and marks as
// the extended-message handler delivers them, good and bad.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/options.h"
#include "app/report.h"
#include "gump/gump.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/scenekit/scene.h"
#include "world/spells/spell_casting.h"
#include "world/spells/spell_catalogue.h"
#include "world/target_lists.h"
#include "world/world_objects.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Wire;

constexpr uint32_t kBookSerial = 0x40000777;

class SpellCastingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        BuildSpellTable();
        ClearSpellFlags();
        LastSpell() = -1;
        scene_.StandAt(32, 32, 0, 4, 400, 300);
        book_ = static_cast<CSpellbookItem*>(scene_.AddItem(datakit::demo::kSpellbook, 33, 32, 0));
        book_->SetSerial(kBookSerial);
        previous_ = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetReportEcho(false);
        SetReportLineObserver([this](const char* caption, const char*) {
            if (std::string(caption) == "error: ")
                ++errors_;
        });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        SetReportEcho(true);
        SetGameMessageSink(previous_);
        GetOptions().autoCastSpellTarget = false;
        SetSelectedTarget(nullptr);
        AutoTargetPending() = false;
        MacroWaitCounter() = 0;
    }
    static void Deliver(const Bytes& message)
    {
        const Bytes delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // 0xBF 0x1B: u16 1; u32 serial; u16 graphic; u16 first spell; the eight content bytes.
    static Bytes Content(uint32_t serial, uint16_t first, std::array<uint8_t, 8> bits, size_t cut = 0)
    {
        Wire w(0xBF, true);
        w.U16(0x1B).U16(1).U32(serial).U16(datakit::demo::kSpellbook).U16(first);
        for (uint8_t b : bits)
            w.U8(b);
        Bytes m = w.Var();
        if (cut) {
            m.resize(m.size() - cut);
            m[1] = 0;
            m[2] = static_cast<uint8_t>(m.size());
        }
        return m;
    }
    std::vector<int> Spells() const { return { book_->m_spellIds.begin(), book_->m_spellIds.end() }; }

    scenekit::Scene scene_;
    CSpellbookItem* book_ = nullptr;
    // As handed to the send path: a variable length word in host order.
    std::vector<Bytes> sent_;
    GameMessageSink previous_;
    int errors_ = 0;
};

TEST_F(SpellCastingTest, ACastFromABookNamesItAndOneWithoutABookDoesNot)
{
    ASSERT_TRUE(book_->IsSpellbook());
    CastSpell(42, kBookSerial, false);
    CastSpell(5, 0, true);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0],
        fakeshard::Delivered({ 0xBF, 0x00, 0x0D, 0x00, 0x1C, 0x00, 0x01, 0x40, 0x00, 0x07, 0x77, 0x00, 0x2A }));
    EXPECT_EQ(sent_[1], fakeshard::Delivered({ 0xBF, 0x00, 0x09, 0x00, 0x1C, 0x00, 0x02, 0x00, 0x05 }));
    // Only the cast that asks to be remembered becomes the last spell.
    EXPECT_EQ(LastSpell(), 5);
}

TEST_F(SpellCastingTest, WithAutoTargetingACastWaitsToAnswerTheCursorWithTheSelectedTarget)
{
    CastSpell(18, 0, false);
    EXPECT_FALSE(AutoTargetPending()) << "the setting is off";
    GetOptions().autoCastSpellTarget = true;
    CastSpell(18, 0, false);
    EXPECT_FALSE(AutoTargetPending()) << "nothing is selected";
    SetSelectedTarget(scene_.AddMobile(datakit::demo::kWolfBody, 34, 33, 0, 2));
    CastSpell(18, 0, false);
    EXPECT_TRUE(AutoTargetPending());
    EXPECT_EQ(MacroWaitCounter(), 1);
}

TEST_F(SpellCastingTest, TheOpenRequestNumbersTheKindsWithoutTheGap)
{
    const std::pair<int, std::string> kinds[]
        = { { 1, "1" }, { 2, "2" }, { 3, "3" }, { 5, "4" }, { 6, "5" }, { 7, "6" } };
    for (const auto& [kind, text] : kinds) {
        sent_.clear();
        RequestOpenSpellbook(kind);
        ASSERT_EQ(sent_.size(), 1u) << kind;
        EXPECT_EQ(sent_[0], fakeshard::Delivered({ 0x12, 0x00, 0x06, 67, static_cast<uint8_t>(text[0]), 0x00 }))
            << kind;
    }
    sent_.clear();
    for (int kind : { 0, 4, 8, 255 })
        RequestOpenSpellbook(kind);
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(errors_, 4);
}

TEST_F(SpellCastingTest, TheContentsFillTheBookBitByBit)
{
    Deliver(Content(kBookSerial, 1, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }));
    std::vector<int> all;
    for (int id = 1; id <= 64; ++id)
        all.push_back(id);
    EXPECT_EQ(Spells(), all);
    EXPECT_EQ(book_->GetSpellCount(), 64);
    EXPECT_EQ(book_->GetSpellId(63), 64);
    EXPECT_EQ(book_->GetSpellId(64), -1);
    EXPECT_EQ(book_->GetSpellId(-1), -1);

    // Bit 0 of byte 0 first: byte 1 bit 2 is the eleventh spell after the first.
    Deliver(Content(kBookSerial, 1, { 0x05, 0x02, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Spells(), (std::vector<int> { 1, 3, 10 }));
    Deliver(Content(kBookSerial, 1, {}));
    EXPECT_TRUE(Spells().empty());
    EXPECT_EQ(errors_, 0);

    // A kind-7 book keeps 616, which has a kind but no catalogue entry.
    auto* weaving = static_cast<CSpellbookItem*>(scene_.AddItem(11600, 34, 32, 0));
    weaving->SetSerial(kBookSerial + 1);
    ASSERT_TRUE(weaving->IsSpellbook());
    Deliver(Content(kBookSerial + 1, 601, { 0x01, 0x80, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(
        std::vector<int>(weaving->m_spellIds.begin(), weaving->m_spellIds.end()), (std::vector<int> { 601, 616 }));
    EXPECT_EQ(errors_, 0);
}

TEST_F(SpellCastingTest, BadContentsChangeNothingOrLeaveOutSpellsOfOtherKindsWithOneErrorLine)
{
    Deliver(Content(kBookSerial, 1, { 0x0F, 0, 0, 0, 0, 0, 0, 0 }));
    // Another object's serial, and a serial nobody has: only read.
    Deliver(Content(scene_.Player()->GetSerial(), 1, { 0xFF, 0, 0, 0, 0, 0, 0, 0 }));
    Deliver(Content(0x40001234, 1, { 0xFF, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Spells(), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(errors_, 0);
    // Cut short: the book keeps what it had.
    Deliver(Content(kBookSerial, 1, { 0xFF, 0xFF, 0, 0, 0, 0, 0, 0 }, 3));
    EXPECT_EQ(Spells(), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(errors_, 1);
    // Spells 33 to 96 in a kind-1 book: 33 to 64 are its own; 65 to 96 have no kind and are left out
    // with one line.
    Deliver(Content(kBookSerial, 33, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }));
    std::vector<int> upper;
    for (int id = 33; id <= 64; ++id)
        upper.push_back(id);
    EXPECT_EQ(Spells(), upper);
    EXPECT_EQ(errors_, 2);
    // Spells of another book's kind have no page here.
    Deliver(Content(kBookSerial, 201, { 0x05, 0x02, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE(Spells().empty());
    EXPECT_EQ(errors_, 3);
    // A first id near the top wraps in 16 bits onto spell 1 and on.
    Deliver(Content(kBookSerial, 0xFFFF, { 0x07, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(Spells(), (std::vector<int> { 1 }));
}

TEST_F(SpellCastingTest, AMarkSetsAndClearsTheSpellsFlag)
{
    Deliver(Wire(0xBF, true).U16(0x25).U16(29).U8(1).Var());
    EXPECT_EQ(LookupSpellFlag(29), 1);
    Deliver(Wire(0xBF, true).U16(0x25).U16(29).U8(0).Var());
    EXPECT_EQ(LookupSpellFlag(29), 0);
    Deliver(Wire(0xBF, true).U16(0x25).U16(29).Var());
    EXPECT_EQ(errors_, 1) << "a mark without its byte is dropped";
}

} // namespace
