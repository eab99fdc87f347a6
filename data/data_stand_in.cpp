#include "data/data_stand_in.h"

void ResetMapBlockWindow() { }

// The object store is not built yet; nothing but the player exists to delete.
void DeleteWorldObjectsExceptPlayer() { }
