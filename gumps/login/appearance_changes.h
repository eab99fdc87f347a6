#pragma once
// What the character creation and the race change windows do alike with the controls both have:
// the skin, hair and facial hair colour rows, their hue grids and the two style fields. Each window
// keeps them, and the values they set, in fields of the same names.

#include <functional>

#include "gumps/login/char_creation_gump.h"
#include "gumps/login/hue_control.h"

// A colour row shows its hue grid (the facial hair's only for a male human), a hue grid gives its
// hue and a style field its style. False for any other child.
template <typename Window>
bool TakeAppearanceChange(Window& window, CGump* child, bool maleHuman, const std::function<bool(int row)>& hairAllowed)
{
    using W = Window;
    const auto& hues = window.hueControls;
    if (child == window.colourRows[W::kHairRow]) {
        ShowHueControl(hues[window.race == 0 ? W::kHumanHair : W::kElvenHair]);
    } else if (child == window.colourRows[W::kFacialHairRow]) {
        if (maleHuman)
            ShowHueControl(hues[W::kFacialHair]);
    } else if (child == window.colourRows[W::kSkinRow]) {
        ShowHueControl(hues[window.race == 0 ? W::kHumanSkin : W::kElvenSkin]);
    } else if (child == hues[W::kHumanSkin] || child == hues[W::kElvenSkin]) {
        window.skinHue = static_cast<CHueControl*>(child)->value;
    } else if (child == hues[W::kHumanHair] || child == hues[W::kElvenHair]) {
        window.hairHue = static_cast<CHueControl*>(child)->value;
    } else if (child == hues[W::kFacialHair]) {
        window.facialHairHue = hues[W::kFacialHair]->value;
    } else if (child == window.hairField) {
        TakeHairStyle(window.hairField, window.race, hairAllowed, window.hairRow, window.hairItem);
    } else if (child == window.facialHairField) {
        TakeFacialHairStyle(window.facialHairField, window.facialHairRow, window.facialHairItem);
    } else {
        return false;
    }
    return true;
}

// An activated style field opens its list: the hair styles `hairAllowed` offers, or the facial hair
// styles (for a male human only) at the window's own offset and width.
template <typename Window>
void OpenAppearanceStyleList(Window& window, CGump* child, bool maleHuman,
    const std::function<bool(int row)>& hairAllowed, int facialXOffset, int facialWidth)
{
    if (child == window.hairField)
        OpenHairStyleList(window.hairField, window.race, hairAllowed);
    else if (child == window.facialHairField && maleHuman)
        OpenFacialHairStyleList(window.facialHairField, facialXOffset, facialWidth);
}
