/*
 * Works out which animation index entry and which frame show a body, from its action, facing and
 * movement. GetAnimationIndex sends the body through the def and conversion tables, takes an
 * automatic action or the caller's, fits it to the body's type and flags, and lets
 * GetAnimEntryIndex compute the entry. Corpses take a shorter path through the same helpers. Both
 * paths select the animation file set as a side effect, so an index belongs with the set chosen in
 * the same call.
 */
#include "render/anim_index.h"

#include <algorithm>
#include <iterator>

#include "app/shared_random.h"
#include "data/body_conversion.h"
#include "data/def_table.h"
#include "data/mob_types.h"
#include "world/movement/walk_queue.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

// Eight facings share five stored directions: 0 and 6, 1 and 5, and 2 and 4 use the same one,
// while 3 and 7 have their own. IsFacingMirrored picks out 0, 1 and 2 as the flipped half of each
// pair.
constexpr int kStoredDirection[8] = { 3, 2, 1, 0, 1, 2, 3, 4 };

// Describes how one layout numbers its entries: bodies from firstBody on take perBody entries
// each, starting at base. perBody is five directions times the number of actions, so 110, 65 and
// 175 stand for 22, 13 and 35 actions. The ranges join up: 200 * 110 = 22000, and 22000 + 200 * 65
// = 35000.
struct LayoutRow {
    int base;
    int perBody;
    int firstBody;
};
// Indexed by the numeric value of AnimLayout, so the rows must keep the order of that enum.
constexpr LayoutRow kLayouts[3] = { { 0, 110, 0 }, { 22000, 65, 200 }, { 35000, 175, 400 } };

constexpr int kTwoHanded[]
    = { 611, 612, 613, 614, 615, 616, 617, 621, 624, 626, 628, 634, 636, 639, 641, 646, 648, 649, 651 };
constexpr int kUnarmed[] = { 576, 577, 578, 579, 580, 581, 582, 992, 993 };

bool IsTwoHanded(int animId)
{
    // The bounds are the first and last ids of the list and spare other ids the search. An id
    // added outside them would not be found until they are widened; the same goes for IsUnarmed.
    return animId >= 611 && animId <= 651
        && std::find(std::begin(kTwoHanded), std::end(kTwoHanded), animId) != std::end(kTwoHanded);
}

bool IsUnarmed(int animId)
{
    return animId >= 576 && animId <= 993
        && std::find(std::begin(kUnarmed), std::end(kUnarmed), animId) != std::end(kUnarmed);
}

struct MountBody {
    uint16_t graphic;
    uint16_t body;
};
constexpr MountBody kMountBodies[] = { { 16016, 276 }, { 16017, 277 }, { 16018, 284 }, { 16020, 243 }, { 16021, 169 },
    { 16023, 195 }, { 16024, 194 }, { 16026, 193 }, { 16027, 192 }, { 16028, 191 }, { 16029, 192 }, { 16030, 190 },
    { 16032, 226 }, { 16033, 228 }, { 16034, 204 }, { 16035, 210 }, { 16036, 218 }, { 16037, 219 }, { 16038, 220 },
    { 16039, 116 }, { 16040, 117 }, { 16041, 114 }, { 16042, 115 }, { 16043, 170 }, { 16044, 171 }, { 16045, 132 },
    { 16047, 120 }, { 16048, 121 }, { 16049, 119 }, { 16050, 118 }, { 16051, 144 }, { 16052, 122 }, { 16053, 177 },
    { 16054, 178 }, { 16055, 179 }, { 16056, 188 }, { 16058, 187 }, { 16059, 793 }, { 16060, 791 }, { 16061, 794 },
    { 16062, 799 }, { 16069, 213 } };

// Action conversions between body types, for actions 0..21; later actions take the last entry.
constexpr int kMonsterToHuman[23]
    = { 0, 4, 21, 22, 9, 11, 13, 18, 19, 9, 20, 4, 16, 17, 16, 30, 30, 5, 6, 1, 4, 20, 4 };
constexpr int kMonsterToAnimal[23] = { 0, 2, 8, 12, 5, 6, 5, 5, 5, 5, 7, 3, 5, 5, 5, 2, 2, 9, 10, 1, 2, 7, 2 };
constexpr int kMonsterToSea[23] = { 0, 2, 8, 8, 5, 6, 5, 5, 5, 5, 7, 2, 5, 5, 5, 2, 2, 3, 4, 1, 2, 7, 2 };
constexpr int kAnimalToMonster[23] = { 0, 19, 1, 11, 1, 4, 5, 10, 2, 17, 18, 10, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };

// The clamp keeps the index inside the table: a negative action takes entry 0, and 22 or more
// takes entry 22.
int Convert(const int (&column)[23], int action) { return column[std::clamp(action, 0, 22)]; }

const CDefTable* Table(int position) { return GetDefTableSet().Get(position); }

// The table's alternative when it lists the id; `remapped` tells whether it did.
int ThroughDef(int position, int id, bool* remapped = nullptr)
{
    const CDefTable* table = Table(position);
    if (!table || !table->Remaps(id))
        return id;
    // Written only when the id is listed, so the caller has to start the flag as false.
    if (remapped)
        *remapped = true;
    return table->PickAlternative(id, 0);
}

int LayerAnimId(const CMobile* mobile, int layer)
{
    const CDynamicItem* item = mobile ? mobile->GetLayer(layer) : nullptr;
    // -1 is in neither id list, so a missing mobile or an empty layer counts as no weapon.
    return item ? GetItemAnimId(item) : -1;
}

// The defaults stand wherever ChooseAutomatic sets nothing else. A divisor of 1 means a still
// pose, for which GetAnimationIndex uses frame 0.
struct AutomaticChoice {
    AnimLayout layout = AnimLayout::People;
    int action = 2;
    int divisor = 10;
};

// Step 4: layout, automatic action and frame divisor by the body's type and the mobile's state.
AutomaticChoice ChooseAutomatic(int body, int type, bool running, const CMobile* mobile)
{
    const CMobTypeTable& types = GetBodyTypeTable();
    const bool standing = mobile && IsMobileStanding(*mobile);
    AutomaticChoice c;
    auto lowAnimal = [&] {
        c.layout = AnimLayout::Low;
        if (standing) {
            c.action = 2;
            c.divisor = 1;
        } else if (running) {
            c.action = 1;
            c.divisor = 5;
        } else {
            c.action = 0;
            c.divisor = 5;
        }
    };
    if (type == kMobSeaMonster) {
        c.layout = AnimLayout::High;
        if (standing) {
            c.action = 2;
            c.divisor = 1;
        } else {
            c.action = running ? 1 : 0;
        }
        return c;
    }
    // An animal with flag 0x20 is passed over here and follows the monster rules below.
    if (type == kMobAnimal && !types.HasFlag0x20(body)) {
        lowAnimal();
        return c;
    }
    if (type == kMobMonster || type == kMobAnimal) {
        // Such a body gets action 0 and the default divisor whether it stands, walks or runs.
        if (types.HasFlag0x400(body)) {
            c.layout = AnimLayout::People;
            c.action = 0;
            return c;
        }
        c.layout = AnimLayout::High;
        if (types.HasFlag0x40(body)) {
            // Replaces the High layout set just above with Low, along with the action and the
            // divisor.
            lowAnimal();
        } else if (standing) {
            c.action = types.HasFlag0x04(body) ? 8 : 1;
            c.divisor = types.HasFlag0x04(body) ? 6 : 1;
        } else if (running) {
            c.action = types.HasFlag0x08(body) ? 19 : 0;
        } else {
            c.action = 0;
        }
        return c;
    }
    // People: humans, equipment and anything else.
    const bool mounted = mobile && types.IsHuman(mobile->m_graphic) && mobile->GetLayer(kMountLayer);
    const CDynamicItem* held = mobile ? mobile->GetLayer(2) : nullptr;
    // The comparison with body makes this true only when the body being looked up is the held
    // light itself, not its bearer. While the bearer stands in a pose with divisor 1, the light
    // gets 7 or 10 and keeps cycling.
    const bool holdsLight = held && (held->GetTileFlags() & kTileFlagGivesLight) && GetItemAnimId(held) == body;
    // A missing or dead mobile counts as peaceful, whatever its war mode.
    const bool peaceful = !mobile || !mobile->m_warMode || mobile->IsDead();
    // A held item outside the unarmed list changes the walk and the run; one in it does not.
    const bool armed = held && !IsUnarmed(GetItemAnimId(held));
    if (standing) {
        if (mounted) {
            c.action = holdsLight ? 28 : 25;
            c.divisor = holdsLight ? 7 : 1;
        } else if (peaceful) {
            if (holdsLight) {
                c.action = 0;
            } else {
                c.action = 4;
                c.divisor = 1;
            }
        } else if (holdsLight) {
            c.action = 2;
        } else {
            c.action = IsTwoHanded(LayerAnimId(mobile, 1)) || IsTwoHanded(LayerAnimId(mobile, 2)) ? 8 : 7;
            c.divisor = 1;
        }
    } else if (mounted) {
        c.action = running ? 24 : 23;
        c.divisor = 5;
    } else if (running) {
        c.action = armed ? 3 : 2;
    } else if (peaceful) {
        c.action = armed ? 1 : 0;
    } else {
        c.action = 15;
    }
    return c;
}

// Steps 9 and 10: the body's flags adjust the action.
int AdjustByFlags(int body, int action)
{
    const CMobTypeTable& types = GetBodyTypeTable();
    if (types.HasFlag0x80(body) && action == 4)
        action = 5;
    // Only the first of 0x200, 0x100, 0x01 and 0x400 that is set takes effect. Flag 0x20, or
    // failing that 0x40, then works on the result: action 8 becomes 2 under 0x20 alone, but with
    // 0x200 as well it becomes 4 first and then 1.
    if (types.HasFlag0x200(body)) {
        if (action >= 7 && action <= 16)
            action = 4;
        else if (action == 19)
            action = 0;
        else if (action > 19)
            action = 1;
    } else if (types.HasFlag0x100(body)) {
        if (action == 10 || action == 15 || action == 16)
            action = 1;
        else if (action == 11)
            action = 17;
    } else if (types.HasFlag0x01(body)) {
        if (action == 21)
            action = 10;
    } else if (types.HasFlag0x400(body)) {
        // Action 11 goes to 3 here, where the table alone would give 4.
        action = action == 11 ? 3 : Convert(kMonsterToHuman, action);
    }
    if (types.HasFlag0x20(body)) {
        switch (action) {
        case 0:
            return 0;
        case 1:
            return 19;
        case 5:
        case 6:
            if (types.HasFlag0x02(body))
                return 4;
            // This advances the shared random sequence, and repeated calls with the same input can
            // give different actions.
            return NextSharedRandom() % 2 == 0 ? 6 : 5;
        case 8:
            return 2;
        case 9:
            return 17;
        case 10:
            return types.HasFlag0x02(body) ? 17 : 18;
        case 12:
            return 3;
        default:
            return 1;
        }
    }
    if (types.HasFlag0x40(body))
        return Convert(kMonsterToAnimal, action);
    return action;
}

} // namespace

int GetStoredDirection(int facing) { return kStoredDirection[facing & 7]; }

int ConvertBodyAndSelectSet(int body)
{
    int set = 0;
    int converted = body;
    if (body >= 0 && body < kBodyConvBodies) {
        // The first usable set that has a conversion wins, so lower set numbers take precedence.
        // Without one the body keeps its number and belongs to set 0.
        for (int n = 1; n <= kBodyConvSets; ++n) {
            const int to = GetBodyConvTable().Get(body, n);
            if (to != -1 && BodyConvTable::IsSetUsable(n)) {
                converted = to;
                set = n;
                break;
            }
        }
    }
    // Done for set 0 as well, so the set of the body looked up before does not carry over.
    SetAnimationFileSet(static_cast<uint8_t>(set));
    return converted;
}

bool IsFacingMirrored(int facing) { return (facing & 7) <= 2; }

int GetAnimEntryIndex(AnimLayout layout, int convertedBody, int action, int facing)
{
    const LayoutRow& row = kLayouts[static_cast<int>(layout)];
    const int group = convertedBody - row.firstBody;
    // A body below its layout's first body would reach into the layout before it, or below 0.
    if (group < 0 || action < 0 || action > 34)
        return kNoAnimIndex;
    // In the row with base 22000, body 201 with action 2 and facing 4 gives 22000 + 1 * 65 + 2 * 5
    // + 1 = 22076.
    return row.base + group * row.perBody + action * 5 + GetStoredDirection(facing);
}

bool IsMobileStanding(const CMobile& mobile)
{
    // For the player a pending step decides, not the counters used for other mobiles.
    if (mobile.IsPlayer())
        return !IsPlayerStepPending();
    return mobile.m_moveCount == 0 && mobile.m_stepCountdown == 0;
}

// A negative serverFrame asks for the automatic action, cycled by frameCounter and written back
// through actionWord. Otherwise the action is the word plus actionOffset, and serverFrame is the
// frame. actionWord may be null, but outIndex and outFrame are always written. The result is the
// converted body number, or 0 for body 0.
int GetAnimationIndex(int body, int facing, int frameCounter, int serverFrame, int* actionWord, int actionOffset,
    bool running, const CMobile* mobile, int* outIndex, int* outFrame)
{
    int localAction = 0;
    if (!actionWord)
        actionWord = &localAction;
    if (body == 0) {
        *outIndex = 0;
        *outFrame = 0;
        return 0;
    }
    const CMobTypeTable& types = GetBodyTypeTable();
    // Read before the def table can replace the body, since a change of type decides below whether
    // the action is converted.
    const int originalType = types.GetType(body);
    body = ThroughDef(CDefTableSet::kBody, body);
    const int type = types.GetType(body);
    const bool typeChanged = type != originalType;
    const int converted = ConvertBodyAndSelectSet(body);

    const AutomaticChoice choice = ChooseAutomatic(body, type, running, mobile);
    int action;
    int frame;
    if (serverFrame < 0) {
        action = choice.action;
        // Adding the divisor keeps the frame from going negative: with divisor 10 a counter of 23
        // gives 3, and -3 gives 7.
        frame = choice.divisor == 1 ? 0 : (frameCounter % choice.divisor + choice.divisor) % choice.divisor;
        *actionWord = action;
    } else {
        action = *actionWord + actionOffset;
        frame = serverFrame;
    }

    // This comes before the def tables, so they are asked about the replacement and not about 12.
    if (action == 12 && !types.IsHumanLike(body))
        action = type == kMobMonster ? 4 : (type == kMobSeaMonster || type == kMobAnimal ? 5 : 16);
    bool remapped = false;
    // Each type has its own action table, and the first three fall back to a fixed action when the
    // result is past their limit. The default case has no limit here; actions above 34 are caught
    // at the end.
    switch (type) {
    case kMobMonster:
        action = ThroughDef(CDefTableSet::kAnim3, action, &remapped);
        if (action > 21)
            action = 1;
        break;
    case kMobSeaMonster:
        action = ThroughDef(CDefTableSet::kAnim4, action, &remapped);
        if (action > 8)
            action = 2;
        break;
    case kMobAnimal:
        action = ThroughDef(CDefTableSet::kAnim1, action, &remapped);
        if (action > 12)
            action = 2;
        break;
    default:
        action = ThroughDef(CDefTableSet::kAnim2, action, &remapped);
        break;
    }
    // An action the def table has already replaced is not converted a second time. For a monster
    // turned human, action 2 becomes 21. The caller's word is updated before AdjustByFlags, so it
    // holds the action without the flag changes.
    if (typeChanged && !remapped) {
        if (originalType == kMobMonster && type == kMobHuman)
            action = Convert(kMonsterToHuman, action);
        else if (originalType == kMobMonster && type == kMobAnimal)
            action = Convert(kMonsterToAnimal, action);
        else if (originalType == kMobMonster && type == kMobSeaMonster)
            action = Convert(kMonsterToSea, action);
        else if (originalType == kMobAnimal && type == kMobMonster)
            action = Convert(kAnimalToMonster, action);
        *actionWord = action;
    }
    action = AdjustByFlags(body, action);

    // Only the low seven bits count, so 0x85 is action 5. Past 34 the body is shown in action 0,
    // frame 0, instead of getting kNoAnimIndex for the action; -1 masks to 127 and ends up there
    // too.
    if ((action & 0x7F) <= 34) {
        *outIndex = GetAnimEntryIndex(choice.layout, converted, action & 0x7F, facing);
        *outFrame = frame;
    } else {
        *outIndex = GetAnimEntryIndex(choice.layout, converted, 0, facing);
        *outFrame = 0;
    }
    return converted;
}

// Gives a corpse one fixed frame instead of a cycle. Bit 0x80 of facing selects the second of two
// actions: 22 instead of 21, 3 instead of 2, or 12 instead of 8. The direction lookup masks facing
// with 7, so the bit does not disturb it. A sea monster has action 8 either way.
int GetCorpseAnimIndex(int body, int facing, int* outIndex, int* outFrame)
{
    body = ThroughDef(CDefTableSet::kCorpse, body);
    const int converted = ConvertBodyAndSelectSet(body);
    const CMobTypeTable& types = GetBodyTypeTable();
    const int type = types.GetType(body);
    const int d = (facing & 0x80) ? 1 : 0;
    AnimLayout layout = AnimLayout::People;
    int action = 21 + d;
    int frame = 5;
    if (type == kMobSeaMonster) {
        layout = AnimLayout::High;
        action = 8;
    } else if (type == kMobMonster || (type == kMobAnimal && types.HasFlag0x20(body))) {
        // Flag 0x40 is tested before 0x400. A body with only 0x400 matches neither branch and
        // keeps the People values set above.
        if (types.HasFlag0x40(body)) {
            layout = AnimLayout::Low;
            action = 8 + 4 * d;
        } else if (!types.HasFlag0x400(body)) {
            layout = AnimLayout::High;
            action = 2 + d;
            frame = 3;
        }
    } else if (type == kMobAnimal) {
        layout = AnimLayout::Low;
        action = 8 + 4 * d;
    }
    *outIndex = GetAnimEntryIndex(layout, converted, action, facing);
    *outFrame = frame;
    return converted;
}

int GetMountBodyForGraphic(int graphic)
{
    for (const MountBody& row : kMountBodies)
        if (row.graphic == graphic)
            return row.body;
    // No row holds body 200, so this answer means the graphic is not listed.
    return 200;
}

// Accepts exactly what GetMountBodyForGraphic can return: the bodies in kMountBodies and the
// fallback 200. A new body in that table has to be added here too.
bool IsMountableBody(int body)
{
    static constexpr int kSingles[]
        = { 132, 144, 187, 188, 200, 204, 210, 213, 226, 228, 243, 276, 277, 284, 791, 793, 794, 799 };
    if ((body >= 114 && body <= 122) || (body >= 169 && body <= 171) || (body >= 177 && body <= 179)
        || (body >= 190 && body <= 195) || (body >= 218 && body <= 220))
        return true;
    return std::find(std::begin(kSingles), std::end(kSingles), body) != std::end(kSingles);
}

// Passes mode on as the server frame, so a negative mode asks for the automatic action.
// frameNumber may be null here, but animIndex is written without a check.
int AnimationIndexService(int body, int direction, int frameCounter, int mode, int /*reserved*/, int* action,
    int actionOffset, int flag, int* animIndex, int* frameNumber, CMobile* mobile)
{
    int frame = 0;
    const int converted = GetAnimationIndex(
        body, direction, frameCounter, mode, action, actionOffset, flag != 0, mobile, animIndex, &frame);
    if (frameNumber)
        *frameNumber = frame;
    return converted;
}
