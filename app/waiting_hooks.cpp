#include "app/waiting_hooks.h"

#include <cstdlib>
#include <string>

namespace {

// Nothing waits: every hook, step and handler has its owner. The table stays so that a hook added
// later without a wire has to be named here (and the start-up test reads it either way).
constexpr std::span<const WaitingHook> kRows {};

} // namespace

std::span<const WaitingHook> GetWaitingHooks() { return kRows; }

const WaitingHook* FindWaitingHook(std::string_view hook)
{
    for (const WaitingHook& row : kRows)
        if (hook == row.hook)
            return &row;
    return nullptr;
}

bool IsMessageWaiting(unsigned id)
{
    constexpr std::string_view kPrefix = "messages ";
    for (const WaitingHook& row : kRows) {
        std::string_view text = row.hook;
        if (!text.starts_with(kPrefix))
            continue;
        text.remove_prefix(kPrefix.size());
        while (!text.empty()) {
            const size_t end = text.find(' ');
            const std::string word(text.substr(0, end));
            if (std::strtoul(word.c_str(), nullptr, 16) == id)
                return true;
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        }
    }
    return false;
}
