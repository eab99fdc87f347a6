// The server list: the preselected server, the three sort orders (rows without a time zone always
// last), and the measured columns filled by the pinger's worker against an echo peer the test owns;
// the worker has ended when the list has gone.

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../../gump/control_fixture.h"
#include "app/options.h"
#include "gump/choice_gumps.h"
#include "gump/unicode_input_control.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/server_list_gump.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "net/shard_pinger.h"
#include "render/pixel_format.h"
#include "testkit/fakeshard/wire.h"

namespace {

using namespace gump_test;

struct Row {
    uint16_t index;
    const char* name;
    uint8_t percentFull;
    int8_t timeZone;
    uint8_t hourDistance;
};

// Brightwater has no time zone (50): whatever the order, it is never picked and ends last.
const std::vector<Row> kRows = {
    { 10, "Ashford", 50, 3, 3 },
    { 11, "Brightwater", 10, 50, 0 },
    { 12, "Coldmere", 90, 1, 1 },
    { 13, "Dunmore", 10, 5, 1 },
    { 14, "Elmstead", 30, 2, 2 },
};

void FillServerTable(const std::vector<Row>& rows)
{
    GameServerTable& table = GetGameServerTable();
    table.count = static_cast<int8_t>(rows.size());
    table.entries.assign(rows.size() + 1, GameServerEntry {});
    for (size_t i = 0; i < rows.size(); ++i) {
        GameServerEntry& e = table.entries[i];
        e.name = rows[i].name;
        e.index = rows[i].index;
        e.percentFull = rows[i].percentFull;
        e.timeZone = rows[i].timeZone;
        e.hourDistance = rows[i].hourDistance;
        e.address = htonl(0x7F000001);
        e.pingEntry = static_cast<int>(i);
    }
}

std::vector<int> ShownIds(const CServerListGump& list)
{
    std::vector<int> ids;
    for (int i = 0; i < list.List()->count; ++i)
        ids.push_back(list.List()->Entry(i).id);
    return ids;
}

class ServerListTest : public ControlFixture {
protected:
    ServerListTest() { extraArt = datakit::AddLoginArt; }
    void SetUp() override
    {
        ControlFixture::SetUp();
        ResetLoginFlowForTest();
        ResetServerListTablesForTest();
        FillServerTable(kRows);
    }
    void TearDown() override
    {
        SetGameMessageSink(nullptr);
        DestroyShardPinger();
        ResetServerListTablesForTest();
        ResetLoginFlowForTest();
        GetOptions().lastServerId = 0;
        ControlFixture::TearDown();
    }
};

TEST_F(ServerListTest, TheLastServerIsPreselectedWhenItIsStillListedElseTheFirstRow)
{
    const std::pair<int, int> cases[] = { { 13, 13 }, { 99, 10 }, { 11, 11 } };
    for (const auto& [last, preselected] : cases) {
        GetOptions().lastServerId = last;
        auto* list = new CServerListGump;
        list->AddToParent(nullptr, 0);
        EXPECT_EQ(list->PreselectedIndex(), preselected) << last;
        EXPECT_EQ(LoginFlowGumps().serverList, list);
        delete list;
        EXPECT_EQ(LoginFlowGumps().serverList, nullptr);
    }
}

TEST_F(ServerListTest, SortButtonsOrderTheRowsWithRowsWithoutATimeZoneLast)
{
    struct Case {
        int command;
        std::vector<int> order; // positions in the server table
        std::vector<int> ids; // the rows as shown
    };
    // Coldmere and Dunmore tie on distance and keep the first found; without a pinger no row has a
    // round-trip time, so the ping order leaves the rows as they stand.
    const Case cases[] = {
        { 1, { 3, 4, 0, 2, 1 }, { 13, 14, 10, 12, 11 } },
        { 0, { 2, 3, 4, 0, 1 }, { 12, 13, 14, 10, 11 } },
        { 2, { 0, 1, 2, 3, 4 }, { 10, 11, 12, 13, 14 } },
    };
    auto* list = new CServerListGump;
    list->AddToParent(nullptr, 0);
    EXPECT_EQ(list->Order(), cases[1].order) << "the opening order is the time-zone order";
    for (const Case& c : cases) {
        list->OnCommand(c.command);
        EXPECT_EQ(list->Order(), c.order) << c.command;
        EXPECT_EQ(ShownIds(*list), c.ids) << c.command;
    }
    // Every row shows "-" in both measured columns when nothing was measured.
    for (int i = 0; i < list->List()->count; ++i) {
        EXPECT_EQ(list->List()->Entry(i).column2, "-");
        EXPECT_EQ(list->List()->Entry(i).column3, "-");
    }
    delete list;
}

TEST_F(ServerListTest, ColumnTitlesAreWhiteInBothPixelFormats)
{
    for (const auto& [is565, white] : { std::pair { false, 0x7FFF }, std::pair { true, 0xFFFF } }) {
        SetBackBuffer565(is565);
        auto* list = new CServerListGump;
        list->AddToParent(nullptr, 0);
        int titles = 0;
        for (CGump* child = list->firstChild; child; child = child->next) {
            if (!child->IsUnicodeInputControl())
                continue;
            EXPECT_EQ(static_cast<CUnicodeInputControl*>(child)->textColour, white) << is565;
            ++titles;
        }
        EXPECT_EQ(titles, 3) << is565;
        delete list;
    }
    SetBackBuffer565(false);
}

TEST(ServerListColumns, MeasuredFiguresAreFormattedAndNeverNegative)
{
    struct Case {
        uint32_t sent, replies, mean;
        const char* time;
        const char* loss;
    };
    const Case cases[] = {
        { 0, 0, 0, "-", "-" }, { 4, 0, 0, "-", "-" }, // every probe lost
        { 4, 4, 7, "  7ms", "  0%" }, { 4, 3, 120, "120ms", " 25%" },
        { 2, 5, 40, " 40ms", "  0%" }, // more echoes than probes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPingTime(c.replies, c.mean), c.time) << c.sent << "/" << c.replies;
        EXPECT_EQ(FormatPingLoss(c.sent, c.replies), c.loss) << c.sent << "/" << c.replies;
    }
}

// A clock the pinger's worker may read while the test moves it.
class SharedClock final : public platform::ClockSource {
public:
    uint32_t TickCount() override { return ticks.load(); }
    uint32_t SystemMilliseconds() override { return ticks.load(); }
    int64_t CalendarSeconds() override { return 0; }
    std::atomic<uint32_t> ticks { 50000 };
};

size_t ThreadCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST_F(ServerListTest, TheWorkersEchoesFillThePingColumnAndTheWorkerEndsWithTheList)
{
    // The echo peer: probes come to its port on 127.0.0.1.
    const int echo = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001);
    ASSERT_EQ(::bind(echo, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    ::getsockname(echo, reinterpret_cast<sockaddr*>(&at), &length);
    setenv("VH_PING_PORT", std::to_string(ntohs(at.sin_port)).c_str(), 1);
    SharedClock clock;
    platform::SetClockSource(&clock);

    // As the list handler does: the first four rows go to the pinger, then the window opens.
    const size_t threadsBefore = ThreadCount();
    CreateShardPinger();
    for (int i = 0; i < 4; ++i)
        GetShardPinger()->AddServer(0x7F000001);
    auto* list = new CServerListGump;
    list->AddToParent(nullptr, 0);
    EXPECT_EQ(ThreadCount(), threadsBefore + 1);

    // The probes fall due; rows 0 and 2 answer after 40 and 5 ms, row 1 never does.
    clock.ticks += CShardPinger::kProbeIntervalMs + 1;
    const uint32_t delays[] = { 40, 0, 5, 0 };
    int probes = 0;
    for (int i = 0; i < 1000 && probes < 4; ++i) {
        pollfd p { echo, POLLIN, 0 };
        if (::poll(&p, 1, 5) != 1)
            continue;
        uint8_t probe[64];
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(echo, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        ASSERT_EQ(got, static_cast<ssize_t>(CShardPinger::kProbeSize));
        ++probes;
        const int index = probe[2];
        ASSERT_LT(index, 4);
        if (delays[index] == 0)
            continue;
        const uint32_t sentAt = clock.ticks.load() - delays[index];
        for (int b = 0; b < 4; ++b)
            probe[3 + b] = static_cast<uint8_t>(sentAt >> (8 * b));
        ::sendto(echo, probe, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
    ASSERT_EQ(probes, 4);
    auto answered = [] {
        auto lock = GetShardPinger()->Lock();
        return GetShardPinger()->GetEntry(0)->replies == 1 && GetShardPinger()->GetEntry(2)->replies == 1;
    };
    for (int i = 0; i < 1000 && !answered(); ++i) {
        pollfd none { -1, 0, 0 };
        ::poll(&none, 1, 2);
    }
    ASSERT_TRUE(answered());

    // The worker's report only marks the list; the next draw rewrites the columns.
    for (int i = 0; i < 1000 && list->List()->Entry(0).column2 == "-"; ++i) {
        list->Draw(GumpRect { 0, 0, 640, 480 });
        pollfd none { -1, 0, 0 };
        ::poll(&none, 1, 2);
    }
    list->OnCommand(2);
    // Unanswered rows count as very slow; the row without a time zone and the fifth row, which has
    // no pinger entry, are never picked.
    EXPECT_EQ(list->Order(), (std::vector<int> { 2, 0, 3, 1, 4 }));
    const std::vector<std::pair<std::string, std::string>> columns
        = { { "  5ms", "  0%" }, { " 40ms", "  0%" }, { "-", "-" }, { "-", "-" }, { "-", "-" } };
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(list->List()->Entry(static_cast<int>(i)).column2, columns[i].first) << i;
        EXPECT_EQ(list->List()->Entry(static_cast<int>(i)).column3, columns[i].second) << i;
    }

    delete list;
    EXPECT_EQ(GetShardPinger(), nullptr);
    EXPECT_EQ(ThreadCount(), threadsBefore) << "the worker was stopped and joined as the list went";
    platform::SetClockSource(nullptr);
    unsetenv("VH_PING_PORT");
    ::close(echo);
}

// As the list handler fills the table: a row without a name keeps its place there but takes no pinger
// entry and is never preselected, and every named row shows its own measured figures.
TEST_F(ServerListTest, ANamelessRowIsNeitherMeasuredNorPreselected)
{
    const int echo = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001);
    ASSERT_EQ(::bind(echo, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    socklen_t length = sizeof at;
    ::getsockname(echo, reinterpret_cast<sockaddr*>(&at), &length);
    setenv("VH_PING_PORT", std::to_string(ntohs(at.sin_port)).c_str(), 1);
    SharedClock clock;
    platform::SetClockSource(&clock);
    std::vector<std::vector<uint8_t>> sent;
    SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });

    // Ashford's address (127.0.0.2) never answers; Brightwater's (127.0.0.1) is the echo peer.
    ResetServerListTablesForTest();
    fakeshard::Wire message(0xA8, true);
    message.U8(0).U16(3);
    const std::tuple<uint16_t, const char*, uint32_t> rows[]
        = { { 20, "", 0x7F000001 }, { 21, "Ashford", 0x7F000002 }, { 22, "Brightwater", 0x7F000001 } };
    for (const auto& [index, name, address] : rows)
        message.U16(index).Text(name, 32).U8(0).U8(0).U32(address);
    HandleGameServerListMessage(fakeshard::Delivered(message.Var()));
    CServerListGump* list = ServerListGumpGlobal();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->PreselectedIndex(), 21);
    ASSERT_NE(GetShardPinger(), nullptr);
    EXPECT_EQ(GetShardPinger()->Count(), 2);
    EXPECT_EQ(ShownIds(*list), (std::vector<int> { 21, 22 }));

    clock.ticks += CShardPinger::kProbeIntervalMs + 1;
    bool answered = false;
    for (int i = 0; i < 1000 && !answered; ++i) {
        pollfd p { echo, POLLIN, 0 };
        if (::poll(&p, 1, 5) != 1)
            continue;
        uint8_t probe[64];
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(echo, probe, sizeof probe, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        ASSERT_EQ(got, static_cast<ssize_t>(CShardPinger::kProbeSize));
        const uint32_t sentAt = clock.ticks.load() - 40;
        for (size_t b = 0; b < 4; ++b)
            probe[3 + b] = static_cast<uint8_t>(sentAt >> (8 * b));
        ::sendto(echo, probe, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
        answered = true;
    }
    ASSERT_TRUE(answered);
    const auto counted = [] {
        auto lock = GetShardPinger()->Lock();
        return GetShardPinger()->GetEntry(1)->replies == 1;
    };
    for (int i = 0; i < 1000 && !counted(); ++i) {
        pollfd none { -1, 0, 0 };
        ::poll(&none, 1, 2);
    }
    ASSERT_TRUE(counted());
    // The worker reports at most every 500 ms.
    clock.ticks += 600;
    const auto columnOf = [list](int id) {
        for (int i = 0; i < list->List()->count; ++i)
            if (list->List()->Entry(i).id == id)
                return list->List()->Entry(i).column2;
        return std::string("no row");
    };
    for (int i = 0; i < 1000 && columnOf(22) == "-"; ++i) {
        list->Draw(GumpRect { 0, 0, 640, 480 });
        pollfd none { -1, 0, 0 };
        ::poll(&none, 1, 2);
    }
    EXPECT_EQ(columnOf(22), " 40ms");
    EXPECT_EQ(columnOf(21), "-");

    // Select sends the preselected server.
    CGump* select = nullptr;
    for (CGump* child = list->firstChild; child; child = child->next)
        if (child->IsButtonGump() && child->artId == 5608)
            select = child;
    ASSERT_NE(select, nullptr);
    ClickAt(select, select->width / 2, select->height / 2);
    EXPECT_EQ(ServerListGumpGlobal(), nullptr);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), (std::vector<uint8_t> { 0xA0, 0, 21 }));

    platform::SetClockSource(nullptr);
    unsetenv("VH_PING_PORT");
    ::close(echo);
}

} // namespace
