#include "testkit/datakit/messenger_art.h"

#include <string>

#include "testkit/datakit/canvas.h"

namespace datakit {

namespace {

const uint16_t kWoodDark = Rgb5(6, 4, 2);
const uint16_t kWood = Rgb5(12, 8, 4);
const uint16_t kBrass = Rgb5(26, 21, 8);
const uint16_t kParchment = Rgb5(27, 25, 19);
const uint16_t kGrey = Rgb5(16, 16, 16);
const uint16_t kSeal = Rgb5(24, 3, 3);

Canvas Labelled(const std::u16string& label, uint16_t face, uint16_t ink, int shift)
{
    Canvas b(kMessengerButtonWidth, kMessengerButtonHeight, face);
    b.Outline(0, kWoodDark);
    b.Outline(1, shift ? kWoodDark : kBrass);
    b.LabelCentred(label, ink, shift);
    return b;
}

// A sealed letter; with `unread` a red seal marks new mail.
Canvas Letter(bool unread)
{
    Canvas c(kMessengerIconWidth, kMessengerIconHeight, kParchment);
    c.Outline(0, kWoodDark);
    const int w = c.width, h = c.height;
    for (int x = 1; x < w - 1; ++x) {
        const int y = x < w / 2 ? x * (h / 2) / (w / 2) : (w - 1 - x) * (h / 2) / (w / 2);
        c.Set(x, y, kWood);
    }
    if (unread)
        c.Disc(w / 2, h / 2, 5, kSeal);
    return c;
}

Canvas WindowButton(uint16_t face, uint16_t mark, int kind)
{
    const int s = kMessengerWindowButtonSize;
    Canvas b(s, s, face);
    b.Outline(0, kWoodDark);
    if (kind == 0) { // close: a cross
        for (int i = 3; i < s - 3; ++i) {
            b.Set(i, i, mark);
            b.Set(s - 1 - i, i, mark);
        }
    } else if (kind == 1) { // minimise: a bar
        b.Fill(3, s - 5, s - 3, s - 3, mark);
    } else { // resize grip: steps toward the corner
        for (int i = 0; i < s; i += 3)
            b.Fill(s - 1 - i, s - 2, s - 1, s - 1, mark), b.Fill(s - 2, s - 1 - i, s - 1, s - 1, mark);
    }
    return b;
}

} // namespace

void AddMessengerArt(IdxMulPair& gumps)
{
    PutCanvas(gumps, 4000, Letter(true));
    PutCanvas(gumps, 4001, Letter(false));
    // The standard buttons' triples: normal, disabled, pressed.
    const struct {
        int first;
        const char16_t* label;
    } kButtons[] = {
        { 4002, u"Del card" }, { 4005, u"Forward" }, { 4008, u"Addresses" }, { 4011, u"New" },
        { 4014, u"Reply" }, { 4017, u"Delete" }, { 4020, u"Cancel" }, { 4023, u"OK" }, { 4026, u"Edit" },
        { 4029, u"Send" },
    };
    for (const auto& b : kButtons) {
        PutCanvas(gumps, b.first, Labelled(b.label, kWood, kParchment, 0));
        PutCanvas(gumps, b.first + 1, Labelled(b.label, kGrey, Rgb5(22, 22, 22), 0));
        PutCanvas(gumps, b.first + 2, Labelled(b.label, Rgb5(9, 6, 3), kParchment, 1));
    }
    // Type 7 (reply) shares its art 4014 with type 5 (the web page's Back): one label serves both.
    PutCanvas(gumps, 2708, WindowButton(kWood, kParchment, 0));
    PutCanvas(gumps, 2709, WindowButton(kWoodDark, kParchment, 0));
    // 2710 and 2711 (minimise) are the object information window's close button art, and 2700
    // (the field art) is the game area's edge strip: both come from there.
    PutCanvas(gumps, 2703, WindowButton(0, kBrass, 2));
    // The styled OK and Cancel's pressed and disabled states (the normal ones are the mahjong
    // notice's 249 and 243).
    const int nw = 56, nh = 20;
    const auto notice = [&](const std::u16string& label, uint16_t face, uint16_t ink, int shift) {
        Canvas b(nw, nh, face);
        b.Outline(0, kWoodDark);
        b.LabelCentred(label, ink, shift);
        return b;
    };
    PutCanvas(gumps, 248, notice(u"OK", Rgb5(9, 6, 3), kParchment, 1));
    PutCanvas(gumps, 247, notice(u"OK", kGrey, Rgb5(22, 22, 22), 0));
    PutCanvas(gumps, 241, notice(u"Cancel", Rgb5(9, 6, 3), kParchment, 1));
    PutCanvas(gumps, 242, notice(u"Cancel", kGrey, Rgb5(22, 22, 22), 0));
}

} // namespace datakit
