// The options window's rows (check box, colour, font, slider, radio, label), its scroll bar and the
// reading of the "options" table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "app/report.h"
#include "app/settings_file.h"
#include "app/wide_string.h"
#include "data/cliloc.h"
#include "data/language.h"
#include "data/string_table.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_art.h"
#include "gump/mouse_input.h"
#include "gump/thumb_gump.h"
#include "gumps/character/options_gump.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kRowLeft = 70;
constexpr int kLabelLeft = 96;
// Both wrap widths end at the same right edge: 96 + 434 and 70 + 460 are both 530.
constexpr int kShortWrap = 434;
constexpr int kLongWrap = 460;
constexpr int kLineStep = 25;
constexpr int kCheckOffArt = 210;
constexpr int kCheckOnArt = 211;
constexpr int kSwatchArt = 212;
constexpr int kTrackLeftArt = 213;
constexpr int kTrackMiddleArt = 214;
constexpr int kTrackRightArt = 215;
constexpr int kSliderThumbArt = 216;
constexpr int kChoiceOffArt = 208;
constexpr int kChoiceOnArt = 209;
// A 15-bit colour, so it has to go through Pixel before it is drawn.
constexpr uint16_t kTextColour = 0x0842;
constexpr int kTextFont = 0;
constexpr int kSpaceWidth = 6;
constexpr int kScrollUpArt = 250;
constexpr int kScrollUpPressedArt = 251;
constexpr int kScrollDownArt = 252;
constexpr int kScrollDownPressedArt = 253;
constexpr int kScrollThumbArt = 254;
constexpr int kTrackBottomArt = 255;
constexpr int kTrackTileArt = 256;
constexpr int kTrackTopArt = 257;

// The window's text style for as long as it lives; the previous style comes back after.
class TextStyle {
public:
    TextStyle()
    {
        SelectUnicodeFont(kTextFont);
        SetUnicodeSpaceWidth(kSpaceWidth);
        SetUnicodeEdgeShading(false);
    }

private:
    // As a member this is built before the constructor's body runs, so it captures the old text
    // state before the style changes it and restores that state when the style ends.
    UnicodeTextStateScope keep_;
};

// These languages offer three fonts instead of seven. LineCount, GetHeight and the check of the
// stored font in LoadOptionRows all depend on this.
bool CjkLanguage() { return GetLanguageIndex() == 1 || GetLanguageIndex() == 2; }

bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    // Only A to Z are folded; any other letters must match exactly.
    const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::u16string Widen(std::string_view text)
{
    std::u16string out;
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

// The pixel of a 15-bit colour in the picture's format.
uint16_t Pixel(uint16_t colour555)
{
    // Red and green move up one bit, which leaves green's new lowest bit at 0, and blue stays:
    // 0x0842 becomes 0x1082 and 0x7FFF becomes 0xFFDF.
    return IsBackBuffer565() ? static_cast<uint16_t>(((colour555 >> 5) << 6) | (colour555 & 0x1F)) : colour555;
}

void DrawArt(int art, int px, int py, GumpImage& image) { ::DrawGumpArt(SpanCopyNonZero, art, px, py, image.View()); }

// The key names of settings a row may never show or rewrite: the stored secrets.
bool IsSecretKey(std::u16string_view key)
{
    std::string narrow;
    // A character outside ASCII becomes '?' instead of being dropped or cut to a byte, so it
    // cannot turn a different key into the name of a secret. The comparison is by id, so any
    // spelling the settings lookup accepts is caught.
    for (char16_t c : key)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const int id = FindConfigKeyId(narrow);
    return id == kCfgPassword || id == kCfgFilterPassword || id == kCfgAcctPassword || id == kCfgAcctID;
}

} // namespace

// ---- COptionItem ----------------------------------------------------------------------------------------------

COptionItem::COptionItem(int tabIndex, std::u16string text, std::u16string keyName, COptionsGump* window)
    : tab(tabIndex)
    , label(std::move(text))
    , key(std::move(keyName))
    , owner(window)
{
}

int COptionItem::LabelHeight(int wrapWidth) const
{
    // Measured in the same style DrawLabel draws with; if the two differed, the row heights would
    // no longer fit the text.
    TextStyle style;
    int widest = 0, total = 0, third = 0;
    MeasureWrappedUnicodeText(label, wrapWidth, widest, total, third);
    return total;
}

void COptionItem::DrawLabel(GumpImage& image, int px, int py, int wrapWidth, const GumpRect& clip) const
{
    TextStyle style;
    DrawWrappedUnicodeText(image.View(), wrapWidth, label, px, py, Pixel(kTextColour), clip, false);
}

// ---- Check box ------------------------------------------------------------------------------------------------

int COptionCheckBox::GetHeight() { return LabelHeight(kShortWrap) + 1; }

void COptionCheckBox::Draw(GumpImage& image, int top, const GumpRect& clip)
{
    DrawArt(on ? kCheckOnArt : kCheckOffArt, kRowLeft, top, image);
    DrawLabel(image, kLabelLeft, top, kShortWrap, clip);
}

bool COptionCheckBox::OnClick(int px, int py, int top)
{
    // Only the box itself toggles, not the label beside it. The size of the unchecked art serves
    // for both states.
    const ArtSize box = GumpArtSize(kCheckOffArt);
    if (px >= kRowLeft && px < kRowLeft + box.width && py >= top && py < top + box.height) {
        on = on ? 0 : 1;
        owner->RedrawPage();
    }
    return false;
}

void COptionCheckBox::Apply()
{
    // Until this call a click or a reset has changed only the row; the option itself still holds
    // its old value.
    SetBoolOption(key, on != 0);
    // As when the settings file gives the key: the translation switches follow it.
    if (EqualsAsciiNoCase(key, u"TranslationServerAutomatic"))
        ApplyConfigValue(kCfgTranslationServerAutomatic, on ? "on" : "off", 1);
}

void COptionCheckBox::ResetToDefault()
{
    // The reset works on the row alone, and the window is marked as changed only if the value
    // really differs, so resetting an untouched page marks nothing.
    const uint8_t fallback = GetBoolOptionDefault(key) ? 1 : 0;
    if (fallback != on)
        owner->MarkChanged();
    on = fallback;
}

// ---- Colour ---------------------------------------------------------------------------------------------------

int COptionColor::GetHeight() { return LabelHeight(kShortWrap) + 1; }

uint16_t COptionColor::SwatchColour() const
{
    // A hue value counts from 1 while HueColour takes an index from 0, so 1 gives index 0. Zero
    // and negative values also fall back to index 0. Without the flag the value is a direct
    // colour, cut to 15 bits.
    if (hueFlag)
        return HueColour(value > 0 ? value - 1 : 0, 0);
    return static_cast<uint16_t>(value & 0x7FFF);
}

void COptionColor::Draw(GumpImage& image, int top, const GumpRect& clip)
{
    const ArtSize art = GumpArtSize(kSwatchArt);
    DrawArt(kSwatchArt, kRowLeft, top, image);
    // The swatch's see-through pixels show the colour; its lowest bit keeps black visible.
    const uint16_t colour = static_cast<uint16_t>(Pixel(SwatchColour()) | 1);
    for (int py = std::max(top, 0); py < std::min(top + art.height, static_cast<int>(image.height)); ++py)
        for (int px = kRowLeft; px < std::min(kRowLeft + art.width, static_cast<int>(image.width)); ++px) {
            const int atX = px - kRowLeft, atY = py - top;
            if (GetGumpArtPixel(kSwatchArt, atX, atY) == 0)
                image.pixels[static_cast<size_t>(py) * image.width + static_cast<size_t>(px)] = colour;
        }
    DrawLabel(image, kLabelLeft, top, kShortWrap, clip);
}

bool COptionColor::OnClick(int px, int py, int top)
{
    const ArtSize art = GumpArtSize(kSwatchArt);
    if (px < kRowLeft || px >= kRowLeft + art.width || py < top || py >= top + art.height)
        return false;
    // The click leaves the value as it is; the window opens a picker on behalf of this row.
    owner->OpenHuePicker(this);
    return false;
}

void COptionColor::Apply() { SetColorOption(key, value); }

void COptionColor::ResetToDefault()
{
    const int32_t fallback = GetColorOptionDefault(key);
    if (fallback != value)
        owner->MarkChanged();
    value = fallback;
}

// ---- Font -----------------------------------------------------------------------------------------------------

int COptionUnifont::LineCount() const { return CjkLanguage() ? 3 : 7; }

// The 176 is seven lines of 25 plus 1, and the 100 taken off is the four lines missing with three
// fonts. Change it together with LineCount and kLineStep.
int COptionUnifont::GetHeight() { return LabelHeight(kShortWrap) + 176 - (CjkLanguage() ? 100 : 0); }

void COptionUnifont::Draw(GumpImage& image, int top, const GumpRect& clip)
{
    DrawLabel(image, kRowLeft, top, kLongWrap, clip);
    // This comes out right below the label: with a label 18 high and seven lines, 18 + 176 - 175 -
    // 1 = 18. OnClick uses the same formula, and the two must stay alike or clicks would hit the
    // wrong line.
    const int firstLine = top + GetHeight() - kLineStep * LineCount() - 1;
    // The 76 is kRowLeft plus a gap of 6 between the button and the text.
    const int textX = GumpArtSize(kChoiceOffArt).width + 76;
    for (int font = 0; font < LineCount(); ++font) {
        const int lineTop = firstLine + font * kLineStep;
        DrawArt(font == value ? kChoiceOnArt : kChoiceOffArt, kRowLeft, lineTop, image);
        // Each sample line selects its own font, and this scope restores the text state at the end
        // of each pass.
        UnicodeTextStateScope keep;
        SelectUnicodeFont(font);
        SetUnicodeSpaceWidth(kSpaceWidth);
        SetUnicodeEdgeShading(false);
        DrawUnicodeText(image.View(), u"This Font", textX, lineTop, Pixel(kTextColour), clip);
    }
}

bool COptionUnifont::OnClick(int, int py, int top)
{
    const int firstLine = top + GetHeight() - kLineStep * LineCount() - 1;
    const int line = std::clamp((py - firstLine) / kLineStep, 0, LineCount() - 1);
    if (line != value) {
        value = line;
        owner->RedrawPage();
    }
    return true;
}

void COptionUnifont::Apply() { SetFontOption(key, value); }

void COptionUnifont::ResetToDefault()
{
    const int32_t fallback = GetFontOptionDefault(key);
    if (fallback != value)
        owner->MarkChanged();
    value = fallback;
}

// ---- Slider ---------------------------------------------------------------------------------------------------

int COptionSlider::TrackLength()
{
    // This must add up the same pieces Draw lays down, one left, three middle and one right,
    // because ThumbX and OnClick turn values into positions by this length.
    return GumpArtSize(kTrackLeftArt).width + 3 * GumpArtSize(kTrackMiddleArt).width
        + GumpArtSize(kTrackRightArt).width;
}

int COptionSlider::GetHeight() { return LabelHeight(kShortWrap) + 21; }

void COptionSlider::Draw(GumpImage& image, int top, const GumpRect& clip)
{
    DrawLabel(image, kRowLeft, top + 2, kLongWrap, clip);
    // With a label 18 high GetHeight is 39, so the track starts at top + 25, five pixels below the
    // label, which runs from top + 2 to top + 20.
    const int trackY = top + GetHeight() - 14;
    int tx = kRowLeft;
    DrawArt(kTrackLeftArt, tx, trackY, image);
    tx += GumpArtSize(kTrackLeftArt).width;
    for (int i = 0; i < 3; ++i) {
        DrawArt(kTrackMiddleArt, tx, trackY, image);
        tx += GumpArtSize(kTrackMiddleArt).width;
    }
    DrawArt(kTrackRightArt, tx, trackY, image);
    tx += GumpArtSize(kTrackRightArt).width;
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 is
    // enough.
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    {
        TextStyle style;
        DrawUnicodeText(image.View(), Widen(number), tx + 6, trackY, Pixel(kTextColour), clip);
    }
    // Drawn last, so that it lies over the track.
    DrawArt(kSliderThumbArt, ThumbX(), trackY, image);
}

int COptionSlider::ThumbX() const
{
    // In 64 bits: a settings file may hold any 32-bit value, and the table any range. A value
    // outside the range keeps the thumb at the track's end.
    const int64_t travel = std::max(TrackLength() - GumpArtSize(kSliderThumbArt).width, 0);
    const int64_t range = std::max<int64_t>(int64_t { maximum } - minimum, 1);
    const int64_t offset = std::clamp<int64_t>(int64_t { value } - minimum, 0, range);
    // Multiplying before dividing keeps the precision: a value of 25 in 0 to 100 with a travel of
    // 80 gives 70 + 25 * 80 / 100 = 90.
    return kRowLeft + static_cast<int>(offset * travel / range);
}

bool COptionSlider::OnClick(int px, int, int)
{
    // Clicks at or past the right end of the track keep this maximum and clicks at or before the
    // left end give the minimum. In between the value is proportional: on a track 200 long from 0
    // to 100, a click at 120 gives 50 * 100 / 200 = 25. The span is taken in 64 bits because the
    // two limits may lie more than an int apart.
    int next = maximum;
    if (px <= kRowLeft)
        next = minimum;
    else if (px < kRowLeft + TrackLength())
        next = static_cast<int>(minimum + (int64_t { maximum } - minimum) * (px - kRowLeft) / TrackLength());
    if (next != value) {
        value = next;
        owner->RedrawPage();
    }
    return true;
}

void COptionSlider::Apply() { SetIntOption(key, value); }

void COptionSlider::ResetToDefault()
{
    const int32_t fallback = GetIntOptionDefault(key);
    if (fallback != value)
        owner->MarkChanged();
    value = fallback;
}

// ---- Radio ----------------------------------------------------------------------------------------------------

int COptionRadio::GetHeight() { return LabelHeight(kShortWrap) + kLineStep * choiceCount + 1; }

// Returns the first choice equal to the value, ignoring ASCII case. An index of 0 may also mean
// that nothing matched, or that there are no choices at all, so callers check choiceCount before
// indexing and compare the value again where the difference matters.
int COptionRadio::ChosenIndex() const
{
    for (int i = 0; i < choiceCount; ++i)
        if (EqualsAsciiNoCase(choices[static_cast<size_t>(i)], value))
            return i;
    return 0;
}

void COptionRadio::Draw(GumpImage& image, int top, const GumpRect& clip)
{
    DrawLabel(image, kRowLeft, top, kLongWrap, clip);
    // The list starts right under the label, and OnClick repeats this formula to find the line
    // that was hit.
    const int firstLine = top + GetHeight() - kLineStep * choiceCount - 1;
    const int textX = GumpArtSize(kChoiceOffArt).width + 76;
    const int chosen = ChosenIndex();
    TextStyle style;
    for (int i = 0; i < choiceCount; ++i) {
        const int lineTop = firstLine + i * kLineStep;
        DrawArt(i == chosen ? kChoiceOnArt : kChoiceOffArt, kRowLeft, lineTop, image);
        DrawUnicodeText(image.View(), choices[static_cast<size_t>(i)], textX, lineTop, Pixel(kTextColour), clip);
    }
}

bool COptionRadio::OnClick(int, int py, int top)
{
    // With no choices the clamp below would get an upper limit of -1, under its lower limit, which
    // std::clamp does not allow.
    if (choiceCount == 0)
        return true;
    const int firstLine = top + GetHeight() - kLineStep * choiceCount - 1;
    const int line = std::clamp((py - firstLine) / kLineStep, 0, choiceCount - 1);
    // The second test is for a value that matches no choice: ChosenIndex then says 0, and a click
    // on the first line must still store that choice.
    if (line != ChosenIndex() || !EqualsAsciiNoCase(value, choices[static_cast<size_t>(line)])) {
        value = choices[static_cast<size_t>(line)];
        owner->RedrawPage();
    }
    return true;
}

void COptionRadio::Apply()
{
    // Saves the spelling from the table, so a value of "ON" that matches the choice "On" is stored
    // as "On". A value that matches nothing is saved as the first choice, the one Draw shows as
    // chosen.
    SetStringOption(key, choiceCount > 0 ? choices[static_cast<size_t>(ChosenIndex())] : value);
}

void COptionRadio::ResetToDefault()
{
    const std::u16string fallback = Widen(GetStringOptionDefault(key));
    // A default that differs only in letter case does not count as a change.
    if (!EqualsAsciiNoCase(fallback, value))
        owner->MarkChanged();
    value = fallback;
}

// ---- Reading the table ----------------------------------------------------------------------------------------

void COptionsGump::LoadOptionRows()
{
    const CStringTable* table = LoadStringTable("options", GetLanguageCode(), "", false, false, false);
    // Without the table no rows are added and no page texts are set.
    if (!table)
        return;
    const auto entry = [table](int id) -> const CWideString* { return table->GetString(id); };
    // A missing entry and an empty one both come out as an empty string, so the checks below look
    // at the pointer where an entry must exist.
    const auto text = [](const CWideString* s) {
        return s && s->GetBuffer() ? std::u16string(s->GetBuffer(), static_cast<size_t>(s->Length()))
                                   : std::u16string();
    };
    // Entry 0 stands apart from the rows. Its text goes to slot 20, after the ten tab titles in 0
    // to 9 and the ten descriptions in 10 to 19.
    if (const CWideString* notice = entry(0))
        pageTexts[20] = text(notice);
    int currentHeader = -1;
    int id = 1;
    // This only reports; the caller has to break out itself. The id is captured by reference, so
    // the message names the entry being read at that moment.
    const auto stop = [&id](const char* why) {
        ReportError("COptionsGump::LoadOptionRows - entry %d: %s; the rows after it are left out\n", id, why);
    };
    // The table is a flat run of entries. A tab header takes four: "##", "#TAB" with a digit,
    // title and description. A row takes two: label and directive. It ends at "#END" or the first
    // missing entry. Since nothing else marks where a row starts, an unreadable entry stops the
    // reading instead of being skipped.
    while (true) {
        const CWideString* first = entry(id);
        if (!first || text(first) == u"#END")
            break;
        const std::u16string firstText = text(first);
        const CWideString* second = entry(id + 1);
        if (firstText == u"##") {
            const std::u16string directive = text(second);
            // The length is tested first, so that directive[4] exists when it is read.
            if (!second || directive.size() < 5 || directive.substr(0, 4) != u"#TAB" || directive[4] < u'0'
                || directive[4] > u'9') {
                stop("a tab header without \"#TAB\" and its digit");
                break;
            }
            const CWideString* title = entry(id + 2);
            const CWideString* description = entry(id + 3);
            if (!title || !description) {
                stop("a tab header without its title and description");
                break;
            }
            // For "#TAB3" the title goes to pageTexts[3] and the description to pageTexts[13]; the
            // rows that follow belong to tab 3 until the next header.
            currentHeader = directive[4] - u'0';
            pageTexts[static_cast<size_t>(currentHeader)] = text(title);
            pageTexts[static_cast<size_t>(currentHeader) + 10] = text(description);
            id += 4;
            continue;
        }
        if (currentHeader < 0 || !second) {
            stop(currentHeader < 0 ? "a row before the first tab header" : "a row without its directive");
            break;
        }
        const std::u16string directive = text(second);
        // The option's key is everything after the first '%': "#CHECKBOX%Abc" gives "Abc". Without
        // a '%' the key is empty.
        const size_t percent = directive.find(u'%');
        const std::u16string key = percent == std::u16string::npos ? std::u16string() : directive.substr(percent + 1);
        std::u16string label = firstText;
        if (!label.empty() && label[0] == u'#') {
            // A label such as "#3000123" is a number in the localised string table. Any other
            // character becomes a terminator, so strtoul stops there: "#12x4" is read as 12.
            std::string digits;
            for (char16_t c : label.substr(1))
                digits.push_back(c >= u'0' && c <= u'9' ? static_cast<char>(c) : '\0');
            CWideString localised;
            GetClilocString(localised, static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 10)));
            label = text(&localised);
        }
        const auto startsWith = [&directive](std::u16string_view word) { return directive.starts_with(word); };
        // Tested ahead of all row kinds, so no branch below can build a row for such a key. The
        // reading goes on with the next pair.
        if (IsSecretKey(key)) {
            // A row never shows or rewrites a stored secret, whatever the table says.
            ReportError("COptionsGump::LoadOptionRows - entry %d names a stored secret; the row is left out\n", id);
        } else if (startsWith(u"#CHECKBOX")) {
            // A key that is not a boolean option drops just this row, without a report; colour
            // rows treat their keys the same way.
            if (IsBoolOption(key)) {
                auto row = std::make_unique<COptionCheckBox>(currentHeader, label, key, this);
                row->on = GetBoolOption(key) ? 1 : 0;
                AddRow(std::move(row));
            }
        } else if (startsWith(u"#COLOR") || startsWith(u"#HUE")) {
            if (IsColorOption(key)) {
                auto row = std::make_unique<COptionColor>(currentHeader, label, key, this);
                row->value = GetColorOption(key);
                row->hueFlag = startsWith(u"#HUE") ? 1 : 0;
                AddRow(std::move(row));
            }
        } else if (startsWith(u"#UNIFONT")) {
            auto row = std::make_unique<COptionUnifont>(currentHeader, label, key, this);
            row->value = GetFontOption(key);
            // With only three fonts on offer a stored 3 or higher has no line to mark, so the
            // default is used instead.
            if (CjkLanguage() && row->value > 2)
                row->value = GetFontOptionDefault(key);
            AddRow(std::move(row));
        } else if (startsWith(u"#SLIDER")) {
            // If the parsing leaves both at 0, the test below rejects the row.
            int32_t low = 0, high = 0;
            CWideString(directive.c_str()).ParseBracketRange(low, high);
            if (high <= low) {
                // The drawing divides by the range: a row without one is the table's fault.
                ReportError("COptionsGump::LoadOptionRows - entry %d: a slider from %d to %d; the row is left out\n",
                    id, low, high);
            } else {
                auto row = std::make_unique<COptionSlider>(currentHeader, label, key, this);
                row->minimum = low;
                row->maximum = high;
                row->value = GetIntOption(key);
                AddRow(std::move(row));
            }
        } else if (startsWith(u"#RADIO")) {
            auto row = std::make_unique<COptionRadio>(currentHeader, label, key, this);
            const size_t open = directive.find(u'[');
            if (open != std::u16string::npos) {
                // Splits the bracket at each '|' up to the ']': "[Low|High]" gives "Low" and
                // "High". Without a closing bracket the last choice takes the rest of the
                // directive.
                size_t at = open + 1;
                while (at <= directive.size()) {
                    const size_t end = directive.find_first_of(u"|]", at);
                    const std::u16string choice
                        = directive.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
                    // Choices beyond kMaxChoices are read past but not kept, so the fixed array is
                    // not overrun.
                    if (row->choiceCount < COptionRadio::kMaxChoices)
                        row->choices[static_cast<size_t>(row->choiceCount++)] = choice;
                    if (end == std::u16string::npos || directive[end] == u']')
                        break;
                    at = end + 1;
                }
            }
            row->value = Widen(GetStringOption(key));
            // A stored value that fits no choice is replaced by the first. The extra comparison is
            // needed because index 0 alone does not tell a match from a miss.
            if (row->choiceCount > 0 && row->ChosenIndex() == 0 && !EqualsAsciiNoCase(row->value, row->choices[0]))
                row->value = row->choices[0];
            AddRow(std::move(row));
        } else if (startsWith(u"#DUMMY")) {
            AddRow(std::make_unique<COptionDummy>(currentHeader, label, key, this));
        } else {
            stop("a directive of no row kind");
            break;
        }
        // Rows that were left out also move on by two, which keeps the label and directive pairs
        // aligned.
        id += 2;
    }
}

// ---- The scroll bar -------------------------------------------------------------------------------------------

COptionsScrollBarGump::COptionsScrollBarGump(COptionsGump* window)
    : window_(window)
{
    debugName = "options scroll bar";
    frames.resize(1);
    up_ = new CButtonGump(
        0, 0, CButtonGump::kRepeat, 0, &CGump::DispatchButtonCommand, kScrollUpArt, kScrollUpPressedArt, false);
    // The up button carries command 0 and the down button 1; OnCommand turns them into the
    // direction flag for ScrollStep.
    up_->SetCommand(0);
    up_->AddToParent(this);
    down_ = new CButtonGump(
        0, 0, CButtonGump::kRepeat, 0, &CGump::DispatchButtonCommand, kScrollDownArt, kScrollDownPressedArt, false);
    down_->SetCommand(1);
    down_->AddToParent(this);
}

void COptionsScrollBarGump::Layout(int px, int py, int barHeight)
{
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    const ArtSize topArt = GumpArtSize(kTrackTopArt);
    width = topArt.width;
    // At least one line, so that a zero or negative bar height still gives a valid frame size.
    height = std::max(barHeight, 1);
    rowPitch = width;
    GumpImage* image = AllocateFrame(0, width, height);
    if (image) {
        const platform::SurfaceView view = image->View();
        ::DrawGumpArt(SpanCopyNonZero, kTrackTopArt, 0, 0, view);
        const ArtSize bottom = GumpArtSize(kTrackBottomArt);
        const ArtSize tile = GumpArtSize(kTrackTileArt);
        const int bottomY = height - bottom.height;
        // The clip cuts the last tile where the bottom piece begins. With a top piece of 20, tiles
        // of 50 and bottomY 180, tiles start at 20, 70, 120 and 170, and the last one shows only
        // 10 lines.
        const platform::SurfaceRect tileClip { 0, 0, width, bottomY };
        // A tile height of 0 would keep ty from advancing and the loop from ending.
        if (tile.height > 0)
            for (int ty = topArt.height; ty < bottomY; ty += tile.height)
                DrawGumpArtClipped(
                    SpanCopyNonZero, kTrackTileArt, tileClip, 0, ty, image->pixels.data(), image->width, image->height);
        ::DrawGumpArt(SpanCopyNonZero, kTrackBottomArt, 0, bottomY, view);
    }
    down_->y = height - down_->height;
    // The thumb gets its limits, between the two buttons, when it is built, so a new bar height
    // needs a new thumb. The old position is not carried over; set it again with SetThumbPosition
    // after a layout.
    if (thumb)
        delete thumb;
    thumb = new CThumbGump(0, up_->height, true, height - down_->height, this, kScrollThumbArt);
    thumb->AddToParent(this);
}

void COptionsScrollBarGump::SetThumbPosition(int pos, int range)
{
    // A range of 0, with nothing to scroll, is passed on as 1 so that the thumb never gets an
    // empty range.
    if (thumb)
        thumb->SetPosition(pos, range == 0 ? 1 : range);
}

bool COptionsScrollBarGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void COptionsScrollBarGump::OnCommand(int command)
{
    if (command == 0 || command == 1)
        window_->ScrollStep(command == 1);
}

void COptionsScrollBarGump::OnThumbMoved(int position, int range, CGump*) { window_->ScrollFromThumb(position, range); }

void COptionsScrollBarGump::OnLeftButtonDown(int px, int py)
{
    // A press on the track acts as the button on its side of the thumb, and repeats while held.
    held_ = thumb && py < thumb->y ? up_ : down_;
    // The button expects coordinates relative to its own corner, hence the subtraction. Without a
    // thumb the press goes to the down button.
    held_->OnLeftButtonDown(px - held_->x, py - held_->y);
}

void COptionsScrollBarGump::OnLeftButtonUp(int px, int py)
{
    // The button may have been destroyed between press and release, so it is checked before the
    // release is passed on. held_ is cleared in any case, which also ends the ticks forwarded by
    // OnMouseTick.
    if (held_ && IsValidGump(held_))
        held_->OnLeftButtonUp(px - held_->x, py - held_->y);
    held_ = nullptr;
    ReleaseMouseCaptureOf(this);
}

void COptionsScrollBarGump::OnMouseTick()
{
    // The press came through the bar, so the bar hands its ticks on to the held button, which
    // needs them to repeat.
    if (held_ && IsValidGump(held_))
        held_->OnMouseTick();
}
