#pragma once
// The control tests' set-up: the gump fixture plus an install with the data kit's control art (and
// any art a test adds), both font kinds, a hue table whose text colours are known, a 640 x 480 back
// buffer and a settable clock; and helpers that press, release and tick through the real mouse
// dispatch and type through the window procedure's character path.

#include <array>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../render/render_fixture.h"
#include "app/session_commands.h"
#include "data/hues.h"
#include "gump/cursor.h"
#include "gump/mouse_input.h"
#include "gump_fixture.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/ascii_fonts.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/font_writer.h"

namespace gump_test {

// Hue h's colour i is Rgb555(i, i, i) for every hue but kTextHue - 1, whose colour i is
// Rgb555(i, 31 - i, 0): text in the default hue is told apart from grey.
inline constexpr int kTextHueRecord = 901;

class ControlFixture : public GumpFixture {
protected:
    void SetUp() override
    {
        GumpFixture::SetUp();
        datakit::IdxMulPair gumps;
        datakit::AddControlArt(gumps);
        if (extraArt)
            extraArt(gumps);
        data_.folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        data_.Map();
        LoadAsciiFontsFromBytes(AsciiFonts());
        UnloadUnicodeFonts();
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, UnicodeFont(slot));
        datakit::HuesBuilder hues;
        for (int h : { 0, kTextHueRecord, 32, 52, 87, 959, 994 })
            for (int i = 0; i < 32; ++i)
                hues.Hue(h).colours[i] = h == kTextHueRecord ? Rgb555(i, 31 - i, 0) : Rgb555(i, i, i);
        const datakit::Bytes hueBytes = hues.Build();
        LoadHuesFromBytes(hueBytes);
        RecreateBackBufferDC();
        platform::SetClockSource(&clock_);
        platform::SetDoubleClickTimeForTest(500);
    }
    void TearDown() override
    {
        platform::SetDoubleClickTimeForTest(0);
        platform::SetClockSource(nullptr);
        GumpFixture::TearDown();
        UnloadUnicodeFonts();
        FreeAsciiFonts();
        LoadHuesFromBytes({});
        ResetSessionCommandsForTest();
    }

    static const datakit::Bytes& AsciiFonts()
    {
        static const datakit::Bytes bytes = datakit::DemoAsciiFontsFile();
        return bytes;
    }
    static const datakit::Bytes& UnicodeFont(int slot)
    {
        static const std::array<datakit::Bytes, kUnicodeFontCount> fonts = [] {
            std::array<datakit::Bytes, kUnicodeFontCount> all;
            for (int s = 0; s < kUnicodeFontCount; ++s)
                all[static_cast<size_t>(s)] = datakit::DemoUnicodeFontFile(s);
            return all;
        }();
        return fonts[static_cast<size_t>(slot)];
    }

    // A press and release at a screen point through the mouse dispatch.
    static void Press(int x, int y) { HandleLeftButtonDown(x, y); }
    static void Release(int x, int y) { HandleLeftButtonUp(x, y); }
    static void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    // A point inside a gump, given in its local coordinates.
    static std::pair<int, int> At(const CGump* gump, int lx, int ly)
    {
        gump->LocalToScreen(lx, ly);
        return { lx, ly };
    }
    static void ClickAt(const CGump* gump, int lx, int ly)
    {
        const auto [x, y] = At(gump, lx, ly);
        Click(x, y);
    }
    // The pointer moves to a screen point; the next hover update sees it there.
    static void MovePointer(int x, int y) { platform::SetPointerPosition(x, y); }
    // Presses on a gump's local point, moves the pointer by (dx, dy) in four hover steps and
    // releases.
    static void Drag(const CGump* gump, int lx, int ly, int dx, int dy)
    {
        const auto [x, y] = At(gump, lx, ly);
        MovePointer(x, y);
        Press(x, y);
        for (int step = 1; step <= 4; ++step) {
            MovePointer(x + dx * step / 4, y + dy * step / 4);
            UpdateMouseHover();
        }
        Release(x + dx, y + dy);
    }

    // Art a test adds to the install (set before SetUp runs, in the test's constructor).
    std::function<void(datakit::IdxMulPair&)> extraArt;
    render_test::DataFolder data_;
    platform::FakeClock clock_ { 1000, 1000, 0 };
};

} // namespace gump_test
