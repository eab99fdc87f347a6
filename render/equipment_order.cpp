/*
 * Picks and adjusts the sequences in which worn layers are drawn. World lists are fixed and chosen
 * by facing, while a paperdoll list is copied from one of three bases and then rearranged
 * according to the animation ids of the worn items. Each base list holds layers 1 to 25 exactly
 * once, and every move is a rotation or a swap, so no layer is lost or doubled. Tests on worn
 * items go through null-tolerant lookups. The coverage rules, notoriety hues and mount lookups are
 * separate and leave the lists alone.
 */
#include "render/equipment_order.h"

#include <algorithm>
#include <iterator>

#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

constexpr EquipmentOrder kWorldNorth
    = { 25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 20 };
// Differs from the north list only in layer 2, which goes to the very end.
constexpr EquipmentOrder kWorldSide
    = { 25, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 21, 20, 2 };
constexpr EquipmentOrder kWorldSouthEast
    = { 25, 20, 5, 4, 3, 24, 13, 8, 9, 14, 15, 19, 7, 23, 17, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21 };

constexpr EquipmentOrder kPaperdollDefault
    = { 20, 5, 4, 3, 24, 19, 13, 17, 8, 14, 15, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 9, 25 };
// Layer 19 comes after 15 here instead of before 13 as in the default list.
constexpr EquipmentOrder kPaperdollLongTop
    = { 20, 5, 4, 3, 24, 13, 17, 8, 14, 15, 19, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 9, 25 };
constexpr EquipmentOrder kPaperdollOuterTorso
    = { 20, 13, 5, 4, 3, 24, 17, 8, 14, 15, 19, 7, 23, 22, 12, 10, 11, 16, 18, 6, 1, 2, 21, 9, 25 };

// Layer 13 moved to the place after the mount layer (after layer 20 for the south-east list).
EquipmentOrder WithLayer13Early(EquipmentOrder order)
{
    // The north list becomes 25, 13, 5, ... and the south-east one 25, 20, 13, 5, ...; the
    // parameter is a copy, so the source list stays as it was.
    const int after = order[1] == 20 ? 1 : 0;
    MoveLayerAfter(order, 13, order[static_cast<size_t>(after)]);
    return order;
}

const EquipmentOrder kAlternateNorth = WithLayer13Early(kWorldNorth);
const EquipmentOrder kAlternateSide = WithLayer13Early(kWorldSide);
const EquipmentOrder kAlternateSouthEast = WithLayer13Early(kWorldSouthEast);

const CDynamicItem* Worn(WornItems worn, int layer)
{
    return worn && layer >= 0 && layer < kLayerCount ? worn[layer] : nullptr;
}

int AnimIdOf(WornItems worn, int layer)
{
    const CDynamicItem* item = Worn(worn, layer);
    // An empty layer gives -1, which matches none of the ids tested below, so callers need no
    // separate check for a worn item.
    return item ? GetItemAnimId(item) : -1;
}

int GraphicOf(WornItems worn, int layer)
{
    const CDynamicItem* item = Worn(worn, layer);
    return item ? item->m_graphic : -1;
}

bool IsOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

int IndexOf(const EquipmentOrder& order, int layer)
{
    const auto it = std::find(order.begin(), order.end(), layer);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

// Moves layer a next to layer b, on b's other side.
void MoveAcross(EquipmentOrder& order, int a, int b)
{
    const int ia = IndexOf(order, a);
    const int ib = IndexOf(order, b);
    if (ia < 0 || ib < 0 || ia == ib)
        return;
    // With 5, 4, 3 in the list, moving 4 across 5 gives 4, 5, 3, and moving 4 across 3 gives 5, 3,
    // 4.
    if (ia < ib) {
        MoveLayerAfter(order, a, b);
    } else {
        // Before b: take a out and put it in b's place.
        std::rotate(order.begin() + ib, order.begin() + ia, order.begin() + ia + 1);
    }
}

constexpr MountRow kMountTable[] = { { 16045, 132, 4 }, { 16052, 122, 9 }, { 16056, 188, 7 }, { 16058, 187, 7 },
    { 16059, 793, 9 }, { 16060, 791, -5 }, { 16061, 794, 1 }, { 16062, 799, 1 }, { 16028, 191, 4 }, { 16027, 192, 9 },
    { 16029, 192, 9 }, { 16026, 193, 7 }, { 16023, 195, -5 }, { 16024, 194, 1 }, { 16020, 243, 1 }, { 16021, 169, -5 },
    { 16016, 276, 1 }, { 16017, 277, 0 }, { 16018, 284, 9 }, { 16069, 213, 1 } };

} // namespace

const EquipmentOrder& GetWorldEquipmentOrder(int facing, bool alternate)
{
    // Only the low three bits count, so 11 selects the same list as 3; facings 0, 6 and 7 take the
    // default.
    switch (facing & 7) {
    case 3:
        return alternate ? kAlternateSouthEast : kWorldSouthEast;
    case 1:
    case 2:
    case 4:
    case 5:
        return alternate ? kAlternateSide : kWorldSide;
    default:
        return alternate ? kAlternateNorth : kWorldNorth;
    }
}

bool UsesAlternateEquipmentOrder(WornItems worn)
{
    const int id = AnimIdOf(worn, 13);
    return id >= 921 && id <= 925;
}

void MoveLayerAfter(EquipmentOrder& order, int a, int b)
{
    const int ia = IndexOf(order, a);
    const int ib = IndexOf(order, b);
    if (ia < 0 || ib < 0 || a == b)
        return;
    // Only the entries between the two places shift by one. When a already follows b directly,
    // neither branch runs.
    if (ia < ib)
        std::rotate(order.begin() + ia, order.begin() + ia + 1, order.begin() + ib + 1);
    else if (ia > ib + 1)
        std::rotate(order.begin() + ib + 1, order.begin() + ia, order.begin() + ia + 1);
}

void BuildEquipmentDrawOrder(EquipmentOrder& order, WornItems worn)
{
    const int torso13 = AnimIdOf(worn, 13);
    const int torso19 = AnimIdOf(worn, 19);
    // The base must be chosen first, since the assignment overwrites the whole list. A match here
    // wins even if the layer 13 id is within 921 to 925.
    if (IsOneOf(torso19, { 528, 947, 975, 989 }) || torso13 == 538)
        order = kPaperdollLongTop;
    else if (torso13 >= 921 && torso13 <= 925)
        order = kPaperdollOuterTorso;
    else
        order = kPaperdollDefault;

    const int legs = AnimIdOf(worn, 4);
    if (Worn(worn, 5) && legs == 920)
        MoveAcross(order, 4, 5);
    // All three bases have 4 directly before 3, so the swap turns 5, 4, 3 into 5, 3, 4, whether or
    // not layer 3 is worn.
    if (IsOneOf(legs, { 491, 506, 512 }) && IndexOf(order, 4) < IndexOf(order, 3))
        std::swap(order[static_cast<size_t>(IndexOf(order, 4))], order[static_cast<size_t>(IndexOf(order, 3))]);
    if (Worn(worn, 3) && legs == 996)
        MoveAcross(order, 4, 3);
    // In the default list 17 goes from index 7 to 14, and the entries at 8 to 14 each move down
    // one.
    if (AnimIdOf(worn, 17) == 568)
        MoveLayerAfter(order, 17, 12);
    if (AnimIdOf(worn, 20) == 896)
        MoveLayerAfter(order, 20, 22);
    if (IsOneOf(AnimIdOf(worn, 6), { 425, 513 }) && IsOneOf(AnimIdOf(worn, 10), { 456, 471, 472 }))
        MoveLayerAfter(order, 10, 6);
}

bool IsEquipmentLayerCovered(int layer, WornItems worn)
{
    switch (layer) {
    case 3:
        return GraphicOf(worn, 4) == 5137 || Worn(worn, 24);
    case 4: {
        if (Worn(worn, 24))
            return true;
        if (!IsOneOf(AnimIdOf(worn, 4), { 491, 506, 512 }))
            return false;
        // For these leg ids, layer 23 hides the legs unless its own id is 455 or 484; in that case
        // the layer 23 rule below hides layer 23 instead.
        if (Worn(worn, 23) && !IsOneOf(AnimIdOf(worn, 23), { 455, 484 }))
            return true;
        return Worn(worn, 22) && AnimIdOf(worn, 22) != 553;
    }
    case 6:
    case 11: {
        // Compares the item graphic, not the animation id; an empty layer 22 gives -1 and hides
        // nothing.
        const int robe = GraphicOf(worn, 22);
        return IsOneOf(robe, { 8270, 8271, 12217, 12659 }) || (robe >= 9859 && robe <= 9862);
    }
    case 13:
    case 19:
        return Worn(worn, 22) != nullptr;
    case 17:
        return Worn(worn, 22) && AnimIdOf(worn, 17) == 568;
    case 23:
        return IsOneOf(AnimIdOf(worn, 23), { 455, 484 }) && IsOneOf(AnimIdOf(worn, 4), { 491, 506, 512 });
    default:
        return false;
    }
}

int GetNotorietyHue(const CMobile* mobile)
{
    static constexpr int kHues[9] = { 0, 89, 63, 946, 946, 144, 34, 53, 0 };
    if (!mobile)
        return 0;
    const int notoriety = mobile->GetNotoriety();
    // The range check guards the array index, and an out-of-range value gets the same 0 as entries
    // 0 and 8.
    return notoriety >= 0 && notoriety < 9 ? kHues[notoriety] : 0;
}

const MountRow* FindMountRow(int graphic)
{
    // The rows are not sorted by graphic, hence the linear scan. The result points into the
    // constant table, so it stays valid and must not be freed.
    for (const MountRow& row : kMountTable)
        if (row.graphic == graphic)
            return &row;
    return nullptr;
}

int GetMountGraphicForBody(int body)
{
    // None of the graphics returned here has a row in the mount table, so passing one to
    // FindMountRow gives null.
    switch (body) {
    case 200:
        return 16031;
    case 204:
        return 16034;
    case 210:
        return 16035;
    case 218:
        return 16036;
    case 219:
        return 16037;
    case 226:
        return 16032;
    case 228:
        return 16033;
    default:
        return 16038;
    }
}
