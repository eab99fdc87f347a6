#pragma once
// The demo words of trading and asking (testkit/fakeshard/demo_words.h):
// - "demo shop": the robed rider near the start point is a vendor: he wears his stock (layers 26
//   and 27), the price list names it and his shop opens with five goods. The player's order (0x3B)
//   is answered by closing the shop, the goods go into the player's backpack, and the vendor then
//   offers to buy two of the player's things (0x9E); the sale (0x9F) closes that shop too.
// - "demo trade": the wanderer opens a secure trade (0x6F), puts a crystal in after a moment and
//   accepts once the player has; then the trade ends and the crystal is the player's. Cancelling
//   ends it for both.
// - "demo pick", "demo menu", "demo prompt": a picture picker and a text picker (0x7C) and a string
//   query (0xAB); each answer (0x7D, 0xAC) is printed and told back on the system line.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class DemoShop : public DemoFeature {
public:
    static constexpr uint32_t kVendor = 0x00000202;
    static constexpr uint32_t kStock = 0x40000A00;
    static constexpr uint32_t kOnce = 0x40000A01;
    static constexpr uint32_t kFirstGood = 0x40000A10;

    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

private:
    uint32_t nextBought_ = 0x40000B00;
};

class DemoTrade : public DemoFeature {
public:
    static constexpr uint32_t kPartner = 0x00000200;
    static constexpr uint32_t kMyOffer = 0x40000A40;
    static constexpr uint32_t kPartnerOffer = 0x40000A41;
    static constexpr uint32_t kOfferedItem = 0x40000A42;
    static constexpr int kOfferDelayMs = 1000;
    static constexpr int kAcceptDelayMs = 1500;

    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;
    std::vector<Message> TakeDue(std::chrono::steady_clock::time_point now) override;
    int MillisecondsUntilDue(std::chrono::steady_clock::time_point now) const override;

private:
    struct Later {
        std::chrono::steady_clock::time_point due;
        std::vector<Message> messages;
    };
    std::vector<Message> Finish();
    bool open_ = false;
    bool mine_ = false;
    bool partners_ = false;
    std::vector<Later> later_;
};

class DemoDialog : public DemoFeature {
public:
    enum Kind { kPictures, kTexts, kQuery };
    static constexpr uint32_t kPickSerial = 0x0DE10001;
    static constexpr uint32_t kMenuSerial = 0x0DE10002;
    static constexpr uint32_t kQuerySerial = 0x0DE10003;
    static constexpr uint16_t kPickMenuId = 7;
    static constexpr uint16_t kTextMenuId = 8;
    static constexpr uint16_t kQueryId = 9;

    explicit DemoDialog(Kind kind)
        : kind_(kind)
    {
    }
    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

private:
    Kind kind_;
};

} // namespace fakeshard
