/*
 * Joins the layers of the client by filling their callback tables and registering the message
 * handlers. InstallClientWiring runs the groups one after another: network, world windows, data,
 * options and frame. Some tables are built as locals and handed to a setter, while the option and
 * frame hooks are written in place through a reference to the live table. DescribeHookSlots later
 * reads the tables back and tells which slots are filled. The two menus that need an answer in the
 * middle of a call share PumpWhileMenuWaits, which keeps the main loop turning meanwhile.
 */
#include "app/client_wiring.h"

#include <optional>

#include "app/character_data.h"
#include "app/file_manager.h"
#include "app/login_steps.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "app/shard_links.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "comms/chat_protocol.h"
#include "comms/gm_link_socket.h"
#include "comms/page_queue.h"
#include "comms/translation_link.h"
#include "data/art_access.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/mob_types.h"
#include "data/season.h"
#include "data/tile_data.h"
#include "gump/cursor.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gump/text_popup_gump.h"
#include "gump/input_control.h"
#include "gump/tooltip_gump.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/game_area_edges.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/radar_gump.h"
#include "gumps/character/shop_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/social/bark_gump.h"
#include "gumps/social/mahjong_board.h"
#include "net/house_design_messages.h"
#include "net/choice_messages.h"
#include "net/connection_registry.h"
#include "net/container_messages.h"
#include "net/data_update_messages.h"
#include "net/effect_messages.h"
#include "net/extended_message.h"
#include "net/generic_gump_messages.h"
#include "net/login_confirm_messages.h"
#include "net/mahjong_messages.h"
#include "net/mobile_attribute_messages.h"
#include "net/movement_messages.h"
#include "net/packet_manager.h"
#include "net/paperdoll_messages.h"
#include "net/server_list_messages.h"
#include "net/shop_messages.h"
#include "net/skill_messages.h"
#include "net/small_messages.h"
#include "net/speech_messages.h"
#include "net/status_messages.h"
#include "net/text_window_messages.h"
#include "net/version_config_messages.h"
#include "net/world_object_messages.h"
#include "platform/message_queue.h"
#include "render/anim_index.h"
#include "render/animated_objects.h"
#include "render/draw_grid.h"
#include "render/frame.h"
#include "render/lighting.h"
#include "render/picking.h"
#include "render/pixel_format.h"
#include "render/transparency_circle.h"
#include "render/world_pass.h"
#include "world/effects/effect_sequence.h"
#include "world/movement/walk_queue.h"
#include "world/multi_components.h"
#include "world/multi_target_preview.h"
#include "world/target_lists.h"
#include "world/update_range.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

// How long a pass waits for input while a menu waits for its answer.
constexpr uint32_t kMenuWaitMs = 10;

// ---- The network pump's services and the message handlers ----

void InstallNetworkWiring()
{
    // The table is put together in a local and handed over in one step at the end. The two Add
    // functions take it by reference and fill their own slots; the rest are set directly below.
    // Nothing may use the local after the move.
    CNetworkServices services;
    AddLoginStepServices(services); // the redirect's game-server connect, the in-game and in-world flags
    AddShardLinkServices(services); // clearing the world and switching links when the primary is lost
    services.showConnectionLostBox = ShowConnectionLostBox;
    services.redrawFrame = [] { RenderFrame(); };
    services.pollGmChat = PollGmChatLink;
    SetNetworkServices(std::move(services));

    // One call for each family of messages. A new family needs its own Register call in this list,
    // because nothing else in the wiring would connect its handlers.
    RegisterServerListHandlers();
    RegisterLoginConfirmHandlers();
    RegisterWorldObjectHandlers();
    RegisterMovementHandlers();
    RegisterContainerHandlers();
    RegisterSmallMessageHandlers();
    RegisterVersionConfigHandlers();
    RegisterMobileAttributeHandlers();
    RegisterStatusHandlers();
    RegisterSkillHandlers();
    RegisterShopHandlers();
    RegisterSpeechHandlers();
    RegisterExtendedMessageHandler();
    RegisterPaperdollHandlers();
    RegisterChoiceMessageHandlers();
    RegisterDataUpdateHandlers();
    RegisterEffectMessageHandlers();
    RegisterGenericGumpHandlers();
    RegisterHouseDesignHandlers();
    RegisterChatHandlers();
    RegisterMahjongHandlers();
    RegisterPageQueueHandlers();
    RegisterTextWindowHandlers();
}

// ---- The windows that walking and the movement and container messages open or move ----

void InstallWorldWindowWiring()
{
    // Built whole and then moved into place, so a hook must be assigned before
    // SetWorldWindowHooks; a later assignment to this local would not reach the installed table.
    WorldWindowHooks hooks;
    hooks.isMouseNearViewCentre = IsMouseNearViewCentre;
    hooks.moveEffectGumps = MoveEffectGumps;
    hooks.relayoutOverheadGumps = RelayoutOverheadGumps;
    // A server's target cancel ends a player pick: no field waits for a name any more.
    hooks.forgetNameWaitControl = [] { TargetingInputControl() = nullptr; };
    // The hook carries three arguments where CreateGumpByArtId takes five. The third is fixed at
    // null and the last at false, so code that goes through the hook cannot choose them.
    hooks.createGumpByArtId = [](CWorldObject* object, int artId, bool asContainer) {
        return CreateGumpByArtId(object, artId, nullptr, asContainer, false);
    };
    hooks.openSpellbookGump = OpenSpellbookGump;
    hooks.redrawContainerWindow = RedrawContainerWindow;
    hooks.closeContainersOutOfReach = CloseContainersOutOfReach;
    // The desktop restore gives reopened containers and spellbooks their saved places.
    hooks.isReopeningContainers = [] { return !IsReopenQueueDone(); };
    hooks.queueContainerReopen = ApplyRestoredContainerPlace;
    // Click-to-walk finds its goal with the world view's picking, land included.
    hooks.pickWorldObjectAt = [](int x, int y) { return PickWorldObjectAt(x, y, false, false); };
    // The lambda fits the function to the one-argument form of the hook; the wearer is passed
    // through unchanged.
    hooks.redrawPaperdollsOf = [](CMobile* wearer) { RedrawPaperdollsOf(wearer); };
    hooks.showLastAttackerGump = ShowLastAttackerGump;
    // The result of GetRadarGump needs no null check, since delete does nothing with a null
    // pointer.
    hooks.deleteRadarGump = [] { delete GetRadarGump(); };
    // The server's multi placement (0x99, 0xB4) shows the multi under the target cursor.
    hooks.loadPreviewFromMultiFile = [](int multiId, int dx, int dy, int dz) {
        CMultiTargetPreview::LoadFromMultiFile(multiId, dx, dy, dz);
    };
    // The list is flat, five 16-bit values to a component, and the loader wants the number of
    // components. A span of 15 values gives 15 / 5 = 3; the division rounds down, so a partial
    // group at the end is not counted.
    hooks.loadPreviewFromObjectList = [](std::span<const int16_t> values, int dx, int dy, int dz) {
        CMultiTargetPreview::LoadFromObjectList(static_cast<int>(values.size() / 5), values, dx, dy, dz);
    };
    hooks.deleteShopGumpOf = DeleteShopGumpOf;
    hooks.closeMahjongBoardOf = CloseMahjongBoardOfTable;
    SetWorldWindowHooks(std::move(hooks));
}

// ---- The data layer's calls into the world model ----

int MobileTypeOfBody(int body) { return GetBodyTypeTable().GetType(body); }

// Writes straight into the mobile without a check, so the caller must pass a mobile that exists.
void StoreMobileFrameCount(CMobile* mobile, uint16_t frameCount) { mobile->m_animation.frameCount = frameCount; }

// An empty optional means that there is no player yet. That keeps it apart from a player who
// really stands at x = 0, which a plain integer could not do.
std::optional<int> PlayerX()
{
    if (const CPlayerMobile* player = GetPlayer())
        return player->m_x;
    return std::nullopt;
}

// Another facet: the view window is forgotten (the grid rebuilt), walking starts afresh and the
// objects of the old facet go.
void ResetViewForFacetChange()
{
    ResetMapBlockWindow();
    ResetWalkState();
    ClearWorldObjects();
}

void InstallDataWiring()
{
    // Three groups of seams are filled here: the tile data hooks, the animation frame services and
    // four single functions with setters of their own. The first two are put together as locals,
    // so each must be complete before its Set call.
    TileDataHooks tileHooks;
    tileHooks.clearWorldLists = ClearWorldListHeads;
    tileHooks.invalidateLandTilesOfTexture = InvalidateLandTilesOfTexture;
    tileHooks.replaceGraphicInGrid = ReplaceGraphicInGrid;
    tileHooks.rebuildLightAndAnimatedLists = RebuildLightAndAnimatedLists;
    SetTileDataHooks(std::move(tileHooks));

    // These three are named functions rather than lambdas; two of them are the small adapters
    // above, which turn a body into its type and store a frame count on a mobile.
    AnimFrameServices anim;
    anim.getAnimationIndex = AnimationIndexService;
    anim.getMobileType = MobileTypeOfBody;
    anim.setMobileFrameCount = StoreMobileFrameCount;
    SetAnimFrameServices(anim);

    // The function itself is handed over, not its result, so the player's position is looked up
    // when the season code asks and not frozen at the time of wiring.
    SetSeasonPlayerXSource(PlayerX);
    SetFacetChangeHandler(ResetViewForFacetChange);
    SetMapBlockMismatchSender(SendMapBlockMismatch);
    // The end of an animation the server ordered lets the effect sequence waiting for it go on.
    SetAnimationEndHook(ReleaseMobileSequence);
}

// ---- The settings' side effects and the session's files ----

void InstallOptionWiring()
{
    // This is a reference to the live table, not a local copy: each assignment takes effect at
    // once and there is no Set call at the end. A slot that is not assigned here keeps whatever it
    // held before.
    OptionHooks& hooks = GetOptionHooks();
    hooks.setFullScreen = [](bool on) { SetFullScreen(on); };
    // Reads the window state at the time of the call, so the answer follows later switches between
    // windowed and full screen.
    hooks.isFullScreen = [] { return GetMainWindowState().fullScreen; };
    // In windowed mode there is nothing to enter again, and without the test the call would push a
    // windowed program into full screen. Otherwise it leaves full screen and enters it anew, in
    // that order.
    hooks.reenterFullScreen = [] {
        if (!GetMainWindowState().fullScreen)
            return;
        SwitchToWindowed();
        SwitchToFullScreen();
    };
    // RepositionGameAreaEdges takes no arguments and so works from stored state. It has to follow
    // the size change, or the edges would be placed by the old size.
    hooks.setGameWindowSize = [](int width, int height) {
        SetGameWindowSize(width, height);
        RepositionGameAreaEdges();
    };
    // The number the hook receives is dropped, because Trim takes none.
    hooks.trimMultiCache = [](int32_t) { GetMultiCache().Trim(); };
    hooks.setCircleRadius = SetCircleTransRadius;
    hooks.setCircleCentre = SetCircleTransCentre;
    // This changes the in-memory hue table and nothing on disk. The file is written through the
    // character data writer installed at the end of this function.
    hooks.setCharacterHues = SetCharacterHues;
    // The settings variant is used on purpose: a folder that is too long or one too many is
    // reported and skipped, where AddSearchDir would treat the same entry as fatal.
    hooks.addSearchFolder = FileManager::AddSearchDirFromSettings;
    // The colour arithmetic and the back buffer stay 5-5-5 whatever Use565 says: art is 5-5-5 and is
    // drawn unconverted, so Use565 chooses only the full-screen surface, which presentation converts to.
    hooks.useDrawColours565 = [](bool) { ResetDrawColourConstants(); };
    // The sound and music setters already have the shape of their hooks, so they are installed
    // directly, without a lambda around them.
    hooks.setSoundEnabled = SetSoundEnabled;
    hooks.setMusicEnabled = SetMusicEnabled;
    hooks.setSoundVolume = SetSoundVolume;
    hooks.setMusicVolume = SetMusicVolume;
    hooks.setRangeColouring = SetRangeColorEnabled;
    // TranslationServer on enables the translation link, which starts once the language is known.
    hooks.setTranslationLink = [](bool on) {
        if (on)
            EnableTranslationLink();
    };
    // CurrentStatusGump on: the selection's status bar and reticle close.
    hooks.setSelectedTargetGumps = [](bool on) { SetTargetGumpEnabled(on, false); };
    hooks.setToolTipFont = SetTooltipFont;
    hooks.setHelpWindowFlags = SetHelpWindowFlags;
    hooks.setHelpTextColor = SetHelpTextColor;
    hooks.setHelpDelay = SetHelpDelay;
    hooks.setHelpFont = SetHelpFont;
    // The hook passes the mode alone; the second argument of SetItemPropsMode is fixed at 0 for
    // changes that come from the options.
    hooks.setItemPropsMode = [](int mode) { SetItemPropsMode(mode, 0); };
    // The setting may have been read before the hook was there.
    SetRangeColorEnabled(GetOptions().colorOutOfRange);
    // The help settings are pushed once for the same reason as the range colouring. Installing a
    // hook does not call it, so values read earlier would otherwise stay unapplied until the next
    // change.
    const ConfigOptions& options = GetOptions();
    SetHelpWindowFlags(options.popupHelpSticky, options.popupHelpPersistant);
    SetHelpTextColor(options.popupHelpTextColor);
    SetHelpDelay(options.popupHelpPreDelay);
    SetHelpFont(options.popupHelpTextFont);

    // The result of the save is dropped because the writer returns nothing. A path that could not
    // be written has already been reported by ReplacePathContent.
    SetCharacterDataWriter([] { SaveCharacterDataFile(); });
}

// ---- The menu of shard links: the pop-up menu, answered while the program runs on ----

// One pass of the main loop while a menu waits for its answer; false when the program is quitting
// (the quit message goes back into the queue for the main loop itself).
bool PumpWhileMenuWaits()
{
    // Receives the exit code when the pass finds that the program is quitting, so that the quit
    // message put back below carries the same code.
    int exitCode = 0;
    if (!RunMainLoopPass(exitCode)) {
        platform::MainMessageQueue().PostQuit(exitCode);
        return false;
    }
    // Sleeping until input comes keeps the wait from spinning. The limit lets the loop go on with
    // its other work when no input arrives, at most about 100 passes a second with 10 ms each.
    platform::MainMessageQueue().WaitForMessage(kMenuWaitMs);
    return true;
}

// Shows the links as a pop-up menu and returns the id of the chosen one, or 0 when the menu ends
// without a choice. With ids 7 and 9 in the list, choosing position 1 returns 9. As 0 means no
// choice, a link with that id could not be told apart from it.
int ChooseShardLinkFromMenu(const std::vector<ShardLinkMenuItem>& items)
{
    std::vector<PopupMenuText> texts;
    // Disabled links are added too, so that a position in the menu is also the position in items.
    // Leaving one out would shift the later positions and return the wrong id. The text is widened
    // unit by unit, with no decoding.
    for (const ShardLinkMenuItem& item : items)
        texts.push_back({ std::u16string(item.text.begin(), item.text.end()), item.enabled });
    const int chosen = RunTextPopupMenu(texts, PumpWhileMenuWaits);
    return chosen >= 0 ? items[static_cast<size_t>(chosen)].id : 0;
}

// ---- The frame's world and light passes ----

void InstallFrameWiring()
{
    // As with the options, the hooks are written straight into the live table, so no Set call
    // follows.
    FrameHooks& frame = GetFrameHooks();
    frame.drawWorldInRect = DrawWorldInRect;
    frame.applyLighting = ApplyLighting;
    frame.applyColoredLighting = ApplyColoredLighting;
    frame.placeMultiPreview = PlaceMultiPreviewUnderPointer;
    // The hook returns nothing, so the result of ShowCentredBark is discarded explicitly.
    frame.showCentredBark = [](const char* text, int font, int hue) { (void)ShowCentredBark(text, font, hue); };
}

// Works for any hook type that converts to bool, such as a std::function or a plain function
// pointer, both of which are false while empty. It tests the hook and never calls it.
template <typename F> HookSlotState Slot(const char* name, const F& hook) { return { name, static_cast<bool>(hook) }; }

} // namespace

// Besides filling slots, this applies the current range-colour and help settings, which
// InstallOptionWiring pushes as it runs. GetOptions must therefore be usable when this is called.
void InstallClientWiring()
{
    SetShardLinksMenuHook(ChooseShardLinkFromMenu);
    SetPageQueueMenuPump(PumpWhileMenuWaits);
    InstallNetworkWiring();
    InstallWorldWindowWiring();
    InstallDataWiring();
    InstallOptionWiring();
    InstallFrameWiring();
}

// Takes a snapshot: each row copies its name and the filled state at this moment, so a hook
// installed later does not show up in a list made earlier. A new hook needs a row here as well as
// its installation, or nothing that works from this list will notice it.
std::vector<HookSlotState> DescribeHookSlots()
{
    std::vector<HookSlotState> slots;
    const CNetworkServices& net = GetNetworkServices();
    // The names are written out by hand beside the member they describe. Renaming a member stops
    // the compiler at the second argument but not at the text, so both have to be changed
    // together.
    slots.push_back(Slot("CNetworkServices::connectToGameServer", net.connectToGameServer));
    slots.push_back(Slot("CNetworkServices::clearWorldExceptPlayer", net.clearWorldExceptPlayer));
    slots.push_back(Slot("CNetworkServices::switchToShardLink", net.switchToShardLink));
    slots.push_back(Slot("CNetworkServices::isInWorld", net.isInWorld));
    slots.push_back(Slot("CNetworkServices::isInGame", net.isInGame));
    slots.push_back(Slot("CNetworkServices::showConnectionLostBox", net.showConnectionLostBox));
    slots.push_back(Slot("CNetworkServices::redrawFrame", net.redrawFrame));
    slots.push_back(Slot("CNetworkServices::pollGmChat", net.pollGmChat));
    // Menu hooks do not sit in a table that can be read from here. Their owners answer through a
    // Has function, and the row is built directly instead of through Slot.
    slots.push_back({ "ShardLinksMenuHook", HasShardLinksMenuHook() });
    slots.push_back({ "PageQueueMenuPump", HasPageQueueMenuPump() });
    // Not slots: seams whose empty state is the program's own behaviour, which only tests replace:
    // CNetworkServices::sleep (a real sleep), the game message sink (the real send), the
    // localisation readers (the file manager and vh.cfg), the connect-attempt observer, the
    // settings-write failure notifier (its own box) and the system-message test sink.

    const WorldWindowHooks& windows = GetWorldWindowHooks();
    // The rows follow an order of their own rather than that of the assignments in
    // InstallWorldWindowWiring, so compare the two by name and not by position.
    slots.push_back(Slot("WorldWindowHooks::isMouseNearViewCentre", windows.isMouseNearViewCentre));
    slots.push_back(Slot("WorldWindowHooks::moveEffectGumps", windows.moveEffectGumps));
    slots.push_back(Slot("WorldWindowHooks::relayoutOverheadGumps", windows.relayoutOverheadGumps));
    slots.push_back(Slot("WorldWindowHooks::forgetNameWaitControl", windows.forgetNameWaitControl));
    slots.push_back(Slot("WorldWindowHooks::isReopeningContainers", windows.isReopeningContainers));
    slots.push_back(Slot("WorldWindowHooks::queueContainerReopen", windows.queueContainerReopen));
    slots.push_back(Slot("WorldWindowHooks::pickWorldObjectAt", windows.pickWorldObjectAt));
    slots.push_back(Slot("WorldWindowHooks::createGumpByArtId", windows.createGumpByArtId));
    slots.push_back(Slot("WorldWindowHooks::openSpellbookGump", windows.openSpellbookGump));
    slots.push_back(Slot("WorldWindowHooks::deleteRadarGump", windows.deleteRadarGump));
    slots.push_back(Slot("WorldWindowHooks::deleteShopGumpOf", windows.deleteShopGumpOf));
    slots.push_back(Slot("WorldWindowHooks::redrawContainerWindow", windows.redrawContainerWindow));
    slots.push_back(Slot("WorldWindowHooks::closeContainersOutOfReach", windows.closeContainersOutOfReach));
    slots.push_back(Slot("WorldWindowHooks::redrawPaperdollsOf", windows.redrawPaperdollsOf));
    slots.push_back(Slot("WorldWindowHooks::showLastAttackerGump", windows.showLastAttackerGump));
    slots.push_back(Slot("WorldWindowHooks::closeMahjongBoardOf", windows.closeMahjongBoardOf));
    slots.push_back(Slot("WorldWindowHooks::loadPreviewFromMultiFile", windows.loadPreviewFromMultiFile));
    slots.push_back(Slot("WorldWindowHooks::loadPreviewFromObjectList", windows.loadPreviewFromObjectList));

    // Read through the getter, not from the local in InstallDataWiring, so the rows show what is
    // really installed, a replacement made by a test included.
    const TileDataHooks& tile = GetTileDataHooks();
    slots.push_back(Slot("TileDataHooks::clearWorldLists", tile.clearWorldLists));
    slots.push_back(Slot("TileDataHooks::invalidateLandTilesOfTexture", tile.invalidateLandTilesOfTexture));
    slots.push_back(Slot("TileDataHooks::replaceGraphicInGrid", tile.replaceGraphicInGrid));
    slots.push_back(Slot("TileDataHooks::rebuildLightAndAnimatedLists", tile.rebuildLightAndAnimatedLists));

    const AnimFrameServices& anim = GetAnimFrameServices();
    slots.push_back(Slot("AnimFrameServices::getAnimationIndex", anim.getAnimationIndex));
    slots.push_back(Slot("AnimFrameServices::getMobileType", anim.getMobileType));
    slots.push_back(Slot("AnimFrameServices::setMobileFrameCount", anim.setMobileFrameCount));

    // These are single functions with their own setters, so each owner is asked whether it holds
    // one. The character data writer has no Has function; its getter is compared with null
    // instead.
    slots.push_back({ "SeasonPlayerXSource", HasSeasonPlayerXSource() });
    slots.push_back({ "AnimationEndHook", HasAnimationEndHook() });
    slots.push_back({ "FacetChangeHandler", HasFacetChangeHandler() });
    slots.push_back({ "MapBlockMismatchSender", HasMapBlockMismatchSender() });
    slots.push_back({ "CharacterDataWriter", GetCharacterDataWriter() != nullptr });

    // This is the same live table that InstallOptionWiring writes, here taken as const because
    // describing the slots must not change them.
    const OptionHooks& o = GetOptionHooks();
    slots.push_back(Slot("OptionHooks::setFullScreen", o.setFullScreen));
    slots.push_back(Slot("OptionHooks::isFullScreen", o.isFullScreen));
    slots.push_back(Slot("OptionHooks::reenterFullScreen", o.reenterFullScreen));
    slots.push_back(Slot("OptionHooks::setSoundEnabled", o.setSoundEnabled));
    slots.push_back(Slot("OptionHooks::setMusicEnabled", o.setMusicEnabled));
    slots.push_back(Slot("OptionHooks::setSoundVolume", o.setSoundVolume));
    slots.push_back(Slot("OptionHooks::setMusicVolume", o.setMusicVolume));
    slots.push_back(Slot("OptionHooks::setSelectedTargetGumps", o.setSelectedTargetGumps));
    slots.push_back(Slot("OptionHooks::setHelpWindowFlags", o.setHelpWindowFlags));
    slots.push_back(Slot("OptionHooks::setHelpTextColor", o.setHelpTextColor));
    slots.push_back(Slot("OptionHooks::setHelpDelay", o.setHelpDelay));
    slots.push_back(Slot("OptionHooks::setHelpFont", o.setHelpFont));
    slots.push_back(Slot("OptionHooks::setToolTipFont", o.setToolTipFont));
    slots.push_back(Slot("OptionHooks::setItemPropsMode", o.setItemPropsMode));
    slots.push_back(Slot("OptionHooks::setCircleRadius", o.setCircleRadius));
    slots.push_back(Slot("OptionHooks::setCircleCentre", o.setCircleCentre));
    slots.push_back(Slot("OptionHooks::trimMultiCache", o.trimMultiCache));
    slots.push_back(Slot("OptionHooks::setGameWindowSize", o.setGameWindowSize));
    slots.push_back(Slot("OptionHooks::setTranslationLink", o.setTranslationLink));
    slots.push_back(Slot("OptionHooks::useDrawColours565", o.useDrawColours565));
    slots.push_back(Slot("OptionHooks::setRangeColouring", o.setRangeColouring));
    slots.push_back(Slot("OptionHooks::setCharacterHues", o.setCharacterHues));
    slots.push_back(Slot("OptionHooks::addSearchFolder", o.addSearchFolder));

    // The frame hooks close the list; these are the five that InstallFrameWiring assigns.
    const FrameHooks& frame = GetFrameHooks();
    slots.push_back(Slot("FrameHooks::drawWorldInRect", frame.drawWorldInRect));
    slots.push_back(Slot("FrameHooks::applyLighting", frame.applyLighting));
    slots.push_back(Slot("FrameHooks::applyColoredLighting", frame.applyColoredLighting));
    slots.push_back(Slot("FrameHooks::placeMultiPreview", frame.placeMultiPreview));
    slots.push_back(Slot("FrameHooks::showCentredBark", frame.showCentredBark));
    return slots;
}
