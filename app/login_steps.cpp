#include "app/login_steps.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/igr_reporting.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "app/server_config_sync.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/text_utf.h"
#include "app/wide_string.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "comms/gm_link_protocol.h"
#include "comms/speech_entry_line.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "gump/drag_gump.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "gump/message_box.h"
#include "gumps/character/game_area_edges.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/skill_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/login/start_map_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/login_confirm_messages.h"
#include "net/login_seed.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "platform/clock.h"
#include "render/dirty_rects.h"
#include "render/transparency_circle.h"
#include "render/unicode_fonts.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

bool g_inGame = false;
int g_loginIndex = 0; // into the main list; used only while the list is not empty
uint32_t g_nextAddress = 0;
uint16_t g_nextPort = 0;
CWaitingGump* g_waitBox = nullptr;
// The "Connection lost" box while it holds the slot.
const CWaitingGump* g_lossBox = nullptr;
ConnectAttemptObserver g_attemptObserver;
uint32_t g_gameConnectTimeout = kDefaultConnectTimeoutMs;

constexpr int kGameServerAttempts = 3;

int MainListIndex() { return GetSession().loginServers.empty() ? -1 : g_loginIndex; }

// A host entry resolved now. A name that does not resolve chooses nothing (address and port 0),
// so no later step connects to an address left from an earlier entry; false then.
bool UseServerAddress(const ServerAddress& entry)
{
    if (entry.host.empty()) {
        g_nextAddress = entry.address;
        g_nextPort = static_cast<uint16_t>(entry.port);
        return true;
    }
    uint8_t bytes[4] = {};
    int port = 0;
    if (!ResolveHostAndPort(entry.host + "," + std::to_string(entry.port), bytes, &port)) {
        ReportError("Login server %s does not resolve; it is skipped", entry.host.c_str());
        g_nextAddress = 0;
        g_nextPort = 0;
        return false;
    }
    g_nextAddress = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    g_nextPort = static_cast<uint16_t>(port);
    return true;
}

bool ConnectChosen(CGameConnection* connection)
{
    const bool connected = connection->Connect(g_nextAddress, g_nextPort) == 1;
    if (g_attemptObserver)
        g_attemptObserver(g_nextAddress, g_nextPort, connected);
    return connected;
}

void SendGameServerLogin(CGameConnection* connection, bool queueDirectly)
{
    const SessionState& session = GetSession();
    std::array<uint8_t, 80> buffer {};
    if (!BuildGameServerLoginMessage(buffer, GetConnectionSeed(), session.acctId, session.acctPassword))
        return;
    if (queueDirectly)
        connection->QueueMessage(buffer);
    else
        SendGameMessage(buffer);
}

// Adds one to ClientLogin and writes it to vh.cfg before the request that carries it is sent.
uint32_t NextClientLogin()
{
    ConfigOptions& options = GetOptions();
    options.clientLogin += 1;
    WriteBaseConfigKey(kCfgClientLogin, std::to_string(options.clientLogin));
    return static_cast<uint32_t>(options.clientLogin);
}

std::string ClilocText(uint32_t number)
{
    CWideString text;
    GetClilocString(text, number);
    const char16_t* buffer = text.GetBuffer();
    return buffer ? Utf16ToUtf8(buffer) : std::string();
}

} // namespace

bool IsInGame() { return g_inGame; }
void SetInGameFlag(bool inGame) { g_inGame = inGame; }

uint32_t GetNextConnectAddress() { return g_nextAddress; }
uint16_t GetNextConnectPort() { return g_nextPort; }
int GetLoginServerIndex() { return MainListIndex(); }

bool ResolveLoginServerAddress(bool useBackupList)
{
    SetInWorldFlag(false);
    CGameConnection* connection = EnsureGameConnection();
    connection->SetGamePhase(false);
    connection->SetGameServerFlag(false);

    const ConfigOptions& options = GetOptions();
    if (options.hasEditServer)
        return UseServerAddress(options.editServer);
    // The backup list is read but never chosen: its index stays -1.
    const int index = useBackupList ? -1 : MainListIndex();
    if (index < 0) {
        ReportError("No login server is configured");
        SetQuittingFlag(true);
        return false;
    }
    return UseServerAddress(GetSession().loginServers[static_cast<size_t>(index)]);
}

bool ConnectToLoginServer()
{
    GetLoginFlowFlags().loginInProgress = true;
    // From now on, losing the last connection tells the player; the steps that close a connection
    // themselves clear it first.
    SetConnectionLossNotice(true);
    if (HasOpenGameConnection())
        return true;

    const int count = static_cast<int>(GetSession().loginServers.size());
    std::srand(platform::GetTickCount32());
    g_loginIndex = RandomBelow(count);

    CGameConnection* connection = CreateGameConnection();
    // An entry that does not resolve counts as a failed attempt.
    bool connected = ResolveLoginServerAddress(false) && !IsQuittingFlagSet() && ConnectChosen(connection);
    for (int attempt = 0; !connected && attempt < count; ++attempt) {
        g_loginIndex = (g_loginIndex + 1) % count;
        connected = ResolveLoginServerAddress(false) && ConnectChosen(connection);
    }
    if (!connected)
        return false;

    connection->SetSeveralShardsFlag(false);
    connection->SetShardReadyFlag(false);
    connection->SetGamePhase(false);
    auto link = std::make_unique<CShardLink>();
    link->connection = connection;
    link->updateRange = 18;
    SetCurrentShardLink(AddShardLink(std::move(link)));
    return true;
}

bool LoginToAccount(std::string_view name, std::string_view password, uint8_t flag, CGump* waitOwner)
{
    ShowLoginWaitBox("Verifying Account... ", waitOwner ? waitOwner : GetAcctLoginGump(), true);
    return SendAccountLoginMessage(*EnsureGameConnection(), name, password, flag);
}

void ConnectToGameServer(uint32_t address, uint16_t port)
{
    CShardLink* link = GetCurrentShardLink();
    if (address == 0) {
        ShowLoginWaitBox(ClilocText(3000015).c_str(), GetAcctLoginGump(), false);
        // This step closes the connection itself: the player has the box above, not a loss notice.
        SetConnectionLossNotice(false);
        if (link && link->connection)
            link->connection->Close();
        return;
    }

    if (link && link->connection && link->connection->SeveralShardsFlag()) {
        link->connection->Close();
        ScheduleConnectionDelete(link->connection);
        auto* connection = new CGameConnection;
        connection->SetSeveralShardsFlag(true);
        connection->SetGameServerFlag(true);
        link->connection = connection;
        connection->Connect(address, port);
        // As on the primary path, the game phase starts once the game login is queued: the
        // server reads that message under both ciphers.
        SendGameServerLogin(connection, true);
        connection->SetGamePhase(true);
        char line[96];
        std::snprintf(line, sizeof line, "Logging into %s.", link->name.c_str());
        ShowSystemMessage(0, 3, line);
        return;
    }

    SetMainWindowTitle("Connecting...");
    CGameConnection* primary = EnsureGameConnection();
    // The game server may be the very server this connection reached (one process serving both
    // roles); only then is the connection kept. Another port on this computer is another server.
    const bool sameServer = RedirectKeepsConnection(*primary, address, port);
    if (!sameServer) {
        const bool severalShards = primary->SeveralShardsFlag();
        const bool shardReady = primary->ShardReadyFlag();
        primary->Close();
        primary->SetSeveralShardsFlag(severalShards);
        primary->SetShardReadyFlag(shardReady);
        primary->SetConnectTimeout(g_gameConnectTimeout);
        bool connected = false;
        for (int attempt = 0; attempt < kGameServerAttempts && !connected; ++attempt) {
            primary->SetGameServerFlag(true);
            connected = primary->Connect(address, port) == 1;
        }
        if (!connected) {
            DeleteLoginWaitBox();
            ShowMessageBox("The client could not attach to the game server. It must have been taken down, please "
                           "wait a few minutes and try again.",
                GetAcctLoginGump());
            SetConnectionLossNotice(false);
            CloseGameConnection();
            LoginFlowFlags& flags = GetLoginFlowFlags();
            flags.loginInProgress = false;
            flags.resetRequest = true;
            flags.gameServerLogin = false;
            return;
        }
        // The game phase starts only after the game login is queued below: the server reads
        // that message under both ciphers.
        if (link)
            link->connection = primary;
    }

    primary->SetGameServerFlag(true);
    SendGameServerLogin(primary, false);
    GetLoginFlowFlags().gameServerLogin = true;
    primary->SetGamePhase(true);
}

ClientBlock BuildClientBlock(uint16_t mapFilesMask, uint8_t serverConfigFlag, uint32_t clientLogin, uint8_t profession)
{
    ClientBlock block {};
    block[5] = static_cast<uint8_t>(mapFilesMask & 0xFF);
    block[6] = static_cast<uint8_t>(mapFilesMask >> 8);
    block[9] = serverConfigFlag;
    block[10] = static_cast<uint8_t>(clientLogin >> 24);
    block[11] = static_cast<uint8_t>(clientLogin >> 16);
    block[12] = static_cast<uint8_t>(clientLogin >> 8);
    block[13] = static_cast<uint8_t>(clientLogin);
    block[14] = profession;
    return block;
}

void PlayCharacter(std::string_view name, int slot)
{
    ShowLoginWaitBox("Entering Caldora...", LoginGumpGlobal(), true);
    const uint8_t configFlag = CServerConfigSync::GetLoginConfigFlag();
    const ClientBlock block = BuildClientBlock(GetMapFilesMask(), configFlag, NextClientLogin(), 0);
    GetLoginTables().chosenSlot = slot;
    std::array<uint8_t, 80> buffer {};
    if (BuildPlayCharacterMessage(buffer, name, block, static_cast<uint32_t>(slot), GetLocalIPv4Address()))
        SendGameMessage(buffer);
    GetOptions().allowWindowResize = true;
}

void CreateCharacter()
{
    ShowLoginWaitBox("Creating character... ", CharCreationGumpGlobal(), false);
    ResetUnicodeTextStyle();
    CServerConfigSync::SetLoginConfigFlag(1);
    const CharacterCreationChoices& choices = GetCharacterCreationChoices();
    const ClientBlock block = BuildClientBlock(GetMapFilesMask(), 1, NextClientLogin(), choices.profession);

    CCreateCharacterRequest request;
    request.name = choices.name;
    request.clientBlock = block;
    request.appearanceFlags = choices.flags & 0x03;
    request.stats = choices.stats;
    request.skills = choices.skills;
    request.appearance = { choices.skinHue, choices.hairStyle, choices.hairHue, choices.beardStyle, choices.beardHue };
    request.serverIndex = choices.serverIndex;
    request.startLocation = choices.startLocation;
    request.slot = choices.slot;
    request.localAddress = GetLocalIPv4Address();
    request.moreAppearance = { choices.shirtHue, choices.pantsHue };
    std::array<uint8_t, 128> buffer {};
    if (BuildCreateCharacterMessage(buffer, request))
        SendGameMessage(buffer);
}

void EnterGame()
{
    ConfigOptions& options = GetOptions();
    ResetUnicodeTextStyle();
    SelectUnicodeFont(1);

    options.gamePlayWindowSize = "640x480";
    LoadConfigFile("vh.cfg", 1); // now finds the per-character copy

    SetMusicEnabled(options.music);
    SetSoundEnabled(options.sound);
    if (options.sound)
        SetSoundVolume(options.soundVol);

    LoadMacros();
    ShowWorldViewGump();

    options.allowWindowResize = true;
    g_inGame = true;
    // The GM chat and messenger link connects only while the player has a messenger id.
    AssignMessengerUserId(GetSession().playerSerial);
    if (CSpeechEntryLine* line = GetSpeechEntryLine())
        line->Refresh();

    SetFullScreen(options.fullScreen);

    CloseAllGumpsExceptView();
    const bool layoutPlacedWindow = LoadDesktop();

    if (CPlayerMobile* player = GetPlayer())
        player->ComputeStepDrawZ();
    options.circleTransX = options.gameWindowWidth / 2;
    options.circleTransY = options.gameWindowHeight / 2 - 5;
    SetCircleTransCentre(options.circleTransX, options.circleTransY);

    if (options.fullScreen) {
        if (options.verboseDiagnostics)
            ShowSystemMessage(33, 3, "Using Full Screen Mode...");
        SwitchToWindowed();
        LoadConfigFile("vh.cfg", 1);
        SwitchToFullScreen();
        RepositionGameAreaEdges();
    } else {
        if (options.verboseDiagnostics)
            ShowSystemMessage(33, 3, "Using Windowed Mode...");
        RepositionGameAreaEdges();
        RecreateBackBufferDC();
        if (!layoutPlacedWindow)
            SetMainWindowClientRect(0, 0, options.gameWindowWidth, options.gameWindowHeight);
    }

    RequestFullRedraw();
    EnsureItemPropertiesGump();
}

// The box may go with every other gump (closing all gumps, or its own button): its destructor
// empties the slot.
CWaitingGump* CurrentWaitBox() { return g_waitBox; }

void ForgetLoginWaitBox(const CWaitingGump* box)
{
    if (g_waitBox == box)
        g_waitBox = nullptr;
    if (g_lossBox == box)
        g_lossBox = nullptr;
}

void DeleteLoginWaitBox()
{
    delete CurrentWaitBox();
    g_waitBox = nullptr;
}

void ShowConnectionLostBox()
{
    // However often the loss is reported, the player sees one box.
    if (g_lossBox && g_waitBox == g_lossBox)
        return;
    // The dragged item has nowhere to go any more.
    if (CDragGump* drag = GetDragGump(); drag && IsValidGump(drag))
        delete drag;
    // A box that waits for the server (some without a button) would wait for good: the notice
    // takes its place, and its button leads back to the login screen.
    DeleteLoginWaitBox();
    g_waitBox = ShowMessageBox("Connection lost", nullptr, false, true);
    g_lossBox = g_waitBox;
}

CWaitingGump* ShowLoginWaitBox(const char* text, CGump* owner, bool okShown)
{
    DeleteLoginWaitBox();
    g_waitBox = ShowMessageBox(text ? text : "", owner);
    if (!okShown)
        g_waitBox->HideButton();
    return g_waitBox;
}

void SetConnectAttemptObserver(ConnectAttemptObserver observer) { g_attemptObserver = std::move(observer); }
void SetGameConnectTimeoutForTest(uint32_t milliseconds) { g_gameConnectTimeout = milliseconds; }

void AddLoginStepServices(CNetworkServices& services)
{
    services.connectToGameServer = ConnectToGameServer;
    services.isInGame = IsInGame;
    services.isInWorld = IsInWorld;
}

void ResetLoginStepsForTest()
{
    g_inGame = false;
    g_loginIndex = 0;
    g_nextAddress = 0;
    g_nextPort = 0;
    g_waitBox = nullptr;
    g_lossBox = nullptr;
    g_attemptObserver = nullptr;
    g_gameConnectTimeout = kDefaultConnectTimeoutMs;
}
