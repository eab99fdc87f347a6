#include "render/lighting.h"

#include <array>
#include <cstddef>

#include "render/world_object.h"

int32_t GlobalLightLevel = 0;
int32_t PersonalLightLevel = 0;

void InvalidateObjectLight(const CWorldObject* object)
{
    // FIXME: the light image's own size comes with the light pass; until then the object's own
    // rectangle stands in for it, which is always inside the light's area.
    InvalidateWorldObject(object);
}

const uint8_t* DarkeningTable()
{
    static const std::array<uint8_t, 32 * 32> table = [] {
        std::array<uint8_t, 32 * 32> t {};
        for (int d = 0; d < 32; ++d)
            for (int c = 0; c < 32; ++c)
                t[static_cast<std::size_t>(d * 32 + c)] = static_cast<uint8_t>((32 * c - d * c) / 32);
        return t;
    }();
    return table.data();
}
