#pragma once
// The on-screen target lists and the selected target. Five lists of the objects on the screen that
// may be targeted, each sorted by distance from the player: hostile mobiles, party members,
// followers, items and every other mobile (hostiles, party members and followers are entered there
// too). The select keys walk a list or take its nearest entry and make the object the selected
// target, shown by the target status bar and the reticle. Also here: the current-target and
// last-attacker target gumps, answering a spell's target cursor with the selected target, and the
// skill change report. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

class CDynamicItem;
class CMobile;

enum TargetClass : int {
    kTargetHostile = 0,
    kTargetParty = 1,
    kTargetFollower = 2,
    kTargetItem = 3,
    kTargetOtherMobile = 4,
};
constexpr int kTargetClassCount = 5;

struct TargetListEntry {
    uint32_t serial = 0;
    // Whole cells from the player; -1 when there is no player.
    int32_t distance = 0;
    bool operator==(const TargetListEntry&) const = default;
};

// The list of a class (0..4); an empty list for any other class.
const std::vector<TargetListEntry>& GetTargetList(int targetClass);

// 0 hostile, 1 party, 2 follower, 4 other for a mobile (first that fits); 3 for a targetable item;
// -1 for none and for everything else.
int ClassifyTargetCandidate(const CDynamicItem* object);
// trunc(sqrt(dx^2 + dy^2)) from the player's cell: a mobile at its last queued move, an item in a
// container at its outermost container; -1 without a player.
int GetTargetDistance(const CDynamicItem* object);
// The screen point lies within 0..840 x 0..650 (ends included); an item (class 3) must also lie
// loose in the world.
bool IsTargetableOnScreen(const CDynamicItem* object, int targetClass);

// Files or refreshes an object (after each walk acknowledgement for every mobile, and on object
// updates).
void AddToTargetLists(CDynamicItem* object);
// Takes the serial out of one list; ends the selection when it is the selected serial (kept as the
// remembered serial while the target status bar is open). Class -1 does nothing.
void RemoveFromTargetList(uint32_t serial, int targetClass);
// The object leaves the list of its class and, for hostiles, party members and followers, the
// other-mobiles list too (deleted or picked up).
void RemoveObjectFromTargetLists(const CDynamicItem* object);
bool IsInTargetList(const CDynamicItem* object, int targetClass);
// The entry nearest the player (the first of equals); none for an empty list, or when the first
// entry's object is gone (that entry is then dropped).
std::optional<TargetListEntry> GetNearestInTargetList(int targetClass);
// The serial of the list's current entry (the last one cycled to); 0 for none.
uint32_t GetTargetListCursor(int targetClass);
// Move the current entry on (or back), wrapping; with no usable current entry the first entry
// becomes current. False for class -1, an empty list, or a list of one that already has its
// current entry.
bool SelectNextInTargetList(int targetClass);
bool SelectPreviousInTargetList(int targetClass);

// What the select keys do with a list: cycle it or take its nearest entry, then select the object
// found. An entry whose object is gone, off the screen, hidden or a preview component is dropped
// instead; an empty list shows the list's message. True when an object was selected.
enum class TargetListStep { Next, Previous, Nearest };
bool SelectFromTargetList(int targetClass, TargetListStep step);

// Stores the selected serial only (0 for none).
void SetSelectedTarget(const CDynamicItem* object);
// Selects an object that is in the list of its class (or the player): the status bar and the
// reticle follow it.
void MakeSelectedTarget(CDynamicItem* object);
uint32_t GetSelectedTargetSerial();
// The selection that ended because its object left the lists; it comes back when the object is
// filed again while nothing is selected. 0 for none.
uint32_t GetRememberedTargetSerial();
// Closes the status bar and the reticle and forgets both serials.
void ClearSelectedTarget();
// As ClearSelectedTarget, and every list is emptied (back to the login screen).
void ClearTargetLists();
// Every list emptied and every mobile filed again (after the player's own update); a selection
// whose object no longer belongs ends.
void RebuildTargetLists();

// The server's hostile (0xDE) and follower (0x31) serial lists, and the lists' answer to a change
// of them or of the party: entries no longer named leave the hostile, follower or party list.
std::vector<uint32_t>& HostileSerialList();
std::vector<uint32_t>& FollowerSerialList();
void SyncHostileList();
void SyncFollowerList();
void SyncPartyList();

// The reticle aimed at the serial (made when there is none).
void ShowTargetStatus(uint32_t serial);
// The target status bar pointed at the serial (made and added at top level when there is none).
void ShowSelectedTargetGump(uint32_t serial);
// Re-aims the reticle when the serial is the selected one (the mobile's look changed).
void RefreshReticleIfSelected(uint32_t serial);
// close: the status bar and the reticle go and the selection ends; announce: says so (or that the
// bars are back) on the system line.
void SetTargetGumpEnabled(bool close, bool announce);
// "There are no <kind> on screen"-style line for a list that gave nothing.
void ShowTargetSystemMessage(int targetClass);

// Target gumps: kind 1 the current target, kind 2 the last attacker.
void ShowCurrentTargetGump(CMobile* mobile);
void ShowLastAttackerGump(CDynamicItem* object);
void CloseTargetGumpOfKind(int kind);

// Set when a spell was cast with a target selected and AutoCastSpellTarget on; while set, the world
// tick runs ProcessAutoCastTarget, which answers the spell's target cursor with the selected target.
bool& AutoTargetPending();
void ProcessAutoCastTarget();

// A skill changed from oldValue to newValue (tenths of a percent): changes add up per skill until
// they reach SkillReportDiff, then the latest change is reported on the system line.
void ReportSkillChange(int skill, int newValue, int oldValue);

// Test support: every list, serial, gump pointer and accumulator back to its start.
void ResetTargetListsForTest();
