// The generic gump's layout language: the text cut into "{...}" commands, each keyword's numbers
// read and checked, and the items filed into their page and group; the tokenised cliloc texts.
#include <algorithm>
#include <optional>

#include "app/report.h"
#include "app/wide_string.h"
#include "data/cliloc.h"
#include "data/def_table.h"
#include "gump/control_drawing.h"
#include "gumps/social/generic_gump.h"
#include "render/art.h"
#include "render/unicode_fonts.h"

namespace {

// Turns a layout string into the gump's tree of items. ParseLayout hands the commands one at a
// time to RunCommand, which matches the keyword, reads its arguments and calls an Add method or
// changes a setting of the gump. The Add methods share one order: find the size, ask Admit for
// room and a destination list, build the item, pass it to File. The page and group set by earlier
// commands decide where later items go, so commands must run in text order. A refused command is
// reported and dropped, and the ones after it still run.
bool IsLayoutSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The second argument must already be lower case, since only the first is folded. Folding covers A
// to Z and does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view lower)
{
    if (a.size() != lower.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != lower[i])
            return false;
    return true;
}

enum class NumberRead { Ok, Missing, OutOfRange };

// Decimal numbers as "%d" reads them: white space, an optional sign, digits. Values past 32 bits
// are refused rather than wrapped.
NumberRead ReadNumbers(std::string_view text, std::span<int32_t> out)
{
    // One index runs through all the numbers, so each read begins where the last digit of the one
    // before ended. No space is needed between them: "12-5" gives 12 and then -5, while "12,5"
    // gives 12 and then Missing. Text after the last wanted number is not looked at.
    size_t i = 0;
    for (int32_t& value : out) {
        while (i < text.size() && IsLayoutSpace(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negative = text[i++] == '-';
        const size_t first = i;
        int64_t n = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            n = n * 10 + (text[i] - '0');
            // The cap is itself outside the 32-bit range with either sign, so a capped number
            // still ends as OutOfRange. One more digit gives at most ten times 2^32 plus 9, which
            // fits easily in 64 bits.
            if (n > (1LL << 32))
                n = 1LL << 32; // keeps counting digits without overflowing
        }
        // A sign with no digit directly after it counts as missing too, as in "- 5". Values read
        // before the failure stay written in the output, so callers must check the result before
        // using any of them.
        if (i == first)
            return NumberRead::Missing;
        n = negative ? -n : n;
        if (n < INT32_MIN || n > INT32_MAX)
            return NumberRead::OutOfRange;
        value = static_cast<int32_t>(n);
    }
    return NumberRead::Ok;
}

// Words parted by runs of spaces.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Reads the number at the start of the word and ignores what follows it: "3823,5" gives 3823. The
// tilepic command relies on this for its "id,hue" word.
std::optional<int32_t> WordNumber(std::string_view word)
{
    int32_t value = 0;
    return ReadNumbers(word, std::span(&value, 1)) == NumberRead::Ok ? std::optional(value) : std::nullopt;
}

std::u16string ClilocText(uint32_t number)
{
    CWideString text;
    GetClilocString(text, number);
    // A std::u16string must not be built from a null pointer, so a null buffer becomes an empty
    // text.
    return text.GetBuffer() ? std::u16string(text.GetBuffer()) : std::u16string();
}

// One character per byte, of the byte's value (0x80 to 0xFF too).
std::u16string WidenLayoutText(std::string_view text)
{
    std::u16string wide(text.size(), u'\0');
    // Going through unsigned char keeps high bytes positive. Where char is signed, byte 0xE9 would
    // otherwise widen to 0xFFE9 instead of 0x00E9.
    std::transform(text.begin(), text.end(), wide.begin(), [](char c) { return static_cast<unsigned char>(c); });
    return wide;
}

// art.def's substitute for a static art id (id + 0x4000), with the entry's hue; none when the id is
// drawn as it is.
const DefEntry* ArtRemap(int32_t staticId, int32_t& pickedId)
{
    const CDefTable* table = GetDefTableSet().Get(CDefTableSet::kArt);
    if (!table || !table->IsRemapped(staticId + kStaticArtBase))
        return nullptr;
    // The table is keyed by art ids that include the static base, so the base is added for the
    // lookup and taken off the result. When the id is not remapped, pickedId is left untouched,
    // and callers therefore set it to the original id first.
    pickedId = table->PickAlternative(staticId + kStaticArtBase, 0) - kStaticArtBase;
    return table->Find(staticId + kStaticArtBase);
}

} // namespace

// ---- Cliloc arguments -------------------------------------------------------------------------------------

std::u16string GetClilocArgumentText(std::span<const std::u16string> arguments, int n)
{
    if (arguments.empty())
        return {};
    const size_t index = n <= 0 ? 0 : static_cast<size_t>(n - 1);
    if (index >= arguments.size())
        return {};
    const std::u16string& argument = arguments[index];
    if (argument.size() > 1 && argument[0] == u'#') {
        uint32_t number = 0;
        // The index limit of 11 stops after ten digits, the most a 32-bit number can have.
        for (size_t i = 1; i < argument.size() && argument[i] >= u'0' && argument[i] <= u'9' && i < 11; ++i)
            number = number * 10 + static_cast<uint32_t>(argument[i] - u'0');
        return ClilocText(number);
    }
    return argument;
}

// Replaces each "~n...~" by argument n, where only the one digit after the opening tilde counts
// and the rest up to the closing tilde is a label that is thrown away. With the single argument
// "Bob", "Hi ~1_NAME~!" first yields "Hi ", then "Bob", then resumes after the second tilde and
// ends as "Hi Bob!".
std::u16string SubstituteClilocArguments(std::u16string_view text, std::span<const std::u16string> arguments)
{
    std::u16string out;
    size_t literal = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'~') {
            ++i;
            continue;
        }
        out.append(text.substr(literal, i - literal));
        const char16_t digit = i + 1 < text.size() ? text[i + 1] : u'\0';
        // A character that is not a digit gives 0, which GetClilocArgumentText treats as the first
        // argument.
        const int n = digit >= u'0' && digit <= u'9' ? digit - u'0' : 0;
        // A placeholder numbered above the argument count adds nothing, but its label is still
        // skipped below.
        if (!arguments.empty() && static_cast<size_t>(n) <= arguments.size())
            out.append(GetClilocArgumentText(arguments, n));
        // The search starts two places on, past the digit, so the character right after the
        // opening tilde is never taken as the closing one. With no closing tilde the rest of the
        // text is dropped.
        const size_t close = i + 1 < text.size() ? text.find(u'~', i + 2) : std::u16string_view::npos;
        if (close == std::u16string_view::npos)
            return out;
        literal = close + 1;
        i = close + 1;
    }
    // Adds the plain text after the last placeholder. A text that gets here ending in a tilde
    // ended with a closing one, so nothing is left to add.
    if (!text.empty() && text.back() != u'~')
        out.append(text.substr(std::min(literal, text.size())));
    return out;
}

// ---- Filing ---------------------------------------------------------------------------------------------

void CGenericGump::Refuse(const char* why)
{
    // The view is not null-terminated, so the part to show is copied into a string before it is
    // passed to "%s". It is cut to 80 characters to keep the report short.
    const std::string shown(command_.substr(0, 80));
    ReportError("CGenericGump - %s; dropped: {%s%s}", why, shown.c_str(), command_.size() > 80 ? "..." : "");
}

// Decides whether an item may be added and where, and must succeed before File is called. On
// success the target names the list to append to and the parent, which is null at the top level.
// The area and text totals are charged only after every check has passed, so a refused item uses
// up none of the allowance. The sizes are 64-bit so that sums such as px + w cannot wrap.
bool CGenericGump::Admit(Target& target, int32_t kind, int64_t px, int64_t py, int64_t w, int64_t h, size_t htmlText)
{
    if (itemCount_ >= kMaxItems) {
        // Only the first item over the limit is reported; a long layout would otherwise produce
        // one report for each further item.
        if (!reportedTooMany_)
            Refuse("more than 10000 items");
        reportedTooMany_ = true;
        return false;
    }
    target = Target { &items, nullptr };
    if (parseGroup_ != 0) {
        // The last lookup is remembered, a failed one included, so a run of items in one group
        // searches the tree once. The kind is compared as well as the number, because ordinary
        // items also carry the number of the group they were made in.
        if (foundGroupNumber_ != parseGroup_) {
            CGenericGumpItem* group = nullptr;
            for (const auto& item : items) {
                if (item->kind == kGenericGroup && item->groupNumber == parseGroup_)
                    group = item.get();
                else
                    group = item->FindGroupItem(parseGroup_);
                if (group)
                    break;
            }
            foundGroupNumber_ = parseGroup_;
            foundGroup_ = group;
        }
        CGenericGumpItem* group = foundGroup_;
        if (!group) {
            Refuse("no group of that number is open");
            return false;
        }
        target = Target { &group->children, group };
    }
    // A group has no size or area of its own, so the checks below do not apply to it. It still
    // counts as an item.
    if (kind == kGenericGroup)
        return true;
    // This comes before the area check because it also bounds the product: with both edges inside
    // the extent, w and h are each at most twice kMaxExtent.
    if (w < 0 || h < 0 || px < -kMaxExtent || py < -kMaxExtent || px + w > kMaxExtent || py + h > kMaxExtent) {
        Refuse("the item lies beyond the window's largest extent");
        return false;
    }
    // An HTML item is charged to both totals, the general one and the smaller class of its own, so
    // either can refuse it.
    if (itemArea_ + w * h > kMaxItemArea || (kind == kGenericHtml && htmlArea_ + w * h > kMaxHtmlArea)) {
        Refuse("the items cover too much area");
        return false;
    }
    if (kind == kGenericHtml && htmlText_ + static_cast<int64_t>(htmlText) > kMaxHtmlText) {
        Refuse("the HTML items hold too much text");
        return false;
    }
    itemArea_ += w * h;
    if (kind == kGenericHtml) {
        htmlArea_ += w * h;
        htmlText_ += static_cast<int64_t>(htmlText);
    }
    return true;
}

// Takes ownership of the item and returns a plain pointer to it. The pointer stays good when the
// list grows, because the list holds unique pointers and the item itself does not move. lastItem_
// lets a following tooltip command find its item.
CGenericGumpItem* CGenericGump::File(const Target& target, std::unique_ptr<CGenericGumpItem> item)
{
    item->parent = target.parent;
    // A new group of the number last looked up may come before the one found.
    if (item->kind == kGenericGroup && item->groupNumber == foundGroupNumber_)
        foundGroupNumber_ = 0;
    CGenericGumpItem* filed = item.get();
    target.list->push_back(std::move(item));
    lastItem_ = filed;
    ++itemCount_;
    return filed;
}

namespace {
std::unique_ptr<CGenericGumpItem> MakeItem(
    CGenericGump* gump, int32_t kind, int32_t page, int32_t group, int px, int py, int w, int h, bool virtue = false)
{
    std::unique_ptr<CGenericGumpItem> item = virtue ? std::make_unique<VirtueGumpItem>(gump, kind, page, group)
                                                    : std::make_unique<CGenericGumpItem>(gump, kind, page, group);
    item->x = px;
    item->y = py;
    item->width = w;
    item->height = h;
    return item;
}
} // namespace

CGenericGumpItem* CGenericGump::AddGroupItem(int32_t group)
{
    // Admit still sees the group that was open before this one, so a group opened inside another
    // becomes its child. After "{group 1}{group 2}", group 2 lies within group 1.
    Target target;
    if (!Admit(target, kGenericGroup, 0, 0, 0, 0))
        return nullptr;
    auto item = MakeItem(this, kGenericGroup, parsePage_, group, 0, 0, 0, 0);
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddGumpPicItem(int px, int py, int32_t artId, int32_t pictureHue, bool virtue)
{
    // The command gives no size for a picture; it comes from the art, and so do the extent and
    // area that Admit checks.
    const ArtSize size = GumpArtSize(artId);
    Target target;
    if (!Admit(target, kGenericPicture, px, py, size.width, size.height))
        return nullptr;
    auto item = MakeItem(this, kGenericPicture, parsePage_, parseGroup_, px, py, size.width, size.height, virtue);
    item->art = artId;
    item->hue = pictureHue;
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddTilePicItem(int px, int py, int32_t tile, int32_t tileHue)
{
    const ArtImage image = GetArtImage(tile + kStaticArtBase);
    Target target;
    if (!Admit(target, kGenericTilePicture, px, py, image.width, image.height))
        return nullptr;
    auto item = MakeItem(this, kGenericTilePicture, parsePage_, parseGroup_, px, py, image.width, image.height);
    item->art = tile;
    item->hue = tileHue;
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddResizePicItem(int px, int py, int32_t artId, int w, int h)
{
    Target target;
    if (!Admit(target, kGenericFrame, px, py, w, h))
        return nullptr;
    auto item = MakeItem(this, kGenericFrame, parsePage_, parseGroup_, px, py, w, h);
    item->art = artId;
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddTextItem(int px, int py, int32_t textHue, GenericGumpText line)
{
    int w = 0, h = 0, third = 0;
    {
        GenericGumpTextScope font;
        // Only the part that can be drawn is measured, so a very long line does not widen the item
        // beyond what shows.
        MeasureUnicodeText(line.view().substr(0, CGenericGumpItem::kMaxDrawnText), w, h, third);
    }
    Target target;
    if (!Admit(target, kGenericText, px, py, int64_t(w) + 2, int64_t(h) + 2))
        return nullptr;
    auto item = MakeItem(this, kGenericText, parsePage_, parseGroup_, px, py, w + 2, h + 2);
    item->art = textHue;
    item->text = std::move(line);
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddCroppedTextItem(int px, int py, int w, int h, int32_t textHue, GenericGumpText line)
{
    Target target;
    // The width and height come straight from the layout, so they are widened before 2 is added:
    // 2147483647 + 2 would overflow an int. The plain additions below run only once Admit has
    // accepted the size.
    if (!Admit(target, kGenericCroppedText, px, py, int64_t(w) + 2, int64_t(h) + 2))
        return nullptr;
    auto item = MakeItem(this, kGenericCroppedText, parsePage_, parseGroup_, px, py, w + 2, h + 2);
    item->art = textHue;
    item->text = std::move(line);
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddTextEntryItem(
    int px, int py, int w, int h, int32_t textHue, int32_t entryId, GenericGumpText line, int32_t limit)
{
    Target target;
    if (!Admit(target, kGenericTextEntry, px, py, int64_t(w) + 2, int64_t(h) + 2))
        return nullptr;
    auto item = MakeItem(this, kGenericTextEntry, parsePage_, parseGroup_, px, py, w + 2, h + 2);
    item->art = textHue;
    item->id = entryId;
    // For a text entry, state holds the length limit given by the command, not a page or a check
    // mark. The id goes back beside the typed text in SendReply.
    item->state = limit;
    item->text = std::move(line);
    CGenericGumpItem* filed = File(target, std::move(item));
    // Only the first entry filed is kept here; later ones leave it alone.
    if (!firstEntry_)
        firstEntry_ = filed;
    return filed;
}

CGenericGumpItem* CGenericGump::AddButtonItem(
    int px, int py, int32_t normal, int32_t pressedArt, int32_t type, int32_t pageArg, int32_t buttonId)
{
    const ArtSize size = GumpArtSize(normal);
    Target target;
    if (!Admit(target, kGenericButton, px, py, size.width, size.height))
        return nullptr;
    auto item = MakeItem(this, kGenericButton, parsePage_, parseGroup_, px, py, size.width, size.height);
    item->art = normal;
    item->secondArt = pressedArt;
    // The two flags are independent. Type 0 with page 3 makes a pure page button, whose release
    // shows page 3 of the gump, or of its group if it lies in one. With type 1 and page 3 both
    // flags are set, and OnRelease tests the reply first, so the gump answers and closes. With
    // both zero the button only shows its pressed look.
    item->buttonFlags
        = (type != 0 ? CGenericGumpItem::kReplyButton : 0) | (pageArg != 0 ? CGenericGumpItem::kPageButton : 0);
    item->state = pageArg;
    item->id = buttonId;
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddTileArtButtonItem(int px, int py, int32_t normal, int32_t pressedArt, int32_t type,
    int32_t pageArg, int32_t buttonId, int32_t tile, int32_t tileHueArg, int32_t tileXArg, int32_t tileYArg)
{
    const ArtSize size = GumpArtSize(normal);
    Target target;
    if (!Admit(target, kGenericTileArtButton, px, py, size.width, size.height))
        return nullptr;
    auto item = MakeItem(this, kGenericTileArtButton, parsePage_, parseGroup_, px, py, size.width, size.height);
    item->art = normal;
    item->secondArt = pressedArt;
    // The flags work as for a plain button, since OnRelease handles both kinds in the same branch.
    // The tile's id, hue and offset are extra fields and do not enter into the item's size.
    item->buttonFlags
        = (type != 0 ? CGenericGumpItem::kReplyButton : 0) | (pageArg != 0 ? CGenericGumpItem::kPageButton : 0);
    item->state = pageArg;
    item->id = buttonId;
    item->tileId = tile;
    item->tileHue = tileHueArg;
    item->tileX = tileXArg;
    item->tileY = tileYArg;
    return File(target, std::move(item));
}

namespace {
// Shared by check boxes and radios. Any non-zero value counts as checked and is stored as 1. The
// active field is the one that clicks change and CollectSwitches reads, while state keeps the
// starting value.
void MakeSwitch(CGenericGumpItem& item, int32_t off, int32_t on, int32_t checked, int32_t switchId)
{
    item.art = off;
    item.secondArt = on;
    item.state = checked != 0 ? 1 : 0;
    item.active = item.state;
    item.id = switchId;
}
} // namespace

CGenericGumpItem* CGenericGump::AddCheckboxItem(
    int px, int py, int32_t off, int32_t on, int32_t checked, int32_t switchId)
{
    const ArtSize size = GumpArtSize(off);
    Target target;
    if (!Admit(target, kGenericCheckbox, px, py, size.width, size.height))
        return nullptr;
    auto item = MakeItem(this, kGenericCheckbox, parsePage_, parseGroup_, px, py, size.width, size.height);
    MakeSwitch(*item, off, on, checked, switchId);
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddRadioItem(int px, int py, int32_t off, int32_t on, int32_t checked, int32_t switchId)
{
    const ArtSize size = GumpArtSize(off);
    Target target;
    if (!Admit(target, kGenericRadio, px, py, size.width, size.height))
        return nullptr;
    auto item = MakeItem(this, kGenericRadio, parsePage_, parseGroup_, px, py, size.width, size.height);
    MakeSwitch(*item, off, on, checked, switchId);
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddHtmlItem(
    int px, int py, int w, int h, GenericGumpText html, bool background, bool scrollBar, int32_t colour)
{
    Target target;
    // The text length is read before the text is moved into the item below; after the move it
    // could no longer be relied on.
    if (!Admit(target, kGenericHtml, px, py, w, h, html.size()))
        return nullptr;
    auto item = std::make_unique<CGenericGumpHtmlItem>(
        this, parsePage_, parseGroup_, px, py, w, h, std::move(html), background, scrollBar, colour);
    return File(target, std::move(item));
}

CGenericGumpItem* CGenericGump::AddCheckerTransItem(int px, int py, int w, int h)
{
    Target target;
    if (!Admit(target, kGenericCheckerTrans, px, py, w, h))
        return nullptr;
    return File(target, MakeItem(this, kGenericCheckerTrans, parsePage_, parseGroup_, px, py, w, h));
}

CGenericGumpItem* CGenericGump::AddTiledGumpPicItem(int px, int py, int w, int h, int32_t artId)
{
    Target target;
    if (!Admit(target, kGenericTiledPicture, px, py, w, h))
        return nullptr;
    auto item = MakeItem(this, kGenericTiledPicture, parsePage_, parseGroup_, px, py, w, h);
    item->art = artId;
    return File(target, std::move(item));
}

// ---- Commands -------------------------------------------------------------------------------------------

void CGenericGump::ParseLayout(std::string_view layout, std::span<const std::u16string> lines)
{
    // The layout ends at its first null character, if it has one; anything behind it is ignored.
    layout = layout.substr(0, std::min(layout.find('\0'), layout.size()));
    size_t at = 0;
    while (true) {
        const size_t open = layout.find('{', at);
        if (open == std::string_view::npos)
            break;
        size_t start = open + 1;
        while (start < layout.size() && IsLayoutSpace(layout[start]))
            ++start;
        // Commands do not nest: the first closing brace ends the command, and an opening brace
        // inside is ordinary text. Without a closing brace the rest of the layout is the last
        // command, so "{page 1}{text 5 5 0 0" still runs both.
        const size_t close = layout.find('}', start);
        const size_t end = close == std::string_view::npos ? layout.size() : close;
        std::string_view command = layout.substr(start, end - start);
        while (!command.empty() && IsLayoutSpace(command.back()))
            command.remove_suffix(1);
        at = close == std::string_view::npos ? layout.size() : close + 1;
        // Refuse quotes this view in its reports. It is cleared after each command so that it
        // never outlives the layout text it points into.
        command_ = command;
        if (command.size() > kMaxCommandLength)
            Refuse("a command longer than 1023 characters");
        else
            RunCommand(command, lines);
        command_ = {};
    }
}

// Copies a line into the gump the first time its index is asked for and returns a view of that
// copy, so items naming the same line share one string. The view depends on keptLines_, not on the
// caller's span. An index outside the lines gives an empty text, and the item is still made.
GenericGumpText CGenericGump::KeepLine(std::span<const std::u16string> lines, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= lines.size())
        return {};
    const auto kept = keptLines_.try_emplace(index, lines[static_cast<size_t>(index)]).first;
    return GenericGumpText::View(kept->second);
}

// gumppic x y id [hue=n] [class=VirtueGumpItem]: words after the third that are not key=value pairs
// are passed over.
void CGenericGump::ParseGumpPicCommand(std::string_view args)
{
    const std::vector<std::string_view> words = SplitWords(args);
    if (words.size() < 3) {
        Refuse("too few words");
        return;
    }
    const auto px = WordNumber(words[0]), py = WordNumber(words[1]), id = WordNumber(words[2]);
    if (!px || !py || !id) {
        Refuse("a number is missing or does not fit 32 bits");
        return;
    }
    int32_t pictureHue = 0;
    std::string_view className;
    for (size_t w = 3; w < words.size(); ++w) {
        // The pair must be a single word, so "hue = 5" sets nothing. Key names are matched
        // exactly, while the class name is compared without regard to case. If a key is repeated
        // the last one wins, and a hue that cannot be read becomes 0.
        const size_t eq = words[w].find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = words[w].substr(0, eq);
        const std::string_view value = words[w].substr(eq + 1);
        if (key == "hue")
            pictureHue = WordNumber(value).value_or(0);
        else if (key == "class")
            className = value;
    }
    AddGumpPicItem(*px, *py, *id, pictureHue, EqualsNoCase(className, "virtuegumpitem"));
}

void CGenericGump::RunCommand(std::string_view command, std::span<const std::u16string> lines)
{
    size_t k = 0;
    while (k < command.size() && command[k] == ' ')
        ++k;
    // Only a space ends the keyword. The arguments begin right after it, and further spaces are
    // left for the readers to skip.
    const size_t keywordEnd = std::min(command.find(' ', k), command.size());
    const std::string_view keyword = command.substr(k, keywordEnd - k);
    const std::string_view args = keywordEnd < command.size() ? command.substr(keywordEnd + 1) : std::string_view();
    if (keyword.empty())
        return;

    const auto line = [&](int32_t index) { return KeepLine(lines, index); };
    // The command's numbers, or an error line and false.
    int32_t n[11] = {};
    // Fills the first count elements of the array, so count must not exceed its 11, the number
    // that buttontileart takes. Surplus numbers in a command are ignored: "{page 2 9}" sets page
    // 2.
    const auto numbers = [&](size_t count) {
        switch (ReadNumbers(args, std::span(n, count))) {
        case NumberRead::Ok:
            return true;
        case NumberRead::Missing:
            Refuse("a number is missing");
            return false;
        default:
            Refuse("a number does not fit 32 bits");
            return false;
        }
    };
    const auto is = [&](std::string_view name) { return EqualsNoCase(keyword, name); };

    if (is("page")) {
        if (numbers(1)) {
            // A new page also leaves the open group, so the items that follow go to the top level
            // until another group command.
            parsePage_ = n[0];
            parseGroup_ = 0;
        }
    } else if (is("nodispose")) {
        disposable = 0;
    } else if (is("nomove")) {
        movable = 0;
    } else if (is("noclose")) {
        closable = 0;
    } else if (is("group")) {
        if (numbers(1)) {
            // The order matters: the group must be filed while parseGroup_ still names the
            // enclosing group. Set first, Admit would look for the new group as its own parent.
            AddGroupItem(n[0]);
            parseGroup_ = n[0];
        }
    } else if (is("endgroup")) {
        // Goes back to the top level, not to an enclosing group.
        parseGroup_ = 0;
    } else if (is("gumppic")) {
        ParseGumpPicCommand(args);
    } else if (is("tilepic")) {
        if (!numbers(2))
            return;
        // The third argument may carry a hue after a comma, as in "10 20 3823,5", so it is cut out
        // as a word. WordNumber stops at the comma and gives tile 3823, and the part behind it
        // gives hue 5.
        size_t i = 0;
        // Past the two numbers to the word.
        for (int skipped = 0; skipped < 2; ++skipped) {
            while (i < args.size() && IsLayoutSpace(args[i]))
                ++i;
            while (i < args.size() && !IsLayoutSpace(args[i]))
                ++i;
        }
        while (i < args.size() && IsLayoutSpace(args[i]))
            ++i;
        size_t wordEnd = i;
        while (wordEnd < args.size() && !IsLayoutSpace(args[wordEnd]))
            ++wordEnd;
        const std::string_view word = args.substr(i, wordEnd - i);
        if (word.size() > 63) {
            Refuse("a tile word longer than 63 characters");
            return;
        }
        const std::optional<int32_t> tile = WordNumber(word);
        if (!tile) {
            Refuse("a number is missing or does not fit 32 bits");
            return;
        }
        int32_t tileHue = 0;
        if (const size_t comma = word.find(','); comma != std::string_view::npos)
            tileHue = WordNumber(word.substr(comma + 1)).value_or(0);
        int32_t picked = *tile;
        if (const DefEntry* entry = ArtRemap(*tile, picked)) {
            // The hue from the table is used only when the command gave none, or gave 0.
            if (tileHue == 0)
                tileHue = entry->value;
        }
        AddTilePicItem(n[0], n[1], picked, tileHue);
    } else if (is("tilepichue")) {
        if (!numbers(4))
            return;
        int32_t picked = n[2];
        // Only the substitute id is wanted. The returned entry is ignored because this command
        // states its own hue, which stands even when it is 0.
        ArtRemap(n[2], picked);
        AddTilePicItem(n[0], n[1], picked, n[3]);
    } else if (is("text")) {
        if (numbers(4))
            AddTextItem(n[0], n[1], n[2], line(n[3]));
    } else if (is("croppedtext")) {
        if (numbers(6))
            AddCroppedTextItem(n[0], n[1], n[2], n[3], n[4], line(n[5]));
    } else if (is("textentry")) {
        if (numbers(7))
            AddTextEntryItem(n[0], n[1], n[2], n[3], n[4], n[5], line(n[6]), kDefaultEntryLimit);
    } else if (is("textentrylimited")) {
        if (numbers(8))
            AddTextEntryItem(n[0], n[1], n[2], n[3], n[4], n[5], line(n[6]), n[7]);
    } else if (is("radio")) {
        if (numbers(6))
            AddRadioItem(n[0], n[1], n[2], n[3], n[4], n[5]);
    } else if (is("checkbox")) {
        if (numbers(6))
            AddCheckboxItem(n[0], n[1], n[2], n[3], n[4], n[5]);
    } else if (is("button")) {
        if (numbers(7))
            AddButtonItem(n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
    } else if (is("buttontileart")) {
        if (numbers(11))
            AddTileArtButtonItem(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10]);
    } else if (is("resizepic")) {
        if (numbers(5))
            AddResizePicItem(n[0], n[1], n[2], n[3], n[4]);
    } else if (is("htmlgump")) {
        if (numbers(7))
            AddHtmlItem(n[0], n[1], n[2], n[3], line(n[4]), n[5] != 0, n[6] != 0, 0);
    } else if (is("xmfhtmlgump")) {
        if (numbers(7))
            AddHtmlItem(n[0], n[1], n[2], n[3], GenericGumpText::Own(ClilocText(static_cast<uint32_t>(n[4]))),
                n[5] != 0, n[6] != 0, 0);
    } else if (is("xmfhtmlgumpcolor")) {
        if (numbers(8))
            AddHtmlItem(n[0], n[1], n[2], n[3], GenericGumpText::Own(ClilocText(static_cast<uint32_t>(n[4]))),
                n[5] != 0, n[6] != 0, n[7]);
    } else if (is("xmfhtmltok")) {
        // The order differs from the other HTML commands: x, y, width, height, background, scroll
        // bar, colour, and the cliloc number last. Words after the eighth belong to the arguments,
        // which may contain spaces and are therefore cut from the raw text below.
        const std::vector<std::string_view> words = SplitWords(args);
        if (words.size() < 8) {
            Refuse("too few words");
            return;
        }
        int32_t v[8] = {};
        for (size_t w = 0; w < 8; ++w) {
            const std::optional<int32_t> number = WordNumber(words[w]);
            if (!number) {
                Refuse("a number is missing or does not fit 32 bits");
                return;
            }
            v[w] = *number;
        }
        // The arguments: the pieces between the '@'s after the first one, empty pieces left out.
        std::vector<std::u16string> arguments;
        size_t at = args.find('@');
        while (at != std::string_view::npos) {
            const size_t next = args.find('@', at + 1);
            const std::string_view piece
                = args.substr(at + 1, (next == std::string_view::npos ? args.size() : next) - at - 1);
            // Dropping empty pieces shifts the numbering: "@Bob@@Ann@" gives Bob as argument 1 and
            // Ann as argument 2.
            if (!piece.empty())
                arguments.push_back(WidenLayoutText(piece));
            at = next;
        }
        const std::u16string text = ClilocText(static_cast<uint32_t>(v[7]));
        // Without arguments the cliloc text shows as it is.
        AddHtmlItem(v[0], v[1], v[2], v[3],
            GenericGumpText::Own(arguments.empty() ? text : SubstituteClilocArguments(text, arguments)), v[4] != 0,
            v[5] != 0, v[6]);
    } else if (is("checkertrans")) {
        if (numbers(4))
            AddCheckerTransItem(n[0], n[1], n[2], n[3]);
    } else if (is("gumppictiled")) {
        if (numbers(5))
            AddTiledGumpPicItem(n[0], n[1], n[2], n[3], n[4]);
    } else if (is("tooltip")) {
        // The tooltip belongs to the item filed most recently, so it must follow that item's
        // command. Before the first item it does nothing.
        if (numbers(1) && lastItem_)
            lastItem_->tooltip = n[0];
    } else if (is("mastergump")) {
        if (numbers(1))
            RememberGenericGumpMaster(typeId, n[0]);
    } else {
        Refuse("an unknown keyword");
    }
}
