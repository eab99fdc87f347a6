#include "testkit/datakit/object_info_art.h"

#include <algorithm>
#include <string>

#include "testkit/datakit/canvas.h"

namespace datakit {

namespace {

    const uint16_t kNavy = Rgb5(2, 3, 7);
    const uint16_t kNavyLight = Rgb5(4, 5, 10);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kBrassDark = Rgb5(16, 12, 4);
    const uint16_t kWood = Rgb5(9, 6, 3);
    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kInk = Rgb5(3, 2, 2);
    const uint16_t kSteel = Rgb5(20, 21, 23);
    const uint16_t kGrey = Rgb5(16, 16, 16);

    // The menu frame drawn whole, then cut into its nine pieces row by row from `first`.
    void PutMenuFrame(IdxMulPair& gumps, int first)
    {
        const int c = kPopupFrameCorner, m = 16;
        Canvas whole(2 * c + m, 2 * c + m, kWood);
        whole.Outline(0, kInk);
        whole.Outline(2, kBrassDark);
        const int at[3] = { 0, c, c + m };
        const int size[3] = { c, m, c };
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                PutCanvas(gumps, first + row * 3 + col, whole.Cut(at[col], at[row], size[col], size[row]));
    }

    // Corner marks of a bracket `spread` wide, centred in the reticle's width: the top corners
    // (upper half) or the bottom ones (lower half).
    Canvas Brackets(int height, int spread, bool top, uint16_t colour)
    {
        Canvas c(kReticleWidth, height);
        const int left = (kReticleWidth - spread) / 2, right = left + spread - 1;
        const int edge = top ? 0 : height - 1;
        const int step = top ? 1 : -1;
        for (int i = 0; i < 10; ++i) {
            c.Set(left + i, edge, colour);
            c.Set(right - i, edge, colour);
            c.Set(left + i, edge + step, colour);
            c.Set(right - i, edge + step, colour);
        }
        for (int i = 0; i < 6; ++i) {
            c.Set(left, edge + step * i, colour);
            c.Set(left + 1, edge + step * i, colour);
            c.Set(right, edge + step * i, colour);
            c.Set(right - 1, edge + step * i, colour);
        }
        return c;
    }

    // The collapsed pop-up's marks: a parchment square with a letter.
    Canvas Mark(const std::u16string& letter, uint16_t rim)
    {
        Canvas c(kCollapsedPopupSize, kCollapsedPopupSize, kParchment);
        c.Outline(0, kInk);
        c.Outline(1, rim);
        c.LabelCentred(letter, kInk);
        return c;
    }

} // namespace

void AddObjectInfoArt(IdxMulPair& gumps)
{
    // The tooltip and pop-up background: deep blue with a faint weave.
    Canvas background(16, 16, kNavy);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if ((x + y) % 8 == 0)
                background.Set(x, y, kNavyLight);
    PutCanvas(gumps, 9274, background);
    Canvas edge(4, 16, kBrassDark);
    edge.Fill(1, 0, 3, 16, kBrass);
    PutCanvas(gumps, 9203, edge);
    Canvas band(16, 20, kWood);
    band.Fill(0, 0, 16, 1, kBrass);
    band.Fill(0, 19, 16, 20, kBrassDark);
    PutCanvas(gumps, 9204, band);

    PutCanvas(gumps, 225, Mark(u"F", kBrass));
    PutCanvas(gumps, 227, Mark(u"i", kBrass));
    PutCanvas(gumps, 236, Mark(u"S", kBrass));
    // 2710 is the one minimise button of the game's windows (the chat's too): it shows a bar.
    Canvas close(16, 16, kWood);
    close.Outline(0, kBrass);
    Canvas pressed(16, 16, kBrassDark);
    pressed.Outline(0, kInk);
    close.Fill(4, 10, 12, 12, kParchment);
    pressed.Fill(4, 10, 12, 12, kParchment);
    PutCanvas(gumps, 2710, close);
    PutCanvas(gumps, 2711, pressed);

    PutMenuFrame(gumps, 2620);
    Canvas more(48, 16, kWood);
    more.Outline(0, kBrass);
    more.LabelCentred(u"more", kParchment);
    Canvas moreLit(48, 16, kBrassDark);
    moreLit.Outline(0, kParchment);
    moreLit.LabelCentred(u"more", kParchment);
    PutCanvas(gumps, 5602, more);
    PutCanvas(gumps, 5606, moreLit);

    // The reticle: upper brackets by size class (30063 small .. 30061 large), notoriety marks over
    // the middle, lower brackets for mobiles (30060 small .. 30058 large, with the bar's trough) and
    // for other objects (30075 small .. 30077 large), and the bar itself (30078, grey for hueing).
    const int spreads[3] = { 52, 72, 92 };
    for (int size = 0; size < 3; ++size) {
        PutCanvas(gumps, 30063 - size, Brackets(kUpperReticleHeight, spreads[size], true, kSteel));
        Canvas lower = Brackets(kLowerReticleHeight, spreads[size], false, kSteel);
        lower.Fill(30, 9, 62, 15, kInk);
        PutCanvas(gumps, 30060 - size, lower);
        PutCanvas(gumps, 30075 + size, Brackets(12, spreads[size], false, kSteel));
    }
    const uint16_t notoriety[7]
        = { Rgb5(4, 12, 31), Rgb5(4, 28, 4), Rgb5(18, 18, 18), Rgb5(31, 18, 2), 0, Rgb5(31, 2, 2), Rgb5(31, 12, 0) };
    for (int i = 0; i < 7; ++i) {
        if (!notoriety[i])
            continue;
        Canvas mark(kReticleWidth, kUpperReticleHeight);
        mark.Disc(kReticleWidth / 2, 5, 4, notoriety[i]);
        PutCanvas(gumps, 30064 + i, mark);
    }
    Canvas bar(kReticleWidth, kLowerReticleHeight);
    bar.Fill(31, 10, 61, 14, kGrey);
    PutCanvas(gumps, 30078, bar);
}

std::vector<ClilocEntry> ObjectInfoClilocs()
{
    return {
        { kClilocAmountAndName, "~1_NUMBER~ ~2_ITEMNAME~" },
        { kClilocNamed, "~1_NOTHING~" },
        { kClilocLabelledValue, "~1_val~: ~2_val~" },
        { kClilocStrengthRequirement, "strength requirement ~1_val~" },
        { 3000000u + kMenuGreetNumber, "Greet him" },
        { 3000000u + kMenuAskWayNumber, "Ask about the road" },
    };
}

} // namespace datakit
