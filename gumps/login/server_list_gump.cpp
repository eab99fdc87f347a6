/*
 * Shows the game server table as a sortable list and sends the server that is picked. Rows stay in
 * the shared table; the window holds only order_, a list of table positions that SortBy builds and
 * RefreshPingColumn turns into list entries. The pinger's worker never touches the window: it sets
 * g_refreshNeeded, and the next Draw rewrites the list on the main thread. Enter and the buttons
 * that choose a server end in ChooseServer, which sends the choice and deletes the window. A
 * server index names a server and is not its position in the table, so FindRowByIndex translates
 * between the two.
 */
#include "gumps/login/server_list_gump.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "app/options.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/choice_gumps.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/unicode_input_control.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/login_controls.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/start_map_gump.h"
#include "net/connection_registry.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "net/shard_pinger.h"
#include "render/art.h"
#include "render/spans.h"

namespace {

// Set by the pinger's worker (under its lock), read and cleared on the main thread.
std::atomic<bool> g_refreshNeeded { false };

// Runs on the worker while the pinger's lock is held, so it does no more than set the flag.
void MarkServerListForRefresh(int) { g_refreshNeeded = true; }

constexpr int kNoTimeZone = 50;
// The sort key of a server that has not answered, large enough to put it behind any ordinary mean
// time.
constexpr uint32_t kNoReplyMs = 999999;

// Gives a pointer into the shared table, not a copy, or null for a position outside it. Both count
// and the size of entries are checked, so a count larger than the storage cannot lead past its
// end.
GameServerEntry* RowAt(int position)
{
    GameServerTable& table = GetGameServerTable();
    if (position < 0 || position >= table.count || static_cast<size_t>(position) >= table.entries.size())
        return nullptr;
    return &table.entries[static_cast<size_t>(position)];
}

// The position in the server table of the named row with that server index, or -1.
int FindRowByIndex(int serverIndex)
{
    const GameServerTable& table = GetGameServerTable();
    for (int i = 0; i < table.count && static_cast<size_t>(i) < table.entries.size(); ++i) {
        const GameServerEntry& entry = table.entries[static_cast<size_t>(i)];
        if (entry.name && entry.index == serverIndex)
            return i;
    }
    return -1;
}

// Copies the text out before the local string goes away; a null buffer gives an empty string.
std::u16string ClilocText(uint32_t number)
{
    CWideString text;
    GetClilocString(text, number);
    const char16_t* buffer = text.GetBuffer();
    return buffer ? std::u16string(buffer) : std::u16string();
}

} // namespace

// No replies means no mean to show. Otherwise the number is padded to three places, so 45 reads "
// 45ms" and 120 reads "120ms".
std::string FormatPingTime(uint32_t replies, uint32_t meanMs)
{
    if (replies == 0)
        return "-";
    char text[20];
    std::snprintf(text, sizeof text, "%3.1ums", meanMs);
    return text;
}

std::string FormatPingLoss(uint32_t sent, uint32_t replies)
{
    if (sent == 0)
        return "-";
    // With 4 probes and 3 replies this is 100 - 75 = 25, shown as " 25%". With no replies it is
    // 100, which shows "-" like a server not probed yet. With 5 replies to 4 probes it is -25,
    // raised to 0.
    const double loss = 100.0 - static_cast<double>(replies) / static_cast<double>(sent) * 100.0;
    // More echoes than probes (a peer answering twice) reads as no loss, never as a negative one.
    if (loss >= 100.0)
        return "-";
    char text[20];
    std::snprintf(text, sizeof text, "%3.0f%%", std::max(loss, 0.0));
    return text;
}

// Needs no window and works from the table alone. The name is trimmed of trailing spaces before it
// is copied to the shard link, so the session and the link hold the same text. The index is stored
// both in the settings file and in the running options, where the next list looks for its
// preselection.
void SendServerChoice(int serverIndex)
{
    const int position = FindRowByIndex(serverIndex);
    SessionState& session = GetSession();
    if (position >= 0) {
        session.shardName = *GetGameServerTable().entries[static_cast<size_t>(position)].name;
        while (!session.shardName.empty() && session.shardName.back() == ' ')
            session.shardName.pop_back();
    }
    WriteConfigKey(kCfgLastServerID, std::to_string(serverIndex), 0);
    GetOptions().lastServerId = serverIndex;
    if (CShardLink* link = GetCurrentShardLink())
        link->name = session.shardName;
    std::array<uint8_t, 8> buffer {};
    if (BuildSelectServerMessage(buffer, static_cast<uint16_t>(serverIndex)))
        SendGameMessage(buffer);
    GetCharacterCreationChoices().serverIndex = static_cast<uint8_t>(serverIndex);
}

CServerListGump::CServerListGump()
    : CGump(0, 0, nullptr, nullptr, 1, 640, 480)
{
    debugName = "normal gump";
    AllocateFrame(0, 640, 480);
    if (CShardPinger* pinger = GetShardPinger())
        pinger->SetCallback(MarkServerListForRefresh);
    // Clearing a mark left from an earlier list loses nothing, because SortServers below fills the
    // columns from the current figures.
    g_refreshNeeded = false;
    LoginFlowGumps().serverList = this;
    SetKeyboardFocus(this);

    const GameServerTable& table = GetGameServerTable();
    const int last = GetOptions().lastServerId;
    // The last server used is looked up by index: with indices 5, 9 and 12 in the table, 9 gives
    // position 1, while 7 gives -1 and leaves the choice to the loop below.
    int position = FindRowByIndex(last);
    // Else the first row that has a name: a nameless row is not listed and cannot be chosen.
    for (int i = 0; position < 0 && i < table.count && static_cast<size_t>(i) < table.entries.size(); ++i)
        if (table.entries[static_cast<size_t>(i)].name)
            position = i;
    if (position >= 0) {
        const GameServerEntry& row = table.entries[static_cast<size_t>(position)];
        preselected_ = row.index;
        preselectedName_ = row.name.value_or(std::string());
    }
    defaultIndex_ = preselected_;

    list_ = new CScrollChoiceGump(this, 3500, 150, 90, 400, 316, nullptr, true, false);
    list_->AddToParent(this, 0);
    // Comes after list_ is set, since RefreshPingColumn returns at once without a list and the
    // rows would not appear.
    SortServers();

    (new CButtonGump(150, 390, CButtonGump::kPush, 0, nullptr, 1417, 1417, false))->AddToParent(this, 0);
    select_ = AddPushButton(this, 160, 400, 5608, 5610, 5609, 100015, GumpAction(&CServerListGump::OnSelect));
    AddLabel(this, preselectedName_, 240, 418, 160, 30, 9, 1153);
    login_ = AddPushButton(this, 610, 435, 5540, 5542, 5541, 100019, GumpAction(&CServerListGump::OnLoginButton));
    back_ = AddPushButton(this, 586, 435, 5537, 5539, 5538, 100018, GumpAction(&CServerListGump::OnBack));

    struct Title {
        int x, font, hue;
        uint32_t cliloc;
    };
    for (const Title& t :
        { Title { 155, 1, 88, 1044579 }, Title { 400, 1, 14, 1044577 }, Title { 470, 9, 995, 1044578 } }) {
        CUnicodeInputControl* title = CUnicodeInputControl::CUnicodeInputControlSized(
            t.x, 70, 300, 30, 0, 30, t.font, t.hue, false, false, false);
        title->textColour = ScreenWhite();
        title->SetText(ClilocText(t.cliloc));
        title->RenderText();
        title->AddToParent(this, 0);
    }
}

CServerListGump::~CServerListGump()
{
    // The callback is taken off before the pinger is destroyed, and the pinger lives no longer
    // than this window.
    if (CShardPinger* pinger = GetShardPinger())
        pinger->ClearCallback();
    DestroyShardPinger();
    if (LoginFlowGumps().serverList == this)
        LoginFlowGumps().serverList = nullptr;
    ReleaseKeyboardFocusOf(this);
}

// The key function gets the position and row, writes the key to its last argument and returns
// false to leave the row out. Smaller keys come first. Each call starts again from table order, so
// an earlier sort has no influence.
template <typename Key> void CServerListGump::SortBy(Key key)
{
    const int n = std::max(0, static_cast<int>(GetGameServerTable().count));
    order_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order_[static_cast<size_t>(i)] = i;
    for (int i = 0; i + 1 < n; ++i) {
        int best = -1;
        uint64_t bestKey = 0;
        for (int j = i; j < n; ++j) {
            const int position = order_[static_cast<size_t>(j)];
            const GameServerEntry* row = RowAt(position);
            // Checked here and not in the key functions, so these rows end up last in all three
            // orders. They are not picked, and each swap pushes them further back.
            if (!row || row->timeZone == kNoTimeZone)
                continue;
            uint64_t k = 0;
            if (!key(position, *row, k))
                continue;
            // The first of equal keys wins a pass, but the swaps can still change the order of
            // equals: keys 5a, 5b, 3 become 3, 5b, 5a.
            if (best < 0 || k < bestKey) {
                best = j;
                bestKey = k;
            }
        }
        if (best >= 0 && best != i)
            std::swap(order_[static_cast<size_t>(i)], order_[static_cast<size_t>(best)]);
    }
    RefreshPingColumn();
}

void CServerListGump::SortServers()
{
    SortBy([](int, const GameServerEntry& row, uint64_t& k) {
        k = row.hourDistance;
        return true;
    });
}

void CServerListGump::SortByPercentFull()
{
    SortBy([](int, const GameServerEntry& row, uint64_t& k) {
        k = row.percentFull;
        return true;
    });
}

// The lock is taken for one row at a time and freed when the key function returns, so
// RefreshPingColumn can take it again afterwards. Means may change between two passes; the order
// is then only approximate, but the loops still end.
void CServerListGump::SortByPing()
{
    SortBy([](int, const GameServerEntry& row, uint64_t& k) {
        CShardPinger* pinger = GetShardPinger();
        if (!pinger)
            return false;
        auto lock = pinger->Lock();
        const CShardPingEntry* entry = pinger->GetEntry(row.pingEntry);
        if (!entry)
            return false;
        k = entry->replies ? entry->meanMs : kNoReplyMs;
        return true;
    });
}

void CServerListGump::RefreshPingColumn()
{
    if (!list_)
        return;
    // The list is rebuilt from nothing, in order_. Nameless rows keep their place in order_ and
    // are skipped only here.
    list_->ClearEntries();
    CShardPinger* pinger = GetShardPinger();
    for (int position : order_) {
        const GameServerEntry* row = RowAt(position);
        if (!row || !row->name)
            continue;
        std::string time = "-", loss = "-";
        if (pinger) {
            // The figures are turned into text while the lock is held, because the worker may
            // change the entry once it is freed.
            auto lock = pinger->Lock();
            if (const CShardPingEntry* entry = pinger->GetEntry(row->pingEntry)) {
                time = FormatPingTime(entry->replies, entry->meanMs);
                loss = FormatPingLoss(entry->sent, entry->replies);
            }
        }
        list_->AddEntry(row->index, *row->name, 0, time, loss);
    }
    list_->DrawEntries();
}

void CServerListGump::Draw(const GumpRect& clip)
{
    // Reading and clearing are one step, so a mark set by the worker just after it is kept for the
    // next draw.
    if (g_refreshNeeded.exchange(false))
        RefreshPingColumn();
    CGump::Draw(clip);
}

bool CServerListGump::ContainsPoint(int px, int py)
{
    // The window takes the mouse beyond its 640 x 480 picture, up to 839 across and 629 down.
    return px >= 0 && py >= 0 && px < width + 200 && py < height + 150;
}

void CServerListGump::OnLeftButtonUp(int, int) { SetMouseCapture(nullptr); }

void CServerListGump::OnKey(int code)
{
    // Key code 13 is Enter.
    if (code == 13)
        OnEnterKey();
}

void CServerListGump::OnEnterKey() { ChooseServer(preselected_); }

void CServerListGump::OnCommand(int command)
{
    switch (command) {
    case 0:
        SortServers();
        break;
    case 1:
        SortByPercentFull();
        break;
    case 2:
        SortByPing();
        break;
    default:
        break;
    }
}

void CServerListGump::OnSelect()
{
    visible = false;
    if (FindRowByIndex(preselected_) >= 0)
        ChooseServer(preselected_);
}

void CServerListGump::OnLoginButton()
{
    visible = false;
    ChooseServer(defaultIndex_);
}

void CServerListGump::OnBack()
{
    // Nothing after this may use a member; the call that follows is a free function.
    delete this;
    // The list closed without a pick has closed the login connection; the login screen is new.
    ShowFreshMainMenu();
}

void CServerListGump::ChooseServer(int serverIndex)
{
    // The choice goes out before the window and its list are torn down. Callers must not touch the
    // window once this returns.
    SendServerChoice(serverIndex);
    // However the server was chosen (list, Enter or a button), the list goes as picked: a list
    // closed without a pick would close the connection the choice was just sent on.
    if (list_ && IsValidGump(list_))
        list_->closedWithoutPick = false;
    delete this;
}

void DrawGumpArtBar(int x, int y, int firstArt, const GumpRect& clip, const platform::SurfaceView& view)
{
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    GetGumpArtSize(firstArt, w0, h0);
    GetGumpArtSize(firstArt + 1, w1, h1);
    GetGumpArtSize(firstArt + 2, w2, h2);
    // The width of the middle piece is the loop's step below, so a width of 0 would never reach
    // the end.
    if (w0 <= 0 || w1 <= 0 || w2 <= 0)
        return;
    const int clipWidth = clip.right - clip.left;
    DrawGumpArt(SpanCopyNonZero, firstArt, x, y, view);
    for (int px = x + w0; px < clipWidth + 1; px += w1)
        DrawGumpArt(SpanCopyNonZero, firstArt + 1, px, y, view);
    // Drawn last, over whatever the final middle piece left there. With x 0, a clip 100 wide and
    // pieces 10, 30 and 10 wide, the middle ones start at 10, 40, 70 and 100 and this one at 91.
    DrawGumpArt(SpanCopyNonZero, firstArt + 2, x + clipWidth + 1 - w2, y, view);
}
