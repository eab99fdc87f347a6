#pragma once
// The desktop file: which windows the player had open and where, saved per character and restored
// when the character enters the world. Windows the client makes itself are made again at once;
// windows only the server opens (the paperdoll, containers, spellbooks, the skills list) are asked
// for, and their places wait in the pending table until the server opens them. Containers are
// reopened one at a time through a queue of use requests. Saving the desktop is also the general
// save of the character's other files (settings, character data, the house cache).
//
// The file: the player's serial (u32, read and ignored), then records of a tag byte and its
// fields, little-endian, until the end, tag 18 or a tag of 28 or more.

#include <cstdint>
#include <span>
#include <string>

class CGump;

enum DesktopTag : uint8_t {
    kDesktopPaperdoll = 0,
    kDesktopStatusBar = 1,
    kDesktopJournal = 2,
    kDesktopContainer = 3,
    kDesktopSkills = 4,
    kDesktopSpellbook = 5,
    kDesktopOptions = 6,
    kDesktopFightingStyle = 7,
    kDesktopOldSpellIcon = 8,
    kDesktopHelpTextPlace = 9,
    kDesktopChat = 10,
    kDesktopOldWindowPlace = 11,
    kDesktopGmChat = 12,
    kDesktopMessengerWebPage = 13,
    kDesktopMessengerMessages = 14,
    kDesktopRadar = 15,
    kDesktopWindowPlace = 16,
    kDesktopSizedContainer = 17,
    kDesktopEnd = 18,
    kDesktopSkipped = 19,
    kDesktopSkillIcon = 20,
    kDesktopAbilityIcon = 21,
    kDesktopCombatBook = 22,
    kDesktopPropertiesPlace = 23,
    kDesktopSpellIcon = 24,
    kDesktopMenuBar = 25,
    kDesktopBuffBar = 26,
    kDesktopTargetStatusPlace = 27,
    kDesktopFirstUnknownTag = 28,
};

// A window the server opens later, and the place it gets then.
struct PendingRestore {
    uint8_t tag = 0;
    uint32_t serial = 0;
    int32_t minimised = 0;
    uint8_t page = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
};
inline constexpr int kPendingRestoreCapacity = 50;

// A window's place kept for when it opens (the windows that read these are made elsewhere).
struct SavedWindowPlace {
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t minimised = 0;
    int32_t open = 0;
    bool known = false;
};
struct DesktopSavedPlaces {
    // The chat conversation's eight values: place, size, two values of its own, minimised, open.
    int32_t chat[8] = {};
    SavedWindowPlace gmChat, messengerWebPage, messengerMessages;
    int32_t helpTextX = 0, helpTextY = 0;
    int32_t targetStatusX = 0, targetStatusY = 0;
    int32_t propertiesX = 0, propertiesY = 0;
    bool propertiesKnown = false;
    int32_t buffBarX = 10, buffBarY = 450;
};
DesktopSavedPlaces& GetDesktopSavedPlaces();

// Saves the settings files; then, while the player is in the world, the house cache and the
// desktop file. The file is replaced whole (a temporary file renamed over
// it), so an interrupted save leaves the previous file.
void SaveDesktop();
// At world entry: the character's files, then the desktop file (or the default desktop,
// "desktop.nwb"). True when the file placed the main window.
bool LoadDesktop();
// The record reader over a file image. `defaultDesktop` replaces container serials by the
// backpack's. True when a window-place record placed the main window.
bool ReadDesktopRecords(std::span<const uint8_t> bytes, bool defaultDesktop);
// The file image SaveDesktop writes, from the open windows.
std::string BuildDesktopImage();

// The file SaveDesktop writes now ("" when nothing is saved for this character slot), and the one
// LoadDesktop reads first ("" when it goes straight to the default desktop).
std::string DesktopSavePath();
std::string DesktopLoadPath();

// ---- The pending table and the reopen queue ----
// True while the pending table holds places.
bool IsRestoringDesktop();
// Takes the pending place of a window kind and serial (the paperdoll: kDesktopPaperdoll with the
// player's serial; the skills window: kDesktopSkills with 0); false when none waits.
bool TakePendingRestore(uint8_t tag, uint32_t serial, PendingRestore& out);
int PendingRestoreCount();
// Once per world tick: asks for the next queued container, at most one every 3 seconds.
void ProcessReopenQueue();
// The open-container message's share: the serial leaves the queue; a queued serial's new window
// (container or spellbook) takes its saved place. True when the serial was queued.
bool ApplyRestoredContainerPlace(uint32_t serial, CGump* container, CGump* spellbook);
void ClearReopenQueue();
// The paperdoll's share (its constructor, or whoever places a new paperdoll): the player's paperdoll
// takes its saved place and minimised state, once. True when it did.
bool ApplyRestoredPaperdollPlace(CGump* paperdoll);
bool IsReopenQueueDone();
// The queued serials, first to be asked for first (tests).
std::span<const uint32_t> ReopenQueue();

// Moves a window to (x, y), or as near as lets it lie whole on the screen.
void PlaceWindowOnScreen(CGump* gump, int x, int y);

// Test support: the table, the queue and the kept places back to their start.
void ResetDesktopLayoutForTest();
