#pragma once
// The object property cache: per serial, the revisioned list of property lines the server sends
// (a cliloc number and its tab-separated argument text each), the paced requests for missing or
// outdated lists, and the markup texts the item-properties pop-up, the name labels, the target
// status bar and the tooltips show. Main thread only.

#include <cstdint>
#include <string>

#include "app/wide_string.h"

class CWorldObject;

// A list keeps at most this many lines; the rest of a longer list is dropped with one error line.
inline constexpr size_t kMaxPropertyLines = 128;
// Above this many lists, the cache drops kPropertyPruneBatch of them before it takes another.
inline constexpr size_t kPropertyCacheLimit = 20000;
inline constexpr size_t kPropertyPruneBatch = 2000;
// Requests outstanding at most, and how long one waits for its answer.
inline constexpr size_t kMaxOutstandingPropertyRequests = 15;
inline constexpr uint32_t kPropertyRequestTimeoutMs = 1500;

// ---- What the server sends ----------------------------------------------------------------------

// True when the cache has no list for the serial, or one of an older revision (compared signed).
bool IsPropertyListOutdated(uint32_t serial, uint32_t revision);
// Single Click mode: an object lying in the world gets a deferred list (asked for when clicked);
// anything else is asked for at the next request step.
void QueuePropertyListRequest(uint32_t serial);
// Puts the serial into the pending requests (not yet requested) unless it waits there already.
void AddPendingPropertyRequest(uint32_t serial);
// Drops the serial's list and stores an empty one that is known but not asked for.
void DeferPropertyList(uint32_t serial);
// The property-list message's share: a fresh list for the serial, one entry per property, then the
// list is complete. A store with another revision starts the list again; a store with the same
// revision after the list was complete replaces the line with the same cliloc number. Every line of
// one message is kept, even lines that share a cliloc number or that the cliloc table cannot show
// (those show their number and arguments).
void ClearPropertyList(uint32_t serial);
void StorePropertyEntry(uint32_t serial, uint32_t revision, uint32_t cliloc, std::u16string_view arguments);
void PropertyListArrived(uint32_t serial);
// How the pacing asks: 1 (set by the revision message 0xDC) in one batch message 0xD6, 0 (set by the
// extended message's revision notice) one extended message 0x10 per serial.
int& PropertyRequestForm();

// ---- Queries ----------------------------------------------------------------------------------------

// The number of lines of the serial's list; 0 when there is none.
size_t HasPropertyList(uint32_t serial);
bool IsPropertyListDeferred(uint32_t serial);
// The list's revision, or 0 without a list.
uint32_t GetPropertyListRevision(uint32_t serial);
size_t PropertyListCount();
bool IsPropertyRequestPending(uint32_t serial);
size_t PendingPropertyRequestCount();

// ---- Mode changes, logins and the per-tick step -----------------------------------------------------

// Every pending serial gets a deferred list instead; and the reverse.
void CancelPendingPropertyRequests();
void QueueDeferredPropertyLists();
// At each login confirmation: no pending requests, and as many lists pruned as the cache holds.
void ClearPropertyCaches();
// Removes up to n lists in serial order, never the dragged item's: first those whose object is gone,
// then those whose object is gone or lies in the world, then any.
void PrunePropertyCache(size_t n);
// Once per world tick: drops requests that went unanswered and asks for pending ones, at most 15
// outstanding.
void ProcessPropertyRequests();

// ---- Objects and texts ----------------------------------------------------------------------------

// Server containers (mobiles, corpses and spellbooks among them) and the graphics that carry lists.
bool IsPropertyListObject(const CWorldObject* object);
// The single click on an object in the world or a window: objects with property lists show their
// pop-up in Single Click mode and send nothing otherwise; every other object asks for its name (0x09).
void SendSingleClickRequest(CWorldObject* object);
// The first line as markup ("<CENTER>" around it when centred); for the amount-and-name line 1050039
// only the name, unless raw. Without a list, a known item's own name. Server text is escaped, so it
// never becomes markup.
void BuildPropertyTitleText(uint32_t serial, CWideString& out, bool centred, bool raw);
// The other lines as markup, separated by "<BR>"; a strength requirement the player does not meet
// in red. With fewer than two lines: "No significant properties...", or nothing when quiet.
void BuildPropertyListText(uint32_t serial, CWideString& out, bool centred, bool quiet);
// The first line as plain text (for the windows that draw it without markup); empty without a list.
std::u16string PropertyTitlePlainText(uint32_t serial);

// Test support: the cache, the pending set and the request form back to their start.
void ResetPropertyCacheForTest();
