#include "render/lighting.h"

#include "render/world_object.h"

int32_t GlobalLightLevel = 0;
int32_t PersonalLightLevel = 0;

void InvalidateObjectLight(const CWorldObject* object)
{
    // FIXME: the light image's own size comes with the light pass; until then the object's own
    // rectangle stands in for it, which is always inside the light's area.
    InvalidateWorldObject(object);
}
