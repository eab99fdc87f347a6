#pragma once
// Scenes for the world-drawing tests and benchmarks: an install folder with the demo art and a small
// facet-0 map given by the caller, loaded as start-up loads it, the player standing in it with the
// view centred on him, and helpers to put items and mobiles about and to draw the view.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/map_writer.h"
#include "testkit/imagekit/imagekit.h"

class CDynamicItem;
class CMobile;
class CPlayerMobile;

namespace scenekit {

// The map file holds the first eight block columns (x 0 to 63) at the facet's full height.
constexpr int kSceneMapWidth = 64;
constexpr int kSceneMapHeight = 4096;

class Scene {
public:
    // Writes the demo art and the map the caller builds (grass at z 0 to start with), maps the
    // files and loads the tables, hues, light images and mobile types as start-up does.
    // `extraFiles` writes more files (or replaces the demo's) before anything is loaded.
    explicit Scene(const std::function<void(datakit::FacetMapBuilder&)>& buildMap = {},
        const std::function<void(const datakit::InstallFolder&)>& extraFiles = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    CPlayerMobile* Player() const { return player_; }
    // Puts the player at (x, y, z) facing a direction and centres a width x height view on him:
    // the land and statics round him are loaded and the scroll position keeps his feet in the
    // middle; the roof cut follows him.
    void StandAt(int x, int y, int z, int facing, int width, int height);

    // A server item on the ground.
    CDynamicItem* AddItem(uint16_t graphic, int x, int y, int z, uint16_t hue = 0, uint16_t amount = 1);
    // A mobile facing a direction, wearing (graphic, hue) items in their tile-data layers.
    CMobile* AddMobile(int body, int x, int y, int z, int facing,
        std::initializer_list<std::pair<uint16_t, uint16_t>> worn = {}, uint16_t hue = 0);
    // Dresses a mobile (or the player) in more items.
    void Dress(CMobile* mobile, std::initializer_list<std::pair<uint16_t, uint16_t>> worn);

    // The view drawn whole into a fresh picture, lit when `lit` is set.
    imagekit::Image16 Draw(bool lit = false) const;
    // Draws one rectangle of the view into a picture (the render target is pointed at it).
    void DrawRect(imagekit::Image16& image, const platform::SurfaceRect& rect, bool lit) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The scene's install folder, for a test that changes a file after start-up.
    const datakit::InstallFolder& Folder() const { return folder_; }

private:
    datakit::TempInstallFolder folder_;
    CPlayerMobile* player_ = nullptr;
    uint32_t nextSerial_ = 0x40001000;
    uint32_t nextMobileSerial_ = 0x2000;
    int width_ = 320;
    int height_ = 240;
};

} // namespace scenekit
