#pragma once
// The path search over map cells (A* with the walk test for every step), walking a found path one
// step per world tick, the server's pathfind request, the click walk and the follow re-path.

#include <cstdint>

// One cell reached by the search. Every node of a search lives until the next search starts or
// ClearPathLists runs.
struct PathNode {
    float f = 0; // g + h, the open list's order
    float h = 0; // straight-line distance to the goal over x, y and z
    float g = 0; // steps from the start, a whole number
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    // The direction last requested from this node while the path is walked; -1 when the next node
    // is not a neighbour.
    int32_t direction = 0;
    PathNode* parent = nullptr;
    // The node after this one on the found path.
    PathNode* next = nullptr;
    PathNode* successors[8] {};
    int successorCount = 0;
    // The next node of the open or the closed list.
    PathNode* listNext = nullptr;
    bool closed = false;
};

// No search ever takes more nodes from the open list than this.
constexpr int kPathNodeCeiling = 5000;

// Start-up: no path active, no lists. Its teardown ShutdownPathSearch frees what is left.
void InitPathSearch();
void ShutdownPathSearch();

// The goal node (its parent chain leads back to the start), or null when no node within the
// tolerance in x and y and 8 in z is found before `limit` nodes (never more than 5000) are taken.
// The lists of the previous search are freed first; these stay until the next search or
// ClearPathLists.
PathNode* FindPathTo(int x, int y, int z, int goalX, int goalY, int goalZ, int limit, int tolerance);
void ExpandPathNode(PathNode* node, int goalX, int goalY, int goalZ);
// A diagonal step from the node's cell: the step and both orthogonal neighbours are passable;
// newZ is the height on the diagonal cell.
bool IsDiagonalStepClear(int x, int y, int z, int direction, int* newZ);
void AddOrUpdatePathNode(PathNode* parent, int x, int y, int z, int goalX, int goalY, int goalZ);
// A closed node reached more cheaply passes the saving on to everything reached through it.
void PropagatePathImprovement(PathNode* node);
// Frees every node of both lists.
void ClearPathLists();
// From the goal back to the start, sets each parent's next to the node.
void LinkPathForward(PathNode* goal);
// Nodes allocated for the current lists (zero after ClearPathLists), and taken from the open list
// by the last search.
int GetPathNodeCount();
int GetPathNodesTaken();

// The path being walked.
struct PathWalkState {
    bool active = false;
    PathNode* current = nullptr;
};
PathWalkState& GetPathWalkState();

// One step along the active path; once per world tick, while fewer than 3 steps are queued.
void AutoWalkStep();
// The server's pathfind request (0x38); one message in 19 is acted upon.
void PathfindToPoint(int x, int y, int z);
// The world view's path-walk click.
void WalkToClickedObject(int screenX, int screenY);
// The followed mobile moved to the goal while more than 3 cells away: a new path from the player.
// False when there is none ("Can't get there (follow)").
bool RepathToFollowedMobile(int goalX, int goalY, int goalZ);
// Test support: the pathfind countdown back to its start.
void ResetPathSearchForTest();
