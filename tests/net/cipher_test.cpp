/*
 * Checks the seed handling, login cipher, stream cipher and receive mask by themselves, with no
 * socket. A connection seed keys the login cipher directly and, through GetStreamCipherKey, the
 * stream cipher, whose first keystream block is then hashed into the receive mask. Expected values
 * come from hand-worked vectors or from nettle called directly, so the classes are not checked
 * only against themselves. Many tests apply a cipher to zero bytes, because XOR with zero leaves
 * the bare keystream in the buffer. The connection seed and the cipher settings outlive a single
 * test, so tests that change them put them back.
 */
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <nettle/md5.h>
#include <nettle/twofish.h>

#include "net/cipher_settings.h"
#include "net/login_cipher.h"
#include "net/login_seed.h"
#include "net/stream_cipher.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SeedTest : public ::testing::Test {
protected:
    // The seed is shared state: a value left by another test would keep the zero-seed path from
    // running.
    void SetUp() override { SetConnectionSeed(0); }
    void TearDown() override { SetConnectionSeed(0); }
};

TEST_F(SeedTest, SentMostSignificantByteFirst)
{
    EXPECT_EQ(EncodeSeed(0x7F000001), (std::array<uint8_t, 4> { 0x7F, 0x00, 0x00, 0x01 }));
}

TEST_F(SeedTest, ZeroSeedBecomesTheLocalAddressAndStaysUntilReplaced)
{
    // Counts the calls to the callback, to show that the address is looked up only while the
    // stored seed is zero. The second take must find the value stored by the first.
    int asked = 0;
    auto local = [&] {
        ++asked;
        return 0xC0A80105u;
    };
    EXPECT_EQ(TakeSeedForConnect(local), 0xC0A80105u);
    EXPECT_EQ(TakeSeedForConnect(local), 0xC0A80105u);
    EXPECT_EQ(asked, 1);
    SetConnectionSeed(0x11223344); // a redirect stores its key
    EXPECT_EQ(TakeSeedForConnect(local), 0x11223344u);
    EXPECT_EQ(asked, 1);
}

TEST_F(SeedTest, StreamKeyIsTheSeedOnlyOnAGameServerConnection)
{
    CCipherSettings settings;
    settings.streamKeyAlteration = 0x0000FFFF;
    EXPECT_EQ(GetStreamCipherKey(0x12345678, true, settings), 0x12345678u);
    // Off a game server the seed is XORed with the alteration: 5678 ^ FFFF = A987, and the high
    // half stays 1234.
    EXPECT_EQ(GetStreamCipherKey(0x12345678, false, settings), 0x1234A987u);
}

TEST(LoginCipher, GoldenVectorWithTheDefaultSettings)
{
    // Worked out by hand from the derivation and step rules for seed 7F 00 00 01:
    // complement 80FFFFFE; word 0 = (80FF^9B05, 0001^688C); word 1 = (7F00^1F83, FFFE^D9AB).
    CLoginCipher cipher;
    // Passing the settings explicitly keeps the vector independent of whatever settings are in
    // force.
    cipher.SetSeed(0x7F000001, CCipherSettings {});
    EXPECT_EQ(cipher.GetKeyWord0(), 0x1BFA688Du);
    EXPECT_EQ(cipher.GetKeyWord1(), 0x60832655u);
    Bytes data { 0x80, 'a', 'c', 'c', 'o', 'u', 'n', 't', 0, 0, 0, 0 };
    cipher.Apply(data);
    // Each byte is XORed with the low byte of word 0 before the words step: the first is 80 ^ 8D =
    // 0D. The words checked below are therefore the state after twelve steps.
    EXPECT_EQ(data, (Bytes { 0x0D, 0x40, 0x14, 0xBF, 0xE6, 0x56, 0x98, 0x68, 0x69, 0xD3, 0x8E, 0x20 }));
    EXPECT_EQ(cipher.GetKeyWord0(), 0xFD7BC4F7u);
    EXPECT_EQ(cipher.GetKeyWord1(), 0x7141BA74u);
}

TEST(LoginCipher, StepCarriesTheOtherWordsLowBitIntoBit31)
{
    CCipherSettings zero;
    // With zero halves the words are just the mixed halves of the seed and its complement, and
    // with zero step constants only the shifts remain, so the carried bits can be followed by
    // hand.
    zero.keyHalves = { 0, 0, 0, 0 };
    zero.stepWord0 = zero.stepWord1First = zero.stepWord1Second = 0;
    // Seed FFFF0001 (complement 0000FFFE) gives word 0 = 0000 0001 and word 1 = FFFF FFFE.
    CLoginCipher cipher;
    cipher.SetSeed(0xFFFF0001, zero);
    ASSERT_EQ(cipher.GetKeyWord0(), 0x00000001u);
    ASSERT_EQ(cipher.GetKeyWord1(), 0xFFFFFFFEu);
    EXPECT_EQ(cipher.Apply(0x00), 0x01);
    // word 0: 1 >> 1 with bit 0 of word 1 (0) on top = 0.
    // word 1: FFFFFFFE >> 1 with bit 0 of word 0 (1) on top = FFFFFFFF; again >> 1 with 1 on top.
    EXPECT_EQ(cipher.GetKeyWord0(), 0x00000000u);
    EXPECT_EQ(cipher.GetKeyWord1(), 0xFFFFFFFFu);
    // word 0: 0 >> 1 with bit 0 of word 1 (1) on top = 80000000.
    // word 1: FFFFFFFF >> 1 with bit 0 of word 0 (0) on top = 7FFFFFFF; again = 3FFFFFFF.
    EXPECT_EQ(cipher.Apply(0x00), 0x00);
    EXPECT_EQ(cipher.GetKeyWord0(), 0x80000000u);
    EXPECT_EQ(cipher.GetKeyWord1(), 0x3FFFFFFFu);
}

TEST(LoginCipher, SameSeedUndoesItAndRestartsIdentically)
{
    Bytes plain(300);
    // The factor 7 is odd, so the first 256 bytes take each value once before the pattern repeats.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7);
    CLoginCipher client, server;
    client.SetSeed(0xDEADBEEF);
    server.SetSeed(0xDEADBEEF);
    Bytes wire = plain;
    client.Apply(wire);
    EXPECT_NE(wire, plain);
    server.Apply(wire);
    EXPECT_EQ(wire, plain);

    CLoginCipher again;
    again.SetSeed(0xDEADBEEF);
    CLoginCipher fresh;
    fresh.SetSeed(0xDEADBEEF);
    EXPECT_EQ(again.GetKeyWord0(), fresh.GetKeyWord0());
    EXPECT_EQ(again.GetKeyWord1(), fresh.GetKeyWord1());
    // Reset clears the key words instead of returning to the seeded state, so the cipher needs
    // SetSeed again before further use.
    again.Reset();
    EXPECT_EQ(again.GetKeyWord0(), 0u);
    EXPECT_EQ(again.GetKeyWord1(), 0u);
}

TEST(LoginCipher, TakesTheSettingsInForceWhenSeeded)
{
    const CCipherSettings saved = GetCipherSettings();
    CCipherSettings other;
    other.keyHalves[1] ^= 0x00FF;
    CLoginCipher before;
    before.SetSeed(42);
    SetCipherSettings(other);
    CLoginCipher after;
    after.SetSeed(42);
    // Restored before the check, so that later tests see the settings they expect.
    SetCipherSettings(saved);
    // keyHalves[1] is XORed into the low half of word 0, so flipping its low eight bits shows up
    // as exactly 000000FF. A cipher that read the settings late would give no difference here.
    EXPECT_EQ(before.GetKeyWord0() ^ after.GetKeyWord0(), 0x000000FFu);
}

// The keystream computed straight with nettle: key bytes = keyValue MSB first, four times.
std::vector<std::array<uint8_t, 256>> NettleKeystream(uint32_t keyValue, size_t blocks)
{
    uint8_t key[16];
    // The shift runs 24, 16, 8, 0 and repeats, so 0x01020304 gives 01 02 03 04 four times.
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(keyValue >> (24 - 8 * (i % 4)));
    twofish_ctx ctx;
    twofish_set_key(&ctx, sizeof key, key);
    std::vector<std::array<uint8_t, 256>> out(blocks);
    std::array<uint8_t, 256> block;
    // The input for block 0 is the counting bytes 0 to 255.
    for (int i = 0; i < 256; ++i)
        block[i] = static_cast<uint8_t>(i);
    for (auto& b : out) {
        // The 256 bytes are encrypted as sixteen separate 16-byte blocks, with no chaining between
        // them.
        for (size_t off = 0; off < 256; off += TWOFISH_BLOCK_SIZE)
            twofish_encrypt(&ctx, TWOFISH_BLOCK_SIZE, b.data() + off, block.data() + off);
        // The output becomes the next input, so block 1 is block 0 encrypted again and blocks can
        // only be produced in order.
        block = b;
    }
    return out;
}

TEST(StreamCipher, NettleGivesThePublishedTwofishVector)
{
    // Checks the oracle the other tests use: 128-bit zero key, zero block.
    const uint8_t key[16] {};
    const uint8_t plain[16] {};
    uint8_t cipher[16];
    twofish_ctx ctx;
    twofish_set_key(&ctx, sizeof key, key);
    twofish_encrypt(&ctx, sizeof plain, cipher, plain);
    const uint8_t expected[16]
        = { 0x9F, 0x58, 0x9F, 0x5C, 0xF6, 0x12, 0x2C, 0x32, 0xB6, 0xBF, 0xEC, 0x2F, 0x2A, 0xE8, 0xC3, 0x5A };
    EXPECT_EQ(0, std::memcmp(cipher, expected, 16));
}

TEST(StreamCipher, KeystreamMatchesNettleAcrossBlocksAndSplitCalls)
{
    const auto expected = NettleKeystream(0x01020304, 2);
    CStreamCipher cipher;
    cipher.SetKey(0x01020304);
    EXPECT_TRUE(std::equal(expected[0].begin(), expected[0].end(), cipher.GetKeystreamBlock().begin()));

    // 300 bytes in two pieces of 150: bytes 0-255 of block 0, then 0-43 of block 1.
    Bytes data(300, 0);
    cipher.Apply(std::span(data).first(150));
    // This call crosses the block boundary: it takes the last 106 bytes of block 0, then 44 of
    // block 1. The position counts within the block, hence 300 - 256 = 44.
    cipher.Apply(std::span(data).subspan(150));
    EXPECT_TRUE(std::equal(expected[0].begin(), expected[0].end(), data.begin()));
    EXPECT_TRUE(std::equal(expected[1].begin(), expected[1].begin() + 44, data.begin() + 256));
    EXPECT_EQ(cipher.GetPosition(), 44u);

    cipher.Apply(nullptr, 0); // nothing
    EXPECT_EQ(cipher.GetPosition(), 44u);
}

TEST(StreamCipher, KeyBytesAreTheKeyValueMostSignificantFirst)
{
    CStreamCipher forward, reversed;
    forward.SetKey(0x01020304);
    reversed.SetKey(0x04030201);
    const auto expected = NettleKeystream(0x04030201, 1);
    EXPECT_TRUE(std::equal(expected[0].begin(), expected[0].end(), reversed.GetKeystreamBlock().begin()));
    // Guards against a byte-order mistake that would make both keys give the same block.
    EXPECT_FALSE(std::equal(expected[0].begin(), expected[0].end(), forward.GetKeystreamBlock().begin()));
}

TEST(StreamCipher, ResetRestartsTheCurrentBlockAndSetKeyRestartsTheStream)
{
    CStreamCipher cipher;
    cipher.SetKey(99);
    Bytes first(10, 0), again(10, 0);
    cipher.Apply(first);
    // Only ten bytes were used, so the current block is still block 0 and its restart equals a
    // restart of the stream.
    cipher.Reset();
    cipher.Apply(again);
    EXPECT_EQ(first, again);

    Bytes beyond(300, 0), restarted(300, 0);
    // Moves from position 10 to 310 in the stream, into block 1, where restarting the current
    // block would no longer reach the beginning. SetKey must go back to block 0.
    cipher.Apply(beyond);
    cipher.SetKey(99);
    cipher.Apply(restarted);
    Bytes fromStart(300, 0);
    CStreamCipher other;
    other.SetKey(99);
    other.Apply(fromStart);
    EXPECT_EQ(restarted, fromStart);
}

TEST(ReceiveMask, IsTheMd5OfKeystreamBlockZero)
{
    // A known block: the bytes 0..255 (md5sum gives e2c865db4162bed963bfaa9ef6ac18f0).
    std::array<uint8_t, 256> block;
    for (int i = 0; i < 256; ++i)
        block[i] = static_cast<uint8_t>(i);
    CReceiveMask mask;
    mask.SetFromKeystream(block);
    const std::array<uint8_t, 16> expected
        = { 0xE2, 0xC8, 0x65, 0xDB, 0x41, 0x62, 0xBE, 0xD9, 0x63, 0xBF, 0xAA, 0x9E, 0xF6, 0xAC, 0x18, 0xF0 };
    EXPECT_EQ(mask.GetMask(), expected);

    CStreamCipher cipher;
    cipher.SetKey(0xCAFEBABE);
    // Setting the mask again replaces the earlier one. Nothing has been applied since SetKey, so
    // this is block 0.
    mask.SetFromKeystream(cipher.GetKeystreamBlock());
    std::array<uint8_t, 16> digest;
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, 256, cipher.GetKeystreamBlock().data());
    md5_digest(&md5, digest.size(), digest.data());
    EXPECT_EQ(mask.GetMask(), digest);
}

TEST(ReceiveMask, CounterRunsAcrossCallsAndRestarts)
{
    CStreamCipher cipher;
    cipher.SetKey(7);
    CReceiveMask mask;
    mask.SetFromKeystream(cipher.GetKeystreamBlock());
    Bytes whole(40, 0);
    mask.Apply(whole);
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(whole[i], mask.GetMask()[i % 16]);

    mask.Reset();
    // The split at 5 is not a multiple of 16, so b must begin at mask byte 5. A counter restarted
    // on each call would break the match.
    Bytes a(5, 0), b(35, 0);
    mask.Apply(a);
    mask.Apply(b);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, whole);
    // The counter is the running total and does not wrap at the mask length of 16.
    EXPECT_EQ(mask.GetCounter(), 40u);
}

TEST(GameServerFlag, ChangesKeystreamAndReceiveMask)
{
    const uint32_t seed = 0x0A000002;
    CStreamCipher game, login;
    // The flag acts only through the key, so this test needs a nonzero alteration in the settings
    // used; with zero both keys would equal the seed.
    game.SetKey(GetStreamCipherKey(seed, true));
    login.SetKey(GetStreamCipherKey(seed, false));
    CReceiveMask gameMask, loginMask;
    gameMask.SetFromKeystream(game.GetKeystreamBlock());
    loginMask.SetFromKeystream(login.GetKeystreamBlock());
    EXPECT_FALSE(std::equal(
        game.GetKeystreamBlock().begin(), game.GetKeystreamBlock().end(), login.GetKeystreamBlock().begin()));
    EXPECT_NE(gameMask.GetMask(), loginMask.GetMask());
}

} // namespace
