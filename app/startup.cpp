#include "app/startup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/exiting_flag.h"
#include "app/file_manager.h"
#include "app/login_steps.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/movie_gump.h"
#include "app/movie_player.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/settings_file.h"
#include "app/hardware_report.h"
#include "app/igr_reporting.h"
#include "app/launcher_handoff.h"
#include "app/utilities.h"
#include "app/word_lists.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "comms/gm_link_socket.h"
#include "comms/help_index.h"
#include "comms/journal.h"
#include "comms/speech_entry_line.h"
#include "data/anim_data.h"
#include "data/body_conversion.h"
#include "data/data_files.h"
#include "data/def_table.h"
#include "data/hues.h"
#include "data/language.h"
#include "data/light_files.h"
#include "data/map.h"
#include "data/mob_types.h"
#include "data/skill_names.h"
#include "data/tile_data.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gumps/login/splash_gump.h"
#include "gumps/social/bark_gump.h"
#include "housing/house_designer.h"
#include "net/connection_registry.h"
#include "platform/display.h"
#include "platform/exit_handlers.h"
#include "platform/message_box.h"
#include "platform/named_marker.h"
#include "platform/path_resolve.h"
#include "platform/window.h"
#include "render/ascii_fonts.h"
#include "render/draw_grid.h"
#include "render/frame.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"
#include "world/effects/effect_sequence.h"
#include "world/movement/path_search.h"
#include "world/spells/spell_catalogue.h"
#include "world/weather/weather.h"
#include "world/world_helpers.h"
#include "world/multi_target_preview.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The single-instance marker of a running client, held from the second guard until WinMain returns.
platform::NamedMarker g_clientMapping;

constexpr const char* kClientMappingName = "VhClientApp";
constexpr const char* kPatchMappingName = "VhPatchApp";

constexpr const char* kAnotherCopyText = "Another copy of VH is already running!";
constexpr const char* kMayBeRunningText = "Another instance of VH may already be running.";
constexpr const char* kAlreadyRunningText = "Another instance of VH is already running.";
constexpr const char* kPatchRunningText = "An instance of VH Patch is already running.";
constexpr const char* kColourModeText
    = "ERROR: Varnhold Online requires that Windows be in 16-bit color mode in order to run.\n\nPlease go to the "
      "Windows Display Settings in the Control Panel and change the color setting before attempting to run VH.";

// Registers a teardown under a name the start-up trace shows when it runs.
void RegisterTeardown(const char* name, std::function<void()> teardown)
{
    platform::RegisterExitHandler([name, teardown = std::move(teardown)] {
        TraceStartup(std::string("teardown ") + name);
        teardown();
    });
}

void Step(int number, const char* name) { TraceStartup("step " + std::to_string(number) + " " + name); }

uint32_t SplashMilliseconds()
{
    if (const char* text = std::getenv("VH_TEST_SPLASH_MS"); text && *text) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        if (*end == '\0' && value <= kSplashMilliseconds)
            return static_cast<uint32_t>(value);
    }
    return kSplashMilliseconds;
}

// ---- Steps that hand over to other parts of the client. ---------------------------------------------

// A command file the patcher left in the install folder is carried out, and the launcher runs in the
// client's place.
bool RunLauncherHandOff(const std::vector<std::string>& args)
{
    SetHandOffFolder(FileManager::ParseInstallDirArgument(args));
    return PatchFileExists() && RunPatchHandOff();
}


// The sound state; the sound lock is already made by InitSession. At exit the music goes before the
// sound device it plays through, and so does a movie's sound: the release after the main loop closes
// the movie, but a process that ends early (a fatal report during the movie) comes here with it open.
void InitSoundState()
{
    InitSound();
    RegisterTeardown("ShutdownSound", ShutdownSound);
    RegisterTeardown("ShutdownMusic", ShutdownMusic);
    RegisterTeardown("CloseMovie", CloseMovie);
}


// The sound device, then the music players and the start-up track.
void StartSoundAndMusic()
{
    CreateSoundDevice();
    InitMusic();
}

// The introduction movie; its end (or a movie that cannot play) shows the login screen.
bool StartIntroMovie()
{
    new CMovieGump("intro.bik");
    return true;
}

// ---- Release after the main loop ------------------------------------------------------------------

void ReleaseAfterMainLoop()
{
    // The 25 ms pointer timer is stopped before anything it reads goes away; it takes the present lock
    // itself, so the lock is not held here.
    StopMouseTimer();
    // There are no tool windows and no menu bar on this platform, so nothing is sent a close message.
    if (CPlayerMobile* player = GetPlayer())
        player->Destroy();
    DestroySpeechEntryLine();
    DestroyAllConnections();
    CloseMovie();
    CloseJournalFile();
    FreeMultiTargetPreview();
    DeleteGmChatLink();
    // Sockets need no library holder here.
    CloseClientMapping();
}

bool IsKoreanOrJapanese(int languageIndex) { return languageIndex == 1 || languageIndex == 2; }

// Step 4 of the splash's end for one font key: a Korean or Japanese player whose settings file names a
// font above 2 gets the language's default, in the file and for this run.
void RepairFontForLanguage(int keyId, const char16_t* key, int languageIndex)
{
    std::string value;
    if (!ReadConfigKey(keyId, value) || !IsKoreanOrJapanese(languageIndex))
        return;
    if (ParseConfigNumber(value) <= 2)
        return;
    const int32_t font = GetFontOptionDefault(key);
    SetFontOption(key, font);
    WriteConfigKey(keyId, std::to_string(font), 0);
}

} // namespace

void TraceStartup(const std::string& line)
{
    static const int fd = [] {
        const char* path = std::getenv("VH_STARTUP_TRACE");
        return path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }();
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    // One write per line, so a reader never sees half a line.
    while (write(fd, text.data(), text.size()) < 0 && errno == EINTR) { }
}

int GetSplashArtId(const char* languageCode)
{
    return languageCode && strncasecmp(languageCode, "jpn", 3) == 0 ? 274 : 277;
}

void ApplyWindowResizeRule(int screenWidth, int screenHeight)
{
    ConfigOptions& options = GetOptions();
    if (screenWidth == 640 && screenHeight == 480)
        options.allowWindowResize = false;
    else if (screenWidth == 800 && screenHeight == 600 && options.gameWindowWidth == 800
        && options.gameWindowHeight == 600)
        options.allowWindowResize = false;
}

void CheckSecondInstanceAndColour()
{
    switch (g_clientMapping.Create(kClientMappingName)) {
    case platform::MarkerResult::Failed:
        ShowMessageBoxAndExit(kMayBeRunningText, "ERROR", 1);
        break;
    case platform::MarkerResult::AlreadyExisted:
        ShowMessageBoxAndExit(kAlreadyRunningText, "ERROR", 1);
        break;
    case platform::MarkerResult::Created:
        break;
    }
    if (platform::NamedMarker::Exists(kPatchMappingName))
        ShowMessageBoxAndExit(kPatchRunningText, "ERROR", 1);
    // Without video there is no desktop to ask; the window's creation reports that later.
    if (auto facts = platform::GetDisplayFacts(); facts && facts->bitsPerPixel < 16)
        ShowMessageBoxAndExit(kColourModeText, "Error: Color Mode", 1);
}

void CloseClientMapping() { g_clientMapping.Release(); }

void OnSplashFinished(int)
{
    TraceStartup("splash finished");
    ConfigOptions& options = GetOptions();
    const bool firstLaunch = options.clientFirstLaunch;
    if (!((options.showIntroAnim || firstLaunch) && StartIntroMovie()))
        ShowLoginScreen();

    UpdateLanguageIndex();
    const int language = GetLanguageIndex();
    options.languageIndex = language;
    GetSession().speechHue = 52;

    if (firstLaunch) {
        for (const char16_t* key : { u"ChatFontNumber", u"BarkFontNumber", u"PopupHelpTextFont", u"ToolTipFont" })
            SetFontOption(key, GetFontOptionDefault(key));
        WriteConfigKey(kCfgChatFontNumber, std::to_string(options.chatFontNumber), 0);
        WriteConfigKey(kCfgBarkFontNumber, std::to_string(options.barkFontNumber), 0);
        WriteConfigKey(kCfgGamePlayWindowSize, "800x600", 0);
        // The settings written at the close come from the option values, so the new size is kept there
        // as well (it takes effect at the next start, as any size read from vh.cfg does).
        options.gamePlayWindowSize = "800x600";
    }

    RepairFontForLanguage(kCfgChatFontNumber, u"ChatFontNumber", language);
    RepairFontForLanguage(kCfgBarkFontNumber, u"BarkFontNumber", language);

    if (firstLaunch) {
        WriteConfigKey(kCfgClientFirstLaunch, "no", 0);
        options.clientFirstLaunch = false;
    }
}

bool StartClient(const std::vector<std::string>& args)
{
    // Up to the splash the folders the files are looked for in are listed once each: a file that is
    // missing (most optional ones are) or spelled in another case listed its folder at every look,
    // several dozen times. Nothing the start-up creates is looked for by another spelling.
    std::optional<platform::ScopedFolderListings> folderListings;
    folderListings.emplace();
    FileManager::SetCommandLine(args);
    InstallClientWiring();

    Step(1, "RunLauncherHandOff");
    if (RunLauncherHandOff(args))
        return false;

    Step(2, "ReportInit");
    ReportInit();
    RegisterTeardown("ReportShutdown", ReportShutdown);

    Step(3, "FirstGuard");
    if (platform::NamedMarker::Exists(platform::kMainWindowMarker)) {
        platform::ShowPlainMessageBox(kAnotherCopyText, "");
        platform::ExitProcess(0);
    }

    Step(4, "CreateObjectRegistry");
    CreateObjectRegistry();
    RegisterTeardown("DestroyObjectRegistry", DestroyObjectRegistry);

    Step(5, "InitTextScreen");
    InitTextScreen();
    SetTextScreenMode(2);

    Step(6, "InitFileManager");
    InitFileManager();
    RegisterTeardown("ShutdownFileManager", ShutdownFileManager);

    Step(7, "BuildSpellTable");
    BuildSpellTable();

    Step(8, "InitMousePointerState");
    MouseStartup();
    RegisterTeardown("MouseShutdown", MouseShutdown);

    Step(9, "LoadPalette");
    LoadPalette();
    RegisterTeardown("ReleasePalette", ReleasePalette);

    Step(10, "InitWorldView");
    InitWorldView();

    Step(11, "JournalStartup");
    JournalStartup();
    RegisterTeardown("JournalShutdown", JournalShutdown);
    RegisterTeardown("DeleteSystemLineTexts", DeleteSystemLineTexts);

    Step(12, "InitMapView");
    InitMapView();

    Step(13, "InitIgrReporting");
    InitIgrReporting();

    Step(14, "LoadHues");
    LoadHues();

    Step(15, "LoadAsciiFonts");
    LoadAsciiFonts();
    RegisterTeardown("FreeAsciiFonts", FreeAsciiFonts);

    Step(16, "BuildCachePath");
    BuildCachePath();
    RegisterTeardown("CloseDataFiles", CloseDataFiles);

    Step(17, "MapDataFiles");
    MapDataFiles();

    Step(18, "InitTileData");
    InitTileData();
    RegisterTeardown("FreeTileData", FreeTileData);

    Step(19, "CDefTableSet::Load");
    LoadBodyConversion();
    LoadEquipConversion();
    GetDefTableSet().Load();
    RegisterTeardown("CDefTableSet::Clear", [] { GetDefTableSet().Clear(); });

    Step(20, "StartGumpSystem");
    GumpSystemStartup();
    RegisterTeardown("GumpSystemShutdown", GumpSystemShutdown);

    // Step 21 sets nothing up; its teardown would destroy the main menu, and there is no menu bar here.

    Step(22, "WindowFlags");
    GetMainWindowState().modeSwitch = false;
    GetMainWindowState().active = true;

    Step(23, "InitSession");
    InitSession();
    RegisterTeardown("ShutdownSession", ShutdownSession);

    Step(24, "InitSoundState");
    InitSoundState();

    Step(25, "InitPathSearch");
    InitPathSearch();
    RegisterTeardown("ShutdownPathSearch", ShutdownPathSearch);

    // Step 26 sets nothing up; step 27 only closes the Unicode font files, which are mapped on first use.
    Step(27, "UnicodeFontFiles");
    RegisterTeardown("UnloadUnicodeFonts", UnloadUnicodeFonts);

    Step(28, "ResetWeather");
    ResetWeather();
    RegisterTeardown("ShutdownWeather", ShutdownWeather);
    // Before the gump list goes: effects deleted there would otherwise play their sequences on.
    RegisterTeardown("ShutdownEffectSequences", ShutdownEffectSequences);

    // The animation data is read once the splash shows (below); its teardown keeps its place here.
    // The walk and run timing of the bodies (animinfo.mul) that goes with it is read here, since a
    // corrupted file is reported in a box before the window opens.
    Step(29, "LoadAnimInfo");
    RegisterTeardown("FreeAnimData", FreeAnimData);
    LoadAnimInfo();

    Step(30, "LoadLightFiles");
    LoadLightFiles();
    RegisterTeardown("CloseLightFiles", CloseLightFiles);

    Step(31, "CMobTypeTable::Load");
    GetBodyTypeTable().Load();

    Step(32, "LoadHelpIndex");
    LoadHelpIndex();

    Step(33, "SecondGuardAndColourCheck");
    CheckSecondInstanceAndColour();

    Step(34, "ShowStartingCursor");
    platform::ShowStartingCursor();
    RegisterTeardown("StopMouseTimer", StopMouseTimer);

    Step(35, "CreateMultiTargetPreview");
    CreateMultiTargetPreview();
    // The house designer's catalogues and support table are read once at start and again for each
    // design session.
    CreateHouseDesigner();
    RegisterTeardown("FreeHouseDesigner", FreeHouseDesigner);

    // Step 36: a previous instance is never passed on this platform (the markers above stand for it).

    Step(37, "LoadWordLists");
    LoadWordLists();

    Step(38, "WindowResizeRule");
    if (auto facts = platform::GetDisplayFacts())
        ApplyWindowResizeRule(facts->desktopWidth, facts->desktopHeight);

    Step(39, "CreatePlayerMobile");
    LoadCursorImages();
    CreatePlayerMobile();
    LoadSkillNames();

    Step(40, "CreateMainWindow");
    if (!CreateMainWindow(0))
        ReportFatal("Could not create the main window: no video output is available.\n");

    Step(41, "HideSystemCursor");
    if (MainWindowState& window = GetMainWindowState(); window.systemCursorShown) {
        window.systemCursorShown = false;
        GetMainWindow().ShowSystemCursor(false);
    }
    EnableSoftwareCursor(true);

    Step(42, "StartSoundAndMusic");
    StartSoundAndMusic();

    // Step 43: sockets need no library start-up here.

    Step(44, "InitLanguage");
    // InitLanguage registers its own teardown, ShutdownLanguage.
    InitLanguage();

    Step(45, "InitTranslationLanguage");
    InitTranslationLanguage();
    // The hardware survey runs once the splash shows (below): nothing reads it before the server
    // list, and its score of registry writes, each made to last, took a fifth of the way to the splash.

    Step(46, "CreateGmChatLink");
    CreateGmChatLink();

    Step(47, "RestorePreviousCursor");
    // The accelerators are built into the window layer (platform/accelerators.h); nothing is loaded.
    platform::RestorePreviousCursor();

    Step(48, "CreateWorldViewGump");
    CreateWorldViewGump();

    Step(49, "CreateSpeechEntryLine");
    CreateSpeechEntryLine();
    FocusMainWindow();

    Step(50, "CreateGameConnection");
    CreateGameConnection();
    RegisterTeardown("DestroyGameConnectionAtExit", DestroyGameConnectionAtExit);

    // Step 51 sets the check marks of a menu bar, and there is none here.

    Step(52, "StartFramePacing");
    StartFramePacing();
    RegisterTeardown("SetExitingFlag", SetExitingFlag);

    Step(53, "CSplashGump");
    const int splashArt = GetSplashArtId(GetLanguageCode());
    ShowSplash(splashArt, SplashMilliseconds(), OnSplashFinished);
    RenderFrame();
    TraceStartup("splash shown " + std::to_string(splashArt));
    folderListings.reset();

    // What the splash does not need is done while it shows: all of it is ready before the main loop
    // runs, so before the login screen (or the introduction) comes. The animation data (a megabyte
    // read into sixteen thousand entries) is needed first by the animated tiles of the world.
    Step(29, "LoadAnimData");
    LoadAnimData();
    RunHardwareSurvey();
    return true;
}

int RunClient()
{
    Step(54, "RunMainLoop");
    const int code = RunMainLoop();
    TraceStartup("main loop ended " + std::to_string(code));

    ReleaseAfterMainLoop();
    return code;
}

int WinMain(const std::vector<std::string>& args) { return StartClient(args) ? RunClient() : 0; }
