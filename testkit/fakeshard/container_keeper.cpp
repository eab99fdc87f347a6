/*
 * Sorts client messages by their first byte into a use, a lift or a drop, and appends the replies
 * to the caller's list. A lift and its drop are two halves of one move: the lift takes the item
 * from its place into m_lifted, and only a drop naming the same serial puts it down again. Lookups
 * are linear scans, and the pointers and indexes they give hold only until the vectors change.
 */
#include "testkit/fakeshard/container_keeper.h"

#include <algorithm>

#include "net/byte_order.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {
    // As a drop target this stands for no container at all, so it is tested before any lookup.
    constexpr uint32_t kGround = 0xFFFFFFFF;
    constexpr uint16_t kAnywhere = 0xFFFF;
} // namespace

Message ContainerItemMessage(const ShardContainer::Item& item, uint32_t container)
{
    return Wire(0x25)
        .U32(item.serial)
        .U16(item.graphic)
        .U8(0)
        .U16(item.amount)
        .U16(item.x)
        .U16(item.y)
        .U32(container)
        .U16(item.hue)
        .Fixed();
}

const ShardContainer* ContainerKeeper::FindContainer(uint32_t serial) const
{
    for (const ShardContainer& c : m_containers)
        if (c.serial == serial)
            return &c;
    return nullptr;
}

ShardContainer* ContainerKeeper::Container(uint32_t serial)
{
    // The cast only takes off the const that FindContainer adds: this method is not const, so
    // neither are the containers it reaches.
    return const_cast<ShardContainer*>(FindContainer(serial));
}

std::optional<std::pair<ShardContainer*, size_t>> ContainerKeeper::Holder(uint32_t serial)
{
    for (ShardContainer& c : m_containers)
        for (size_t i = 0; i < c.items.size(); ++i)
            if (c.items[i].serial == serial)
                return std::make_pair(&c, i);
    return std::nullopt;
}

// True means the message id belongs to the keeper, even when the message is too short to read and
// is dropped without a reply. The size checks cover the last byte each case loads: a drop reads
// four bytes from offset 10, hence 14.
bool ContainerKeeper::OnClientMessage(std::span<const uint8_t> message, std::vector<Message>& out)
{
    if (message.empty())
        return false;
    switch (message[0]) {
    case 0x06:
        if (message.size() >= 5)
            OnUse(LoadBigEndian32(message.data() + 1), out);
        return true;
    case 0x07:
        if (message.size() >= 7)
            OnLift(LoadBigEndian32(message.data() + 1), LoadBigEndian16(message.data() + 5), out);
        return true;
    case 0x08:
        if (message.size() >= 14)
            OnDrop(LoadBigEndian32(message.data() + 1), LoadBigEndian16(message.data() + 5),
                LoadBigEndian16(message.data() + 7), static_cast<int8_t>(message[9]),
                LoadBigEndian32(message.data() + 10), out);
        return true;
    default:
        return false;
    }
}

void ContainerKeeper::OnUse(uint32_t serial, std::vector<Message>& out)
{
    const ShardContainer* c = FindContainer(serial);
    if (!c)
        return;
    out.push_back(Wire(0x24).U32(c->serial).U16(c->gumpArt).Fixed());
    Wire contents(0x3C, true);
    // The count must match the entries that follow, each 19 bytes long and naming the container
    // again.
    contents.U16(static_cast<uint16_t>(c->items.size()));
    for (const ShardContainer::Item& item : c->items)
        contents.U32(item.serial)
            .U16(item.graphic)
            .U8(0)
            .U16(item.amount)
            .U16(item.x)
            .U16(item.y)
            .U32(c->serial)
            .U16(item.hue);
    out.push_back(contents.Var());
}

void ContainerKeeper::OnLift(uint32_t serial, uint16_t amount, std::vector<Message>& out)
{
    m_lifted.reset();
    if (auto holder = Holder(serial)) {
        auto& [container, index] = *holder;
        ShardContainer::Item& item = container->items[index];
        // The item is copied before anything changes, because the reference dangles once the erase
        // below has run.
        Lifted lifted { item, container->serial, false };
        // Zero, or an amount no smaller than the pile, takes the whole item. Lifting 30 of 100
        // leaves 70 under the old serial and holds 30.
        if (amount > 0 && amount < item.amount) {
            // The rest of the pile stays where it was.
            item.amount = static_cast<uint16_t>(item.amount - amount);
            lifted.item.amount = amount;
            lifted.split = true;
            out.push_back(ContainerItemMessage(item, container->serial));
        } else {
            container->items.erase(container->items.begin() + static_cast<ptrdiff_t>(index));
        }
        m_lifted = lifted;
        return;
    }
    for (size_t i = 0; i < m_ground.size(); ++i)
        if (m_ground[i].item.serial == serial) {
            m_lifted = Lifted { m_ground[i].item, kGround, false };
            m_ground.erase(m_ground.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
}

void ContainerKeeper::PutInto(ShardContainer& container, ShardContainer::Item item, std::vector<Message>& out)
{
    container.items.push_back(item);
    out.push_back(ContainerItemMessage(item, container.serial));
}

void ContainerKeeper::OnDrop(
    uint32_t serial, uint16_t x, uint16_t y, int8_t z, uint32_t target, std::vector<Message>& out)
{
    // A drop without a lift, or of another serial, changes nothing, and a held item stays held.
    if (!m_lifted || m_lifted->item.serial != serial)
        return;
    ShardContainer::Item item = m_lifted->item;
    // Until now both parts of a split pile shared one serial, which is also the one the client
    // names in its drop. The new serial keeps the two apart from here on.
    if (m_lifted->split)
        item.serial = m_nextSerial++;
    m_lifted.reset();

    if (target == kGround) {
        item.x = x;
        item.y = y;
        m_ground.push_back({ item, z });
        Wire m(0x1A, true);
        // The high bit of the serial announces the amount field, which is left out for a single
        // item. The bits set in y below do the same for the hue and for the closing byte, so bits
        // and fields must change together.
        m.U32(item.serial | (item.amount != 1 ? 0x80000000u : 0)).U16(item.graphic);
        if (item.amount != 1)
            m.U16(item.amount);
        m.U16(x).U16(static_cast<uint16_t>(y | (item.hue ? 0x8000 : 0) | 0x4000)).U8(static_cast<uint8_t>(z));
        if (item.hue)
            m.U16(item.hue);
        out.push_back(m.U8(0x20).Var());
        return;
    }
    // Containers are tried before items, so a serial that is both takes the drop inside.
    if (ShardContainer* container = Container(target)) {
        if (x == kAnywhere || y == kAnywhere) {
            // Into a closed container: somewhere near its middle, a little apart from the last.
            item.x = static_cast<uint16_t>(60 + (container->items.size() * 17) % 80);
            item.y = static_cast<uint16_t>(70 + (container->items.size() * 11) % 50);
        } else {
            item.x = x;
            item.y = y;
        }
        PutInto(*container, item, out);
        return;
    }
    if (auto holder = Holder(target)) {
        auto& [container, index] = *holder;
        ShardContainer::Item& pile = container->items[index];
        if (pile.graphic == item.graphic && pile.hue == item.hue) {
            // The sum is an int, so it can't wrap before the cap: 60000 + 10000 gives 65535. The
            // pile keeps its serial and the dropped item's own is not used again.
            pile.amount = static_cast<uint16_t>(std::min(0xFFFF, pile.amount + item.amount));
            out.push_back(ContainerItemMessage(pile, container->serial));
            return;
        }
        // Items that don't stack lie at the same spot as the one they were dropped on.
        item.x = pile.x;
        item.y = pile.y;
        PutInto(*container, item, out);
        return;
    }
    // Onto a mobile or anything unknown: into the player's backpack.
    if (ShardContainer* backpack = Container(m_backpackSerial)) {
        item.x = 60;
        item.y = 80;
        PutInto(*backpack, item, out);
    }
}

} // namespace fakeshard
