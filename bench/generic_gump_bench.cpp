// A server-described gump's costs that grow with what the server sends: opening and drawing one whose
// text items all name one long line (a cropped text's cut, a text's measure, the lines kept once), and
// a press that lands on many items at one place (each item's press would otherwise draw the gump), and
// a long group's layout.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/report.h"
#include "app/utilities.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/social/generic_gump.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

namespace {

// The gump layer and the demo fonts, for one benchmark's run.
class GumpWorld {
public:
    GumpWorld()
    {
        SetReportEcho(false);
        ownRegistry_ = GetObjectRegistry() == nullptr;
        if (ownRegistry_)
            CreateObjectRegistry();
        MouseStartup();
        GumpSystemStartup();
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            fonts_.push_back(datakit::DemoUnicodeFontFile(slot));
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, fonts_[static_cast<size_t>(slot)]);
    }
    ~GumpWorld()
    {
        while (CGump* g = TopLevelGumpList())
            delete g;
        ClearGenericGumpPositions();
        UnloadUnicodeFonts();
        GumpSystemShutdown();
        MouseShutdown();
        if (ownRegistry_)
            DestroyObjectRegistry();
    }
    GumpWorld(const GumpWorld&) = delete;
    GumpWorld& operator=(const GumpWorld&) = delete;

private:
    std::vector<std::vector<uint8_t>> fonts_;
    bool ownRegistry_ = false;
};

// A line of visible characters spread through characters without a glyph, as long as a message holds.
std::u16string LongLine(size_t units)
{
    std::u16string line;
    for (size_t i = 0; i < units; ++i)
        line.push_back(i % 64 == 0 ? u'x' : u'\u2603');
    return line;
}

// Opening and drawing a gump of `count` cropped texts and texts naming one 65,520-character line.
void BM_GenericGumpLongLineTexts(benchmark::State& state)
{
    GumpWorld world;
    const size_t count = static_cast<size_t>(state.range(0));
    std::string layout;
    for (size_t i = 0; i < count; ++i)
        layout += i % 2 ? "{ croppedtext 0 0 200 18 0 0 }" : "{ text 0 30 0 0 }";
    const std::vector<std::u16string> lines = { LongLine(65520) };
    for (auto _ : state) {
        auto* gump = new CGenericGump(0, 0, layout, lines, 1, 2);
        gump->Render();
        delete gump;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_GenericGumpLongLineTexts)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// A press and release on `count` text entries lying at one place.
void BM_GenericGumpPressOnStackedEntries(benchmark::State& state)
{
    GumpWorld world;
    const size_t count = static_cast<size_t>(state.range(0));
    std::string layout;
    for (size_t i = 0; i < count; ++i)
        layout += "{ textentry 0 0 100 18 0 " + std::to_string(i) + " 0 }";
    const std::vector<std::u16string> lines = { u"entry" };
    auto* gump = new CGenericGump(0, 0, layout, lines, 1, 2);
    for (auto _ : state) {
        gump->OnLeftButtonDown(5, 5);
        gump->OnLeftButtonUp(5, 5);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_GenericGumpPressOnStackedEntries)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// Opening a gump of `count` texts, then a group holding `count` more: each item filed in the group
// had searched every item before it for the open group.
void BM_GenericGumpLongGroup(benchmark::State& state)
{
    GumpWorld world;
    const size_t count = static_cast<size_t>(state.range(0));
    std::string layout;
    for (size_t i = 0; i < count; ++i)
        layout += "{ text 0 0 0 0 }";
    layout += "{ group 1 }";
    for (size_t i = 0; i < count; ++i)
        layout += "{ text 0 0 0 0 }";
    const std::vector<std::u16string> lines = { u"x" };
    for (auto _ : state) {
        auto* gump = new CGenericGump(0, 0, layout, lines, 1, 2);
        delete gump;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(2 * count));
}
BENCHMARK(BM_GenericGumpLongGroup)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
