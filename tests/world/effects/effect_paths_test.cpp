// Graphical effects over their lives: where a missile is after n updates, when it ends, what its
// picture shows, and what they draw in the world.

#include <cmath>

#include "render/draw_grid.h"

#include "tests/world/effects/effects_fixture.h"

namespace effects_test {
namespace {

using namespace datakit::effects;

TEST_F(EffectsTest, AFireballIsDrawnInTheWorld)
{
    const EffectLocation from { kPlayerX + 5, kPlayerY - 5, 0 };
    const EffectLocation to { kPlayerX - 5, kPlayerY + 1, 0 };
    const imagekit::Image16 before = scene_->Draw();
    CreateEffect(kEffectMoving, nullptr, nullptr, kFireball, from, to, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(Effects().size(), 1u);
    CMissileGump* e = Effects()[0];
    ASSERT_NE(e->GetAnchor(), nullptr);
    const imagekit::Image16 after = scene_->Draw();
    int changed = 0;
    for (size_t i = 0; i < after.pixels.size(); ++i)
        changed += after.pixels[i] != before.pixels[i];
    EXPECT_GT(changed, 100) << "x " << e->x << " y " << e->y << " bounds " << e->GetAnchor()->m_bounds.left << ","
                            << e->GetAnchor()->m_bounds.top << "," << e->GetAnchor()->m_bounds.right << ","
                            << e->GetAnchor()->m_bounds.bottom << " placed " << e->GetAnchor()->m_placed
                            << " heading " << int(e->m_heading) << " scroll " << GetWorldDrawGrid().scrollX << ","
                            << GetWorldDrawGrid().scrollY << " cell " << e->GetAnchor()->m_x << ","
                            << e->GetAnchor()->m_y;
}

} // namespace
} // namespace effects_test
#include "render/art.h"
#include "render/art_transform.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
namespace effects_test {
TEST_F(EffectsTest, Debug)
{
    imagekit::Image16 img(100, 100, 0);
    SetRenderTarget(img.View());
    const ArtImage art = GetArtImage(datakit::effects::kFireball + 0x4000);
    ASSERT_TRUE(art);
    DrawRotatedArt(art, { 0, 0, 40, 20 }, 10, 10, 10, { 0, 0, 100, 100 });
    int n = 0;
    for (auto p : img.pixels) n += p != 0;
    int m = 0;
    for (int y = 0; y < 20; ++y) for (int x = 0; x < 40; ++x) m += GetArtPixel(art, x, y) != 0;
    EXPECT_GT(n, 0) << " art " << art.width << "x" << art.height << " covered " << m << " cos " << CosTable()[10];
    SetRenderTarget(RenderTarget {});
}
}
