#include "app/waiting_hooks.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kGump = "gump/gump_services_stand_in.h";

// Grouped by where the empty form lives; within a group, by feature.
constexpr WaitingHook kRows[] = {
    // ---- Hook slots left unset ----
    { "OptionHooks::setHelpWindowFlags", "gump framework: popup help", "" },
    { "OptionHooks::setHelpTextColor", "gump framework: popup help", "" },
    { "OptionHooks::setHelpDelay", "gump framework: popup help", "" },
    { "OptionHooks::setHelpFont", "gump framework: popup help", "" },

    // ---- Stand-in functions ----
    { "TargetCallback", "character windows: world view", kGump },

};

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
