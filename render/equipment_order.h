#pragma once
// The order worn layers are drawn in (per facing on the world figure, and on the paperdoll), the
// rules by which one worn item hides another, the mount table and the notoriety colours.

#include <array>
#include <cstdint>

class CDynamicItem;
class CMobile;

inline constexpr int kEquipmentOrderLength = 25;
using EquipmentOrder = std::array<uint8_t, kEquipmentOrderLength>;

// Worn items by layer 0..29 (null for an empty layer), as a mobile or a paperdoll holds them.
using WornItems = CDynamicItem* const*;

// The world order for a facing: entry 0 is the mount layer 25. The alternate orders (while the
// layer-13 item's animation id is 921..925) put layer 13 in the second place.
const EquipmentOrder& GetWorldEquipmentOrder(int facing, bool alternate);
// True when the layer-13 item's animation id is 921..925.
bool UsesAlternateEquipmentOrder(WornItems worn);
// The paperdoll order for the worn items, with its moves applied.
void BuildEquipmentDrawOrder(EquipmentOrder& order, WornItems worn);
// Moves layer a to the place right after layer b; nothing when either is missing or a equals b.
void MoveLayerAfter(EquipmentOrder& order, int a, int b);
// True when another worn item hides the one in this layer.
bool IsEquipmentLayerCovered(int layer, WornItems worn);

// Hue of a notoriety 0..8 (0, 89, 63, 946, 946, 144, 34, 53, 0); null or any other value gives 0.
int GetNotorietyHue(const CMobile* mobile);

// A row of the mount table: the mount item graphic, the body drawn and how far it raises the rider.
struct MountRow {
    uint16_t graphic;
    uint16_t body;
    int8_t raise;
};
// The row of a mount graphic, or null when the table has none.
const MountRow* FindMountRow(int graphic);
// The graphic that stands for a mount body a .def remap gave (200 -> 16031, ..., other -> 16038).
int GetMountGraphicForBody(int body);
