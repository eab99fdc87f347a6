// Graphical effects over their lives, update by update: where a missile is, when it ends and what
// it leaves, the pictures a fixed effect shows, the chain of effects on a mobile, and what they draw
// in the world.

#include <cmath>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/report.h"
#include "data/anim_data.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "render/art.h"
#include "render/art_transform.h"
#include "render/draw_grid.h"
#include "render/render_target.h"
#include "tests/world/effects/effects_fixture.h"

namespace effects_test {
namespace {

    using namespace datakit::effects;

    // Where the effects place a world location on the screen: 43 below the plain object point.
    void ExpectedScreenPoint(const EffectLocation& at, int& x, int& y)
    {
        const WorldDrawGrid& grid = GetWorldDrawGrid();
        x = (at.x - at.y + GetDrawFacetWidth()) * 22 - grid.scrollX;
        y = (at.x + at.y) * 22 - 4 * at.z - grid.scrollY + 43;
    }

    struct FlightCase {
        const char* name;
        EffectLocation from; // relative to the player
        EffectLocation to;
        uint8_t speed;
        int steps; // of the flight, as the pixel distance gives them
        int updates; // until the effect is gone
    };

    // Location to location: one step per (2 x speed + 10) pixels; the remaining count keeps 8 bits.
    const FlightCase kFlights[] = {
        { "shorter than one step", { 0, 0, 0 }, { 0, 0, 1 }, 0, 0, 1 },
        { "speed 0: a step per 10 px", { 0, 0, 0 }, { 2, 0, 0 }, 0, 6, 7 }, // 62 px
        { "speed 5: a step per 20 px", { 0, 0, 0 }, { 2, 0, 0 }, 5, 3, 4 },
        { "300 steps end after 45", { -30, -30, 0 }, { 38, 38, -2 }, 0, 300, 45 }, // 3000 px straight down
        { "255 steps live 256 updates", { -29, -29, 0 }, { 29, 29, 0 }, 0, 255, 256 }, // 2552 px
    };

    TEST_F(EffectsTest, ALocationFlightStepsEvenlyAndEndsAfterItsCountedSteps)
    {
        for (const FlightCase& c : kFlights) {
            SCOPED_TRACE(c.name);
            const EffectLocation from { kPlayerX + c.from.x, kPlayerY + c.from.y, c.from.z };
            const EffectLocation to { kPlayerX + c.to.x, kPlayerY + c.to.y, c.to.z };
            CreateEffect(kEffectMoving, nullptr, nullptr, kFireball, from, to, c.speed, 0, 0, 0, 0, 1);
            ASSERT_EQ(Effects().size(), 1u);
            CMissileGump* e = Effects()[0];
            int sx = 0, sy = 0, tx = 0, ty = 0;
            ExpectedScreenPoint(from, sx, sy);
            ExpectedScreenPoint(to, tx, ty);
            EXPECT_EQ(std::pair(e->x, e->y), std::pair(sx, sy));
            EXPECT_EQ(e->m_remaining, static_cast<uint8_t>(c.steps + 1));
            // The exact point moves by the distance over the steps each update; the gump shows its
            // truncation.
            double px = sx, py = sy;
            for (int k = 1; k < c.updates; ++k) {
                Updates(1);
                ASSERT_EQ(Effects().size(), 1u) << "gone after " << k << " updates";
                if (c.steps > 0) {
                    px += static_cast<double>(tx - sx) / c.steps;
                    py += static_cast<double>(ty - sy) / c.steps;
                    EXPECT_EQ(std::pair(e->x, e->y), std::pair(static_cast<int>(px), static_cast<int>(py))) << k;
                }
            }
            if (c.steps > 0 && c.steps < 256) {
                EXPECT_NEAR(e->x, tx, 1);
                EXPECT_NEAR(e->y, ty, 1);
            }
            Updates(1);
            // Gone, leaving the explosion of a place at the target.
            const std::vector<CMissileGump*> left = Effects();
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(left[0]->m_firstGraphic, kLocationExplosionGraphic);
            EXPECT_EQ(left[0]->m_remaining, 13);
            EXPECT_TRUE(left[0]->m_fixed);
            EXPECT_EQ(left[0]->m_targetLocation.z, to.z);
            delete left[0];
        }
    }

    TEST_F(EffectsTest, AMissileAtAMobileFollowsItAndExplodesOnArrival)
    {
        CMobile* wolf = Mobile(kPlayerX - 4, kPlayerY);
        const EffectLocation from { kPlayerX + 4, kPlayerY, 0 };
        CreateEffect(kEffectMoving, nullptr, wolf, kFireball, from, {}, 2, 0, 0, 0, 0, 1);
        CMissileGump* e = Effects().at(0);
        // (speed + 3) x 2 pixels an update, straight at the centre of the wolf's rectangle.
        const int startX = e->x, startY = e->y;
        Updates(5);
        const double moved = std::hypot(e->x - startX, e->y - startY);
        EXPECT_NEAR(moved, 5 * 10.0, 2.0);
        const WorldRect& b = wolf->m_bounds;
        EXPECT_EQ(e->m_targetScreenX, ((b.left + b.right) >> 1) - GetWorldDrawGrid().scrollX);

        // The wolf walks away to the south: the missile turns after it, at the same speed.
        const int oldTargetY = e->m_targetScreenY;
        wolf->MoveTo(kPlayerX - 4, kPlayerY + 6, 0);
        const double fromX = e->m_screenX, fromY = e->m_screenY;
        Updates(1);
        EXPECT_GT(e->m_targetScreenY, oldTargetY);
        const double towardX = e->m_targetScreenX - fromX, towardY = e->m_targetScreenY - fromY;
        const double length = std::hypot(towardX, towardY);
        EXPECT_NEAR(e->m_velocityX, towardX / length * 10, 1e-9);
        EXPECT_NEAR(e->m_velocityY, towardY / length * 10, 1e-9);

        const auto exploded
            = [] { return !Effects().empty() && Effects()[0]->m_firstGraphic == kMobileExplosionGraphic; };
        for (int i = 0; i < 200 && !exploded(); ++i)
            Updates(1);
        // Arrived: the mobile's explosion one unit up at the wolf's cell.
        const std::vector<CMissileGump*> left = Effects();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0]->m_firstGraphic, kMobileExplosionGraphic);
        EXPECT_EQ(left[0]->m_remaining, 9);
        EXPECT_EQ(left[0]->m_targetLocation.x, kPlayerX - 4);
        EXPECT_EQ(left[0]->m_targetLocation.y, kPlayerY + 6);
        EXPECT_EQ(left[0]->m_targetLocation.z, 1);
    }

    TEST_F(EffectsTest, AtSpeed125AMissileNeverMovesAndEndsWhenTheMobileComesOrGoes)
    {
        CMobile* wolf = Mobile(kPlayerX - 4, kPlayerY);
        CreateEffect(kEffectMoving, nullptr, wolf, kFireball, { kPlayerX + 4, kPlayerY, 0 }, {}, 125, 0, 0, 0, 0, 0);
        CMissileGump* e = Effects().at(0);
        EXPECT_EQ(e->m_pixelsPerUpdate, 0);
        const int x = e->x, y = e->y;
        Updates(300);
        ASSERT_EQ(Effects().size(), 1u);
        EXPECT_EQ(std::pair(e->x, e->y), std::pair(x, y));
        // The wolf leaves the world: its missiles go with it.
        wolf->Destroy();
        EXPECT_TRUE(Effects().empty());
    }

    TEST_F(EffectsTest, PastTheBoundTheOldestEffectMakesRoomAndTakesItsSequenceAlong)
    {
        // Missiles at speed 125 never arrive: without a bound they would pile up for as long as
        // the wolf lives.
        CMobile* wolf = Mobile(kPlayerX - 4, kPlayerY);
        const auto stuckAt = [](CMobile* mobile) {
            CreateEffect(
                kEffectMoving, nullptr, mobile, kFireball, { kPlayerX + 4, kPlayerY, 0 }, {}, 125, 0, 0, 0, 0, 0);
        };
        const auto stuck = [&] {
            stuckAt(wolf);
            return Effects().at(0);
        };
        // The oldest waits for a sequence of two more steps.
        ApplySequenceMessage(0);
        stuckAt(wolf);
        CreateEffect(
            kEffectFixedAtLocation, nullptr, nullptr, kSparkles, { kPlayerX, kPlayerY, 0 }, {}, 10, 5, 0, 0, 0, 0);
        ApplySequenceMessage(2);
        ASSERT_EQ(CountEffectSequences(), 1);
        CMissileGump* oldest = Effects().at(0);
        CMissileGump* second = stuck();
        for (int i = 2; i < kMaxLiveEffects; ++i)
            stuck();
        EXPECT_EQ(CountEffectGumps(), kMaxLiveEffects);
        EXPECT_TRUE(IsValidGump(oldest));

        CMissileGump* newest = stuck();
        EXPECT_EQ(CountEffectGumps(), kMaxLiveEffects);
        EXPECT_EQ(LiveEffectCount(), kMaxLiveEffects);
        EXPECT_FALSE(IsValidGump(oldest));
        EXPECT_EQ(CountEffectSequences(), 0) << "the sequence ends with its effect, not putting up its next";
        EXPECT_TRUE(IsValidGump(second));
        stuck();
        EXPECT_FALSE(IsValidGump(second));
        EXPECT_TRUE(IsValidGump(newest));
        Updates(3);
        EXPECT_EQ(CountEffectGumps(), kMaxLiveEffects);

        // The oldest arrives and explodes while the list is full: the explosion takes the room of
        // the next oldest, and the effect that made it ends as ever.
        CloseEffectGumps();
        EXPECT_EQ(LiveEffectCount(), 0);
        CMobile* fox = Mobile(kPlayerX + 1, kPlayerY);
        CreateEffect(kEffectMoving, nullptr, fox, kFireball, { kPlayerX + 2, kPlayerY, 0 }, {}, 10, 0, 0, 0, 0, 1);
        CMissileGump* arriving = Effects().at(0);
        CMissileGump* next = stuck();
        for (int i = 2; i < kMaxLiveEffects; ++i)
            stuck();
        for (int i = 0; i < 20 && IsValidGump(arriving); ++i) {
            EXPECT_TRUE(IsValidGump(next));
            Updates(1);
        }
        EXPECT_FALSE(IsValidGump(arriving));
        EXPECT_FALSE(IsValidGump(next));
        EXPECT_EQ(Effects().at(0)->m_firstGraphic, kMobileExplosionGraphic);
        EXPECT_EQ(CountEffectGumps(), kMaxLiveEffects - 1);
    }

    TEST_F(EffectsTest, FixedPicturesRunForwardBackwardAndPingPong)
    {
        struct PictureCase {
            const char* name;
            uint16_t graphic;
            uint8_t quality; // the tile data's picture count
            uint8_t reverse, pingPong;
            std::vector<int> shown; // current graphic - graphic, update by update
        };
        const PictureCase cases[] = {
            { "forward wraps", 14200, 3, 0, 0, { 1, 2, 0, 1, 2 } },
            { "backward wraps", 14200, 3, 1, 0, { 2, 1, 0, 2, 1 } },
            { "ping-pong turns at both ends", 14200, 3, 0, 1, { 1, 2, 1, 0, 1, 2 } },
            { "one picture ping-pong alternates", 14210, 1, 1, 1, { 1, -1, 1, -1 } },
            { "quality 0 forward keeps the first", 14220, 0, 0, 0, { 0, 0, 0 } },
            { "quality 0 backward shows first - 1", 14220, 0, 1, 0, { -1, -1, -1 } },
        };
        for (const PictureCase& c : cases) {
            SCOPED_TRACE(c.name);
            if (StaticTileData* tile = GetStaticTileData(c.graphic))
                tile->quality = c.quality;
            CreateEffect(kEffectFixedAtLocation, nullptr, nullptr, c.graphic, { kPlayerX, kPlayerY, 0 }, {}, 10, 100,
                c.reverse, c.pingPong, 0, 0);
            CMissileGump* e = Effects().at(0);
            std::vector<int> shown;
            for (size_t i = 0; i < c.shown.size(); ++i) {
                Updates(1);
                shown.push_back(e->m_currentGraphic - c.graphic);
            }
            EXPECT_EQ(shown, c.shown);
            delete e;
        }
    }

    TEST_F(EffectsTest, FixedEffectsLiveTheirDurationAndSpeedSetsThePictureInterval)
    {
        // Duration 0 reads 255 after the first update: 256 updates in all.
        const std::pair<uint8_t, int> lives[] = { { 5, 5 }, { 1, 1 }, { 0, 256 } };
        for (const auto& [duration, updates] : lives) {
            CreateEffect(kEffectFixedAtLocation, nullptr, nullptr, kSparkles, { kPlayerX, kPlayerY, 0 }, {}, 10,
                duration, 0, 0, 0, 0);
            Updates(updates - 1);
            EXPECT_EQ(Effects().size(), 1u) << int(duration);
            Updates(1);
            EXPECT_TRUE(Effects().empty()) << int(duration);
        }
        // Speed 8: a new picture every third update; 10 and 11 (an interval of 0) every update; 12
        // wraps to an interval of 255.
        const std::pair<uint8_t, std::vector<int>> intervals[] = {
            { 8, { 0, 0, 1, 1, 1, 2, 2 } },
            { 10, { 1, 2, 3, 4, 5, 6, 7 } },
            { 11, { 1, 2, 3, 4, 5, 6, 7 } },
        };
        for (const auto& [speed, expected] : intervals) {
            CreateEffect(kEffectFixedAtLocation, nullptr, nullptr, kSparkles, { kPlayerX, kPlayerY, 0 }, {}, speed, 50,
                0, 0, 0, 0);
            CMissileGump* e = Effects().at(0);
            std::vector<int> shown;
            for (int i = 0; i < 7; ++i) {
                Updates(1);
                shown.push_back(e->m_currentGraphic - kSparkles);
            }
            EXPECT_EQ(shown, expected) << int(speed);
            delete e;
        }
        CreateEffect(
            kEffectFixedAtLocation, nullptr, nullptr, kSparkles, { kPlayerX, kPlayerY, 0 }, {}, 12, 50, 0, 0, 0, 0);
        EXPECT_EQ(Effects().at(0)->m_frameInterval, 255);
    }

    TEST_F(EffectsTest, AnimationDataPicturesFollowTheirEntry)
    {
        // The fire column's entry: six frames, start delay 1, interval 2.
        CreateEffect(
            kEffectFixedAtLocation, nullptr, nullptr, kFireColumn, { kPlayerX, kPlayerY, 0 }, {}, 0, 100, 0, 0, 0, 0);
        CMissileGump* e = Effects().at(0);
        EXPECT_TRUE(e->m_animationData);
        std::vector<int> shown;
        for (int i = 0; i < 9; ++i) {
            Updates(1);
            shown.push_back(e->m_currentGraphic - kFireColumn);
        }
        EXPECT_EQ(shown, (std::vector<int> { 1, 1, 2, 2, 3, 3, 4, 4, 5 }));
        delete e;

        // An entry whose start delay and interval are 0 changes the picture every update.
        AnimDataEntry* entry = GetAnimDataEntry(kFireColumn);
        ASSERT_NE(entry, nullptr);
        const AnimDataEntry kept = *entry;
        entry->startDelay = 0;
        entry->frameInterval = 0;
        CreateEffect(
            kEffectFixedAtLocation, nullptr, nullptr, kFireColumn, { kPlayerX, kPlayerY, 0 }, {}, 0, 100, 0, 0, 0, 0);
        e = Effects().at(0);
        shown.clear();
        for (int i = 0; i < 7; ++i) {
            Updates(1);
            shown.push_back(e->m_currentGraphic - kFireColumn);
        }
        *entry = kept;
        EXPECT_EQ(shown, (std::vector<int> { 1, 2, 3, 4, 5, 0, 1 }));
    }

    TEST_F(EffectsTest, LightningStrikesForSixUpdatesWithBoltsOfGumpArt)
    {
        CMobile* wolf = Mobile(kPlayerX - 2, kPlayerY);
        CreateEffect(kEffectLightning, wolf, nullptr, 0, {}, {}, 0, 0, 0, 0, 0, 0);
        CMissileGump* e = Effects().at(0);
        // It stands where the wolf stood and does not follow it.
        wolf->MoveTo(kPlayerX - 6, kPlayerY, 0);
        for (int i = 0; i < 5; ++i) {
            EXPECT_GE(e->m_currentGraphic, kFirstLightningGump);
            EXPECT_LE(e->m_currentGraphic, kLastLightningGump);
            EXPECT_EQ(e->GetAnchor()->m_x, kPlayerX - 2);
            Updates(1);
        }
        Updates(1);
        EXPECT_TRUE(Effects().empty());
        // Without its mobile, lightning and an effect on a mobile make nothing.
        CreateEffect(kEffectLightning, nullptr, nullptr, 0, {}, {}, 0, 0, 0, 0, 0, 0);
        CreateEffect(kEffectFixedOnMobile, nullptr, nullptr, kSparkles, {}, {}, 10, 10, 0, 0, 0, 0);
        CreateEffect(7, nullptr, nullptr, kSparkles, { kPlayerX, kPlayerY, 0 }, {}, 10, 10, 0, 0, 0, 0);
        EXPECT_TRUE(Effects().empty());
    }

    TEST_F(EffectsTest, EffectsOnAMobileFormAChainTheMobileDraws)
    {
        CMobile* wolf = Mobile(kPlayerX, kPlayerY + 2);
        const WorldRect plain = wolf->m_bounds;
        const imagekit::Image16 before = scene_->Draw();
        CreateHuedEffect(kEffectFixedOnMobile, wolf, nullptr, kSparkles, {}, {}, 10, 20, 0, 0, 0, 0, 0, 0);
        CreateHuedEffect(kEffectFixedOnMobile, wolf, nullptr, kFireColumn, {}, {}, 10, 5, 0, 0, 0, 0, 0, 0);
        ASSERT_NE(wolf->m_effects, nullptr);
        CMissileGump* first = wolf->m_effects;
        CMissileGump* second = first->NextOnMobile();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->m_firstGraphic, kSparkles);
        EXPECT_EQ(first->GetAnchor(), nullptr);
        // The sparkles (56 x 70) are wider and taller than the wolf: its rectangle grows round them,
        // evenly, so the picture centred on it fits.
        const WorldRect& grown = wolf->m_bounds;
        EXPECT_GE(grown.right - grown.left, 56);
        EXPECT_GE(grown.bottom - grown.top, 70);
        EXPECT_EQ((grown.left + grown.right) >> 1, (plain.left + plain.right) >> 1);
        EXPECT_GT(wolf->m_widenY, 0);
        const imagekit::Image16 after = scene_->Draw();
        int changed = 0;
        for (size_t i = 0; i < after.pixels.size(); ++i)
            changed += after.pixels[i] != before.pixels[i];
        EXPECT_GT(changed, 100);

        // Deleting the head makes the next one the head.
        delete first;
        EXPECT_EQ(wolf->m_effects, second);
        Updates(5);
        EXPECT_EQ(wolf->m_effects, nullptr);
        EXPECT_TRUE(Effects().empty());
    }

    TEST_F(EffectsTest, AnEffectWithoutArtRunsItsCourseAndDrawsNothing)
    {
        SetReportEcho(false);
        const imagekit::Image16 before = scene_->Draw();
        CreateEffect(kEffectMoving, nullptr, nullptr, 9000, { kPlayerX + 2, kPlayerY, 0 },
            { kPlayerX - 2, kPlayerY, 0 }, 0, 0, 0, 0, 0, 0);
        EXPECT_NE(GetLastReportText().find("has no art"), std::string::npos);
        CMissileGump* e = Effects().at(0);
        EXPECT_EQ(e->GetAnchor()->m_bounds.right - e->GetAnchor()->m_bounds.left, 0);
        Updates(3);
        EXPECT_EQ(scene_->Draw(), before);
        Updates(20);
        EXPECT_TRUE(Effects().empty());
    }

    TEST_F(EffectsTest, AFlyingMissileIsDrawnTurnedTowardItsTarget)
    {
        // Flying up and to the left: the fireball, drawn with its head to the left, is turned.
        CreateEffect(kEffectMoving, nullptr, nullptr, kFireball, { kPlayerX + 2, kPlayerY + 2, 0 },
            { kPlayerX - 3, kPlayerY - 1, 0 }, 0, 0, 0, 0, 0, 0);
        CMissileGump* e = Effects().at(0);
        Updates(2);
        ASSERT_NE(e->m_heading, 0);
        const WorldDrawGrid& grid = GetWorldDrawGrid();
        const WorldRect b = e->GetAnchor()->m_bounds.Offset(-grid.scrollX, -grid.scrollY);
        // The anchor's own drawing (in the world, the land of the cells in front may cover it).
        imagekit::Image16 drawn(kViewWidth, kViewHeight, 0);
        SetRenderTarget(drawn.View());
        e->GetAnchor()->Draw({ 0, 0, kViewWidth, kViewHeight });
        // The same picture turned about its centre, from the unturned picture's place.
        imagekit::Image16 expected(kViewWidth, kViewHeight, 0);
        SetRenderTarget(expected.View());
        const ArtImage art = GetArtImage(e->m_currentGraphic + kStaticArtBase);
        const int ux = e->x - art.width / 2, uy = e->y - art.height;
        DrawRotatedArt(art, b.Offset(-ux, -uy), b.left, b.top, e->m_heading, { 0, 0, kViewWidth, kViewHeight });
        SetRenderTarget(RenderTarget {});
        EXPECT_EQ(drawn, expected);
        int inside = 0, outside = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                if (drawn.At(x, y))
                    (b.Contains(x, y) ? inside : outside)++;
        EXPECT_GT(inside, 50);
        EXPECT_EQ(outside, 0);
    }

    TEST_F(EffectsTest, TheViewScrollingMovesEveryScreenPoint)
    {
        CreateEffect(kEffectMoving, nullptr, nullptr, kFireball, { kPlayerX + 2, kPlayerY, 0 },
            { kPlayerX - 2, kPlayerY, 0 }, 0, 0, 0, 0, 0, 0);
        CMissileGump* e = Effects().at(0);
        const int x = e->x, tx = e->m_targetScreenX, ty = e->m_targetScreenY;
        const double sx = e->m_screenX;
        MoveEffectGumps(-22, -22);
        EXPECT_EQ(e->x, x - 22);
        EXPECT_EQ(e->m_screenX, sx - 22);
        EXPECT_EQ(std::pair(e->m_targetScreenX, e->m_targetScreenY), std::pair(tx - 22, ty - 22));
    }

    TEST_F(EffectsTest, SettingTheViewCentreEndsEveryEffectButKeepingTheCentreDoesNot)
    {
        CreateEffect(kEffectMoving, nullptr, nullptr, kFireball, { kPlayerX + 2, kPlayerY, 0 },
            { kPlayerX - 2, kPlayerY, 0 }, 0, 0, 0, 0, 0, 0);
        ASSERT_EQ(Effects().size(), 1u);
        const int region = GetMapViewState().regionByte;
        // The server-change form keeps the centre, so the effects still point where they should.
        SetViewCenter(-1, -1, -1, region);
        EXPECT_EQ(Effects().size(), 1u);
        SetViewCenter(kPlayerX, kPlayerY, 0, region);
        EXPECT_TRUE(Effects().empty());
    }

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

TEST_F(EffectsTest, TheFrameTickMovesEffectsEvery33MsAndTheWeatherEvery76)
{
    // The frame tick on the settable clock: the fast tick (every gump's update) each 33 ms, the
    // world tick (the weather) each 76 ms.
    clock_.SetSystemMilliseconds(1000000);
    RunFrame(0);
    const EffectLocation from { kPlayerX, kPlayerY, 0 }, to { kPlayerX + 2, kPlayerY, 0 };
    CreateEffect(kEffectMoving, nullptr, nullptr, datakit::effects::kFireball, from, to, 0, 0, 0, 0, 0, 0);
    StartWeather(0, 30, 0);
    CMissileGump* e = Effects().at(0);
    std::vector<int> xs, expected;
    double exact = e->x;
    for (int ms = 11; ms <= 198; ms += 11) {
        clock_.Advance(11);
        RunFrame(0);
        if (ms % 33 == 0) {
            // 62 px in 6 steps: 44 / 6 px across an update, the gump at the truncation.
            exact += 44.0 / 6;
            expected.push_back(static_cast<int>(exact));
            xs.push_back(e->x);
        }
    }
    EXPECT_EQ(xs, expected);
    // 198 ms: two world ticks after the first one, so two more drops.
    EXPECT_EQ(GetWeatherStatus().liveCount, 25);
}

} // namespace
} // namespace effects_test
