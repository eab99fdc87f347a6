// Fuzzes the IFF walker through its two real readers (the string tables and the language list) and a generic walk
// that enters and leaves every item it can.
#include <cstddef>
#include <cstdint>

#include "data/iff_reader.h"
#include "data/language.h"
#include "data/string_table.h"

namespace {

void Walk(CIffReader& iff, int depth)
{
    while (depth < 100) {
        uint32_t tag = iff.PeekTag();
        if (tag == 0 || (iff.GetDepth() > 0 && iff.IsAtEnd()))
            return;
        if (iff.IsFormOf(0)) {
            if (!iff.EnterForm(0))
                return;
            Walk(iff, depth + 1);
            iff.ExitForm();
        } else if (iff.EnterChunk(tag)) {
            std::string text;
            iff.ReadString(text);
            iff.ReadInt32(true);
            iff.ReadInt32(false);
            iff.ExitChunk(tag, true);
        } else {
            return;
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIffReader iff(data, size);
    Walk(iff, 0);

    CStringTable table;
    if (table.LoadFromBytes(data, size)) {
        for (int32_t id = -1; id <= table.GetCount() && id < 64; ++id)
            table.GetString(id);
        int32_t index;
        table.FindByTime(100, index);
    }

    LoadLanguageCodesFromBytes(data, size);
    SelectLanguage("deu");
    GetLanguageName();
    ShutdownLanguage();
    return 0;
}
