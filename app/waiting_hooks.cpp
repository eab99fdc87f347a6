#include "app/waiting_hooks.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kStartup = "app/startup.cpp";
constexpr const char* kHelp = "comms/help_stand_in.h";
constexpr const char* kMessenger = "comms/messenger_stand_in.h";
constexpr const char* kTranslation = "comms/translation_link.h";
constexpr const char* kGump = "gump/gump_services_stand_in.h";
constexpr const char* kCharacterGumps = "gumps/character/character_gumps_stand_in.h";
constexpr const char* kSkillWindow = "gumps/character/skill_window_stand_in.h";
constexpr const char* kShopWindow = "gumps/character/shop_window_stand_in.h";
constexpr const char* kPopupMenu = "gumps/character/popup_menu_stand_in.h";
constexpr const char* kSocialWindows = "gumps/social/social_windows_stand_in.h";
constexpr const char* kReticle = "gump/reticle_stand_in.h";
constexpr const char* kPointerGump = "gump/pointer_gump_stand_in.h";
constexpr const char* kPropertyRequests = "gump/property_requests_stand_in.h";
constexpr const char* kGameArea = "gumps/character/game_area_stand_in.h";
constexpr const char* kOptions = "gumps/character/options_stand_in.h";
constexpr const char* kExtended = "net/extended_message_stand_in.h";
constexpr const char* kHousing = "housing/house_customization_stand_in.h";
constexpr const char* kPartyGump = "gumps/social/party_gump_stand_in.h";
constexpr const char* kWorld = "world/world_stand_in.h";
constexpr const char* kWorldTick = "world/world_tick_stand_in.h";

// Grouped by where the empty form lives; within a group, by feature.
constexpr WaitingHook kRows[] = {
    // ---- Hook slots left unset ----
    { "ShardLinksMenuHook", "gump framework: pop-up menus", "" },
    { "CNetworkServices::pollGmChat", "chat: GM chat link", "" },
    { "OptionHooks::setHelpWindowFlags", "gump framework: popup help", "" },
    { "OptionHooks::setHelpTextColor", "gump framework: popup help", "" },
    { "OptionHooks::setHelpDelay", "gump framework: popup help", "" },
    { "OptionHooks::setHelpFont", "gump framework: popup help", "" },
    { "OptionHooks::setToolTipFont", "gump framework: tooltips", "" },
    { "OptionHooks::setTranslationLink", "chat: translation link", "" },
    { "FrameHooks::placeMultiPreview", "house placement preview", "" },
    { "WorldWindowHooks::openSpellbookGump", "character windows: spellbook", "" },
    { "WorldWindowHooks::deleteShopGumpOf", "server-described windows: shops", "" },
    { "WorldWindowHooks::loadPreviewFromMultiFile", "house placement preview", "" },
    { "WorldWindowHooks::loadPreviewFromObjectList", "house placement preview", "" },

    // ---- Message ids without a handler ----
    { "messages 0xD8 0xDA", "message handlers: house designs and mahjong", "" },
    { "messages 0x6F 0x7C 0x98 0x9A 0xAB 0xC2", "message handlers: trade, menus, prompts and queries", "" },
    { "messages 0x66 0x69 0x6A 0x71 0x8B 0x93 0xA5 0xA6 0xB7 0xD4",
        "message handlers: books, boards, paperdoll, signs, tips, web pages and help texts", "" },
    { "messages 0xB2 0xB3 0xC3 0xCB", "message handlers: chat and pages", "" },
    { "messages 0xB8", "message handlers: profile", "" },

    // ---- Start-up steps that do nothing yet, and releases after the main loop ----
    { "BuildSpellTable", "spells", kStartup },
    { "LoadHelpIndex", "help", kStartup },
    { "CreateMultiTargetPreview", "house placement preview", kStartup },
    { "CreateGmChatLink", "chat: GM chat link", kStartup },
    { "FreeMultiTargetPreview", "house placement preview", kStartup },
    { "DeleteGmChatLink", "chat: GM chat link", kStartup },

    // ---- Stand-in functions ----
    { "GetContextHelpGump", "help", kHelp },
    { "BuildCurrentHelpPage", "help", kHelp },
    { "LaunchBrowserWithUrl", "help: web links", kHelp },
    { "PollTranslationReplies", "chat: translation link", kHelp },
    { "GetPageCustomerSerial", "chat: GM page queue", kHelp },
    { "ShowPageQueueMenu", "chat: GM page queue", kHelp },
    { "ShowHelpTopic", "help", kHelp },
    { "CContextHelpGump::OnLinkClicked", "help", kHelp },
    { "ResetMessengerLink", "chat: GM chat link", kMessenger },
    { "SendGmsCommand", "chat: GM chat link", kMessenger },

    { "TranslateText", "chat: translation link", kTranslation },

    { "MacroKeyList", "gump framework: macros", kGump },
    { "LoadMacros", "gump framework: macros", kGump },
    { "StartMacro", "gump framework: macros", kGump },
    { "MacroTick", "gump framework: macros", kGump },
    { "GetGumpArtTooltipText", "gump framework: tooltips", kGump },
    { "TargetCallback", "character windows: world view", kGump },
    { "SendPendingPropertyRequests", "character windows: item properties", kGump },
    { "ClearObjectPropertyCache", "character windows: item properties", kGump },
    { "ShowPointerGump", "gump framework: quest arrow", kPointerGump },
    { "IsPropertyListOutdated", "character windows: item properties", kPropertyRequests },
    { "QueuePropertyListRequest", "character windows: item properties", kPropertyRequests },
    { "AddPendingPropertyRequest", "character windows: item properties", kPropertyRequests },
    { "PropertyRequestForm", "character windows: item properties", kPropertyRequests },
    { "ClearPropertyList", "character windows: item properties", kPropertyRequests },
    { "StorePropertyEntry", "character windows: item properties", kPropertyRequests },
    { "PropertyListArrived", "character windows: item properties", kPropertyRequests },
    { "RecolourReticle", "gump framework: target reticle", kGump },
    { "CReticle", "gump framework: target reticle", kReticle },
    { "MacroWaitCounter", "gump framework: macros", kGump },
    { "WaitForTargetCursor", "gump framework: macros", kGump },

    { "SendHelpMail", "messenger: help mail", kExtended },
    { "ReadPopupMenu", "gump framework: pop-up menus", kExtended },
    { "HandleHelpCommand", "help", kExtended },
    { "SetStatusGumpLocks", "character windows: status", kExtended },
    { "ReadSpellbookContent", "character windows: spellbook", kExtended },
    { "HandleHouseDesignRevision", "house designer", kExtended },
    { "HandleHouseCustomisation", "house designer", kExtended },
    { "ClearActiveAbility", "combat abilities", kExtended },
    { "SetIconState", "spell and ability icons", kExtended },

    { "EndItemPropertiesHover", "character windows: item properties", kCharacterGumps },
    { "ShowPartyGump", "social windows: party manifest", kSocialWindows },
    { "SendProfileRequest", "social windows: profile", kSocialWindows },
    { "FindTargetGumpBySerial", "character windows: target gumps", kCharacterGumps },
    { "EnsureItemPropertiesGump", "character windows: item properties", kGameArea },
    { "SetSkillGumpPending", "character windows: skills", kGameArea },
    { "IsSkillGumpPending", "character windows: skills", kGameArea },
    { "RequestPopupMenu", "character windows: context popup menu", kPopupMenu },
    { "ShowSkillGump", "character windows: skills", kSkillWindow },
    { "CreateOtherSkillGump", "character windows: skills", kSkillWindow },
    { "SetSkillGumpLine", "character windows: skills", kSkillWindow },
    { "RefreshSkillGump", "character windows: skills", kSkillWindow },
    { "ClearShopChoices", "character windows: shops", kShopWindow },
    { "SetShopGold", "character windows: shops", kShopWindow },
    { "OpenSellShopGump", "character windows: shops", kShopWindow },
    { "IsOptionsKeyField", "character windows: options window", kOptions },
    { "OnOptionHuePicked", "character windows: options window", kOptions },

    { "GetHouseCustomizationGump", "house designer", kHousing },
    { "CHouseDesigner::IsActive", "house designer", kHousing },
    { "CHouseDesigner::HideItemsAbovePlayer", "house designer", kHousing },
    { "CHouseDesigner::GetComponentCode", "house designer", kHousing },
    { "CHouseDesigner::ShouldHideObject", "house designer", kHousing },
    { "CHouseDesigner::HasLoweredRoofOffset", "house designer", kHousing },
    { "RefreshPartyGump", "social windows: party window", kPartyGump },
    { "AppendPartyChatLine", "social windows: party chat window", kPartyGump },

    { "CMultiTargetPreview::Clear", "house placement preview", kWorld },
    { "CMultiTargetPreview::Exists", "house placement preview", kWorld },
    { "RemoveMultiPreviewItems", "house placement preview", kWorld },
    { "CastSpell", "spells", kWorld },

    { "UpdateCurrentWeapon", "weapon abilities", kWorldTick },
    { "ActionDelay", "weapon abilities", kWorldTick },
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
