#pragma once
// The demo's animated figures: a man's and a woman's body and the clothes and weapon worn over them, a horse to
// ride and a wolf, drawn from simple 3-D skeletons of capsules for the five stored directions and
// the actions the world draws (standing, walking, running, war stance, dying, riding).

#include <cstdint>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit::demo {

// Bodies and the animation ids of worn items (tile data's animation field).
constexpr int kHumanBody = 400;
// The other bodies the character creation can make: a woman, and the elves, who are drawn as the
// human of their gender (the skin hue tells them apart).
constexpr int kFemaleBody = 401;
constexpr int kElfMaleBody = 605;
constexpr int kElfFemaleBody = 606;
constexpr int kHorseBody = 276; // the mount table's body for mount graphic 16016
constexpr int kWolfBody = 225;
constexpr int kShirtAnim = 700;
constexpr int kPantsAnim = 701;
constexpr int kShoesAnim = 702;
constexpr int kHairAnim = 703;
constexpr int kSwordAnim = 704;
constexpr int kHatAnim = 705;
constexpr int kRobeAnim = 706;
// Drawn on the paperdoll only; the world figure has no backpack.
constexpr int kBackpackAnim = 707;

// What a figure is made of.
enum class FigureKind {
    Human,
    Female,
    Shirt,
    Pants,
    Shoes,
    Hair,
    Sword,
    Hat,
    Robe,
    Horse,
    Wolf,
};

// The animation record of one action of a figure seen from one stored direction (0..4).
Bytes FigureRecord(FigureKind kind, int action, int storedDirection);

// Adds every entry the demo draws to an animation index: the human bodies (the elves sharing theirs)
// and the clothes in the people layout, the horse and the wolf in the low layout. Walking and
// running share their frames.
void AddFigureAnimations(IdxMulPair& anim);

} // namespace datakit::demo
