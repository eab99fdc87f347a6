// The tour of the demo world: the test shard (tools/testshard) plays the demo world and a child process
// runs the client's own start-up on the demo install, logs in through the login windows and then opens,
// one after another, every window a player can open there, each through the way a player takes (a demo
// word said, a menu-bar button, a click or double click through the mouse dispatch). For each window the
// child checks that it opens, that the picture after opening differs from the one before where the window
// lies, that it closes again, and that no error line was reported meanwhile; it writes one result line per
// step, which the test reads. The tour ends with the main window's close, which must end the process with
// exit code 0.
//
// VH_TOUR_MINUTES makes the same tour the scripted soak run (scripts/demo-soak): the child walks, talks
// and goes round the table again and again for that many minutes, and writes its resident memory once a
// minute. VH_TOUR_PICTURES names a folder that keeps each step's picture.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/login_steps.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/movie_gump.h"
#include "app/report.h"
#include "app/session_commands.h"
#include "app/startup.h"
#include "client_process.h"
#include "demo_session.h"
#include "comms/chat_windows.h"
#include "comms/context_help_gump.h"
#include "comms/gm_chat_gump.h"
#include "comms/help_index.h"
#include "comms/messenger_messages.h"
#include "comms/messenger_notices.h"
#include "comms/messenger_store.h"
#include "data/map_view.h"
#include "gumps/character/options_gump.h"
#include "gumps/character/skill_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "platform/message_queue.h"
#include "render/unicode_fonts.h"
#include "testkit/fakeshard/demo_texts.h"
#include "gump/gump.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/html_document.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "gump/pointer_gump.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/shop_gump.h"
#include "gump/property_cache.h"
#include "gumps/character/buff_icons_gump.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/menubar_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/social/bulletin_board_gump.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/party_gump.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/draw_grid.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_object_info.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/imagekit/imagekit.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

namespace fs = std::filesystem;
using client_test::ClientProcess;

const fs::path kShard = fs::path(VH_BINARY_DIR) / "testshard";

// Exit codes of the child when it stops before or after the tour.
enum TourStop : int {
    kNotStarted = 40,
    kNoLoginPanel,
    kNoServerList,
    kNoCharacterList,
    kNotInWorld,
    kThrew,
    kCloseReturned,
};

constexpr uint32_t kIngots = 0x40000100;
// The ingots in the player's backpack.
constexpr uint32_t kPackIngots = 0x40000311;

// ---- The child's hands and eyes ------------------------------------------------------------------

// The program as its main loop runs it, for about `ms` milliseconds or until `done`.
bool RunUntil(const std::function<bool()>& done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void RunFor(int ms) { RunUntil([] { return false; }, ms); }

void PointAt(int x, int y)
{
    platform::SetPointerPosition(x, y);
    SetPointerPosition(x, y);
}

void ClickAt(int x, int y)
{
    PointAt(x, y);
    HandleLeftButtonDown(x, y);
    HandleLeftButtonUp(x, y);
}

void DoubleClickAt(int x, int y)
{
    ClickAt(x, y);
    HandleLeftButtonDown(x, y);
    HandleLeftButtonUp(x, y);
}

void RightClickAt(int x, int y)
{
    PointAt(x, y);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
}

void Say(const std::u16string& line)
{
    // The speech line takes the keys only while no window holds the keyboard focus.
    ReleaseKeyboardFocus();
    for (char16_t c : line + u"\r")
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
}

void PressKey(uint32_t key)
{
    MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, key, 0);
    MainWindowProc(GetMainWindow(), platform::WM_KEYUP, key, 0);
}

// The middle of a world object's picture on the screen.
std::optional<std::pair<int, int>> ScreenPointOf(uint32_t serial)
{
    const CDynamicItem* object = FindObjectBySerial(serial);
    if (!object)
        return std::nullopt;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    int vx = 0, vy = 0;
    GetWorldViewOffset(vx, vy);
    const WorldRect& b = object->m_bounds;
    return std::pair { vx + (b.left + b.right) / 2 - grid.scrollX, vy + (b.top + b.bottom) / 2 - grid.scrollY };
}

// A point where the object's picture is drawn, as the world view's picking finds it: the middle of
// its bounds may be bare (a thin figure in wide bounds).
std::optional<std::pair<int, int>> PointOnObject(uint32_t serial)
{
    const CDynamicItem* object = FindObjectBySerial(serial);
    const auto middle = ScreenPointOf(serial);
    if (!object || !middle)
        return std::nullopt;
    const WorldRect& b = object->m_bounds;
    const int reach = std::max(b.right - b.left, b.bottom - b.top) / 2 + 1;
    for (int r = 0; r <= reach; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r)
                    continue;
                const int x = middle->first + dx, y = middle->second + dy;
                if (PickSelectableObjectAt(x, y, false) == object)
                    return std::pair { x, y };
            }
    return std::nullopt;
}

bool IsTopLevel(const CGump* gump)
{
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        if (g == gump)
            return true;
    return false;
}

// The windows a player can close: what speech, damage numbers and the other passing overlays show
// over the world is not one.
bool IsWindow(const CGump* g)
{
    return g->IsClosable() && !g->IsBarkGump() && !g->IsDamageNumbersGump() && !g->IsSystemMessageOverlayGump()
        && !g->IsWorldViewGump() && !g->IsGameAreaEdgeGump() && !g->IsDragGump() && !g->IsMissileGump();
}

std::vector<CGump*> Windows()
{
    std::vector<CGump*> list;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        if (IsWindow(g))
            list.push_back(g);
    return list;
}

// A screen point inside the gump that the mouse dispatch gives to it (or to one of its children).
std::optional<std::pair<int, int>> PointOnGump(CGump* gump, bool rightClick)
{
    for (int ly = 6; ly < gump->ShownHeight(); ly += 5)
        for (int lx = 6; lx < gump->ShownWidth(); lx += 5) {
            int x = lx, y = ly;
            gump->LocalToScreen(x, y);
            CGump* hit = rightClick ? GumpAtPointForRightClick(x, y) : GumpAtPoint(x, y, nullptr, false);
            for (; hit; hit = hit->parent)
                if (hit == gump)
                    return std::pair { x, y };
        }
    return std::nullopt;
}

// The menu bar's buttons from left to right: radar, paperdoll, backpack, journal, skills, chat, help
// request, context help.
bool ClickMenubarButton(size_t index)
{
    CMenubarGump* bar = GetMenubarGump();
    if (!bar)
        return false;
    std::vector<CGump*> buttons;
    for (CGump* c = bar->firstChild; c; c = c->next)
        if (c->IsButtonGump())
            buttons.push_back(c);
    std::sort(buttons.begin(), buttons.end(), [](CGump* a, CGump* b) { return a->x < b->x; });
    if (index >= buttons.size())
        return false;
    int x = buttons[index]->width / 2, y = buttons[index]->height / 2;
    buttons[index]->LocalToScreen(x, y);
    ClickAt(x, y);
    return true;
}

// A screen point on an item shown in an open container window.
std::optional<std::pair<int, int>> PointOnItemInContainers(uint32_t serial)
{
    for (CGump* g = TopLevelGumpList(); g; g = g->next) {
        if (!g->IsContainerGump())
            continue;
        auto* window = static_cast<CContainerGump*>(g);
        for (int ly = 2; ly < window->height; ly += 2)
            for (int lx = 2; lx < window->width; lx += 2) {
                CStaticItem* item = window->ItemAt(lx, ly);
                if (!item || !item->IsDynamic() || static_cast<CDynamicItem*>(item)->GetSerial() != serial)
                    continue;
                int x = lx, y = ly;
                window->LocalToScreen(x, y);
                return std::pair { x, y };
            }
    }
    return std::nullopt;
}

// A double click on an item shown in an open container window.
bool DoubleClickItemInContainers(uint32_t serial)
{
    const auto point = PointOnItemInContainers(serial);
    if (point)
        DoubleClickAt(point->first, point->second);
    return point.has_value();
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};

// The frame as the player sees it: the world as the last frame drew it, the windows over it.
Picture TakePicture()
{
    // The whole world drawn again, so that nothing a closed window left behind stays in the picture.
    RequestFullRedraw();
    RunFor(120);
    Picture p;
    GetGumpScreenSize(p.width, p.height);
    RedrawGumps(GumpRect { 0, 0, p.width, p.height }, 0);
    p.pixels.resize(size_t(p.width) * p.height);
    CopyScreenRectOut({ 0, 0, p.width, p.height }, p.pixels.data(), p.width);
    return p;
}

bool DiffersIn(const Picture& a, const Picture& b, GumpRect area)
{
    if (a.width != b.width || a.height != b.height)
        return true;
    const int left = std::max(0, area.left), top = std::max(0, area.top);
    const int right = std::min(a.width, area.right), bottom = std::min(a.height, area.bottom);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (a.pixels[size_t(y) * a.width + x] != b.pixels[size_t(y) * a.width + x])
                return true;
    return false;
}

void SavePicture(const Picture& p, const fs::path& path)
{
    imagekit::Image16 image(p.width, p.height);
    image.pixels = p.pixels;
    imagekit::WritePng(path.string(), image);
}

// ---- The table ---------------------------------------------------------------------------------

// One window of the tour. `open` does what the player does (false when the way in is missing);
// `isOpen` tells it is there (unset: a new window appeared); `close` closes it (unset: a right click on
// each new window) and `isClosed` tells it went (unset: the new windows are gone).
struct TourStep {
    const char* name;
    std::function<bool()> open;
    std::function<bool()> isOpen = {};
    std::function<void()> close = {};
    std::function<bool()> isClosed = {};
    // A fault found by the tour and not yet mended: the step runs and its result is printed, but it
    // does not fail the test. The row's check comes back when the fault is mended.
    const char* knownFault = nullptr;
};

std::function<bool()> SayWord(const char16_t* line)
{
    return [line] {
        Say(line);
        return true;
    };
}

std::function<bool()> MenubarButton(size_t index)
{
    return [index] { return ClickMenubarButton(index); };
}

bool OpenOwnPaperdollByDoubleClick()
{
    // A click of the step before must not pair up with this one.
    RunFor(700);
    const auto point = PointOnObject(fakeshard::kDemoPlayerSerial);
    if (!point)
        return false;
    DoubleClickAt(point->first, point->second);
    return true;
}

// A double click on a world item where its picture is drawn.
std::function<bool()> DoubleClickObject(uint32_t serial)
{
    return [serial] {
        RunFor(700);
        const auto point = PointOnObject(serial);
        if (!point)
            return false;
        DoubleClickAt(point->first, point->second);
        return true;
    };
}

// The player's own status bar, opened from the paperdoll when none is up.
CStatusGump* OwnStatusBar()
{
    for (CGump* w : Windows())
        if (w->IsStatusGump() && !w->minimised && static_cast<CStatusGump*>(w)->IsPlayerBar())
            return static_cast<CStatusGump*>(w);
    return nullptr;
}

// The child of `window` at the local place (x, y) that is a button: a click on its middle.
bool ClickButtonAt(CGump* window, int lx, int ly)
{
    for (CGump* c = window ? window->firstChild : nullptr; c; c = c->next)
        if (c->IsButtonGump() && c->x == lx && c->y == ly) {
            int x = c->width / 2, y = c->height / 2;
            c->LocalToScreen(x, y);
            ClickAt(x, y);
            return true;
        }
    return false;
}

// The bill of an open shop: a click on its quill box signs it, and the order goes when the name is written.
bool SignBill()
{
    for (CGump* w : Windows())
        if (w->IsBillGump()) {
            int x = 44, y = 207;
            w->LocalToScreen(x, y);
            ClickAt(x, y);
            return true;
        }
    return false;
}

bool AnyShopOpen()
{
    for (CGump* w : Windows())
        if (w->IsShopGump() || w->IsBillGump())
            return true;
    return false;
}

// The queue menu of the page view is a menu of the platform's kind: it runs its own loop on the
// program's input until a choice. The choice ("&Close", its last line) is queued as the mouse
// events a player's click makes, then the right press opens the menu.
void ClosePageViewFromItsMenu(CGump* view)
{
    const auto point = PointOnGump(view, true);
    if (!point)
        return;
    PointAt(point->first, point->second);
    int lineHeight = 0, unused = 0;
    {
        UnicodeTextStateScope keep;
        MeasureUnicodeText(u"jL", unused, lineHeight, unused);
    }
    const int x = point->first + CPopupMenuGump::kMargin + 4;
    const int y = point->second + CPopupMenuGump::kMargin + 4 * std::max(lineHeight, 1) + lineHeight / 2;
    const platform::WindowId window = GetMainWindow().Id();
    platform::MainMessageQueue().Post({ window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y) });
    platform::MainMessageQueue().Post({ window, platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(x, y) });
    platform::MainMessageQueue().Post({ window, platform::WM_LBUTTONUP, 0, platform::MakeLParam(x, y) });
    HandleRightButtonDown(point->first, point->second);
    HandleRightButtonUp(point->first, point->second);
}

CPaperdollGump* OwnPaperdoll()
{
    const CDynamicItem* player = GetPlayer();
    return player ? FindPaperdollOf(static_cast<const CMobile*>(player)) : nullptr;
}

// A click on the window's button with the given art (the chat windows' close and cancel buttons).
void ClickButtonWithArt(CGump* window, int art)
{
    for (CGump* c = window ? window->firstChild : nullptr; c; c = c->next)
        if (c->IsButtonGump() && c->artId == art) {
            int x = c->width / 2, y = c->height / 2;
            c->LocalToScreen(x, y);
            ClickAt(x, y);
            return;
        }
}

// The options window the paperdoll's button opened, or null.
COptionsGump* OptionsWindow()
{
    for (CGump* w : Windows())
        if (w->IsOptionsGump())
            return static_cast<COptionsGump*>(w);
    return nullptr;
}

bool OpenOptionsFromPaperdoll()
{
    if (!ClickMenubarButton(1) || !RunUntil([] { return OwnPaperdoll() != nullptr; }, 5000))
        return false;
    RunFor(300);
    return ClickButtonAt(OwnPaperdoll(), 185, 71);
}

// A click on the options window's tab: on a drawn pixel of its art, the middle one of its rows.
bool ClickOptionsTab(int tab, int art)
{
    COptionsGump* window = OptionsWindow();
    if (!window)
        return false;
    const ArtSize size = GumpArtSize(art);
    const int tx = tab < 5 ? 10 : window->width - 57, ty = 45 + 66 * (tab % 5);
    const int ly = size.height / 2;
    for (int lx = size.width / 2; lx < size.width; ++lx)
        if (GetGumpArtPixel(art, lx, ly) != 0) {
            int x = tx + lx, y = ty + ly;
            window->LocalToScreen(x, y);
            ClickAt(x, y);
            return true;
        }
    return false;
}

// The shown lines of the demo board's open window.
std::vector<CBBLineGump*> ShownBoardLines()
{
    std::vector<CBBLineGump*> shown;
    const CBulletinBoardGump* board = FindBulletinBoardGump(FindObjectBySerial(fakeshard::DemoTexts::kBoard));
    for (CBBLineGump* line : board ? board->Lines() : std::vector<CBBLineGump*> {})
        if (line->visible)
            shown.push_back(line);
    return shown;
}

// The page of the help window on view, as a document, or null.
CHtmlDocument* HelpPage()
{
    CContextHelpGump* help = GetContextHelpGump();
    return help && help->PageView() ? help->PageView()->Document() : nullptr;
}

// A click on the first drawn topic link ("?" and a number) of the help page on view.
bool ClickHelpTopicLink()
{
    CHtmlDocument* page = HelpPage();
    if (!page)
        return false;
    for (const HtmlLink& link : page->links) {
        if (link.areas.empty() || link.target.size() < 2 || link.target[0] != u'?' || link.target[1] < u'0'
            || link.target[1] > u'9')
            continue;
        const HtmlLinkArea& a = link.areas.front();
        int x = (a.left + a.right) / 2, y = (a.top + a.bottom) / 2;
        GetContextHelpGump()->PageView()->LocalToScreen(x, y);
        ClickAt(x, y);
        return true;
    }
    return false;
}

constexpr int kChatCloseArt = 2708;
constexpr int kNoticeOkArt = 4023;
constexpr int kMessengerMinimiseArt = 2710;

void Keep(const Picture& p, const std::string& name);

CGump* GmChatNotice()
{
    for (CGump* w : Windows())
        if (auto* notice = dynamic_cast<CMessengerNoticeGump*>(w); notice && notice->resultCode == kDialogAcceptGmChat)
            return notice;
    return nullptr;
}

bool GmChatHistoryHas(std::u16string_view part)
{
    const CGmChatGump* window = GetGmChatGump();
    if (!window)
        return false;
    for (const CTextAreaGump::Line& line : window->PaneAt(CGmChatGump::kHistory)->Lines())
        if (line.text.find(part) != std::u16string::npos)
            return true;
    return false;
}

// OK on the GM's notice, a line typed in the chat window that opens and Enter; once the GM has
// answered, the window's close button. Without the answer the window stays, and the step fails.
void TalkWithTheGm()
{
    ClickButtonWithArt(GmChatNotice(), kNoticeOkArt);
    if (!RunUntil([] { return GmChatHistoryHas(u"How may I help you?"); }, 5000))
        return;
    CGmChatGump* window = GetGmChatGump();
    // A click in the window gives its input line the keys.
    ClickAt(window->GetX() + window->width / 2, window->GetY() + window->height / 2);
    for (char16_t c : std::u16string(u"Where is the bank?\r"))
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
    if (!RunUntil([] { return GmChatHistoryHas(u"You wrote \"Where is the bank?\""); }, 5000))
        return;
    RunFor(200);
    Keep(TakePicture(), "GM chat window");
    ClickButtonWithArt(GetGmChatGump(), kChatCloseArt);
}
constexpr int kQueryCancelArt = 1144;
// The macro tab's art while another tab is current.
constexpr int kOptionsMacroTabArt = 237;

const std::vector<TourStep>& TourTable()
{
    static const std::vector<TourStep> steps = {
        { "radar (menu bar)", MenubarButton(0) },
        { "paperdoll (menu bar)", MenubarButton(1) },
        { "backpack (menu bar)", MenubarButton(2) },
        { "journal (menu bar)", MenubarButton(3) },
        // Before the chat has a name the button asks for one; once it has (a later round of the soak,
        // after "demo chat") it opens the conversation.
        { "chat (menu bar)", MenubarButton(5), [] { return GetChatNameDialog() || GetChatConversation(); },
            [] {
                ClickButtonWithArt(
                    GetChatNameDialog() ? static_cast<CGump*>(GetChatNameDialog()) : GetChatConversation(),
                    kChatCloseArt);
            },
            [] { return !GetChatNameDialog() && !GetChatConversation(); } },
        // The double click also makes the player the selected target (its small target bar stays).
        { "paperdoll (double click on the player)", OpenOwnPaperdollByDoubleClick,
            [] { return OwnPaperdoll() != nullptr; },
            [] {
                if (const auto point = PointOnGump(OwnPaperdoll(), true))
                    RightClickAt(point->first, point->second);
            },
            [] { return OwnPaperdoll() == nullptr; } },
        { "status bar (paperdoll)",
            [] {
                // A bar of its own: the one the shard opened at the start goes first.
                for (CGump* w : Windows())
                    if (w->IsStatusGump())
                        delete w;
                if (!ClickMenubarButton(1) || !RunUntil([] { return OwnPaperdoll() != nullptr; }, 5000))
                    return false;
                OwnPaperdoll()->OnStatus();
                return true;
            } },
        { "course map (the map in the backpack)",
            [] {
                if (!ClickMenubarButton(2) || !RunUntil([] { return !Windows().empty(); }, 5000))
                    return false;
                RunFor(200);
                return DoubleClickItemInContainers(fakeshard::kDemoMapSerial);
            },
            [] {
                for (CGump* w : Windows())
                    if (w->IsCourseGump())
                        return true;
                return false;
            } },
        { "spellbook (demo spellbook)", SayWord(u"demo spellbook"),
            [] {
                for (CGump* w : Windows())
                    if (w->IsSpellbookGump())
                        return true;
                return false;
            } },
        { "combat ability book (demo abilities)", SayWord(u"demo abilities"),
            [] {
                for (CGump* w : Windows())
                    if (w->IsCombatAbilityBookGump())
                        return true;
                return false;
            } },
        { "generic gump (demo gump)", SayWord(u"demo gump"),
            [] {
                for (CGump* w : Windows())
                    if (w->IsGenericGump())
                        return true;
                return false;
            } },
        // Without a desktop file (the first login) no bar comes up by itself: the player opens it with
        // the status bar's buff button.
        { "buff icons (demo buffs, the status bar's buff button)",
            [] {
                Say(u"demo buffs");
                RunFor(300);
                if (!OwnStatusBar()) {
                    if (!ClickMenubarButton(1) || !RunUntil([] { return OwnPaperdoll() != nullptr; }, 5000))
                        return false;
                    OwnPaperdoll()->OnStatus();
                    if (!RunUntil([] { return OwnStatusBar() != nullptr; }, 5000))
                        return false;
                }
                return ClickButtonAt(OwnStatusBar(), 40, 49);
            },
            [] { return GetBuffIconsGump() != nullptr; } },
        // From the second round of the soak on, the house that "demo house" raised round the player
        // covers the ingots on the ground (its floor lies above them): then the pointer rests on the
        // ingots in the backpack.
        { "item properties pop-up (pointer on the ingots)",
            [] {
                auto point = PointOnObject(kIngots);
                if (!point) {
                    const auto inPack = [] { return PointOnItemInContainers(kPackIngots).has_value(); };
                    if (!ClickMenubarButton(2) || !RunUntil(inPack, 5000))
                        return false;
                    point = PointOnItemInContainers(kPackIngots);
                }
                PointAt(point->first, point->second);
                return true;
            },
            [] { return FindItemPropsGump() && !FindItemPropsGump()->minimised; },
            [] { PointAt(5, 470); },
            [] { return !FindItemPropsGump() || FindItemPropsGump()->minimised; } },
        { "context menu (click on the wanderer)",
            [] {
                const auto point = PointOnObject(fakeshard::DemoObjectInfo::kWanderer);
                if (!point)
                    return false;
                ClickAt(point->first, point->second);
                return true;
            },
            IsPopupMenuOpen,
            [] {
                // The first entry chosen: the wanderer says which, and the menu goes.
                CPopupMenuGump* menu = GetOpenPopupMenu();
                int x = CPopupMenuGump::kMargin + 4, y = CPopupMenuGump::kMargin + menu->lineHeight / 2;
                menu->LocalToScreen(x, y);
                PointAt(x, y);
                RunFor(100);
                ClickAt(x, y);
            },
            [] { return !IsPopupMenuOpen(); } },
        { "mahjong board (demo mahjong)", SayWord(u"demo mahjong"), [] { return GetMahjongBoard() != nullptr; },
            // What the answer "yes" to the board's question whether to leave does.
            CloseMahjongBoard, [] { return GetMahjongBoard() == nullptr; } },
        { "chat (demo chat)", SayWord(u"demo chat"), [] { return GetChatConversation() != nullptr; },
            [] { ClickButtonWithArt(GetChatConversation(), kChatCloseArt); } },
        { "party manifest (paperdoll's party scroll)",
            [] {
                if (!IsPlayerInParty()) {
                    if (!RunUntil([] { return GetPartyMembers().invitationPending != 0; }, 5000))
                        return false;
                    Say(u"/accept");
                    if (!RunUntil(IsPlayerInParty, 5000))
                        return false;
                }
                if (!ClickMenubarButton(1) || !RunUntil([] { return OwnPaperdoll() != nullptr; }, 5000))
                    return false;
                RunFor(700);
                CPaperdollGump* doll = OwnPaperdoll();
                const ArtSize scroll = GumpArtSize(2002);
                int x = scroll.width + 30, y = 196 + scroll.height / 2;
                doll->LocalToScreen(x, y);
                DoubleClickAt(x, y);
                return true;
            },
            [] { return GetPartyGump() != nullptr; } },
        // The server's answer to the click hides the arrow; it stays for the next 0xBA.
        { "quest arrow (demo arrow)", SayWord(u"demo arrow"),
            [] { return GetPointerGump() && GetPointerGump()->visible; },
            [] {
                CPointerGump* arrow = GetPointerGump();
                ClickAt(arrow->x + arrow->width / 2, arrow->y + arrow->height / 2);
            },
            [] { return !GetPointerGump() || !GetPointerGump()->visible; } },
        // A shop has no close of its own: the merchant closes it when the bill is signed (the empty buy
        // order brings his offer to buy, whose signed bill ends the trade).
        { "shop (demo shop)", SayWord(u"demo shop"), {},
            [] {
                SignBill();
                if (!RunUntil([] {
                        for (CGump* w : Windows())
                            if (w->IsShopGump() && static_cast<CShopGump*>(w)->sellMode)
                                return true;
                        return false;
                    }, 5000))
                    return;
                RunFor(300);
                SignBill();
            },
            [] { return !AnyShopOpen(); } },
        { "secure trade (demo trade)", SayWord(u"demo trade") },
        { "picture choice (demo pick)", SayWord(u"demo pick") },
        { "text choice (demo menu)", SayWord(u"demo menu") },
        // A right click leaves the query up: its cancel button answers and closes it.
        { "query (demo prompt)", SayWord(u"demo prompt"), {},
            [] {
                for (CGump* w : Windows())
                    ClickButtonWithArt(w, kQueryCancelArt);
            } },
        { "house designer (demo house)", SayWord(u"demo house") },
        // The GM's request notice has no right-click close: its OK accepts and opens the GM chat
        // window, where a typed line gets the GM's answer; the window's close button ends the chat.
        { "GM chat (demo gm)", SayWord(u"demo gm"), [] { return GmChatNotice() != nullptr; }, [] { TalkWithTheGm(); },
            [] { return !GmChatNotice() && !GetGmChatGump(); } },
        { "page queue (demo page)", SayWord(u"demo page"), {},
            [] {
                for (CGump* w : Windows())
                    if (auto* view = dynamic_cast<CRichTextGump*>(w); view && view->pageQueueMenu)
                        ClosePageViewFromItsMenu(view);
            } },
        { "skills (paperdoll)",
            [] {
                if (!ClickMenubarButton(1) || !RunUntil([] { return OwnPaperdoll() != nullptr; }, 5000))
                    return false;
                RunFor(300);
                return ClickButtonAt(OwnPaperdoll(), 185, 151);
            },
            [] { return GetSkillGump() != nullptr; } },
        { "options (paperdoll)", OpenOptionsFromPaperdoll, [] { return OptionsWindow() != nullptr; } },
        { "macro editor (the options' macro tab)",
            [] {
                if (!OpenOptionsFromPaperdoll() || !RunUntil([] { return OptionsWindow() != nullptr; }, 5000))
                    return false;
                RunFor(300);
                return ClickOptionsTab(kOptionsMacroTab, kOptionsMacroTabArt);
            },
            [] { return OptionsWindow() && OptionsWindow()->CurrentTab() == kOptionsMacroTab; } },
        { "profile (paperdoll's profile scroll)",
            [] {
                if (!ClickMenubarButton(1) || !RunUntil([] { return OwnPaperdoll() != nullptr; }, 5000))
                    return false;
                RunFor(700);
                int x = 30, y = 196 + GumpArtSize(2002).height / 2;
                OwnPaperdoll()->LocalToScreen(x, y);
                DoubleClickAt(x, y);
                return true;
            },
            [] {
                for (CGump* w : Windows())
                    if (w->IsProfileGump())
                        return true;
                return false;
            } },
        { "book (double click on the red book)", DoubleClickObject(fakeshard::DemoTexts::kWritableBook) },
        { "bulletin board (double click on the board)", DoubleClickObject(fakeshard::DemoTexts::kBoard) },
        // A line's double click asks for the whole message, which comes in a window of its own.
        { "bulletin board message (double click on a line)",
            [] {
                if (!DoubleClickObject(fakeshard::DemoTexts::kBoard)()
                    || !RunUntil([] { return !ShownBoardLines().empty(); }, 5000))
                    return false;
                RunFor(700);
                CBBLineGump* line = ShownBoardLines().front();
                int x = line->width * 2 / 3, y = line->height / 2;
                line->LocalToScreen(x, y);
                DoubleClickAt(x, y);
                return true;
            },
            [] {
                for (CGump* w : Windows())
                    if (w->IsBulletinBoardMessageGump())
                        return true;
                return false;
            } },
        { "sign (double click on the sign)", DoubleClickObject(fakeshard::DemoTexts::kSign) },
        { "messages (demo mail, the mail icon)",
            [] {
                Say(u"demo mail");
                // The letters come over the link: the icon shows them unread.
                if (!RunUntil([] { return GetMessengerMessagesGump() && CountUnreadMessengerMessages() > 0; }, 5000))
                    return false;
                RunFor(700);
                CGump* icon = GetMessengerMessagesGump();
                if (icon->minimised)
                    if (const auto point = PointOnGump(icon, false))
                        DoubleClickAt(point->first, point->second);
                return true;
            },
            [] { return GetMessengerMessagesGump() && !GetMessengerMessagesGump()->minimised; },
            // Its minimise button puts it back to the icon, where the next round of the soak finds it.
            [] { ClickButtonWithArt(GetMessengerMessagesGump(), kMessengerMinimiseArt); },
            [] { return !GetMessengerMessagesGump() || GetMessengerMessagesGump()->minimised; } },
        { "tip of the day (demo tip)", SayWord(u"demo tip") },
        // No window: the target cursor with the house's outline under the pointer; Escape cancels it.
        { "house placement (demo place)",
            [] {
                PointAt(320, 300);
                Say(u"demo place");
                return true;
            },
            [] { return GetTargetModeState().active; },
            [] {
                // Escape as the key's translation types it.
                MainWindowProc(GetMainWindow(), platform::WM_CHAR, 27, 0);
            },
            [] { return !GetTargetModeState().active; } },
        { "skills (menu bar)", MenubarButton(4), [] { return GetSkillGump() != nullptr; } },
        // The help window shows its index page (its index button, should an earlier round have left a
        // topic on view), and a topic link there shows the topic's page.
        { "help page (the help index's first topic)",
            [] {
                if (!ClickMenubarButton(7) || !RunUntil([] { return HelpPage() != nullptr; }, 5000))
                    return false;
                RunFor(300);
                CTextButtonGump* index = GetContextHelpGump()->Button(CContextHelpGump::kIndex);
                int x = index->width / 2, y = index->height / 2;
                index->LocalToScreen(x, y);
                ClickAt(x, y);
                RunFor(700);
                return ClickHelpTopicLink();
            },
            [] {
                return GetContextHelpGump() && !GetHelpHistory().empty()
                    && GetHelpHistory().front().kind == HelpHistoryEntry::kTopic;
            } },
        { "help request (menu bar)", MenubarButton(6) },
        // Last: the help mode it starts takes the clicks that follow.
        { "context help (menu bar)", MenubarButton(7) },
    };
    return steps;
}

// The world's own shows: they open no window, so the picture of the whole screen must change.
struct WorldShow {
    const char* name;
    const char16_t* word;
    const char16_t* undo; // said after, or null
};
const WorldShow kWorldShows[] = {
    { "effects (demo effects)", u"demo effects", nullptr },
    { "weather (demo weather snow)", u"demo weather snow", u"demo weather none" },
    { "damage numbers (demo damage)", u"demo damage", nullptr },
    { "death (demo death)", u"demo death", nullptr },
    { "season (demo season 3)", u"demo season 3", u"demo season 1" },
    // These two change nothing on the screen but their confirmation line: the game room's billing
    // service hears the client from then on, and the shard keeps the settings from the next login.
    { "game room billing (demo igr)", u"demo igr", nullptr },
    { "settings kept by the shard (demo config)", u"demo config", nullptr },
};

// ---- The child ---------------------------------------------------------------------------------

struct TourLog {
    std::ofstream out;
    std::vector<std::string> errors; // since the last step
    fs::path pictures;
    int pictureCount = 0;
};
TourLog* g_log = nullptr;

std::string TakeErrors()
{
    std::string text;
    for (const std::string& e : g_log->errors)
        text += (text.empty() ? "" : " | ") + e;
    g_log->errors.clear();
    return text;
}

void Record(const std::string& name, bool opened, bool drew, bool closed, const char* knownFault = nullptr)
{
    const std::string errors = TakeErrors();
    g_log->out << "step\t" << (knownFault ? "known\t" : "checked\t") << name << "\t" << opened << "\t" << drew << "\t" << closed << "\t" << errors << std::endl;
}

void Keep(const Picture& p, const std::string& name)
{
    if (g_log->pictures.empty())
        return;
    std::string file;
    for (char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    char number[8];
    std::snprintf(number, sizeof number, "%02d-", ++g_log->pictureCount % 100);
    SavePicture(p, g_log->pictures / (number + file + ".png"));
}

void RunStep(const TourStep& step)
{
    RunFor(150);
    const std::vector<CGump*> before = Windows();
    const std::set<CGump*> had(before.begin(), before.end());
    const Picture picBefore = TakePicture();
    auto fresh = [&had] {
        std::vector<CGump*> list;
        for (CGump* w : Windows())
            if (!had.count(w))
                list.push_back(w);
        return list;
    };
    const auto isOpen = step.isOpen ? step.isOpen : std::function<bool()>([&] { return !fresh().empty(); });
    bool opened = step.open() && RunUntil(isOpen, 8000);
    bool drew = false, closed = false;
    if (opened) {
        RunFor(300);
        const Picture picAfter = TakePicture();
        Keep(picAfter, step.name);
        // Where the new windows lie; the whole screen for what opens no window of its own.
        const std::vector<CGump*> opening = fresh();
        GumpRect area { 0, 0, picAfter.width, picAfter.height };
        if (!opening.empty()) {
            area = { 1 << 20, 1 << 20, -(1 << 20), -(1 << 20) };
            for (CGump* w : opening) {
                int x = 0, y = 0;
                w->LocalToScreen(x, y);
                area.left = std::min(area.left, x);
                area.top = std::min(area.top, y);
                area.right = std::max(area.right, x + w->ShownWidth());
                area.bottom = std::max(area.bottom, y + w->ShownHeight());
            }
        }
        drew = DiffersIn(picBefore, picAfter, area);
        if (step.close) {
            step.close();
        } else {
            // Front first: a window opened over another may cover it.
            std::vector<CGump*> list = opening;
            for (CGump* w : list) {
                if (!IsTopLevel(w))
                    continue;
                if (const auto point = PointOnGump(w, true))
                    RightClickAt(point->first, point->second);
                RunFor(50);
            }
        }
        const auto isClosed = step.isClosed ? step.isClosed : std::function<bool()>([&] { return fresh().empty(); });
        closed = RunUntil(isClosed, 5000);
    }
    Record(step.name, opened, drew, closed, step.knownFault);
    // Whatever a failed step left open goes, so the next one starts from the same desktop.
    for (CGump* w : Windows())
        if (!had.count(w) && IsTopLevel(w))
            delete w;
}

void RunWorldShow(const WorldShow& show)
{
    RunFor(150);
    const Picture picBefore = TakePicture();
    Say(show.word);
    RunFor(700);
    const Picture picAfter = TakePicture();
    Keep(picAfter, show.name);
    const bool drew = DiffersIn(picBefore, picAfter, { 0, 0, picAfter.width, picAfter.height });
    if (show.undo)
        Say(show.undo);
    RunFor(300);
    Record(show.name, true, drew, true);
}

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Logs in through the login windows: the account panel with what the player typed, the preselected
// shard, the first character.
void LogIn()
{
    OnSplashFinished(277);
    if (CMovieGump* movie = GetMovieGump())
        movie->OnKey(27);
    if (!RunUntil([] { return GetAcctLoginGump() != nullptr; }, 5000))
        _exit(kNoLoginPanel);
    CAcctLoginGump* panel = GetAcctLoginGump();
    if (!panel)
        _exit(kNoLoginPanel);
    panel->AccountField()->SetText("tourist");
    panel->PasswordField()->SetText("secret");
    panel->OnLogin();
    if (!RunUntil([] { return ServerListGumpGlobal() != nullptr; }))
        _exit(kNoServerList);
    ServerListGumpGlobal()->ChooseServer(ServerListGumpGlobal()->PreselectedIndex());
    if (!RunUntil([] { return LoginGumpGlobal() && LoginGumpGlobal()->GetCharacterCount() > 0; }))
        _exit(kNoCharacterList);
    LoginGumpGlobal()->OnLogin();
    if (!RunUntil([] { return IsInWorld() && HasPropertyList(kIngots); }, 20000))
        _exit(kNotInWorld);
    RunFor(500);
}

// VH_TOUR_ONLY (comma-separated parts of step names) runs only those steps, for looking at a few.
bool Chosen(const char* name)
{
    const char* only = std::getenv("VH_TOUR_ONLY");
    if (!only || !*only)
        return true;
    std::stringstream parts(only);
    for (std::string part; std::getline(parts, part, ',');)
        if (!part.empty() && std::string(name).find(part) != std::string::npos)
            return true;
    return false;
}

void Tour()
{
    for (const TourStep& step : TourTable())
        if (Chosen(step.name))
            RunStep(step);
    for (const WorldShow& show : kWorldShows)
        if (Chosen(show.name))
            RunWorldShow(show);
}

// Some steps to the west and back, as the arrow keys walk.
void Walk()
{
    for (uint32_t key : { platform::VK_LEFT, platform::VK_RIGHT })
        for (int i = 0; i < 4; ++i) {
            PressKey(key);
            RunFor(250);
        }
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch, int minutes)
{
    try {
        if (!demo_session::EnterChildSurroundings(scratch, "tour"))
            _exit(kNotStarted);
        if (!StartClient({ "vhclient", "-r", install }))
            _exit(kNotStarted);
        TourLog log;
        log.out.open(fs::path(scratch) / "tour.txt");
        if (const char* pictures = std::getenv("VH_TOUR_PICTURES")) {
            log.pictures = pictures;
            fs::create_directories(log.pictures);
        }
        g_log = &log;
        SetReportLineObserver([](const char* caption, const char* text) {
            if (caption && std::string(caption).rfind("error", 0) == 0)
                g_log->errors.push_back(text ? text : "");
        });
        LogIn();
        Record("login", true, true, true);
        if (minutes <= 0) {
            Tour();
        } else {
            const auto start = std::chrono::steady_clock::now();
            const auto end = start + std::chrono::minutes(minutes);
            int sampled = -1;
            for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
                const int minute = int(std::chrono::duration_cast<std::chrono::minutes>(
                    std::chrono::steady_clock::now() - start)
                                           .count());
                if (minute > sampled) {
                    sampled = minute;
                    log.out << "rss\t" << minute << "\t" << ResidentKb() << std::endl;
                }
                Walk();
                Say(u"hello, is anyone there?");
                Tour();
                log.out << "round\t" << round << std::endl;
            }
            log.out << "rss\t" << minutes << "\t" << ResidentKb() << std::endl;
        }
        // The main window's close ends the process (its teardowns, then exit code 0).
        MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
        _exit(kCloseReturned);
    } catch (...) {
        _exit(kThrew);
    }
}

// ---- The test ------------------------------------------------------------------------------------

// A port free at the moment.
uint16_t FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    close(s);
    return ntohs(at.sin_port);
}

struct StepResult {
    std::string name;
    bool knownFault = false;
    bool opened = false, drew = false, closed = false;
    std::string errors;
};

TEST(TourInGame, EveryWindowOfTheDemoWorldOpensDrawsAndClosesWithoutAnErrorLine)
{
    const char* minutesText = std::getenv("VH_TOUR_MINUTES");
    const int minutes = minutesText ? std::atoi(minutesText) : 0;
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    const fs::path shardLog = fs::path(scratch.Path()) / "shard.log";
    // The GM chat and messenger link service of the shard, named by the client's UserCentral setting.
    const uint16_t linkPort = FreePort();
    {
        std::ifstream in(install.PathOf("vh.cfg"), std::ios::binary);
        std::string vh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        vh += "UserCentral=127.0.0.1," + std::to_string(linkPort) + "\n";
        install.Write("vh.cfg", std::span(reinterpret_cast<const uint8_t*>(vh.data()), vh.size()));
    }
    ClientProcess shard(kShard, fs::path(scratch.Path()) / "shard", "unused-");
    ASSERT_TRUE(shard.Start({ "--port", "0", "--game-port", std::to_string(FreePort()), "--ping-port", "0",
        "--link-port", std::to_string(linkPort), "--log", shardLog.string() }));
    const uint16_t port = client_test::WaitForShardPort(shard);
    ASSERT_NE(port, 0) << shard.Stderr();
    const std::string login = "LoginServer=127.0.0.1," + std::to_string(port) + "\n";
    install.Write("login.cfg", std::span(reinterpret_cast<const uint8_t*>(login.data()), login.size()));

    const fs::path childScratch = fs::path(scratch.Path()) / "client";
    fs::create_directories(childScratch);
    // The demo runs the client in its install folder, whose default desktop (read from the working
    // folder) keeps the Messages window minimised to its mail icon at the top right. The child works
    // in its scratch folder, so that record of the demo's desktop goes there; only that one, since
    // opening the journal and the backpack are rows of their own.
    {
        std::vector<uint8_t> desktop;
        const auto field = [&desktop](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                desktop.push_back(static_cast<uint8_t>(value >> (8 * i)));
        };
        field(0, 4);
        field(14, 1), field(592, 4), field(36, 4), field(400, 4), field(400, 4), field(1, 4), field(1, 4);
        std::ofstream(childScratch / "desktop.nwb", std::ios::binary)
            .write(reinterpret_cast<const char*>(desktop.data()), std::streamsize(desktop.size()));
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        RunClientChild(install.Path(), childScratch.string(), minutes);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(minutes + 2);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the client did not end in time";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    shard.Terminate();
    shard.Wait(std::chrono::seconds(5));
    if (const char* pictures = std::getenv("VH_TOUR_PICTURES")) {
        std::error_code ignored;
        fs::copy_file(shardLog, fs::path(pictures) / "shard.log", fs::copy_options::overwrite_existing, ignored);
    }

    std::vector<StepResult> steps;
    std::vector<std::pair<int, long>> resident;
    std::ifstream results(childScratch / "tour.txt");
    for (std::string line; std::getline(results, line);) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() >= 6 && fields[0] == "step")
            steps.push_back({ fields[2], fields[1] == "known", fields[3] == "1", fields[4] == "1", fields[5] == "1",
                fields.size() > 6 ? fields[6] : "" });
        else if (fields.size() == 3 && fields[0] == "rss")
            resident.emplace_back(std::stoi(fields[1]), std::stol(fields[2]));
    }
    for (const StepResult& s : steps)
        std::printf("tour: %-48s opened %d drew %d closed %d%s%s%s\n", s.name.c_str(), s.opened, s.drew, s.closed,
            s.knownFault ? " (known fault)" : "", s.errors.empty() ? "" : " errors: ", s.errors.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the client died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the client stopped on its way (see TourStop); shard: " << shard.Stderr();
    ASSERT_FALSE(steps.empty()) << "the client did not log in";
    if (!std::getenv("VH_TOUR_ONLY")) {
        EXPECT_GE(steps.size(), 1 + TourTable().size() + std::size(kWorldShows)) << "the tour did not finish";
    }
    for (const StepResult& s : steps) {
        EXPECT_EQ(s.errors, "") << s.name << ": error lines";
        if (s.knownFault)
            continue;
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.opened) << "did not open";
        EXPECT_TRUE(!s.opened || s.drew) << "the picture did not change";
        EXPECT_TRUE(!s.opened || s.closed) << "did not close";
    }
    // The soak run: the resident memory of the last third of the run stays within a margin of the
    // first third's (the first minute, while caches fill, is left out).
    if (minutes > 0) {
        std::string samples;
        for (const auto& [minute, kb] : resident)
            samples += " " + std::to_string(minute) + ":" + std::to_string(kb);
        std::printf("resident memory (minute:kB):%s\n", samples.c_str());
        ASSERT_GE(resident.size(), 4u);
        const size_t third = (resident.size() - 1) / 3;
        long first = 0, last = 0;
        for (size_t i = 1; i <= third; ++i)
            first = std::max(first, resident[i].second);
        for (size_t i = resident.size() - third; i < resident.size(); ++i)
            last = std::max(last, resident[i].second);
        const char* marginText = std::getenv("VH_TOUR_RSS_MARGIN_KB");
        const long margin = marginText ? std::atol(marginText) : 20 * 1024;
        EXPECT_LE(last, first + margin) << "resident memory grew:" << samples;
    }
}

} // namespace
