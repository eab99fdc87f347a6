// Arbitrary layout texts and lines through the generic gump: parsing, rendering every page, presses
// and releases on every item, typing into the entries and the reply. Items keep to their count and
// extent, the bitmap never grows past its largest size, and every gump made is gone at the end.
//
// Input: the layout up to the first NUL byte; after it the lines as UTF-16 little-endian units, one
// line per unit 0x000A.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/report.h"
#include "app/utilities.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gumps/social/generic_gump.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

namespace {

size_t CountItems(const std::vector<std::unique_ptr<CGenericGumpItem>>& items)
{
    size_t n = items.size();
    for (const auto& item : items)
        n += CountItems(item->children);
    return n;
}

void VisitItems(std::vector<std::unique_ptr<CGenericGumpItem>>& items, std::vector<CGenericGumpItem*>& out)
{
    for (auto& item : items) {
        out.push_back(item.get());
        VisitItems(item->children, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<std::vector<uint8_t>> fonts = [] {
        SetReportEcho(false);
        CreateObjectRegistry();
        MouseStartup();
        GumpSystemStartup();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        std::vector<std::vector<uint8_t>> all;
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            all.push_back(datakit::DemoUnicodeFontFile(slot));
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, all[static_cast<size_t>(slot)]);
        return all;
    }();
    (void)fonts;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = std::min(input.find('\0'), input.size());
    std::vector<std::u16string> lines(1);
    for (size_t i = nul + 1; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == u'\n')
            lines.emplace_back();
        else
            lines.back().push_back(unit);
    }

    auto* gump = new CGenericGump(10, 10, input.substr(0, nul), lines, 0x11, 0x22);
    if (CountItems(gump->items) > CGenericGump::kMaxItems)
        std::abort();
    std::vector<CGenericGumpItem*> items;
    VisitItems(gump->items, items);
    for (CGenericGumpItem* item : items)
        if (item->kind != kGenericGroup
            && (item->x + item->width > CGenericGump::kMaxExtent || item->y + item->height > CGenericGump::kMaxExtent))
            std::abort();
    // The pages items name, and a hover, a press, two keys and a release on items of each, spread
    // over the list. Each of those looks at every item and may draw the page, so a layout that is
    // much work gets fewer of them (at most 64, at least 1) and stays quick: each item counts one,
    // and more for the characters its drawing reads and the pixels it covers. A page is drawn when it
    // is shown (the gump drew its first page when it was made), and the last once more at the end
    // with what the presses and keys changed: drawing it again for every item took all of a large
    // layout's time.
    auto checkBitmap = [&] {
        if (gump->width > CGenericGump::kMaxExtent || gump->height > CGenericGump::kMaxExtent)
            std::abort();
    };
    auto render = [&] {
        gump->Render();
        checkBitmap();
    };
    checkBitmap();
    size_t work = 0;
    for (const CGenericGumpItem* item : items)
        work += 1 + std::min(item->text.size(), CGenericGumpItem::kMaxDrawnText) / 32
            + static_cast<size_t>(std::max(item->width, 0)) * static_cast<size_t>(std::max(item->height, 0)) / 4096;
    const size_t visits = std::clamp<size_t>(4096 / (work + 1), 1, 64);
    const size_t step = items.size() / visits + 1;
    for (size_t i = 0; i < items.size(); i += step) {
        CGenericGumpItem* item = items[i];
        if (!IsValidGump(gump))
            break;
        if (gump->currentPage != item->page) {
            gump->currentPage = item->page;
            render();
        }
        const int px = item->x + item->width / 2, py = item->y + item->height / 2;
        gump->OnMouseMove(px, py);
        gump->OnLeftButtonDown(px, py);
        if (!IsValidGump(gump))
            break;
        gump->OnKey('a');
        gump->OnKey(8);
        gump->OnLeftButtonUp(px, py);
    }
    if (IsValidGump(gump)) {
        render();
        gump->SendReply(3);
        gump->OnRightButtonUp(0, 0);
    }
    while (CGump* g = TopLevelGumpList())
        delete g;
    ClearGenericGumpPositions();
    return 0;
}
