// Fuzzes the cliloc loader and the token substitution: the input is a cliloc file whose texts are then formatted
// with arguments taken from the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/wide_string.h"
#include "data/cliloc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CClilocTable& table = GetClilocTable();
    table.Clear();
    table.LoadFromBytes(data, size);

    // Arguments: the input's last bytes as 16-bit units (TABs and '#' included when the fuzzer finds them).
    std::u16string args;
    for (size_t i = size > 64 ? size - 64 : 0; i + 1 < size; i += 2)
        args.push_back(char16_t(data[i] | (data[i + 1] << 8)));

    for (size_t i = 0; i + 4 <= size && i < 32; i += 4) {
        uint32_t number = uint32_t(data[i]) | (uint32_t(data[i + 1]) << 8) | (uint32_t(data[i + 2]) << 16)
            | (uint32_t(data[i + 3]) << 24);
        CWideString text;
        GetClilocString(text, number, 0, int(i & 1));
        FormatClilocWithArgs(text, args.c_str(), number, (i & 8) != 0, (i & 16) != 0);
    }
    // The texts the file holds are formatted too, so real tokens are exercised.
    for (uint32_t number : { 500000u, 1000000u, 1044060u, 1041473u }) {
        CWideString text;
        GetClilocString(text, number);
        FormatClilocWithArgs(text, args.c_str(), number, false, false);
    }
    table.Clear();
    return 0;
}
