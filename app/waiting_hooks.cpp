#include "app/waiting_hooks.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kStartup = "app/startup.cpp";
constexpr const char* kHelp = "comms/help_stand_in.h";
constexpr const char* kMessenger = "comms/messenger_stand_in.h";
constexpr const char* kMessengerNotice = "comms/messenger_notice_stand_in.h";
constexpr const char* kGump = "gump/gump_services_stand_in.h";
constexpr const char* kSkillWindow = "gumps/character/skill_window_stand_in.h";
constexpr const char* kSocialWindows = "gumps/social/social_windows_stand_in.h";
constexpr const char* kGameArea = "gumps/character/game_area_stand_in.h";
constexpr const char* kOptions = "gumps/character/options_stand_in.h";
constexpr const char* kExtended = "net/extended_message_stand_in.h";

// Grouped by where the empty form lives; within a group, by feature.
constexpr WaitingHook kRows[] = {
    // ---- Hook slots left unset ----
    { "CNetworkServices::pollGmChat", "chat: GM chat link", "" },
    { "OptionHooks::setHelpWindowFlags", "gump framework: popup help", "" },
    { "OptionHooks::setHelpTextColor", "gump framework: popup help", "" },
    { "OptionHooks::setHelpDelay", "gump framework: popup help", "" },
    { "OptionHooks::setHelpFont", "gump framework: popup help", "" },

    // ---- Message ids without a handler ----
    { "messages 0x66 0x69 0x6A 0x71 0x8B 0x93 0xA5 0xA6 0xB7 0xD4",
        "message handlers: books, boards, paperdoll, signs, tips, web pages and help texts", "" },
    { "messages 0xC3 0xCB", "message handlers: pages", "" },
    { "messages 0xB8", "message handlers: profile", "" },

    // ---- Start-up steps that do nothing yet, and releases after the main loop ----
    { "LoadHelpIndex", "help", kStartup },
    { "CreateGmChatLink", "chat: GM chat link", kStartup },
    { "DeleteGmChatLink", "chat: GM chat link", kStartup },

    // ---- Stand-in functions ----
    { "GetContextHelpGump", "help", kHelp },
    { "BuildCurrentHelpPage", "help", kHelp },
    { "GetPageCustomerSerial", "chat: GM page queue", kHelp },
    { "ShowPageQueueMenu", "chat: GM page queue", kHelp },
    { "ShowHelpTopic", "help", kHelp },
    { "CContextHelpGump::OnLinkClicked", "help", kHelp },
    { "ResetMessengerLink", "chat: GM chat link", kMessenger },
    { "SendGmsCommand", "chat: GM chat link", kMessenger },
    { "CMessengerNoticeGump", "messenger: notices", kMessengerNotice },

    { "MacroKeyList", "gump framework: macros", kGump },
    { "LoadMacros", "gump framework: macros", kGump },
    { "StartMacro", "gump framework: macros", kGump },
    { "MacroTick", "gump framework: macros", kGump },
    { "TargetCallback", "character windows: world view", kGump },
    { "MacroWaitCounter", "gump framework: macros", kGump },
    { "WaitForTargetCursor", "gump framework: macros", kGump },

    { "SendHelpMail", "messenger: help mail", kExtended },
    { "HandleHelpCommand", "help", kExtended },

    { "SendProfileRequest", "social windows: profile", kSocialWindows },
    { "SetSkillGumpPending", "character windows: skills", kGameArea },
    { "IsSkillGumpPending", "character windows: skills", kGameArea },
    { "ShowSkillGump", "character windows: skills", kSkillWindow },
    { "CreateOtherSkillGump", "character windows: skills", kSkillWindow },
    { "SetSkillGumpLine", "character windows: skills", kSkillWindow },
    { "RefreshSkillGump", "character windows: skills", kSkillWindow },
    { "IsOptionsKeyField", "character windows: options window", kOptions },
    { "OnOptionHuePicked", "character windows: options window", kOptions },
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
