/*
 * Plays the server's side of house design and house placement. DemoHouse::Start() builds the house
 * once, at the last position TakePlayerPosition() gave it, and then puts the client in design
 * mode; OnClientMessage() applies the edits to design_, raises revision_ and announces the new
 * number, and the client can then ask for the whole design. Pieces are kept relative to the house,
 * while the player's position is in world coordinates. DemoPlace is independent of this: it sends
 * a target cursor and waits for a single answer.
 */
#include "testkit/fakeshard/demo_house.h"

#include <algorithm>

#include "testkit/datakit/house_design_files.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

constexpr uint16_t kPlayerBody = 0x0190;
// Takes the place of a flat piece that is deleted on the first floor, so that the cell is not left
// open.
constexpr uint16_t kFoundationTile = 12788;

uint16_t Big16(const std::vector<uint8_t>& m, size_t at)
{
    // Past the end this gives 0, so fields of a short message can be compared without a size check
    // first.
    return at + 1 < m.size() ? uint16_t((m[at] << 8) | m[at + 1]) : 0;
}
uint32_t Big32(const std::vector<uint8_t>& m, size_t at)
{
    return (uint32_t(Big16(m, at)) << 16) | Big16(m, at + 2);
}

// The arguments of an encoded command: {byte type 0, u32 value} each, up to the end byte.
std::vector<int32_t> Arguments(const std::vector<uint8_t>& m)
{
    std::vector<int32_t> values;
    // The arguments begin after id (1), length (2), serial (4) and command (2). Reading stops at
    // the first type byte that is not 0 or at an incomplete argument, so callers must check how
    // many they got. The values are signed because pieces can lie at negative offsets from the
    // house.
    for (size_t at = 9; at + 5 <= m.size() && m[at] == 0; at += 5)
        values.push_back(static_cast<int32_t>(Big32(m, at + 1)));
    return values;
}

Message HouseItem(uint32_t serial, int x, int y, int z)
{
    return Wire(0x1A, true)
        .U32(serial)
        .U16(uint16_t(0x4000 + datakit::kDemoHouseMulti))
        .U16(uint16_t(x))
        .U16(uint16_t(y))
        .U8(uint8_t(z))
        .Var();
}

Message Customisation(uint32_t serial, uint8_t form)
{
    return Wire(0xBF, true).U16(0x20).U32(serial).U8(form).U16(0).U16(0).U16(0).U8(0).Var();
}

} // namespace

void DemoHouse::TakePlayerPosition(const WalkPosition& where) { player_ = where; }

void DemoHouse::ResetDesign()
{
    design_.clear();
    // Only the records flagged 1 go into the design; the others are left out of what the client is
    // sent and can edit.
    for (const datakit::MultiComponent& r : datakit::DemoHouseRecords())
        if (r.flags == 1)
            design_.push_back({ r.graphic, r.x, r.y, r.z });
}

std::vector<Message> DemoHouse::Start()
{
    std::vector<Message> out;
    // Saying the word again keeps the house where it is along with its design and revision; only
    // the floor goes back to the first. The house item goes out before the messages that refer to
    // its serial.
    if (!built_) {
        // The house rises round the player, who stands on its first floor.
        houseX_ = player_.x;
        houseY_ = player_.y;
        houseZ_ = player_.z;
        ResetDesign();
        built_ = true;
        out.push_back(HouseItem(kHouseSerial, houseX_, houseY_, houseZ_));
        out.push_back(DemoSystemLine("A house to design rises round you."));
    }
    floor_ = 1;
    out.push_back(PlayerUpdate());
    out.push_back(RevisionMessage());
    out.push_back(Customisation(kHouseSerial, 4));
    return out;
}

Message DemoHouse::PlayerUpdate() const
{
    // The first floor is 7 above the house's base and each further one 20 higher: with the house
    // at z 0, floor 3 is at 47. The player always lands on the house's own x and y.
    const int z = houseZ_ + 7 + 20 * (floor_ - 1);
    Wire m(0x20);
    m.U32(kDemoPlayerSerial).U16(kPlayerBody).U8(0).U16(0).U8(0);
    m.U16(uint16_t(houseX_)).U16(uint16_t(houseY_)).U16(0);
    return m.U8(uint8_t(player_.facing & 7)).U8(uint8_t(z)).Fixed();
}

Message DemoHouse::RevisionMessage() const { return Wire(0xBF, true).U16(0x1D).U32(kHouseSerial).U32(revision_).Var(); }

Message DemoHouse::DesignMessage(bool reply) const
{
    Wire m(0xD8, true);
    m.U8(0).U8(reply ? 1 : 0).U32(kHouseSerial).U32(revision_);
    // The second number is the size in bytes of the list that follows: 5 for each piece, two for
    // the graphic and one each for x, y and z, so 3 pieces give 15.
    m.U16(uint16_t(design_.size())).U16(uint16_t(design_.size() * 5));
    for (const Piece& p : design_)
        m.U16(p.graphic).U8(uint8_t(int8_t(p.x))).U8(uint8_t(int8_t(p.y))).U8(uint8_t(int8_t(p.z)));
    return m.Var();
}

std::vector<Message> DemoHouse::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    std::vector<Message> out;
    if (!built_ || m.empty())
        return out;
    if (m[0] == 0xBF && Big16(m, 3) == 0x1E && Big32(m, 5) == kHouseSerial) {
        notes.push_back("demo house: the client asks for the design; revision " + std::to_string(revision_) + " sent");
        out.push_back(DesignMessage(true));
        return out;
    }
    if (m[0] != 0xD7 || m.size() < 10)
        return out;
    const uint16_t command = Big16(m, 7);
    const std::vector<int32_t> a = Arguments(m);
    // Relative to the house, so houseZ_ is not added as it is in PlayerUpdate(): floor 2 is at 27.
    const int floorZ = 7 + 20 * (floor_ - 1);
    auto sameClass = [](uint16_t a, uint16_t b) { return datakit::IsDemoFlatPiece(a) == datakit::IsDemoFlatPiece(b); };
    // Edits go through here so that the revision never stays the same when the design changes; the
    // number sent with the design tells the client which state it has.
    auto changed = [&](const std::string& what) {
        ++revision_;
        notes.push_back("demo house: " + what + "; revision " + std::to_string(revision_));
        out.push_back(RevisionMessage());
    };
    switch (command) {
    case 6: // place: graphic, x, y on the current floor
    case 19: // place a roof piece: graphic, x, y, roof z
        if (a.size() >= 3) {
            const uint16_t graphic = uint16_t(a[0]);
            const int z = floorZ + (command == 19 && a.size() >= 4 ? a[3] : 0);
            // A new piece replaces those of its own class in the same cell, from its height up to
            // 20 above. A wall placed on floor 1 (z 7) removes other pieces that are not flat at z
            // 7 to 26, but leaves the floor tile under it.
            std::erase_if(design_, [&](const Piece& p) {
                return p.x == a[1] && p.y == a[2] && p.z >= z && p.z < z + 20 && sameClass(p.graphic, graphic);
            });
            design_.push_back({ graphic, a[1], a[2], z });
            changed("piece " + std::to_string(graphic) + " placed at " + std::to_string(a[1]) + ", "
                + std::to_string(a[2]) + ", " + std::to_string(z));
        }
        break;
    case 5: // delete: graphic, x, y, z
    case 20:
        if (a.size() >= 4) {
            // A piece goes only if graphic, place and height all match, since one cell can hold
            // several pieces.
            std::erase_if(design_, [&](const Piece& p) {
                return p.graphic == uint16_t(a[0]) && p.x == a[1] && p.y == a[2] && p.z == a[3];
            });
            if (command == 5 && floor_ == 1 && datakit::IsDemoFlatPiece(uint16_t(a[0])))
                design_.push_back({ kFoundationTile, a[1], a[2], a[3] });
            changed("piece " + std::to_string(a[0]) + " erased");
        }
        break;
    case 13:
        notes.push_back("demo house: stairs are not kept by the demo");
        break;
    case 18: // select floor
        // The floor goes into the height sums above and in PlayerUpdate(), so a number outside 1
        // to 3 is ignored.
        if (!a.empty() && a[0] >= 1 && a[0] <= 3) {
            floor_ = a[0];
            notes.push_back("demo house: the player goes to floor " + std::to_string(floor_));
            out.push_back(PlayerUpdate());
            // The revision again, as a server does after moving the designer: the client shows the floor.
            out.push_back(RevisionMessage());
        }
        break;
    case 4:
        notes.push_back("demo house: design committed at revision " + std::to_string(revision_));
        out.push_back(DesignMessage(false));
        out.push_back(DemoSystemLine("Your design is committed."));
        break;
    case 14:
        out.push_back(DesignMessage(false));
        break;
    case 16:
    case 26:
        // Both commands go back to the starting design. The revision still rises rather than
        // returning to 1, and the whole design follows it.
        ResetDesign();
        changed(command == 16 ? "design cleared" : "design reverted");
        out.push_back(DesignMessage(false));
        break;
    case 12:
        notes.push_back("demo house: design mode ended");
        break;
    case 15:
        notes.push_back("demo house: the client has the design");
        break;
    default:
        notes.push_back("demo house: command " + std::to_string(command));
        break;
    }
    return out;
}

std::vector<Message> DemoPlace::Start()
{
    waiting_ = true;
    Wire m(0x99);
    m.U8(1).U32(kCursorId).U32(0).U16(0).U16(0).U16(0).U16(0);
    m.U16(uint16_t(datakit::kDemoHouseMulti)).U16(0).U16(0).U16(0);
    return { DemoSystemLine("Where shall the house stand?"), m.Fixed() };
}

std::vector<Message> DemoPlace::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    // Only the first answer to this cursor counts; others, or answers to another cursor id, are
    // left alone. The size test also covers the fixed offsets read below.
    if (!waiting_ || m.size() < 19 || m[0] != 0x6C || Big32(m, 2) != kCursorId)
        return {};
    waiting_ = false;
    const uint16_t x = Big16(m, 11), y = Big16(m, 13), z = Big16(m, 15);
    // An x of 0xFFFF means that the player cancelled the cursor.
    if (x == 0xFFFF) {
        notes.push_back("demo place: cancelled");
        return { DemoSystemLine("No house is placed.") };
    }
    notes.push_back("demo place: house placed at " + std::to_string(x) + ", " + std::to_string(y));
    // Each house takes the next serial, so earlier ones stay. The height is the low byte read as
    // signed: 0xFFFB gives -5.
    return { HouseItem(nextSerial_++, x, y, int8_t(z)), DemoSystemLine("The house stands where you chose.") };
}

} // namespace fakeshard
