#pragma once
// The mobile type table (mobtypes.txt): what kind of creature each body is, and its behaviour flags.

#include <array>
#include <cstdint>
#include <string_view>

enum MobType : int32_t {
    kMobMonster = 0,
    kMobSeaMonster = 1,
    kMobAnimal = 2,
    kMobHuman = 3,
    kMobEquipment = 4,
};

struct MobTypeEntry {
    uint8_t listed = 0;
    int32_t type = kMobMonster;
    uint32_t flags = 0;
};

class CMobTypeTable {
public:
    static constexpr int kBodyCount = 2048;
    static constexpr size_t kMaxLineLength = 1022;

    // Reads "mobtypes.txt" through the file manager; a missing file leaves every body unlisted.
    void Load();
    // Reads the text of mobtypes.txt: "body type flags(hex)" per line, '#' starts a comment. The type word is
    // told by its first letter (M, S, A, H, E, any case); bodies outside 1 to 2047 are skipped.
    void LoadText(std::string_view text);
    void Clear() { rows_ = {}; }

    // The body's type; EQUIPMENT for an unlisted body. Bodies outside 0 to 2047 read as body 0.
    int32_t GetType(int body) const;
    const MobTypeEntry& Row(int body) const;

    bool HasFlag0x01(int body) const { return HasFlag(body, 0x1); }
    bool HasFlag0x02(int body) const { return HasFlag(body, 0x2); }
    bool HasFlag0x04(int body) const { return HasFlag(body, 0x4); }
    bool HasFlag0x08(int body) const { return HasFlag(body, 0x8); }
    bool HasFlag0x20(int body) const { return HasFlag(body, 0x20); }
    bool HasFlag0x40(int body) const { return HasFlag(body, 0x40); }
    bool HasFlag0x80(int body) const { return HasFlag(body, 0x80); }
    bool HasFlag0x100(int body) const { return HasFlag(body, 0x100); }
    bool HasFlag0x200(int body) const { return HasFlag(body, 0x200); }
    bool HasFlag0x400(int body) const { return HasFlag(body, 0x400); }
    bool HasFlag0x4000(int body) const { return HasFlag(body, 0x4000); }
    bool IsHuman(int body) const;
    bool IsAnimal(int body) const;
    // Listed HUMAN, drawn as EQUIPMENT (unlisted bodies included), or listed with flag 0x1000.
    bool IsHumanLike(int body) const;
    // Below body 400, listed ANIMAL or MONSTER, or listed with flag 0x2000.
    bool IsCreatureLike(int body) const;

private:
    bool HasFlag(int body, uint32_t bit) const;
    bool IsListedAs(int body, int32_t type) const;

    std::array<MobTypeEntry, kBodyCount> rows_ {};
};

// Created on first use with every body unlisted; start-up fills it once.
CMobTypeTable& GetBodyTypeTable();
