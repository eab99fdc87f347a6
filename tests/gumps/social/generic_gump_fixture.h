#pragma once
// The generic gump tests' set-up: the control fixture (control art, fonts, hues, the mouse and the
// gump manager as the program starts them) with the game area's edge art, a few cliloc texts, the
// messages the client sends caught by the test sink, and a compact description of an item tree.

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "data/cliloc.h"
#include "gumps/social/generic_gump.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/cliloc_writer.h"
#include "tests/gump/control_fixture.h"

namespace generic_gump_test {

class GenericGumpFixture : public gump_test::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        const std::vector<uint8_t> clilocs
            = datakit::BuildClilocFile({ { 1000001, "Plain cliloc text" }, { 1000002, "Hi ~1_NAME~ and ~2_X~!" },
                { 1000003, "\xD0\x96\xD1\x83\xD0\xBA" }, { 1051017, "Honest" }, { 1042971, "A tip" } });
        GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        SetGameMessageSink({});
        ClearGenericGumpPositions();
        GetClilocTable().Clear();
        ControlFixture::TearDown();
    }

    CGenericGump* Open(std::string_view layout, std::vector<std::u16string> lines = {}, uint32_t serial = 0x11,
        uint32_t type = 0x22, int x = 0, int y = 0)
    {
        return new CGenericGump(x, y, layout, lines, serial, type);
    }

    // The width of a text in the generic gumps' font.
    static int TextWidth(std::u16string_view text)
    {
        GenericGumpTextScope font;
        return MeasureUnicodeTextWidth(text);
    }

    // "kind page group (x,y,w,h) art/second id state flags hue 'text'", children in braces.
    static std::string Describe(const CGenericGumpItem& item)
    {
        std::string out = std::to_string(item.kind) + " p" + std::to_string(item.page) + " g"
            + std::to_string(item.groupNumber) + " (" + std::to_string(item.x) + "," + std::to_string(item.y) + ","
            + std::to_string(item.width) + "," + std::to_string(item.height) + ") " + std::to_string(item.art) + "/"
            + std::to_string(item.secondArt) + " i" + std::to_string(item.id) + " s" + std::to_string(item.state) + " f"
            + std::to_string(item.buttonFlags) + " h" + std::to_string(item.hue);
        if (!item.text.empty())
            out += " '" + std::string(item.text.begin(), item.text.end()) + "'";
        if (!item.children.empty()) {
            out += " {";
            for (size_t i = 0; i < item.children.size(); ++i)
                out += (i ? "; " : "") + Describe(*item.children[i]);
            out += "}";
        }
        return out;
    }
    static std::string Describe(const CGenericGump& gump)
    {
        std::string out;
        for (size_t i = 0; i < gump.items.size(); ++i)
            out += (i ? "; " : "") + Describe(*gump.items[i]);
        return out;
    }

    // The 0xB1 messages sent, as their fields after the length word.
    std::vector<std::vector<uint8_t>> Replies() const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const std::vector<uint8_t>& m : sent)
            if (!m.empty() && m[0] == 0xB1)
                out.push_back(m);
        return out;
    }

    std::vector<std::vector<uint8_t>> sent;
    int errors = 0;
};

} // namespace generic_gump_test
