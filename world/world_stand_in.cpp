#include "world/world_stand_in.h"

#include "app/hook_trace.h"
#include "app/options.h"
#include "render/world_object.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

bool g_previewExists = false;
bool g_previewActive = false;

} // namespace

bool CMultiTargetPreview::Clear()
{
    if (g_previewExists && !g_previewActive)
        return true;
    g_previewExists = false;
    g_previewActive = false;
    return false;
}

void CMultiTargetPreview::SetForTest(bool exists, bool active)
{
    g_previewExists = exists;
    g_previewActive = active;
}

bool CMultiTargetPreview::Exists() { return g_previewExists; }

void RemoveMultiPreviewItems()
{
    WorldLists& lists = GetWorldLists();
    while (CMultiPreviewItem* item = lists.previewHead) {
        // The item's neighbour in its cell is drawn over the space the item leaves.
        InvalidateWorldObject(item->m_prev);
        item->Destroy();
        if (lists.previewHead == item) // never loop on an item that failed to leave the list
            break;
    }
}

void CastSpell(int) { TraceHook("CastSpell"); }
