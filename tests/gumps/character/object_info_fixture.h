/*
 * Runs each test on a world scene with extra gump art and feeds it server messages as the network
 * would. SetUp loads fonts and texts, saves the options, empties the property and pop-up state and
 * only then opens the world view; TearDown puts the shared state back and unloads the fonts last.
 * DeliverList builds a property message and passes it to Deliver, which hands it to the handler
 * registered for its first byte. ScreenPointOf gives the pointer position for an object, and
 * errors_ counts the error reports made meanwhile.
 */
#pragma once
// The object information tests' scene: the world scene with the control, container and object
// information art, the demo Unicode fonts, the demo world's cliloc texts, the world view shown, and
// empty property, pop-up and menu state before and after each test.

#include <array>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/report.h"
#include "data/cliloc.h"
#include "gump/property_cache.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/packet_manager.h"
#include "render/draw_grid.h"
#include "render/unicode_fonts.h"
#include "render/world_object.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/container_art.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/object_info_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/world_helpers.h"
#include "world_scene_fixture.h"

namespace object_info_test {

using fakeshard::Wire;
using world_scene::Message;

class ObjectInfoFixture : public world_scene::WorldSceneFixture {
protected:
    ObjectInfoFixture()
        : WorldSceneFixture([](const datakit::InstallFolder& folder) {
            datakit::IdxMulPair gumps;
            datakit::AddControlArt(gumps);
            datakit::AddContainerArt(gumps);
            datakit::AddObjectInfoArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        })
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, Fonts()[static_cast<size_t>(slot)]);
        std::vector<datakit::ClilocEntry> texts = datakit::ObjectInfoClilocs();
        texts.push_back({ 3000100, "First" });
        texts.push_back({ 3000101, "Second" });
        texts.push_back({ 3000102, "Third" });
        const std::vector<uint8_t> clilocs = datakit::BuildClilocFile(texts);
        GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
        savedOptions_ = GetOptions();
        ResetPropertyCacheForTest();
        ResetItemPropsForTest();
        ResetPopupMenuForTest();
        CreateWorldViewGump();
        ShowWorldViewGump();
        // The comparison adds 1 for a line captioned exactly "error: " and 0 for others. The
        // observer holds this fixture's address, so TearDown must remove it before the fixture is
        // destroyed.
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors_ += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        ResetPopupMenuForTest();
        ResetPropertyCacheForTest();
        ResetItemPropsForTest();
        platform::SetCurrentKeyModifiers(0);
        GetOptions() = savedOptions_;
        GetClilocTable().Clear();
        WorldSceneFixture::TearDown();
        UnloadUnicodeFonts();
    }

    static const std::vector<std::vector<uint8_t>>& Fonts()
    {
        // Built once and kept until the program ends, so the bytes given to the font slots outlive
        // every fixture.
        static const std::vector<std::vector<uint8_t>> fonts = [] {
            std::vector<std::vector<uint8_t>> all;
            for (int slot = 0; slot < kUnicodeFontCount; ++slot)
                all.push_back(datakit::DemoUnicodeFontFile(slot));
            return all;
        }();
        return fonts;
    }
    static void Deliver(const Message& message)
    {
        const Message delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    // A property list message (0xD6) of the serial at revision 1.
    static void DeliverList(uint32_t serial, const std::vector<std::pair<uint32_t, std::u16string>>& lines)
    {
        Wire w(0xD6, true);
        w.U16(1).U32(serial).U8(0).U8(0).U32(1);
        for (const auto& [cliloc, arguments] : lines) {
            // The length counts bytes, not characters, and each character goes low byte first:
            // "AB" gives length 4 and the bytes 41 00 42 00.
            w.U32(cliloc).U16(static_cast<uint16_t>(arguments.size() * 2));
            for (char16_t c : arguments)
                w.U8(uint8_t(c)).U8(uint8_t(c >> 8));
        }
        // A zero in the place of the next cliloc number ends the list.
        Deliver(w.U32(0).Var());
    }
    // A screen point on the object in the world view: the middle of its drawn rectangle.
    static std::pair<int, int> ScreenPointOf(const CWorldObject* object)
    {
        const WorldDrawGrid& grid = GetWorldDrawGrid();
        int vx = 0, vy = 0;
        GetWorldViewOffset(vx, vy);
        const WorldRect& b = object->m_bounds;
        // The bounds are in the scrolled drawing space, so the scroll comes off and the view's own
        // offset goes on: left 100, right 144, scrollX 20 and vx 10 give 10 + 122 - 20 = 112.
        return { vx + (b.left + b.right) / 2 - grid.scrollX, vy + (b.top + b.bottom) / 2 - grid.scrollY };
    }

    ConfigOptions savedOptions_;
    int errors_ = 0;
};

} // namespace object_info_test
