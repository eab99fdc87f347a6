// Corpses: the clothes left on a corpse lie inside the rectangle it reports, so the dirty
// rectangles and the pointer tests that use it reach every pixel it draws.

#include <gtest/gtest.h>

#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "testkit/datakit/def_writer.h"
#include "testkit/scenekit/scene.h"
#include "world/world_objects.h"

namespace {

using namespace datakit::demo;

constexpr int kStandInBody = 710; // what body.def draws the hat as
constexpr uint16_t kMarker = Rgb555(2, 30, 30); // a cyan no demo figure or land tile uses

// The hat is remapped to a body whose death pose is a small cyan square high above the anchor,
// well outside the lying body and the hat's own pose.
void RemappedHatFiles(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair anim;
    AddFigureAnimations(anim);
    std::vector<uint16_t> palette(256, kMarker);
    // The death pose is frame 5 of action 21; the entry needs six frames.
    const std::vector<datakit::AnimFrameSpec> frames(6, datakit::SolidAnimFrame(5, 120, 10, 10, 7));
    for (int stored = 0; stored < 5; ++stored)
        anim.Set(35000 + (kStandInBody - 400) * 175 + 21 * 5 + stored, datakit::AnimRecord(palette, frames));
    folder.WritePair("anim.idx", "anim.mul", anim);
    const int alternative[] = { kStandInBody };
    datakit::WriteText(folder, "body.def", datakit::DefLine(kHatAnim, alternative, 0) + "\n");
}

TEST(CorpseDrawTest, ARemappedItemIsDrawnInsideTheCorpsesBounds)
{
    scenekit::Scene scene({}, RemappedHatFiles);
    scene.StandAt(36, 36, 0, 4, 240, 240);
    auto* corpse = static_cast<CCorpseItem*>(scene.AddItem(kCorpseGraphic, 37, 37, 0, 0, kHumanBody));
    corpse->m_direction = 4;
    CDynamicItem* hat = CreateServerObject(0x40009000, kHat, 0);
    corpse->m_equipment[6 - 1] = hat->GetSerial();
    hat->AddToContainer(corpse, 0, 0, 0); // a top-level corpse is placed again to show it
    ASSERT_TRUE(corpse->m_placed);

    const imagekit::Image16 image = scene.Draw();
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const platform::SurfaceRect bounds = corpse->m_bounds.Offset(-grid.scrollX, -grid.scrollY);
    int marked = 0;
    int outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.At(x, y) == kMarker) {
                ++marked;
                outside += bounds.Contains(x, y) ? 0 : 1;
            }
    EXPECT_EQ(marked, 100);
    EXPECT_EQ(outside, 0);
}

} // namespace
