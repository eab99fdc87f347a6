/*
 * Builds the bytes of a string table or a language list in memory on an IffWriter, closing each
 * chunk and form it opens before it takes the result.
 */
#include "testkit/datakit/string_table_writer.h"

#include "testkit/datakit/iff_writer.h"

namespace datakit {

std::vector<uint8_t> BuildStringTableFile(const StringTableContent& table)
{
    IffWriter w;
    w.BeginForm("DATA").BeginForm("LANG");
    // A set count is written as it is, even when it differs from the texts: three texts with count
    // 5 give a header that says 5.
    w.BeginChunk("INFO")
        .PutText(table.code)
        .PutInt32(table.charSize)
        .PutInt32(0)
        .PutText(table.name)
        .PutInt32(0)
        .PutInt32(table.count.value_or(int32_t(table.texts.size())))
        .EndChunk();
    w.BeginChunk("TEXT");
    for (const std::u16string& t : table.texts) {
        if (table.charSize == 2) {
            w.PutWideText(t);
        } else {
            std::string narrow;
            // Only the low byte of a unit survives: U+0141 is written as 0x41, the letter A.
            for (char16_t c : t)
                narrow.push_back(char(uint8_t(c)));
            w.PutText(narrow);
        }
    }
    w.EndChunk();
    if (!table.times.empty()) {
        w.BeginChunk("TIME");
        for (auto& [start, end] : table.times)
            w.PutInt32(start).PutInt32(end);
        w.EndChunk();
    }
    if (!table.keys.empty()) {
        w.BeginChunk("TKEY");
        for (auto& [index, keys] : table.keys) {
            w.PutInt32(index).PutInt32(int32_t(keys.size()));
            for (int32_t k : keys)
                w.PutInt32(k);
        }
        w.EndChunk();
    }
    w.EndForm().EndForm();
    return w.Bytes();
}

std::vector<uint8_t> BuildLanguageCodeFile(const std::vector<LanguageEntry>& languages)
{
    IffWriter w;
    w.BeginForm("DATA").BeginForm("LANG").BeginForm("WIN3");
    // An empty list still gives the three nested forms, with no CODE chunk inside.
    for (const LanguageEntry& l : languages)
        w.BeginChunk("CODE").PutText(l.code).PutInt32(int32_t(l.charset)).PutText(l.name).PutText(l.region).EndChunk();
    w.EndForm().EndForm().EndForm();
    return w.Bytes();
}

} // namespace datakit
