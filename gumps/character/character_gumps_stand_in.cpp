#include "gumps/character/character_gumps_stand_in.h"

void EndItemPropertiesHover() { }
