#pragma once
// The shard's side of containers and items: it keeps what lies in each container and on the ground,
// opens a container (0x24 and 0x3C) when the client uses it (0x06), and answers a lift (0x07) and a
// drop (0x08) the way a server does: a split pile keeps the rest, the lifted part gets a new serial,
// and the dropped item is put where the drop says (0x25 into a container or onto a pile of its
// kind, 0x1A onto the ground).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fakeshard {

using Message = std::vector<uint8_t>;

// A container the shard opens with its contents when the client uses it.
struct ShardContainer {
    uint32_t serial = 0;
    uint16_t gumpArt = 0x3C;
    struct Item {
        uint32_t serial;
        uint16_t graphic;
        uint16_t amount;
        uint16_t x;
        uint16_t y;
        uint16_t hue;
    };
    std::vector<Item> items;
};

// An item on the ground: its place in the world.
struct ShardGroundItem {
    ShardContainer::Item item;
    int8_t z = 0;
};

class ContainerKeeper {
public:
    // Items dropped on a mobile or on something the keeper does not know go into this backpack.
    void SetBackpack(uint32_t serial) { m_backpackSerial = serial; }
    void AddContainer(ShardContainer container) { m_containers.push_back(std::move(container)); }
    void AddGroundItem(ShardGroundItem item) { m_ground.push_back(item); }
    // Answers 0x06, 0x07 and 0x08; appends the replies. False for other messages.
    bool OnClientMessage(std::span<const uint8_t> message, std::vector<Message>& out);

    const ShardContainer* FindContainer(uint32_t serial) const;

private:
    struct Lifted {
        ShardContainer::Item item;
        uint32_t from = 0;
        bool split = false;
    };

    ShardContainer* Container(uint32_t serial);
    // The container holding the item and the item's index there.
    std::optional<std::pair<ShardContainer*, size_t>> Holder(uint32_t serial);
    void OnUse(uint32_t serial, std::vector<Message>& out);
    void OnLift(uint32_t serial, uint16_t amount, std::vector<Message>& out);
    void OnDrop(uint32_t serial, uint16_t x, uint16_t y, int8_t z, uint32_t container, std::vector<Message>& out);
    void PutInto(ShardContainer& container, ShardContainer::Item item, std::vector<Message>& out);

    uint32_t m_backpackSerial = 0;
    std::vector<ShardContainer> m_containers;
    std::vector<ShardGroundItem> m_ground;
    std::optional<Lifted> m_lifted;
    uint32_t m_nextSerial = 0x40008000;
};

// The 0x25 of an item in a container.
Message ContainerItemMessage(const ShardContainer::Item& item, uint32_t container);

} // namespace fakeshard
