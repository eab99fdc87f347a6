#include "world/world_stand_in.h"

#include "app/utilities.h"

namespace {

CPlayerMobile* g_player = nullptr;
CWorldObject* g_selectedTarget = nullptr;
bool g_previewExists = false;
bool g_previewActive = false;
int g_previewRemovals = 0;

} // namespace

CWorldObject::CWorldObject()
    : m_guard(kLivenessGuard)
{
    RegisterLiveObject(this);
}

CWorldObject::~CWorldObject()
{
    if (g_selectedTarget == this)
        g_selectedTarget = nullptr;
    if (g_player == this)
        g_player = nullptr;
    UnregisterLiveObject(this);
    m_guard = 0;
}

CPlayerMobile* GetPlayerMobile() { return g_player; }
void SetPlayerMobile(CPlayerMobile* player) { g_player = player; }

void SetSelectedTarget(CWorldObject* object) { g_selectedTarget = object; }
CWorldObject* GetSelectedTarget() { return g_selectedTarget; }
void ClearSelectedTarget() { g_selectedTarget = nullptr; }
void ClearTargetLists() { g_selectedTarget = nullptr; }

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
    g_previewRemovals = 0;
}

bool CMultiTargetPreview::ExistsForTest() { return g_previewExists; }

void RemoveMultiPreviewItems() { ++g_previewRemovals; }
int GetRemovedPreviewItemPassesForTest() { return g_previewRemovals; }

void ResetWalkState() { }

void ResetUpdateRange()
{
    if (g_player)
        g_player->ResetUpdateRange();
}
