#pragma once
// What the world view does with the objects under the pointer: a click answers the target cursor,
// toggles following or asks for a name; a double click selects a target and uses, attacks or opens
// the object; a drag tears a status bar off a mobile or picks an item up. Points are local to the
// world view (game-area points).

#include <cstdint>

#include "net/message_builders.h"

class CWorldObject;
class CMobile;

// A single click (left release without a drag).
void ClickWorldObject(int x, int y);
// A double click: may select a mobile as the target, then activates the object.
void DoubleClickWorldAt(int x, int y);
// Paperdoll, use or attack; nothing for none, a map static, or in target mode.
void ActivateWorldObject(CWorldObject* object);
// A drag that starts on an object (a mobile's status bar or an item's pick-up) is
// CMapGump::DragStatusBarOff, defined with these actions.
// A right double click: walk a searched path to the object under the point.
void StartPathWalkTo(int x, int y);

// The notoriety question before a target answer: a harmful cursor on an innocent mobile while the
// player is not notoriety 4, or a helpful cursor on a mobile that cannot be helped freely.
bool TargetAnswerNeedsQuestion(const CMobile* mobile);
// Leaves target mode and asks "This may flag you criminal!" about the mobile.
void AskBeforeTargeting(CMobile* mobile);
// Answers the target cursor with an object (or asks first when that may be a crime).
void SelectTargetObject(CWorldObject* object);
// The server's target cursor's answer: the 0x6C for the object, then target mode ends.
void AnswerServerTarget(CWorldObject* object);
// The last target the target answers remember.
CLastTarget& GetLastTarget();

bool NeedsAttackConfirmation(const CMobile* mobile);
void ShowAttackWarning(uint32_t serial);
void ShowCriminalActionWarning(uint32_t serial);

// Test support.
void ResetWorldViewActionsForTest();
