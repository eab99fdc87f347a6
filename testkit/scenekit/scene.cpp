/*
 * Writes a throwaway install folder, loads it into the process-wide tables and draws the world it
 * describes into a picture in memory. The constructor writes files first and loads second, and the
 * destructor empties that shared state, so two scenes must not be alive at once. StandAt comes
 * before adding objects and drawing, because it loads the surroundings and sets the scroll
 * position. Drawing goes through one global render target, which is set for the call and cleared
 * after it.
 */
#include "testkit/scenekit/scene.h"

#include "app/client_wiring.h"
#include "app/file_manager.h"
#include "app/report.h"
#include "app/utilities.h"
#include "data/anim_data.h"
#include "data/art_access.h"
#include "data/body_conversion.h"
#include "data/data_files.h"
#include "data/def_table.h"
#include "data/hues.h"
#include "data/light_files.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/mob_types.h"
#include "data/tile_data.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "render/render_target.h"
#include "render/world_pass.h"
#include "testkit/worldkit/world_env.h"
#include "world/movement/walk_queue.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace scenekit {

Scene::Scene(const std::function<void(datakit::FacetMapBuilder&)>& buildMap,
    const std::function<void(const datakit::InstallFolder&)>& extraFiles)
{
    SetReportEcho(false);
    datakit::WriteRequiredFiles(folder_);
    datakit::demo::WriteDemoArtFiles(folder_);
    datakit::FacetMapBuilder map(kSceneMapWidth, kSceneMapHeight, datakit::demo::kGrass, 0);
    if (buildMap)
        buildMap(map);
    map.Write(folder_, 0);
    if (extraFiles)
        extraFiles(folder_);

    worldkit::StartWorldIn(folder_.Path(), true);
    GetWalkState() = WalkState {};
    LoadHues();
    LoadBodyConversion();
    LoadEquipConversion();
    GetDefTableSet().Load();
    LoadAnimData();
    LoadLightFiles();
    GetBodyTypeTable().Load();
    GlobalLightLevel = 0;
    PersonalLightLevel = 0;
    // Serial 0x100 lies below both counters, 0x2000 for mobiles and 0x40001000 for items, so later
    // objects cannot take it.
    player_ = new CPlayerMobile(0x100, datakit::demo::kHumanBody, 0);
}

Scene::~Scene()
{
    // Objects go first, while the tables, art and map they may refer to are still loaded.
    worldkit::DestroyAllWorldObjects();
    GetArtCache()->Clear();
    GetBodyTypeTable().Clear();
    GetDefTableSet().Clear();
    GetBodyConvTable().Clear();
    GetEquipConvTable().Clear();
    CloseLightFiles();
    FreeAnimData();
    FreeTileData();
    LoadHuesFromBytes({});
    ResetDataFilesForTest();
    ShutdownFileManager();
    ResetMapStateForTest();
    ResetMapViewStateForTest();
    GetWalkState() = WalkState {};
    GlobalLightLevel = 0;
    PersonalLightLevel = 0;
}

void Scene::StandAt(int x, int y, int z, int facing, int width, int height)
{
    width_ = width;
    height_ = height;
    player_->m_direction = static_cast<uint8_t>(facing);
    player_->MoveTo(x, y, z);
    SetViewCenter(x, y, z, 0);
    player_->m_drawZ = z;
    WorldDrawGrid& grid = GetWorldDrawGrid();
    // One tile is 22 pixels on each screen axis and one z unit lifts by 4. At (10, 10, 5) in a 320
    // x 240 view, scrollY is 440 - 20 + 20 - 120 = 320.
    grid.scrollX = (x - y + GetDrawFacetWidth()) * 22 + 1 - width / 2;
    grid.scrollY = (x + y) * 22 - 4 * z + 20 - height / 2;
    // Everything was filed before the scroll position was known: file it again.
    player_->PlaceInGrid();
    UpdateRoofCut();
}

CDynamicItem* Scene::AddItem(uint16_t graphic, int x, int y, int z, uint16_t hue, uint16_t amount)
{
    CDynamicItem* item = CreateServerObject(nextSerial_++, graphic, 0);
    item->m_amount = amount;
    item->SetHue(hue);
    item->PlaceAt(x, y, z);
    return item;
}

CMobile* Scene::AddMobile(
    int body, int x, int y, int z, int facing, std::initializer_list<std::pair<uint16_t, uint16_t>> worn, uint16_t hue)
{
    auto* mobile = new CMobile(nextMobileSerial_++, body, 0);
    mobile->m_direction = static_cast<uint8_t>(facing);
    mobile->m_hue = hue;
    mobile->m_drawZ = z;
    mobile->PlaceAt(x, y, z);
    Dress(mobile, worn);
    return mobile;
}

void Scene::Dress(CMobile* mobile, std::initializer_list<std::pair<uint16_t, uint16_t>> worn)
{
    for (const auto& [graphic, hue] : worn) {
        CDynamicItem* item = CreateServerObject(nextSerial_++, graphic, 0, true);
        item->SetHue(hue);
        const StaticTileData* tile = GetStaticTileData(graphic);
        // The tile data's quality is the layer worn on; a graphic without tile data goes to layer
        // 0.
        item->AttachToLayer(mobile, tile ? tile->quality : 0);
    }
    // Files a mobile already in the world again, now that its items are attached.
    if (mobile->m_placed)
        mobile->PlaceInGrid();
}

imagekit::Image16 Scene::Draw(bool lit) const
{
    imagekit::Image16 image(width_, height_, 0);
    DrawRect(image, { 0, 0, width_, height_ }, lit);
    return image;
}

void Scene::DrawRect(imagekit::Image16& image, const platform::SurfaceRect& rect, bool lit) const
{
    SetRenderTarget(image.View());
    DrawWorldInRect(rect);
    if (lit)
        ApplyLightingPass(rect);
    // The target must not keep pointing into the caller's image, which may be gone before the next
    // draw.
    SetRenderTarget(RenderTarget {});
}

} // namespace scenekit
