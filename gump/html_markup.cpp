// CHtmlDocument's parsing: the header (title, body colours and margins), the markup turned into
// runs, and the link history all documents share.
#include <algorithm>
#include <optional>

#include "app/report.h"
#include "app/wide_chars.h"
#include "gump/html_document.h"
#include "render/markup_colours.h"
#include "render/pixel_format.h"

namespace {

// The title a document keeps when ParseHeader runs and finds no TITLE tag. Plain text and
// kHtmlNoLinks documents skip ParseHeader, so they do not get it.
constexpr std::u16string_view kDefaultTitle = u"VARNHOLD ONLINE";
// The colour and indent of a BQ block.
constexpr int32_t kQuoteColour = 480;
// Added once for each BQ level, so text inside two nested quotes is indented by 40.
constexpr int32_t kQuoteIndent = 20;

// Only `text` is folded to upper case, so `prefix` must already be upper case or it can never
// match.
bool StartsNoCase(std::u16string_view text, size_t at, std::u16string_view prefix)
{
    // Testing `at` first keeps the unsigned subtraction from wrapping when a caller looks past the
    // end of the text.
    if (at > text.size() || text.size() - at < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (WideToUpperAscii(text[at + i]) != prefix[i])
            return false;
    return true;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view upper)
{
    return a.size() == upper.size() && StartsNoCase(a, 0, upper);
}

// The '>' that ends the tag opened at `lt`: the first one outside a quoted value, or, when a quote
// is never closed, simply the first one. npos when the text ends first.
size_t FindTagEnd(std::u16string_view text, size_t lt)
{
    // For <A NAME="a>b"> with '<' at 0, the '>' at 10 lies inside the quotes and is passed over,
    // so the result is 13.
    bool quoted = false;
    for (size_t i = lt + 1; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (quoted && c == u'\\') {
            // Inside quotes a backslash hides the next character, so an escaped quote does not end
            // the value.
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'>' && !quoted) {
            return i;
        }
    }
    // Still quoted here means the last quote never closed. Searching again without regard to
    // quotes keeps one missing quote from swallowing the rest of the document.
    return quoted ? text.find(u'>', lt + 1) : std::u16string_view::npos;
}

// The name is a view into the parsed text and must not outlive it. The value is a copy, because
// escapes are removed and long text is cut.
struct Attribute {
    std::u16string_view name;
    std::u16string value;
    // Tells a bare word such as INT from an attribute written with a value, even an empty quoted
    // one.
    bool hasValue = false;
};

bool IsNameUnit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The attributes of a tag's inside (after its name, before its '>'). A value follows '=' or, for the
// short forms such as "SIZE 7", a blank when it starts with a digit, a sign, '#' or a quote. A quoted
// value takes a backslash as an escape; every value keeps at most kMaxAttributeText characters.
std::vector<Attribute> ParseAttributes(std::u16string_view inside)
{
    // Example: the inside " SIZE 7 INT COLOR=red" gives SIZE with value "7", INT without a value
    // and COLOR with value "red". INT gets none because the C after the blank cannot start a short
    // form value.
    std::vector<Attribute> out;
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < inside.size() && IsBlank(inside[i]))
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= inside.size())
            break;
        const size_t nameStart = i;
        while (i < inside.size() && IsNameUnit(inside[i]))
            ++i;
        if (i == nameStart) {
            // Without this step the loop would stay on the same character for ever.
            ++i; // a stray character
            continue;
        }
        Attribute attribute;
        attribute.name = inside.substr(nameStart, i - nameStart);
        skipBlanks();
        bool valueFollows = false;
        if (i < inside.size() && inside[i] == u'=') {
            ++i;
            skipBlanks();
            valueFollows = true;
        } else if (i < inside.size()) {
            const char16_t c = inside[i];
            valueFollows = IsWideDigit(c) || c == u'-' || c == u'+' || c == u'#' || c == u'"';
        }
        if (valueFollows && i < inside.size()) {
            attribute.hasValue = true;
            if (inside[i] == u'"') {
                for (++i; i < inside.size() && inside[i] != u'"'; ++i) {
                    if (inside[i] == u'\\' && i + 1 < inside.size())
                        ++i;
                    // Characters beyond the limit are still read, just not stored, so the next
                    // attribute starts at the right place.
                    if (attribute.value.size() < CHtmlDocument::kMaxAttributeText)
                        attribute.value.push_back(inside[i]);
                }
                // Steps over the closing quote. If the quote is missing, this leaves `i` one past
                // the end, which is why the end tests here use < and >= and not equality.
                ++i;
            } else {
                // An unquoted value ends only at a blank, so punctuation directly after it becomes
                // part of the value.
                for (; i < inside.size() && !IsBlank(inside[i]); ++i)
                    if (attribute.value.size() < CHtmlDocument::kMaxAttributeText)
                        attribute.value.push_back(inside[i]);
            }
        }
        out.push_back(std::move(attribute));
    }
    return out;
}

// The first of several attributes with the same name wins. The pointer refers into the vector, so
// it is good only while that vector lives unchanged.
const Attribute* FindAttribute(const std::vector<Attribute>& attributes, std::u16string_view upperName)
{
    for (const Attribute& a : attributes)
        if (EqualsNoCase(a.name, upperName))
            return &a;
    return nullptr;
}

// A colour attribute: a colour name, else a value; only 0 .. 0x7FFF is taken.
std::optional<int32_t> ColourOf(const Attribute* attribute)
{
    if (!attribute || !attribute->hasValue)
        return std::nullopt;
    int32_t colour = ParseColorName(attribute->value);
    // A negative result from the name lookup means the text is no known name, so it is then read
    // as a value.
    if (colour < 0)
        colour = ParseColorValue(attribute->value);
    // The range check also keeps out negative numbers, so a parsed colour can never be mistaken
    // for the -1 that marks a run without a colour of its own.
    if (colour < 0 || colour > 0x7FFF)
        return std::nullopt;
    return colour;
}

// A decimal number of at most nine digits after an optional sign; none when there is no digit.
std::optional<int32_t> NumberOf(std::u16string_view text)
{
    // Example: "-12px" gives -12, since reading stops at the first character that is no digit. A
    // lone sign or an empty text gives no number.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    const size_t first = i;
    // Nine digits give at most 999999999, which fits int32_t with either sign. A tenth digit is
    // ignored, not reported.
    for (; i < text.size() && IsWideDigit(text[i]) && i - first < 9; ++i)
        value = value * 10 + (text[i] - u'0');
    if (i == first)
        return std::nullopt;
    return static_cast<int32_t>(negative ? -value : value);
}

// The markup's tags, matched by prefix in this order.
enum class Tag {
    BaseFont,
    Strong,
    Centre,
    Small,
    Big,
    Div,
    Quote,
    Break,
    Emphasis,
    // H1 to H6 must stay together and in this order, because ParseMarkup derives the style bit
    // from the distance to H1.
    H1,
    H2,
    H3,
    H4,
    H5,
    H6,
    B,
    I,
    U,
    P,
    A,
    // Stands for unknown tags and for known ones that are refused. Such a tag opens no level, but
    // the text after it is still shown.
    Other
};
struct TagName {
    std::u16string_view name;
    Tag tag;
};
// The first prefix that matches wins, so BASEFONT, BIG, BQ and BR must come before B. With B
// first, a BR would open a bold level and not break the line.
constexpr TagName kTags[] = { { u"BASEFONT", Tag::BaseFont }, { u"STRONG", Tag::Strong }, { u"CENTER", Tag::Centre },
    { u"SMALL", Tag::Small }, { u"BIG", Tag::Big }, { u"DIV", Tag::Div }, { u"BQ", Tag::Quote }, { u"BR", Tag::Break },
    { u"EM", Tag::Emphasis }, { u"H1", Tag::H1 }, { u"H2", Tag::H2 }, { u"H3", Tag::H3 }, { u"H4", Tag::H4 },
    { u"H5", Tag::H5 }, { u"H6", Tag::H6 }, { u"B", Tag::B }, { u"I", Tag::I }, { u"U", Tag::U }, { u"P", Tag::P },
    { u"A", Tag::A } };

// One level of nesting: the state its content is parsed with and the tag that ends it.
struct Level {
    uint32_t style = 0;
    // -1 means that no tag has set a colour.
    int32_t colour = -1;
    // Index into `links`, or -1 outside a link.
    int32_t link = -1;
    int32_t indent = 0;
    // The tag name from kTags, compared with the text after "</". It is empty only in the base
    // level, which no tag opened.
    std::u16string_view closing;
};

void SetAlignment(uint32_t& style, uint32_t bit)
{
    // Both bits are cleared first, so a style never holds two alignments. Passing 0 as the bit
    // leaves neither set.
    style &= ~(kHtmlAlignCentre | kHtmlAlignRight);
    style |= bit;
}

} // namespace

// ---- Link history -------------------------------------------------------------------------------------

namespace {
HtmlLinkHistory g_history;
}

HtmlLinkHistory& GetHtmlLinkHistory() { return g_history; }

void AppendHtmlLinkHistory(std::u16string_view target)
{
    // The entries form a ring: `count` keeps growing and its remainder picks the slot, so once the
    // ring is full each new target overwrites the oldest one.
    g_history.entries[static_cast<size_t>(g_history.count % HtmlLinkHistory::kSize)] = std::u16string(target);
    // The messenger page's Back goes to the page the link was followed from.
    g_history.current = g_history.count - 1;
    // Raised last, because the slot and `current` are both taken from the old count. With a count
    // of 3, `current` becomes 2 and the count 4.
    ++g_history.count;
}

void ClearHtmlLinkHistory() { g_history = HtmlLinkHistory {}; }

// ---- Construction ---------------------------------------------------------------------------------------

CHtmlDocument::CHtmlDocument(std::u16string_view text, int32_t documentFlags, int32_t colour)
    : textColour(colour)
    , linkColour(MakeColor16(200, 200, 255))
    , flags(documentFlags)
{
    // The text ends at its first NUL if it has one. The min turns npos into the full length.
    text = text.substr(0, std::min(text.find(u'\0'), text.size()));
    // Plain text becomes one single run, with tags and backslashes kept as ordinary characters.
    if (flags & kHtmlPlainText) {
        AddRun(text, 0, -1, -1, 0);
        return;
    }
    // ParseHeader narrows the text to the body and may replace the colours set above, so it has to
    // run before ParseMarkup.
    if (!(flags & kHtmlNoLinks))
        text = ParseHeader(text);
    ParseMarkup(text);
}

void CHtmlDocument::Clear()
{
    // Drops the content, margins and colours. The title, the flags and reportedDrop_ keep their
    // values, so a document that has reported a drop stays quiet afterwards.
    runs.clear();
    links.clear();
    topMargin = rightMargin = bottomMargin = leftMargin = 0;
    textColour = backgroundColour = linkColour = visitedLinkColour = 0;
}

void CHtmlDocument::ReportDropped(const char* what)
{
    // One report for each document is enough: a text over a limit would otherwise report again for
    // every further run, tag or link.
    if (reportedDrop_)
        return;
    reportedDrop_ = true;
    ReportError("CHtmlDocument - %s; the rest of the text is shown plainer", what);
}

void CHtmlDocument::AddRun(std::u16string_view text, uint32_t style, int32_t colour, int32_t link, int32_t indent)
{
    // Lets ParseMarkup flush at every tag without checking for pending text. Adjacent tags such as
    // <B><I> leave no empty run between them.
    if (text.empty())
        return;
    if (runs.size() >= static_cast<size_t>(kMaxRuns)) {
        ReportDropped("more than 2000 text runs");
        return;
    }
    // The document-wide styles are added here, where every run passes, so no tag can switch them
    // off and plain text gets them too.
    if (flags & kHtmlAllBold)
        style |= kHtmlBold;
    if (flags & kHtmlAllItalic)
        style |= kHtmlItalic;
    runs.push_back(HtmlRun { std::u16string(text), colour, style, link, indent });
}

// ---- Escaping text -----------------------------------------------------------------------------------

std::u16string EscapeMarkup(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        // Example: a<b\c becomes a\<b\\c, and ParseMarkup turns it back by taking the character
        // after each backslash literally. A '>' needs no escape, since it has a meaning only
        // inside a tag.
        if (c == u'<' || c == u'\\')
            out.push_back(u'\\');
        out.push_back(c);
    }
    return out;
}

// ---- Header ---------------------------------------------------------------------------------------------

std::u16string_view CHtmlDocument::ParseHeader(std::u16string_view text)
{
    title = std::u16string(kDefaultTitle);
    size_t bodyStart = 0;
    size_t bodyEnd = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            // Skips the escaped character too, so an escaped '<' never starts a tag here, just as
            // in ParseMarkup.
            ++i;
            continue;
        }
        if (text[i] != u'<')
            continue;
        const size_t end = FindTagEnd(text, i);
        if (end == std::u16string_view::npos)
            break;
        if (StartsNoCase(text, i, u"<TITLE")) {
            // Everything up to </TITLE is taken as it stands; tags inside the title are not
            // interpreted. Without a closing tag the title runs to the end of the text.
            size_t close = end + 1;
            while (close < text.size() && !StartsNoCase(text, close, u"</TITLE"))
                ++close;
            title = std::u16string(text.substr(end + 1, std::min<size_t>(close - end - 1, kMaxTitle)));
            // Goes on after the '>' of the closing tag. When there is none, `i` lands on the end
            // and the scan stops.
            i = close < text.size() ? std::min(text.find(u'>', close), text.size()) : text.size();
            continue;
        }
        if (StartsNoCase(text, i, u"</BODY")) {
            bodyEnd = i;
            break;
        }
        if (StartsNoCase(text, i, u"<BODY")) {
            // The 5 skips "<BODY". In <BODY TEXT=5> at 0 the '>' is at 12, so the seven characters
            // " TEXT=5" are parsed.
            const std::vector<Attribute> attributes = ParseAttributes(text.substr(i + 5, end - i - 5));
            // A missing or unusable colour leaves the field as it was, so the constructor's
            // colours serve as defaults.
            if (auto c = ColourOf(FindAttribute(attributes, u"TEXT")))
                textColour = *c;
            if (auto c = ColourOf(FindAttribute(attributes, u"BGCOLOR")))
                backgroundColour = *c;
            if (auto c = ColourOf(FindAttribute(attributes, u"LINK")))
                linkColour = *c;
            if (auto c = ColourOf(FindAttribute(attributes, u"VLINK")))
                visitedLinkColour = *c;
            const std::pair<std::u16string_view, int32_t*> margins[] = { { u"TOPMARGIN", &topMargin },
                { u"BOTTOMMARGIN", &bottomMargin }, { u"LEFTMARGIN", &leftMargin }, { u"RIGHTMARGIN", &rightMargin } };
            for (const auto& [name, field] : margins) {
                const Attribute* a = FindAttribute(attributes, name);
                if (a && a->hasValue)
                    if (auto n = NumberOf(a->value); n && *n >= 0)
                        *field = *n;
            }
            bodyStart = end + 1;
        }
        // The loop's own increment then steps past the '>'.
        i = end;
    }
    if (bodyStart > bodyEnd)
        bodyStart = bodyEnd;
    // The result is a view into the caller's text, not a copy.
    return text.substr(bodyStart, bodyEnd - bodyStart);
}

// ---- Markup ---------------------------------------------------------------------------------------------

void CHtmlDocument::ParseMarkup(std::u16string_view text)
{
    // The stack starts with a base level that is never popped, so levels.back() is valid
    // throughout.
    std::vector<Level> levels(1);
    std::u16string pending;
    // Pending text takes the style of the level that is innermost now. It must therefore be
    // flushed before any level is pushed or popped, or the text would get the wrong style.
    const auto flush = [&] {
        const Level& level = levels.back();
        AddRun(pending, level.style, level.colour, level.link, level.indent);
        pending.clear();
    };
    // Each new level copies its parent's link, so this also holds for tags nested inside a link.
    const auto linkOpen = [&] { return levels.back().link >= 0; };

    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\\') {
            // A backslash at the very end of the text has nothing to escape and is dropped.
            if (i + 1 < text.size())
                pending.push_back(text[i + 1]);
            i += 2;
            continue;
        }
        if (c != u'<') {
            pending.push_back(c);
            ++i;
            continue;
        }
        const size_t end = FindTagEnd(text, i);
        if (end == std::u16string_view::npos) {
            // A tag cut off by the end of the text ends the parse.
            break;
        }
        if (i + 1 < text.size() && text[i + 1] == u'/') {
            // A block's closing tag ends its last line.
            for (std::u16string_view block : { u"</CENTER", u"</DIV", u"</P", u"</BQ" })
                if (StartsNoCase(text, i, block)) {
                    pending.push_back(u'\n');
                    break;
                }
            // Runs after the line break was added and before the pop, so the break still belongs
            // to the block that ends.
            flush();
            const Level& level = levels.back();
            // Only the innermost level can be closed. The size test protects the base level, whose
            // empty closing name would match every closing tag.
            if (levels.size() > 1 && StartsNoCase(text, i + 2, level.closing))
                levels.pop_back();
            i = end + 1;
            continue;
        }
        flush();
        Tag tag = Tag::Other;
        std::u16string_view name;
        for (const TagName& t : kTags)
            if (StartsNoCase(text, i + 1, t.name)) {
                tag = t.tag;
                name = t.name;
                break;
            }
        if (tag == Tag::Break) {
            // The '>' becomes the line break; the text goes on at the same level.
            pending.push_back(u'\n');
            i = end + 1;
            continue;
        }
        // Links do not nest: an A inside an open link is ignored, and its text stays part of the
        // outer link.
        if (tag == Tag::A && ((flags & kHtmlNoLinks) || linkOpen()))
            tag = Tag::Other;
        // The base level counts towards the limit.
        if (tag != Tag::Other && levels.size() >= static_cast<size_t>(kMaxNesting)) {
            ReportDropped("tags nested too deep");
            tag = Tag::Other;
        }
        if (tag == Tag::Other) {
            i = end + 1;
            continue;
        }
        // Cuts out what lies between name and '>'. For <P ALIGN=RIGHT> at 0 the '>' is at 14, so
        // 12 characters from position 2 are parsed.
        const std::vector<Attribute> attributes
            = ParseAttributes(text.substr(i + 1 + name.size(), end - i - 1 - name.size()));
        // Starting from a copy of the parent makes nested tags add up, and popping the level
        // restores the old state without any undo.
        Level level = levels.back();
        level.closing = name;
        switch (tag) {
        case Tag::Strong:
            // Strong and emphasis exclude each other, as do small and big; the inner tag wins.
            level.style = (level.style | kHtmlStrong) & ~kHtmlEmphasis;
            break;
        case Tag::Emphasis:
            level.style = (level.style | kHtmlEmphasis) & ~kHtmlStrong;
            break;
        case Tag::Small:
            level.style = (level.style | kHtmlSmall) & ~kHtmlBig;
            break;
        case Tag::Big:
            level.style = (level.style | kHtmlBig) & ~kHtmlSmall;
            break;
        case Tag::H1:
        case Tag::H2:
        case Tag::H3:
        case Tag::H4:
        case Tag::H5:
        case Tag::H6:
            // Example: H3 is two places after H1, so its bit is kHtmlH1 << 2. The old heading bits
            // are cleared first, so an inner heading replaces the outer one.
            level.style
                = (level.style & ~kHtmlHeadingBits) | (kHtmlH1 << (static_cast<int>(tag) - static_cast<int>(Tag::H1)));
            break;
        case Tag::B:
            level.style |= kHtmlBold;
            break;
        case Tag::I:
            level.style |= kHtmlItalic;
            break;
        case Tag::U:
            level.style |= kHtmlUnderline;
            break;
        case Tag::Centre:
            SetAlignment(level.style, kHtmlAlignCentre);
            break;
        case Tag::Div:
        case Tag::P:
            // Without ALIGN the inherited alignment stays. A value other than CENTER or RIGHT
            // clears it.
            if (const Attribute* align = FindAttribute(attributes, u"ALIGN"); align && align->hasValue) {
                if (EqualsNoCase(align->value, u"CENTER"))
                    SetAlignment(level.style, kHtmlAlignCentre);
                else if (EqualsNoCase(align->value, u"RIGHT"))
                    SetAlignment(level.style, kHtmlAlignRight);
                else
                    SetAlignment(level.style, 0);
            }
            break;
        case Tag::Quote:
            level.colour = kQuoteColour;
            level.indent += kQuoteIndent;
            break;
        case Tag::BaseFont: {
            int32_t size = 0;
            if (const Attribute* a = FindAttribute(attributes, u"SIZE"); a && a->hasValue) {
                if (EqualsNoCase(a->value, u"BIG"))
                    size = 7;
                else if (EqualsNoCase(a->value, u"SMALL"))
                    size = 1;
                else
                    size = NumberOf(a->value).value_or(0);
            }
            // Sizes 1 to 3 are small, 4 is normal and 5 upwards is big. Zero, negative or
            // unreadable sizes keep the inherited size.
            if (size > 0) {
                level.style &= ~(kHtmlSmall | kHtmlBig);
                if (size > 4)
                    level.style |= kHtmlBig;
                else if (size <= 3)
                    level.style |= kHtmlSmall;
            }
            if (auto colour = ColourOf(FindAttribute(attributes, u"COLOR")))
                level.colour = *colour;
            break;
        }
        case Tag::A: {
            if (links.size() >= static_cast<size_t>(kMaxLinks)) {
                ReportDropped("more than 500 links");
                i = end + 1;
                // This continues the outer loop, so no level is pushed and the text of the refused
                // link stays in the surrounding level.
                continue;
            }
            HtmlLink link;
            link.internal = FindAttribute(attributes, u"INT") != nullptr;
            if (const Attribute* a = FindAttribute(attributes, u"NAME"))
                link.name = a->value;
            if (const Attribute* a = FindAttribute(attributes, u"HREF"))
                link.target = a->value;
            // Taken before the push_back below, so it is the index the new link will get.
            level.link = static_cast<int32_t>(links.size());
            // An A without a target, such as one with only a NAME, is recorded as a link but not
            // styled as one.
            if (!link.target.empty())
                level.style |= kHtmlLink;
            links.push_back(std::move(link));
            break;
        }
        default:
            break;
        }
        // Pushed before the line break is added, so the break is flushed with the style of the new
        // block.
        levels.push_back(level);
        // A block's '>' starts its first line.
        if (tag == Tag::Centre || tag == Tag::Div || tag == Tag::P || tag == Tag::Quote)
            pending.push_back(u'\n');
        i = end + 1;
    }
    // Writes out the text after the last tag, or before a tag that was cut off. Levels still open
    // need no closing.
    flush();
}
