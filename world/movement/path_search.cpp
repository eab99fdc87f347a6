#include "world/movement/path_search.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "app/hook_trace.h"
#include "app/options.h"
#include "comms/system_messages.h"
#include "gump/gump.h"
#include "net/send_game_message.h"
#include "platform/zeroed_array.h"
#include "render/world_object.h"
#include "world/movement/walk_queue.h"
#include "world/movement/walk_test.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

// Every expansion adds at most eight nodes, so a search never makes more than this many.
constexpr int kMaxNodesPerSearch = kPathNodeCeiling * 8 + 1;

// Which list holds the node of a cell and height: looked up by key instead of scanning both
// lists. Open addressing over a fixed table; entries of earlier searches are told apart by their
// generation, so starting a search clears nothing. The table (1.5 MB) starts as untouched zero
// pages: a search uses a few of them, and clearing it all cost the start-up several milliseconds.
class NodeIndex {
public:
    NodeIndex()
        : m_slots(kCapacity)
    {
    }
    void Reset()
    {
        if (++m_generation == 0) {
            for (Slot& s : m_slots)
                s.generation = 0;
            m_generation = 1;
        }
    }
    PathNode* Find(int x, int y, int z) const
    {
        const uint64_t key = Key(x, y, z);
        for (size_t i = Hash(key);; i = (i + 1) & (kCapacity - 1)) {
            const Slot& s = m_slots[i];
            if (s.generation != m_generation)
                return nullptr;
            if (s.key == key)
                return s.node;
        }
    }
    void Insert(PathNode* node)
    {
        const uint64_t key = Key(node->x, node->y, node->z);
        size_t i = Hash(key);
        while (m_slots[i].generation == m_generation)
            i = (i + 1) & (kCapacity - 1);
        m_slots[i] = { key, node, m_generation };
    }

private:
    // A power of two above kMaxNodesPerSearch, so the table never fills.
    static constexpr size_t kCapacity = 1u << 16;
    struct Slot {
        uint64_t key = 0;
        PathNode* node = nullptr;
        uint32_t generation = 0;
    };
    static uint64_t Key(int x, int y, int z)
    {
        return (uint64_t(uint32_t(x) & 0xFFFFFF) << 40) | (uint64_t(uint32_t(y) & 0xFFFFFF) << 16) | uint16_t(z);
    }
    static size_t Hash(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 48) & (kCapacity - 1); }
    platform::ZeroedArray<Slot> m_slots;
    uint32_t m_generation = 1;
};

struct SearchState {
    // The nodes of the current lists; cleared before each search, so memory never grows past
    // one search's worth.
    std::deque<PathNode> nodes;
    NodeIndex index;
    PathNode* openHead = nullptr;
    PathNode* closedHead = nullptr;
    PathNode* start = nullptr;
    int taken = 0;
    // The improvement stack; empty whenever no propagation runs.
    std::vector<PathNode*> stack;
};

std::unique_ptr<SearchState> g_search;
PathWalkState g_walk;
int g_pathfindCountdown = 20;

SearchState& Search()
{
    if (!g_search)
        g_search = std::make_unique<SearchState>();
    return *g_search;
}

float Distance(int x, int y, int z, int gx, int gy, int gz)
{
    const int64_t dx = x - gx;
    const int64_t dy = y - gy;
    const int64_t dz = z - gz;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)));
}

void AddSuccessor(PathNode* parent, PathNode* node)
{
    if (parent->successorCount < 8)
        parent->successors[parent->successorCount++] = node;
}

// Before the first node whose f is not smaller, so that among equal f the newest comes first.
void InsertOpen(SearchState& s, PathNode* node)
{
    PathNode** link = &s.openHead;
    while (*link && (*link)->f < node->f)
        link = &(*link)->listNext;
    node->listNext = *link;
    *link = node;
}

void ShowOverPlayer(const char* text, int font)
{
    if (CPlayerMobile* player = GetPlayer())
        player->AddOverheadText(text, 0, font, nullptr, 0);
}

PathNode* FirstNode(PathNode* goal)
{
    while (goal && goal->parent)
        goal = goal->parent;
    return goal;
}

// The direction whose cell delta is (dx, dy); -1 when the cells are not neighbours.
int DirectionOfDelta(int dx, int dy)
{
    for (int d = 0; d < 8; ++d)
        if (kWalkDeltaX[d] == dx && kWalkDeltaY[d] == dy)
            return d;
    return -1;
}

void EndPathWalk()
{
    g_walk.active = false;
    ClearPathLists();
}

void StartWalkingPath(PathNode* goal)
{
    g_walk.active = true;
    LinkPathForward(goal);
    g_walk.current = FirstNode(goal);
}

} // namespace

void InitPathSearch()
{
    g_walk = PathWalkState {};
    Search();
}

void ShutdownPathSearch()
{
    g_walk = PathWalkState {};
    g_search.reset();
}

void ClearPathLists()
{
    SearchState& s = Search();
    s.nodes.clear();
    s.index.Reset();
    s.openHead = nullptr;
    s.closedHead = nullptr;
    s.start = nullptr;
    s.stack.clear();
    // A path walked from these nodes is gone with them.
    g_walk.current = nullptr;
}

int GetPathNodeCount() { return g_search ? static_cast<int>(g_search->nodes.size()) : 0; }
int GetPathNodesTaken() { return g_search ? g_search->taken : 0; }

PathNode* FindPathTo(int x, int y, int z, int goalX, int goalY, int goalZ, int limit, int tolerance)
{
    // The lists of an earlier search (a failed one, or a path no longer walked) go first.
    ClearPathLists();
    // Nothing moves while the search runs: each cell is read once, however often it is tested.
    struct SurfaceMemo {
        SurfaceMemo() { OpenCellSurfaceMemo(); }
        ~SurfaceMemo() { CloseCellSurfaceMemo(); }
        SurfaceMemo(const SurfaceMemo&) = delete;
        SurfaceMemo& operator=(const SurfaceMemo&) = delete;
    } memo;
    g_walk.active = false;
    SearchState& s = Search();
    s.taken = 0;
    PathNode& start = s.nodes.emplace_back();
    start.x = x;
    start.y = y;
    start.z = z;
    start.h = Distance(x, y, z, goalX, goalY, goalZ);
    start.f = start.h;
    s.index.Insert(&start);
    s.openHead = &start;
    s.start = &start;
    for (;;) {
        PathNode* node = s.openHead;
        if (!node)
            return nullptr;
        s.openHead = node->listNext;
        node->listNext = s.closedHead;
        node->closed = true;
        s.closedHead = node;
        ++s.taken;
        if (s.taken > limit || s.taken > kPathNodeCeiling)
            return nullptr;
        if (std::abs(node->x - goalX) <= tolerance && std::abs(node->y - goalY) <= tolerance
            && std::abs(node->z - goalZ) <= 8)
            return node;
        ExpandPathNode(node, goalX, goalY, goalZ);
    }
}

bool IsDiagonalStepClear(int x, int y, int z, int direction, int* newZ)
{
    const int d = direction & 7;
    const int left = (d + 7) & 7;
    const int right = (d + 1) & 7;
    int ignored = 0;
    return CanStepTo(x + kWalkDeltaX[d], y + kWalkDeltaY[d], z, d, newZ)
        && CanStepTo(x + kWalkDeltaX[left], y + kWalkDeltaY[left], z, left, &ignored)
        && CanStepTo(x + kWalkDeltaX[right], y + kWalkDeltaY[right], z, right, &ignored);
}

void ExpandPathNode(PathNode* node, int goalX, int goalY, int goalZ)
{
    // The node's fields are copied: adding neighbours never moves a node, but the copy keeps the
    // loop independent of that.
    const int x = node->x;
    const int y = node->y;
    const int z = node->z;
    for (int d = 0; d < 8; ++d) {
        int newZ = 0;
        const bool passable = (d & 1) ? IsDiagonalStepClear(x, y, z, d, &newZ)
                                      : CanStepTo(x + kWalkDeltaX[d], y + kWalkDeltaY[d], z, d, &newZ);
        if (passable)
            AddOrUpdatePathNode(node, x + kWalkDeltaX[d], y + kWalkDeltaY[d], newZ, goalX, goalY, goalZ);
    }
}

void AddOrUpdatePathNode(PathNode* parent, int x, int y, int z, int goalX, int goalY, int goalZ)
{
    SearchState& s = Search();
    const float g = std::trunc(parent->g) + 1.0f;
    if (PathNode* known = s.index.Find(x, y, z)) {
        AddSuccessor(parent, known);
        if (g < known->g) {
            known->g = g;
            known->f = g + known->h;
            known->parent = parent;
            // An open node keeps its place in the open list.
            if (known->closed)
                PropagatePathImprovement(known);
        }
        return;
    }
    if (static_cast<int>(s.nodes.size()) >= kMaxNodesPerSearch)
        return;
    PathNode& node = s.nodes.emplace_back();
    node.x = x;
    node.y = y;
    node.z = z;
    node.g = g;
    node.h = Distance(x, y, z, goalX, goalY, goalZ);
    node.f = g + node.h;
    node.parent = parent;
    s.index.Insert(&node);
    InsertOpen(s, &node);
    AddSuccessor(parent, &node);
}

void PropagatePathImprovement(PathNode* node)
{
    std::vector<PathNode*>& stack = Search().stack;
    auto improve = [&](PathNode* from) {
        for (int i = 0; i < from->successorCount; ++i) {
            PathNode* s = from->successors[i];
            if (s->g > from->g + 1.0f) {
                s->g = from->g + 1.0f;
                s->f = s->g + s->h;
                s->parent = from;
                stack.push_back(s);
            }
        }
    };
    improve(node);
    while (!stack.empty()) {
        PathNode* next = stack.back();
        stack.pop_back();
        improve(next);
    }
}

void LinkPathForward(PathNode* goal)
{
    for (PathNode* node = goal; node && node->parent; node = node->parent)
        node->parent->next = node;
}

PathWalkState& GetPathWalkState() { return g_walk; }

void AutoWalkStep()
{
    TraceHook("AutoWalkStep");
    const WalkState& walk = GetWalkState();
    const WalkQueue& queue = walk.queue;
    if (!g_walk.active || queue.count >= 3)
        return;
    PathNode* current = g_walk.current;
    if (!current || !current->next) {
        EndPathWalk();
        return;
    }
    PathNode* next = current->next;
    const int direction = DirectionOfDelta(next->x - current->x, next->y - current->y);
    current->direction = direction;
    // While the walk waits for the server, or there is no game connection, no step can be asked
    // for: the path waits too.
    if (direction < 0 || walk.blocked || !CanSendGameMessages() || !GetPlayer())
        return;
    const int queued = queue.count;
    RequestWalkStep(direction + 1, -1, true);
    // The path moves on only when a move toward its next node was queued; advancing on anything
    // else would leave every later step one cell off. A turn is followed by the move next tick.
    if (queue.count > queued) {
        const WalkStep& step = queue.steps[queue.count - 1];
        if (!step.IsMove())
            return;
        if (step.direction == direction) {
            g_walk.current = next;
            return;
        }
    }
    // The walk test refused the step, or slid round a corner that was free when the path was
    // found: the path can no longer be walked as it was found.
    EndPathWalk();
}

void PathfindToPoint(int x, int y, int z)
{
    if (--g_pathfindCountdown > 1)
        return;
    g_pathfindCountdown = 20;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d", x, y, z);
    ShowOverPlayer(text, 0);
    int sx = 0;
    int sy = 0;
    int sz = 0;
    GetWalkStart(&sx, &sy, &sz);
    PathNode* goal = FindPathTo(sx, sy, sz, x, y, z, 500, 1);
    if (!goal)
        return;
    StartWalkingPath(goal);
    std::snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", x, y, z);
    ShowOverPlayer(text, 0);
}

void WalkToClickedObject(int screenX, int screenY)
{
    if (!GetOptions().allowPathfind || GetWalkState().blocked)
        return;
    const auto& pick = GetWorldWindowHooks().pickWorldObjectAt;
    CWorldObject* object = pick ? pick(screenX, screenY) : nullptr;
    if (!object)
        return;
    int sx = 0;
    int sy = 0;
    int sz = 0;
    GetWalkStart(&sx, &sy, &sz);
    PathNode* goal = FindPathTo(sx, sy, sz, object->m_x, object->m_y, object->m_z, 500, 0);
    if (!goal)
        goal = FindPathTo(sx, sy, sz, object->m_x, object->m_y, object->m_z, 500, 1);
    if (!goal) {
        ShowOverPlayer("Can't get there", 3);
        return;
    }
    StartWalkingPath(goal);
    if (CPlayerMobile* player = GetPlayer())
        g_walk.current->direction = player->m_direction & 7;
    ShowOverPlayer("Pathfinding!", 3);
    SetMouseCapture(nullptr);
}

bool RepathToFollowedMobile(int goalX, int goalY, int goalZ)
{
    CPlayerMobile* player = GetPlayer();
    if (!player)
        return false;
    PathNode* goal = FindPathTo(player->m_x, player->m_y, player->m_z, goalX, goalY, goalZ, 100, 1);
    if (!goal) {
        ShowSystemMessage(0, 3, "Can't get there (follow)");
        return false;
    }
    StartWalkingPath(goal);
    return true;
}

void ResetPathSearchForTest()
{
    g_pathfindCountdown = 20;
    ClearPathLists();
    g_walk = PathWalkState {};
}
