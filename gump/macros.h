#pragma once
// The macro engine: a key with Ctrl, Alt and Shift flags bound to up to ten steps (speak, walk,
// open a window, use a skill, cast, target, wait ...). The window procedure matches every key press
// against the macro list and starts the first match; the world tick then runs the running macro one
// step at a time, with delays and waits for a target cursor. Macros are kept per character in
// macros2d.txt, whose headers name keys by the names of keynames.txt. The options window's macro
// page edits the same list (gump/macro_editor.h).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CGump;

inline constexpr int kMaxMacroSteps = 10;
inline constexpr int kMacroActionCount = 58;
inline constexpr int kMacroKeyNameCount = 89;

// Action ids as the file's table numbers them.
enum MacroAction : int32_t {
    kMacroNull = 0,
    kMacroSay = 1,
    kMacroEmote = 2,
    kMacroWhisper = 3,
    kMacroYell = 4,
    kMacroWalk = 5,
    kMacroWarPeace = 6,
    kMacroPaste = 7,
    kMacroOpen = 8,
    kMacroClose = 9,
    kMacroMinimize = 10,
    kMacroMaximize = 11,
    kMacroOpenDoor = 12,
    kMacroUseSkill = 13,
    kMacroLastSkill = 14,
    kMacroCastSpell = 15,
    kMacroLastSpell = 16,
    kMacroLastObject = 17,
    kMacroBow = 18,
    kMacroSalute = 19,
    kMacroQuitGame = 20,
    kMacroAllNames = 21,
    kMacroLastTarget = 22,
    kMacroTargetSelf = 23,
    kMacroArmDisarm = 24,
    kMacroWaitForTarget = 25,
    kMacroTargetNext = 26,
    kMacroAttackLast = 27,
    kMacroDelay = 28,
    kMacroCircleTrans = 29,
    kMacroCommand = 30,
    kMacroCloseGumps = 31,
    kMacroAlwaysRun = 32,
    kMacroSaveDesktop = 33,
    kMacroKillGumpOpen = 34,
    kMacroPrimaryAbility = 35,
    kMacroSecondaryAbility = 36,
    kMacroEquipLastWeapon = 37,
    kMacroSetUpdateRange = 38,
    kMacroModifyUpdateRange = 39,
    kMacroIncreaseUpdateRange = 40,
    kMacroDecreaseUpdateRange = 41,
    kMacroMaxUpdateRange = 42,
    kMacroMinUpdateRange = 43,
    kMacroDefaultUpdateRange = 44,
    kMacroUpdateRangeInfo = 45,
    kMacroEnableRangeColor = 46,
    kMacroDisableRangeColor = 47,
    kMacroToggleRangeColor = 48,
    kMacroInvokeVirtue = 49,
    kMacroSelectNext = 50,
    kMacroSelectPrevious = 51,
    kMacroSelectNearest = 52,
    kMacroAttackSelectedTarget = 53,
    kMacroUseSelectedTarget = 54,
    kMacroCurrentTarget = 55,
    kMacroTargetSystem = 56,
    kMacroToggleBuffIconWindow = 57,
};

// The windows the Open, Close, Minimize and Maximize actions name.
enum MacroWindow : int32_t {
    kMacroWindowConfiguration = 0,
    kMacroWindowPaperdoll = 1,
    kMacroWindowStatus = 2,
    kMacroWindowJournal = 3,
    kMacroWindowSkills = 4,
    kMacroWindowMageSpellbook = 5,
    kMacroWindowChat = 6,
    kMacroWindowBackpack = 7,
    kMacroWindowOverview = 8,
    kMacroWindowMail = 9,
    kMacroWindowPartyManifest = 10,
    kMacroWindowPartyChat = 11,
    kMacroWindowNecroSpellbook = 12,
    kMacroWindowPaladinSpellbook = 13,
    kMacroWindowCombatBook = 14,
    kMacroWindowBushidoSpellbook = 15,
    kMacroWindowNinjitsuSpellbook = 16,
    kMacroWindowGuild = 17,
    kMacroWindowSpellWeavingSpellbook = 18,
    kMacroWindowQuestLog = 19,
    kMacroWindowCount = 20,
};

// How an action takes its argument.
enum class MacroArgumentKind { kNone, kText, kDirection, kWindow, kHand, kVirtue, kTargetKind, kSkill, kSpell };

// The argument of a step whose skill, spell, direction or window this install does not know.
inline constexpr int32_t kMacroUnknownArgument = -1;

struct MacroStep {
    int32_t action = kMacroNull;
    int32_t argument = 0;
    // The text argument, owned; hasText is false where the step carries none. A step whose argument
    // is kMacroUnknownArgument keeps here the words the file named it by, to write them back.
    bool hasText = false;
    std::u16string text;

    bool operator==(const MacroStep&) const = default;
};

// True for a step whose argument names nothing this install knows: it does nothing when run.
bool IsUnknownMacroArgument(const MacroStep& step);

struct Macro {
    uint32_t virtualKey = 0;
    // The key message's lParam form: the scan code shifted left by 16 (bit 24 for extended keys).
    uint32_t keyData = 0;
    uint8_t ctrl = 0;
    uint8_t alt = 0;
    uint8_t shift = 0;
    // At most kMaxMacroSteps.
    std::vector<MacroStep> steps;

    bool operator==(const Macro&) const = default;
};

// ---- The list and its files ----

// The macros in file order; a macro's position is its index for StartMacro.
std::vector<Macro>& MacroList();
// The 89 key names of keynames.txt, by scan code (all empty when the file is missing).
std::array<std::string, kMacroKeyNameCount>& MacroKeyNames();

// Reads keynames.txt (working folder) and the macro file (macros2d.txt of the character folder, of
// Desktop/common while the shard keeps the files, or of the working folder). Lines that name no
// known key or action are skipped with one error line each; a step whose argument names no skill,
// spell, direction or window of this install is kept as it was read, with one error line.
void LoadMacros();
// Writes the macro file whole (a temporary file renamed over the old one); a failed write keeps the
// old file and tells the player, the game goes on.
void SaveMacros();
// Forgets every macro, the running one and the key names.
void FreeMacros();
// The macro file LoadMacros and SaveMacros use now.
std::string MacroFilePath();

// A reader of the macro file's bytes, line by line.
class MacroFileReader {
public:
    explicit MacroFileReader(std::span<const uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool AtEnd() const { return at_ >= bytes_.size(); }

private:
    friend bool ReadMacroFileLine(MacroFileReader& reader, std::string& line);
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};
// The bytes up to the next CR or LF (at most 254 kept, so the line always ends as 16-bit text as
// well); a CR LF or LF CR pair is one line end. False at the end of the bytes.
bool ReadMacroFileLine(MacroFileReader& reader, std::string& line);

// One step line: '+' and UTF-16 text, the older 8-bit form of that, or plain 8-bit text. False when
// the line names no action; an argument outside the vocabulary gives kMacroUnknownArgument with
// its words in the step's text.
bool ParseMacroLine(std::string_view line, MacroStep& step);
// "Name argument": the action's name, a blank, the argument in its vocabulary (a skill or spell by
// its name; for kMacroUnknownArgument the text, the words it was read with); an action without an
// argument keeps the blank.
std::u16string FormatMacroStep(int action, int argument, const std::u16string* text);
// The macros of a macro file's bytes, with the key names given.
std::vector<Macro> ParseMacroFile(
    std::span<const uint8_t> bytes, const std::array<std::string, kMacroKeyNameCount>& keyNames);
// The bytes SaveMacros writes.
std::string BuildMacroFile(const std::vector<Macro>& macros);

// ---- Names and vocabularies ----

// The action's file name; null for an id outside 0..57.
const char* GetMacroActionName(int action);
// The action of a file name (older names included), 0 for none.
int FindMacroAction(std::u16string_view name);
MacroArgumentKind GetMacroArgumentKind(int action);
// The argument's word as the file writes it ("NW", "Paperdoll", "LeftHand" ...); "" for none.
std::u16string MacroArgumentWord(MacroArgumentKind kind, int argument);
// The argument of a word of the vocabulary (the spec's fallbacks for unknown words).
int ParseMacroArgumentWord(MacroArgumentKind kind, std::u16string_view word);
// The window names, 0..19.
const char* GetMacroWindowName(int window);
// The names the editor shows: "NW (top)" ... for the directions, "Left Hand", "Right Hand", the
// three virtues and the five target kinds; "" outside.
const char* GetMacroDirectionLabel(int direction);
const char* GetMacroHandLabel(int hand);
const char* GetMacroVirtueName(int virtue);
const char* GetMacroTargetKindName(int kind);
// The skill or spell a name names (the last of equal names), -1 for none.
int FindSkillByName(std::u16string_view name);
int FindSpellByName(std::u16string_view name);

// ---- Running ----

// When a macro is running only its delay and its wait for a target end; otherwise the macro at
// that place of the list starts at its first step.
void StartMacro(int index);
// One world tick of the running macro: a delay or a wait counts down, else one step runs.
void MacroTick();
// Runs one step; true when it is done (a step that fails is tried again on the next tick).
bool ExecuteMacroStep(const Macro& macro, int step);
// The wait for a target cursor: 0 while not waiting, else counted up by each tick from 1. A spell
// cast with a selected target waits with it too.
int& MacroWaitCounter();
void BeginWaitForTarget();
bool IsMacroRunning();
// The running macro's next step, -1 when none runs.
int RunningMacroStep();

// Helpers of the actions.
void OpenMacroWindow(int window);
CGump* FindMacroWindowGump(int window);
void ShowAllNames();
void ArmDisarm(int hand);
void TargetCurrent();
void ShowClilocSystemMessage(uint32_t cliloc);

// The next save writes the file whatever it held (a new character's folder, or after a reset).
void ForgetSavedMacroImage();
// Test support: the list, the engine and the remembered weapons back to their start.
void ResetMacrosForTest();
