#pragma once
// The demo world's house words. "demo house" raises a customisable house round the player and
// starts design mode in it; the shard then keeps the design as a server would: every edit the
// client sends (encoded commands, 0xD7) changes it and raises its revision (0xBF 0x1D), a request
// for the design (0xBF 0x1E) and a commit get the whole design (0xD8), a floor choice moves the
// player to that floor. "demo place" asks the player to place a house with the target cursor and
// raises it where the cursor was answered.

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class DemoHouse : public DemoFeature {
public:
    static constexpr uint32_t kHouseSerial = 0x40000600;

    void TakePlayerPosition(const WalkPosition& where) override;
    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

    struct Piece {
        uint16_t graphic;
        int x, y, z;
    };
    const std::vector<Piece>& Design() const { return design_; }
    uint32_t Revision() const { return revision_; }

private:
    Message DesignMessage(bool reply) const;
    Message RevisionMessage() const;
    Message PlayerUpdate() const;
    void ResetDesign();

    WalkPosition player_;
    bool built_ = false;
    int houseX_ = 0, houseY_ = 0, houseZ_ = 0;
    int floor_ = 1;
    uint32_t revision_ = 1;
    std::vector<Piece> design_;
};

class DemoPlace : public DemoFeature {
public:
    static constexpr uint32_t kCursorId = 0x0000600D;
    static constexpr uint32_t kFirstPlacedSerial = 0x40000610;

    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

private:
    uint32_t nextSerial_ = kFirstPlacedSerial;
    bool waiting_ = false;
};

} // namespace fakeshard
