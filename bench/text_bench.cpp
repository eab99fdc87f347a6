// UTF-8 conversion against glibc's iconv on the same text, the case-insensitive searches over growing texts (a
// linear search shows flat bytes per second), and the cost of building texts and numbers.
#include <charconv>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <iconv.h>

#include "app/wide_chars.h"
#include "app/wide_string.h"

namespace {

// Synthetic text of the Basic Multilingual Plane without surrogates: kind 0 is ASCII, 1 Latin (mostly ASCII with
// accents), 2 CJK.
std::u16string MakeText(int kind, size_t units)
{
    // The fixed seed gives the same text on every run. For one kind, a shorter text is the
    // beginning of a longer one.
    std::mt19937 rng(1234 + kind);
    std::u16string text;
    text.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        char16_t u;
        // ASCII runs from 0x20 to 0x7E, the accented letters from 0xC0 to 0xFF and CJK from 0x4E00
        // to 0x9DFF, which take one, two and three bytes in UTF-8. No unit is zero, so a text
        // never ends early for code that stops at the terminator.
        if (kind == 0)
            u = static_cast<char16_t>(0x20 + rng() % 0x5F);
        else if (kind == 1)
            u = rng() % 8 ? static_cast<char16_t>(0x20 + rng() % 0x5F) : static_cast<char16_t>(0xC0 + rng() % 0x40);
        else
            u = static_cast<char16_t>(0x4E00 + rng() % 0x5000);
        text.push_back(u);
    }
    return text;
}

const char* KindName(int kind) { return kind == 0 ? "ascii" : kind == 1 ? "latin" : "cjk"; }

std::string Encode(const std::u16string& text)
{
    // The call without a buffer only measures. Its result counts the terminating zero, so three
    // ASCII letters give 4.
    std::string out(WideToUtf8(nullptr, text.c_str(), 0), '\0');
    WideToUtf8(out.data(), text.c_str(), out.size() + 1);
    // Drops the terminator from the length, so that callers' byte counts cover the text alone.
    out.resize(out.size() - 1);
    return out;
}

// Counted in UTF-16 units: the UTF-8 form is 65,536 bytes for ASCII and 196,608 for CJK.
constexpr size_t kUnits = 64 * 1024;

void BM_Utf8ToWide(benchmark::State& state)
{
    std::string utf8 = Encode(MakeText(static_cast<int>(state.range(0)), kUnits));
    // One unit more than the text, for the terminator.
    std::vector<char16_t> out(kUnits + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Utf8ToWide(out.data(), utf8.c_str(), out.size()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_IconvUtf8ToUtf16(benchmark::State& state)
{
    std::string utf8 = Encode(MakeText(static_cast<int>(state.range(0)), kUnits));
    std::vector<char16_t> out(kUnits + 1);
    // Naming the byte order keeps iconv from writing a byte order mark ahead of the text.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        // iconv moves both pointers and lowers both counts as it goes, so all four are set again
        // for each pass; otherwise the second pass would find no input left.
        char* in = utf8.data();
        size_t inLeft = utf8.size();
        char* o = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size() * 2;
        benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &o, &outLeft));
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_WideToUtf8(benchmark::State& state)
{
    std::u16string text = MakeText(static_cast<int>(state.range(0)), kUnits);
    // A UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair takes four for its two
    // units), so this holds any text of kUnits with its terminator.
    std::vector<char> out(kUnits * 3 + 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WideToUtf8(out.data(), text.c_str(), out.size()));
        benchmark::ClobberMemory();
    }
    // Throughput is measured on the UTF-16 input, 131,072 bytes for each kind of text, however
    // long the UTF-8 output is.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void BM_IconvUtf16ToUtf8(benchmark::State& state)
{
    std::u16string text = MakeText(static_cast<int>(state.range(0)), kUnits);
    std::vector<char> out(kUnits * 3 + 2);
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    for (auto _ : state) {
        char* in = reinterpret_cast<char*>(text.data());
        size_t inLeft = text.size() * 2;
        char* o = out.data();
        size_t outLeft = out.size();
        benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &o, &outLeft));
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_Utf8ToWide)->DenseRange(0, 2);
BENCHMARK(BM_IconvUtf8ToUtf16)->DenseRange(0, 2);
BENCHMARK(BM_WideToUtf8)->DenseRange(0, 2);
BENCHMARK(BM_IconvUtf16ToUtf8)->DenseRange(0, 2);

// A pattern that is not in the text: the whole text is scanned.
void BM_WideFindNoCase_Miss(benchmark::State& state)
{
    std::u16string text = MakeText(1, static_cast<size_t>(state.range(0)));
    std::u16string pattern = u"Zq\u00C9rtyuiopasdfghjklmnbvcxzwq"; // 29 units, as the word list's entries
    for (auto _ : state)
        benchmark::DoNotOptimize(WideFindNoCase(pattern.c_str(), text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

// The shift rules' worst case: a periodic pattern over a text of the same period that almost matches everywhere.
void BM_WideFindNoCase_Repeated(benchmark::State& state)
{
    std::u16string text(static_cast<size_t>(state.range(0)), u'a');
    // Ignoring case, only the first unit of the pattern differs from the text, so a comparison
    // that runs backwards from the pattern's end matches everything before it fails.
    std::u16string pattern = u"B" + std::u16string(kMaxSearchPattern - 1, u'A');
    for (auto _ : state)
        benchmark::DoNotOptimize(WideFindNoCase(pattern.c_str(), text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

void BM_WideFindNoCase_RepeatedSuffix(benchmark::State& state)
{
    std::u16string text(static_cast<size_t>(state.range(0)), u'a');
    // The mirror of the case above: only the last unit differs, so a comparison that runs forwards
    // goes the whole length before it fails.
    std::u16string pattern = std::u16string(kMaxSearchPattern - 1, u'A') + u"b";
    for (auto _ : state)
        benchmark::DoNotOptimize(WideFindNoCase(pattern.c_str(), text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}

// The offensive-word filter's load: one 240-unit speech line against 120 words of 29 units.
void BM_WideFindNoCase_FilterLine(benchmark::State& state)
{
    std::u16string line = MakeText(1, 240);
    std::vector<std::u16string> words;
    // The cut starts at unit 371 to 377 and ends by 406. For i = 6 it takes units 377 to 405 of a
    // 406-unit text, so each word gets its full 29 units.
    for (int i = 0; i < 120; ++i)
        words.push_back(MakeText(0, 400 + i).substr(400 - 29 + i % 7, 29));
    for (auto _ : state) {
        // A result of zero or more is a position in the line, so each word found adds one.
        int hits = 0;
        for (const auto& w : words)
            hits += WideFindNoCase(w.c_str(), line.c_str()) >= 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // The line counts once for each word searched: 120 * 240 * 2 = 57,600 bytes a pass, while an
    // item is one whole line.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * words.size() * line.size() * 2));
}

void BM_NarrowFindNoCase_Miss(benchmark::State& state)
{
    std::string text(static_cast<size_t>(state.range(0)), '\0');
    std::mt19937 rng(5);
    // The text holds only the letters a to z, so the digit in the pattern rules out a match at any
    // position.
    for (char& c : text)
        c = static_cast<char>('a' + rng() % 26);
    for (auto _ : state)
        benchmark::DoNotOptimize(NarrowFindNoCase("Lord0fTheManor", text.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The range gives both bounds and the powers of eight between them: 256, 512, 4096, 32768, 262144
// and 1048576 units.
BENCHMARK(BM_WideFindNoCase_Miss)->RangeMultiplier(8)->Range(256, 256 << 12);
BENCHMARK(BM_WideFindNoCase_Repeated)->RangeMultiplier(8)->Range(256, 256 << 12);
BENCHMARK(BM_WideFindNoCase_RepeatedSuffix)->RangeMultiplier(8)->Range(256, 256 << 12);
BENCHMARK(BM_WideFindNoCase_FilterLine);
BENCHMARK(BM_NarrowFindNoCase_Miss)->RangeMultiplier(8)->Range(256, 256 << 12);

// Building a text one unit at a time: every growing AppendChar reallocates, so this is quadratic by design.
void BM_CWideStringAppendChar(benchmark::State& state)
{
    for (auto _ : state) {
        CWideString s;
        for (int64_t i = 0; i < state.range(0); ++i)
            s.AppendChar(u'x');
        benchmark::DoNotOptimize(s.GetBuffer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The standard string as the yardstick: its capacity grows in proportion to its size, so the cost
// per unit stays about the same at 1000 and 10000 units.
void BM_U16StringPushBack(benchmark::State& state)
{
    for (auto _ : state) {
        std::u16string s;
        for (int64_t i = 0; i < state.range(0); ++i)
            s.push_back(u'x');
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CWideStringAppendChar)->Arg(1000)->Arg(10000);
BENCHMARK(BM_U16StringPushBack)->Arg(1000)->Arg(10000);

void BM_IntToWide(benchmark::State& state)
{
    char16_t out[kIntToWideUnits];
    int32_t v = -2147483647;
    for (auto _ : state) {
        IntToWide(v, out, 10);
        benchmark::DoNotOptimize(out);
        v += 7919;
    }
    state.SetItemsProcessed(state.iterations());
}

// The standard library's way to the same result: decimal digits written as narrow characters, then
// widened one by one.
void BM_ToCharsWidened(benchmark::State& state)
{
    char16_t out[kIntToWideUnits];
    int32_t v = -2147483647;
    for (auto _ : state) {
        // The longest value, -2147483648, has 11 characters, so the conversion can't run out of
        // room.
        char text[12];
        auto r = std::to_chars(text, text + sizeof text, v);
        size_t i = 0;
        // to_chars writes no terminator; r.ptr marks the end of the digits, and the zero is added
        // after the loop.
        for (const char* p = text; p < r.ptr; ++p)
            out[i++] = static_cast<unsigned char>(*p);
        out[i] = 0;
        benchmark::DoNotOptimize(out);
        v += 7919;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_IntToWide);
BENCHMARK(BM_ToCharsWidened);

} // namespace
