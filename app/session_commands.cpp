/*
 * Carries out session actions that start from the keyboard, a window or a server message. War mode
 * is a round trip: SetWarMode only sends a request and remembers it, and ApplyWarMode changes the
 * player and the open windows when the answer comes. Target mode is one shared state plus one
 * callback slot; StartCommandTarget stores a command, puts up the cursor and leaves it to
 * CommandTargetCallback to send the text once an object is picked. The world resets build on each
 * other, the one for a disconnect doing the facet reset first and then stopping what belongs to
 * the connection.
 */
#include "app/session_commands.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/file_manager.h"
#include "app/igr_reporting.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/utilities.h"
#include "comms/chat_windows.h"
#include "comms/speech_entry_line.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "housing/house_customization_gump.h"
#include "net/send_game_message.h"
#include "render/lighting.h"
#include "render/view_state.h"
#include "render/world_object.h"
#include "world/effects/effect_sequence.h"
#include "world/movement/walk_queue.h"
#include "world/target_lists.h"
#include "world/update_range.h"
#include "world/weather/weather.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/multi_target_preview.h"
#include "world/world_store.h"

namespace {

constexpr int kTextCommandNumber = 47;
constexpr int kTextCommandName = 39;
// Room for the id, the length word, the type byte and the terminator.
constexpr size_t kMaxTextCommandLength = 0xFFFF - 5;

// The mode last asked for, or -1. ApplyWarMode clears it only when the answer equals it, so an
// answer with the other mode leaves the request waiting.
int g_pendingWarMode = -1;
TargetModeState g_targetMode;

struct CommandTarget {
    std::string name;
    int type = 0;
    int number = 0;
};
// Kept here between StartCommandTarget and the pick, because the callback is a plain function
// pointer that receives nothing but the object. A second start overwrites the first.
CommandTarget g_commandTarget;

void SendDeathChoice(uint8_t choice)
{
    std::array<uint8_t, 2> b {};
    if (BuildDeathChoiceMessage(b, choice))
        SendGameMessage(b);
}

void SendWarModeRequest(uint8_t mode)
{
    std::array<uint8_t, 5> b {};
    std::array<uint8_t, 3> last {};
    std::copy_n(GetSession().warModeBytes, last.size(), last.begin());
    if (BuildWarModeMessage(b, mode, last))
        SendGameMessage(b);
}

void SendTargetCancel()
{
    // Sends the cancel for the pending request and clears its flags.
    SendTargetCancel(static_cast<CTargetRequest&>(g_targetMode));
    LeaveTargetMode();
}

void ClearPreviewAfterTargeting()
{
    // A set that exists but is not active stays, with its items.
    if (!CMultiTargetPreview::Clear())
        RemoveMultiPreviewItems();
}

std::string Number(int32_t value) { return std::to_string(value); }

} // namespace

void ShowLoginScreen()
{
    // An open login screen is reused, so a second call never stacks another one on top; at most
    // the password field gets the focus.
    if (CMainMenuGump* menu = GetMainMenuGump()) {
        if (CAcctLoginGump* panel = menu->GetAcctLoginGump())
            SetKeyboardFocus(panel->PasswordField());
        return;
    }
    auto* menu = new CMainMenuGump;
    menu->AddToParent(nullptr, 0);
}

void FullScreenOn()
{
    if (const auto& hook = GetOptionHooks().setFullScreen)
        hook(true);
}

std::string JoinFolderAndName(std::string_view folder, std::string_view fileName, std::string_view whenEmpty)
{
    // The separator is added only when the folder lacks one: "/vh" and "a.mp3" give "/vh/a.mp3",
    // and so does "/vh/". For an empty folder, whenEmpty is used as it stands, so it must bring
    // its own separator.
    std::string path(folder.empty() ? whenEmpty : folder);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        path += '/';
    path += fileName;
    return path;
}

std::string MakeInstallPath(std::string_view fileName)
{
    return JoinFolderAndName(FileManager::GetInstallDir(), fileName, "./");
}

std::string MakeClientDataPath(std::string_view fileName)
{
    return MakeClientDataPathIn(FileManager::GetClientDataDir(), fileName);
}

std::string MakeClientDataPathIn(std::string_view folder, std::string_view fileName)
{
    if (folder.empty()) {
        // Not fatal: a missing music file or data folder must not end the game.
        ReportError("No client data folder: %.*s is not found", static_cast<int>(fileName.size()), fileName.data());
        return {};
    }
    return JoinFolderAndName(folder, fileName, "");
}

void HandleTypedCharacter(int code)
{
    CGump* focus = KeyboardFocusGump();
    // Returns even when nothing has the focus, so a Tab never ends up as text in the speech line.
    if (code == 9) {
        if (focus)
            focus->OnKey(code);
        return;
    }
    if (code == 27) {
        // The chain spends one Escape on one thing: a waiting prompt gets an empty reply and
        // target mode stays up until the next press. The designer's tool is reset whichever branch
        // ran.
        CSpeechEntryLine* line = GetSpeechEntryLine();
        if (line && line->IsWaitingForPrompt())
            line->SendPromptReplyA(0, "");
        else if (g_targetMode.active)
            SendTargetCancel();
        else if (focus)
            focus->OnKey(code);
        else
            ClearSelectedTarget();
        if (CHouseCustomizationGump* designer = GetHouseCustomizationGump())
            designer->ResetTool();
        return;
    }
    if (focus)
        focus->OnKey(code);
    else if (CSpeechEntryLine* line = GetSpeechEntryLine())
        line->OnChar(code);
}

void RefreshSpeechLineForFrameCounter()
{
    if (!GetOptions().frameCounter)
        return;
    if (CSpeechEntryLine* line = GetSpeechEntryLine())
        line->Refresh();
}

void SetWarMode(int mode)
{
    CPlayerMobile* player = GetPlayer();
    if (player && player->IsDead())
        SendDeathChoice(0);
    // Without a player there is no flag to turn round, and -1 then asks for war.
    if (mode == -1)
        mode = player && player->m_warMode ? 0 : 1;
    // m_warMode is left alone here; the player's look changes only when ApplyWarMode runs.
    g_pendingWarMode = mode;
    SendWarModeRequest(static_cast<uint8_t>(mode));
    CWorldObject*& highlighted = HighlightedObject();
    if (highlighted) {
        CWorldObject* object = highlighted;
        highlighted = nullptr;
        // The pointer is not cleared when its object is deleted.
        if (IsLiveObject(object))
            InvalidateWorldObject(object);
    }
}

void ApplyWarMode(int mode)
{
    // Done before the player check, so the answer settles the request even when there is no player
    // object.
    if (mode == g_pendingWarMode)
        g_pendingWarMode = -1;
    CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    // The war flag changes how the player is drawn, so it is filed again.
    const bool placed = player->m_placed != 0;
    if (placed)
        player->RemoveFromGrid();
    // Changed while the player is out of the grid. A player who was not placed before is not
    // placed afterwards either.
    player->m_warMode = mode != 0 ? 1 : 0;
    if (placed)
        player->PlaceInGrid();
    // Only the top-level list is walked, and the serial test passes over status and paperdoll
    // windows opened for other characters.
    for (CGump* g = TopLevelGumpList(); g; g = g->next) {
        if (g->IsStatusGump()) {
            auto* status = static_cast<CStatusGump*>(g);
            if (status->ownerSerial == player->GetSerial())
                status->Redraw(0, 0, 0, 0);
        } else if (g->IsPaperdollGump()) {
            auto* paperdoll = static_cast<CPaperdollGump*>(g);
            if (paperdoll->ownerSerial == player->GetSerial())
                paperdoll->SetWarLook(player->m_warMode != 0);
        }
    }
}

int GetPendingWarModeRequest() { return g_pendingWarMode; }

TargetModeState& GetTargetModeState() { return g_targetMode; }

TargetCallbackFunction& TargetCallback()
{
    static TargetCallbackFunction callback = nullptr;
    return callback;
}

void EnterTargetMode()
{
    // Counts even when target mode is already on, so a new request that replaces a running one can
    // be noticed.
    ++g_targetMode.changes;
    g_targetMode.active = true;
    SetCursorKind(kCursorTarget);
}

void LeaveTargetMode()
{
    ++g_targetMode.changes;
    g_targetMode.active = false;
    SetCursorKind(kCursorNormal);
    ClearPreviewAfterTargeting();
}

void SendTextCommand(int type, std::string_view text)
{
    // find gives npos when there is no terminator inside, and the limit then applies. With the 5
    // extra bytes the largest message is 65535, the most a 16-bit length can hold; "abc" makes 8
    // bytes.
    text = text.substr(0, std::min(text.find('\0'), kMaxTextCommandLength));
    std::string buffer(text.size() + 5, '\0');
    std::span<uint8_t> b(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size());
    if (BuildTextCommandMessage(b, static_cast<uint8_t>(type), text))
        SendGameMessage(b);
}

void StartCommandTarget(std::string_view name, int type, int number)
{
    // The 64 bytes held back leave room for what the callback appends: three blanks and three
    // 32-bit numbers take at most 36 characters.
    g_commandTarget.name.assign(name.substr(0, std::min(name.find('\0'), kMaxTextCommandLength - 64)));
    g_commandTarget.type = type;
    g_commandTarget.number = number;
    if (type == 0) {
        CommandTargetCallback(nullptr);
    } else if (type == 1 || type == 2) {
        // Set directly and not through EnterTargetMode, so changes stays as it was. The callback
        // is what makes the next pick run the stored command.
        g_targetMode.active = true;
        SetCursorKind(kCursorTarget);
        TargetCallback() = CommandTargetCallback;
    }
}

void CommandTargetCallback(CWorldObject* object)
{
    TargetCallback() = nullptr;
    const CommandTarget& c = g_commandTarget;
    switch (c.type) {
    case 0:
        // A number other than 0 wins over the name. For type 1, number 12 and an object at 100,
        // 200, 5 the text is "12 100 200 5", sent as type 47.
        if (c.number)
            SendTextCommand(kTextCommandNumber, Number(c.number));
        else
            SendTextCommand(kTextCommandName, c.name);
        break;
    case 1:
        if (object) {
            const std::string where = Number(object->m_x) + " " + Number(object->m_y) + " " + Number(object->m_z);
            if (c.number)
                SendTextCommand(kTextCommandNumber, Number(c.number) + " " + where);
            else
                SendTextCommand(kTextCommandName, c.name + " " + where);
        }
        break;
    case 2:
        if (object && object->IsMobile()) {
            const auto* mobile = static_cast<const CMobile*>(object);
            const std::string serial = Number(static_cast<int32_t>(mobile->GetSerial()));
            if (c.number)
                SendTextCommand(kTextCommandNumber, Number(c.number) + " " + serial);
            else
                SendTextCommand(kTextCommandName, c.name + " " + serial);
        }
        break;
    default:
        break;
    }
    // Reached for each type, also when nothing was sent, so a null object or a pick that is no
    // mobile ends target mode as well.
    g_targetMode.active = false;
    SetCursorKind(kCursorNormal);
    ClearPreviewAfterTargeting();
}

void ResetWorldForFacetChange()
{
    ViewDrawStateValues& view = ViewDrawState();
    GlobalLightLevel = 0;
    PersonalLightLevel = 0;
    GetSession().facet = 0;
    SetCurrentFacet(0);
    SetSeason(0);
    // Set directly: the global level was just cleared, so nothing is taken back from it.
    if (CPlayerMobile* player = GetPlayer())
        player->m_lightChange = 0;
    view.scrollStartX = 0;
    view.scrollStartY = 0;
    view.dirtyRectState = 0;
    DeleteWorldObjectsExceptPlayer();
    ResetMapBlockWindow();
    ResetWalkState();
    ResetUpdateRange();
}

void ResetWorldAfterDisconnect()
{
    ResetWorldForFacetChange();
    // Nothing of the session's weather, of a recording it left open or of its chat name goes on
    // over the login screens or into the next session.
    StopWeather();
    ResetEffectSequenceRecorder();
    ForgetPlayerChatName();
    SignalIgrThreadsStop();
}

void ClearBackBuffer()
{
    BackBufferState& buffer = BackBuffer();
    buffer.ClearPixels();
}

void ClearGameArea()
{
    BackBufferState& buffer = BackBuffer();
    const size_t size = buffer.pixels.size();
    const ViewDrawStateValues& view = ViewDrawState();
    // An empty buffer would make the remainders below divide by zero.
    if (size == 0 || buffer.width <= 0)
        return;
    const size_t width = static_cast<size_t>(buffer.width);
    const size_t rows = static_cast<size_t>(std::max(GetGameWindowHeight(), 0));
    const size_t columns = std::min(static_cast<size_t>(std::max(GetGameWindowWidth(), 0)), size);
    // The scroll start may be anywhere in the ring; reduce it before use.
    const int64_t start = static_cast<int64_t>(view.scrollStartY) * buffer.width + view.scrollStartX;
    // The remainder of a negative number is negative in C++, hence the added size and the second
    // remainder. With 100 pixels and a start of -3 the row begins at 97, runs over 98 and 99 and
    // goes on at 0.
    size_t row = static_cast<size_t>(
        ((start % static_cast<int64_t>(size)) + static_cast<int64_t>(size)) % static_cast<int64_t>(size));
    for (size_t r = 0; r < rows; ++r) {
        for (size_t x = 0; x < columns; ++x)
            buffer.pixels[(row + x) % size] = 0;
        row = (row + width) % size;
    }
}

void ResetSessionCommandsForTest()
{
    g_pendingWarMode = -1;
    g_targetMode = TargetModeState {};
    g_commandTarget = CommandTarget {};
}
