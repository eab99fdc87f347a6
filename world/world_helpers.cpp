/*
 * Gathers small services of the world model that mostly do not depend on each other. The timing
 * table is filled from animinfo.mul and read per body; art from the server is checked, written to
 * the art files and then redrawn where it shows. The game view size, the animation file set and
 * the death fade are plain values kept here for other code. Creating the world view and changing
 * the view size both end by recreating the back buffer.
 */
#include "world/world_helpers.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/file_manager.h"
#include "app/hook_trace.h"
#include "app/options.h"
#include "app/report.h"
#include "data/art_access.h"
#include "data/data_files.h"
#include "data/tile_data.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/character/status_gump.h"
#include "platform/message_box.h"
#include "render/animated_objects.h"
#include "render/dirty_rects.h"
#include "render/draw_grid.h"
#include "world/world_objects.h"

namespace {
AnimTiming g_timing[kAnimTimingBodies];
int g_gameWidth = 640;
int g_gameHeight = 480;
uint8_t g_animationFileSet = 0;
int g_deathFade = 0;

// Fixed record size for ids below 0x4000; their size is not read from the data.
constexpr int kLandArtBytes = 2048;
// No static art record comes near this; a larger size is a broken message.
constexpr int64_t kLargestArtRecord = 4 * 1024 * 1024;
} // namespace

// ---- Animation timing ----

const AnimTiming& GetAnimTiming(int body) { return g_timing[body >= 0 && body < kAnimTimingBodies ? body : 50]; }

void ResetAnimInfoForTest()
{
    for (AnimTiming& entry : g_timing)
        entry = AnimTiming {};
}

void LoadAnimInfoFromBytes(const uint8_t* data, size_t size)
{
    // Starting from the defaults lets skipped pairs, and null data, simply keep {4, 2}.
    ResetAnimInfoForTest();
    if (!data)
        return;
    bool replaced = false;
    for (int body = 0; body < kAnimTimingBodies; ++body) {
        const size_t at = static_cast<size_t>(body) * 2;
        // Bytes past the end of a short file read as 0 and so fall under the check below.
        const int8_t walk = at < size ? static_cast<int8_t>(data[at]) : 0;
        const int8_t run = at + 1 < size ? static_cast<int8_t>(data[at + 1]) : 0;
        // One 0 rejects the whole pair: {5, 0} becomes {4, 2}, not {5, 2}.
        if (walk == 0 || run == 0) {
            replaced = true;
            continue; // keeps {4, 2}
        }
        g_timing[body] = { walk, run };
    }
    if (replaced)
        platform::ShowPlainMessageBox("Your \"animinfo.mul\" file is corrupted!\nYou will need to recopy it from the "
                                      "original CD.\n\nDefaulting settings temporarily...",
            "File Error");
}

void LoadAnimInfo()
{
    FILE* file = FileManager::Open("animinfo.mul", "rb");
    if (!file) {
        // A file that cannot be opened gives the defaults without the warning box.
        LoadAnimInfoFromBytes(nullptr, 0);
        return;
    }
    std::vector<uint8_t> bytes(kAnimTimingBodies * 2);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    LoadAnimInfoFromBytes(bytes.data(), got);
}

// ---- Server art ----

void StoreServerArtTile(std::span<const uint8_t> data, int artId, int marker, int extra)
{
    if (artId < 0 || artId > 65535)
        return;
    // Only an edit server may rewrite the art files; a game server never does.
    if (!GetOptions().hasEditServer) {
        ReportError("StoreServerArtTile: art %d refused, no edit server is configured\n", artId);
        return;
    }
    if (marker == -1) {
        WriteDataFileRecord(kFileArtIdx, kFileArt, artId, extra, nullptr, 0);
    } else {
        int64_t size = kLandArtBytes;
        // From 0x4000 up the size comes from the record's own header: 8 bytes, 2 for each row, and
        // the extra bytes. With 44 rows and 1000 extra bytes that is 8 + 88 + 1000 = 1096.
        if (artId >= 0x4000) {
            if (data.size() < 8) {
                ReportError("StoreServerArtTile: art %d has no header\n", artId);
                return;
            }
            const uint32_t rows = data[6] | (data[7] << 8);
            const uint32_t extraBytes
                = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
            // Summed in 64 bits, since the 32-bit extra count alone can exceed what an int32_t
            // holds.
            size = 8 + 2 * static_cast<int64_t>(rows) + extraBytes;
        }
        // Never more bytes than the message holds.
        if (size > static_cast<int64_t>(data.size()) || size > kLargestArtRecord) {
            ReportError("StoreServerArtTile: art %d needs %lld bytes, the message holds %zu\n", artId,
                static_cast<long long>(size), data.size());
            return;
        }
        // The limit checked above keeps the size within int32_t.
        WriteDataFileRecord(kFileArtIdx, kFileArt, artId, extra, data.data(), static_cast<int32_t>(size));
    }
    // Reached after emptying a record as well, so both kinds of change are redrawn. The grid knows
    // static graphics without the 0x4000 offset.
    if (artId < 0x4000)
        InvalidateLandTilesOfTexture(static_cast<uint16_t>(artId));
    else
        ReplaceGraphicInGrid(static_cast<uint16_t>(artId - 0x4000));
}

const ArtEntry* GetArtWithFallback(int id)
{
    auto lookup = [](int artId) -> const ArtEntry* {
        return artId < 0x4000 ? GetArtCache()->GetLandArtEntry(artId)
                              : GetArtCache()->GetStaticArtEntry(artId - 0x4000);
    };
    if (const ArtEntry* entry = lookup(id & 0x7FFF))
        return entry;
    // Id 0 lies below 0x4000, so a missing static also falls back to land art. This result is
    // returned unchecked.
    return lookup(0);
}

// ---- The world view and the game view size ----

void CreateWorldViewGump()
{
    // A second call keeps the existing view and only recreates the back buffer.
    if (!GetWorldViewGump()) {
        auto* view = new CMapGump();
        view->AddToParent(nullptr, 0);
        SetWorldViewGump(view);
    }
    RecreateBackBufferDC();
}

void TickAnimations()
{
    TraceHook("TickAnimations");
    TickAnimatedObjects();
}

int GetGameWindowWidth() { return g_gameWidth; }
int GetGameWindowHeight() { return g_gameHeight; }
int GetGameWindowHalfWidth() { return g_gameWidth / 2; }
int GetGameWindowHalfHeight() { return g_gameHeight / 2; }

void SetGameWindowSize(int width, int height)
{
    const bool large = width == 800 && height == 600;
    g_gameWidth = large ? 800 : 640;
    g_gameHeight = large ? 600 : 480;
    RecreateBackBufferDC();
}

void SetAnimationFileSet(uint8_t set)
{
    g_animationFileSet = set;
    SetPendingAnimationSet(set);
}

uint8_t GetAnimationFileSet() { return g_animationFileSet; }

// ---- Lookups ----

int DirectionAngle(int x1, int y1, int x2, int y2)
{
    // The angle is 0 to the right and y grows downwards, so adding 64 puts 0 straight up. Right
    // gives 0 + 64 = 64; up and to the left gives -96 + 64 = -32, which becomes 224.
    const float radians = std::atan2(static_cast<float>(y2 - y1), static_cast<float>(x2 - x1));
    // Up and to the left the sum is negative; callers keep the low 8 bits, so it is taken modulo 256.
    return ((RadiansToAngle256(radians) + 64) % 256 + 256) % 256;
}

int GetItemAnimId(const CStaticItem* object)
{
    if (!object)
        return -1;
    const StaticTileData* record = LookupStaticTileData(object->m_graphic);
    // A graphic without a tile data record gives 0, which keeps it apart from the -1 for no
    // object.
    return record ? record->animation : 0;
}

void CDynamicItem::RefreshStatusGumps(int flagType)
{
    if (flagType != 1 && flagType != 2)
        return;
    // Goes through the whole list, as more than one status gump may carry this serial. The next
    // link is read after Redraw, so Redraw must not delete the gump.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsStatusGump() && gump->ownerSerial == GetSerial())
            static_cast<CStatusGump*>(gump)->Redraw(0, 0, 0, 0);
}

// ---- Death screen ----

int& DeathFadeCounter() { return g_deathFade; }
// Any value other than 0 marks a running fade, so the count begins at 1.
void StartDeathScreen() { g_deathFade = 1; }
