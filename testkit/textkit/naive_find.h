#pragma once
// A plain folded search, slow but never wrong, to check the fast case-insensitive searches against.

#include <string>

namespace textkit {

template <typename Unit, typename Fold>
int NaiveFind(std::basic_string<Unit> pattern, std::basic_string<Unit> text, Fold fold)
{
    for (auto& u : pattern)
        u = fold(u);
    for (auto& u : text)
        u = fold(u);
    size_t at = text.find(pattern);
    return at == std::basic_string<Unit>::npos ? -1 : static_cast<int>(at);
}

} // namespace textkit
