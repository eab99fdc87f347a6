// The text input controls through the window procedure's key path: every editing key in each mode
// for both text kinds, the filters, the limits (a length or value the server sends, pasted text),
// the overflow undo, scrolling, caret placement by the mouse, the double click and the player pick.

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/session_commands.h"
#include "comms/system_messages.h"
#include "control_fixture.h"
#include "control_window.h"
#include "gump/input_control.h"
#include "gump/unicode_input_control.h"
#include "net/send_game_message.h"
#include "platform/clipboard.h"
#include "platform/input_messages.h"
#include "world/world_objects.h"

namespace {

using namespace gump_test;
using namespace text_keys;

// Drives the 8-bit and 16-bit text fields from outside and checks what they show and report. A
// test makes a field in the shared ControlWindow, gives it the keyboard focus by SetKeyboardFocus
// or a click, then sends keys through the real window procedure to the focused field. The field's
// notices gather in the window's log, which Take hands over and empties, so a test calls Take
// first to drop what its setup caused. The focus, key modifiers, target mode and message sinks are
// global, so whatever a test sets must be put back.
class TextInputTest : public ControlFixture {
protected:
    // The modifiers are cleared because a Ctrl or Shift left set by an earlier test would change
    // what the keys mean here.
    void SetUp() override
    {
        ControlFixture::SetUp();
        platform::SetCurrentKeyModifiers(0);
        window = new ControlWindow(0, 0, 400, 300);
        (void)SetSystemMessageSink([this](int, int, const std::string& text) { systemLines.push_back(text); });
    }
    // The sink's lambda holds this fixture's pointer, so it has to go before the fixture does.
    // Leaving target mode and clearing its callback keeps an unfinished pick from reaching the
    // next test.
    void TearDown() override
    {
        (void)SetSystemMessageSink(nullptr);
        LeaveTargetMode();
        TargetCallback() = nullptr;
        ControlFixture::TearDown();
    }

    // A sized field of either text kind, font 1, linked to the window.
    template <typename Kind> auto* Field(int mode, int64_t maximum, int fieldWidth = 240, int fieldHeight = 24)
    {
        // The return type follows Kind, so callers reach each control's own members without a
        // cast.
        auto* field = Kind::Make(mode, maximum, fieldWidth, fieldHeight);
        field->AddToParent(window, 0);
        return field;
    }

    // A key as the window layer hands it over: a character, or a key-down for the 0xE000 codes.
    static void Key(int code)
    {
        // Subtracting 0xE000 leaves the Win32 virtual key: 0xE024 becomes 0x24, which is Home.
        if (code >= 0xE000)
            MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, static_cast<uintptr_t>(code - 0xE000), 0);
        else
            MainWindowProc(GetMainWindow(), platform::WM_CHAR, static_cast<uintptr_t>(code), 1);
    }
    static void Type(std::u16string_view text)
    {
        for (char16_t c : text)
            Key(c);
    }
    // Take empties the log, so this also discards every notice of another kind; a test that needs
    // those must read the log itself.
    int Changes()
    {
        int n = 0;
        // rfind from position 0 is a prefix test, and its bool adds 1 or 0: "changed InputControl
        // gump" counts, "tab" does not.
        for (const std::string& line : window->Take())
            n += line.rfind("changed ", 0) == 0;
        return n;
    }

    ControlWindow* window = nullptr;
    // Filled by the sink set in SetUp, in the order the messages arrive.
    std::vector<std::string> systemLines;
};

// Both kinds made the same way, so one table runs over both.
struct Narrow {
    // Has the same signature as Wide::Make, which is all Field needs to build either kind. The
    // trailing arguments must stay equal in both, or one table of expectations would no longer fit
    // both.
    static CInputControl* Make(int mode, int64_t maximum, int w, int h)
    {
        return CInputControl::CInputControlSized(10, 10, w, h, mode, maximum, 1, kTextHueRecord, true, false, false);
    }
};
struct Wide {
    static CUnicodeInputControl* Make(int mode, int64_t maximum, int w, int h)
    {
        return CUnicodeInputControl::CUnicodeInputControlSized(
            10, 10, w, h, mode, maximum, 1, kTextHueRecord, true, false, false);
    }
};
// Copies byte by byte into the wanted character type, which is right for ASCII only; a UTF-8
// sequence would become several characters.
template <typename Char> std::basic_string<Char> Text(std::string_view ascii)
{
    return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// One row of the key table: the starting state, the keys pressed and what must hold afterwards.
// Rows are filled by position, so a row that sets its own maximum has to write {} for wantTold
// first.
struct KeyCase {
    const char* name;
    int mode;
    const char* text; // the number in mode 1
    int caret;
    std::vector<int> keys;
    const char* wantText;
    int wantCaret; // -1: not checked
    // Counts notices, not differences in the text: Backspace at the start of "abcd" leaves the
    // text alone and still expects 1.
    int wantChanges;
    std::vector<std::string> wantTold = {}; // the window's Tab, Enter and Escape notices
    // A length in modes 0 and 2, but the largest value in mode 1. It is 64 bits wide so that a row
    // can ask for more than a 32-bit value holds.
    int64_t maximum = 40;
};

// Two rows rest on arithmetic. With a maximum of 100, the digits 1, 0, 0 give 1, 10, 100, and the
// fourth would give 1000, so it is refused and only three changes are told. In the wrap row
// 429496729 * 10 + 6 is 4294967296, exactly 2^32: the maximum would allow it, but 32 bits would
// turn it into 0, so the key must be refused.
const std::vector<KeyCase>& KeyCases()
{
    static const std::vector<KeyCase> cases = {
        // Text mode.
        { "Home from the middle", 0, "abcd", 2, { kHome }, "abcd", 0, 0 },
        { "End from the start", 0, "abcd", 0, { kEnd }, "abcd", 4, 0 },
        { "Left and Right move by one", 0, "abcd", 2, { kLeft, kLeft, kRight }, "abcd", 1, 0 },
        { "Left at the start and Right at the end stay", 0, "ab", 0, { kLeft, kEnd, kRight }, "ab", 2, 0 },
        { "Up and Down do nothing", 0, "abcd", 2, { kUp, kDown }, "abcd", 2, 0 },
        { "Backspace at the end", 0, "abcd", 4, { kBackspace }, "abc", 3, 1 },
        { "Backspace in the middle", 0, "abcd", 2, { kBackspace }, "acd", 1, 1 },
        { "Backspace at the start removes nothing and still tells", 0, "abcd", 0, { kBackspace }, "abcd", 0, 1 },
        { "Backspace on empty text", 0, "", 0, { kBackspace }, "", 0, 0 },
        { "Delete at the end", 0, "abcd", 4, { kDelete }, "abcd", 4, 0 },
        { "Delete before the last character", 0, "abcd", 3, { kDelete }, "abc", 3, 1 },
        { "Delete at the start", 0, "abcd", 0, { kDelete }, "bcd", 0, 1 },
        { "Insert at the caret", 0, "abcd", 2, { 'x', 'y' }, "abxycd", 4, 2 },
        { "Insert stops at the maximum", 0, "abc", 3, { 'x', 'y' }, "abcx", 4, 1, {}, 4 },
        { "Control characters without a glyph are dropped", 0, "ab", 2, { 1, 31 }, "ab", 2, 0 },
        { "Tab, Enter and Escape go to the window", 0, "ab", 1, { kTab, kEnter, kEscape }, "ab", 1, 0,
            { "tab", "enter", "escape" } },
        // Text without caret keys.
        { "mode 2: Home, Left and Right do nothing", 2, "abcd", 2, { kHome, kLeft, kRight }, "abcd", 2, 0 },
        { "mode 2: End works", 2, "abcd", 1, { kEnd }, "abcd", 4, 0 },
        { "mode 2: Backspace and Delete work", 2, "abcd", 2, { kBackspace, kDelete }, "ad", 1, 2 },
        { "mode 2: typing works", 2, "ab", 2, { 'c' }, "abc", 3, 1 },
        // Numbers.
        { "mode 1: digits up to the maximum", 1, "0", 1, { '1', '0', '0', '0' }, "100", -1, 3, {}, 100 },
        { "mode 1: Backspace divides by ten", 1, "100", 3, { kBackspace }, "10", 2, 1, {}, 100 },
        { "mode 1: Delete is Backspace", 1, "123", 3, { kDelete }, "12", 2, 1, {}, 1000 },
        { "mode 1: Backspace at zero", 1, "0", 1, { kBackspace }, "0", 1, 0, {}, 100 },
        { "mode 1: letters, Home, Left, Right do nothing", 1, "12", 2, { 'a', kHome, kLeft, kRight }, "12", 2, 0, {},
            100 },
        { "mode 1: End puts the caret after the number", 1, "1234", 1, { kEnd }, "1234", 4, 0, {}, 99999 },
        { "mode 1: a maximum past 32 bits cannot wrap the value", 1, "429496729", 9, { '6' }, "429496729", 9, 0, {},
            1000000000000 },
        { "mode 1: Tab goes to the window", 1, "5", 1, { kTab }, "5", 1, 0, { "tab" }, 100 },
    };
    return cases;
}

TEST_F(TextInputTest, EveryKeyInEveryModeForBothTextKinds)
{
    for (const bool wide : { false, true }) {
        for (const KeyCase& c : KeyCases()) {
            SCOPED_TRACE(std::string(wide ? "16-bit: " : "8-bit: ") + c.name);
            // A generic lambda, because the two controls differ in class and character type; it is
            // compiled once for each.
            auto run = [&](auto* field) {
                using Char = typename std::remove_reference_t<decltype(*field)>::Text::value_type;
                if (c.mode == 1)
                    field->SetValue(static_cast<uint32_t>(std::stoul(c.text)));
                else
                    field->SetText(Text<Char>(c.text));
                // Set after the text, so the row's caret counts whatever the setter did to it.
                field->caret = c.caret;
                SetKeyboardFocus(field);
                // Drops the notices of the setup, leaving only those the keys cause.
                window->Take();
                for (int key : c.keys)
                    Key(key);
                // ShownText serves number fields too, so one comparison covers all the modes.
                // Narrowing to char loses nothing, as the rows are ASCII.
                const auto shown = field->ShownText();
                EXPECT_EQ(std::string(shown.begin(), shown.end()), c.wantText);
                if (c.wantCaret >= 0) {
                    EXPECT_EQ(field->caret, c.wantCaret);
                }
                std::vector<std::string> told;
                int changes = 0;
                for (const std::string& line : window->Take()) {
                    if (line.rfind("changed ", 0) == 0)
                        ++changes;
                    else
                        told.push_back(line);
                }
                EXPECT_EQ(changes, c.wantChanges);
                EXPECT_EQ(told, c.wantTold);
                // Each row gets a fresh field, so no text, caret or focus carries over to the
                // next.
                delete field;
            };
            if (wide)
                run(Field<Wide>(c.mode, c.maximum));
            else
                run(Field<Narrow>(c.mode, c.maximum));
        }
    }
}

TEST_F(TextInputTest, AReadOnlyFieldTakesNoKeysAndNoFocus)
{
    auto* field = Field<Narrow>(0, 40);
    field->SetText("abc");
    field->readOnly = true;
    ClickAt(field, 5, 5);
    EXPECT_NE(KeyboardFocusGump(), field);
    // The click was refused the focus, so it is forced here to show that the field itself turns
    // the keys away.
    SetKeyboardFocus(field);
    for (int key : { int('x'), kBackspace, kDelete, kTab, kEnter })
        Key(key);
    EXPECT_EQ(field->GetText(), "abc");
    // The press is still reported, but Tab and Enter are not passed on as they would be from an
    // editable field.
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "pressed InputControl gump" }));
}

TEST_F(TextInputTest, FiltersPickWhatMayBeTyped)
{
    // Mixes letters, a digit, the punctuation that names allow, two signs they do not, and a
    // letter outside ASCII, so each filter leaves a different remainder.
    const std::u16string typed = u"a1 '-.!_Z\u00e9";
    struct Case {
        const char* name;
        // nameCharacters is applied to the 8-bit field only; the 16-bit branch below does not read
        // it.
        bool wide, alphanumeric, nameCharacters;
        std::u16string want;
    };
    const Case cases[] = {
        { "8-bit alphanumeric", false, true, false, u"a1Z" },
        { "8-bit name characters", false, false, true, u"a1 '-.Z" },
        { "16-bit alphanumeric", true, true, false, u"a1Z" },
        { "16-bit takes any glyph", true, false, false, typed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wide) {
            auto* field = Field<Wide>(0, 40);
            field->alphanumericOnly = c.alphanumeric;
            SetKeyboardFocus(field);
            Type(typed);
            EXPECT_EQ(field->GetText(), c.want);
            delete field;
        } else {
            auto* field = Field<Narrow>(0, 40);
            field->alphanumericOnly = c.alphanumeric;
            field->nameCharactersOnly = c.nameCharacters;
            SetKeyboardFocus(field);
            Type(typed);
            EXPECT_EQ(field->GetText(), std::string(c.want.begin(), c.want.end()));
            delete field;
        }
    }
}

TEST_F(TextInputTest, LengthsFromTheServerAndPastedTextAreCutToTheField)
{
    // A maximum larger than the field holds is the field's size.
    auto* narrow = Field<Narrow>(0, 100000, 2000);
    auto* wide = Field<Wide>(0, -5);
    // The limit is clamped at both ends: 100000 comes down to 183 and -5 comes up to 0.
    EXPECT_EQ(narrow->GetMaximum(), 183);
    EXPECT_EQ(wide->GetMaximum(), 0);
    wide->SetMaximum(1 << 30);
    EXPECT_EQ(wide->GetMaximum(), 181);
    // This string is 507 characters long with a zero in it; the cut at 183 falls well before the
    // zero, so nothing of the tail remains.
    narrow->SetText(std::string(500, 'a') + '\0' + "hidden");
    EXPECT_EQ(narrow->GetText().size(), 183u);
    SetKeyboardFocus(narrow);
    // A full field refuses one more character instead of dropping an old one.
    Key('b');
    EXPECT_EQ(narrow->GetText().size(), 183u);

    // Pasting goes through the key path, so the field's maximum holds.
    platform::FakeClipboard clipboard;
    clipboard.SetText(u"0123456789abcdefghij\r\nsecond line");
    auto* small = Field<Wide>(0, 12);
    SetKeyboardFocus(small);
    platform::SetCurrentKeyModifiers(platform::kModCtrl);
    // Sent directly because Key would turn 'V' into a typed character, while the paste needs a
    // key-down with Ctrl held.
    MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, 'V', 0);
    platform::SetCurrentKeyModifiers(0);
    // The first twelve characters fill the field, so the line break and the second line are never
    // reached.
    EXPECT_EQ(small->GetText(), u"0123456789ab");
}

TEST_F(TextInputTest, AFixedWidthOrWrappedFieldTakesBackWhatWouldOverflow)
{
    // The maximum of 100 is above the 20 keys typed, so only the width of 40 can stop them.
    auto* fixed = Field<Narrow>(0, 100, 40);
    fixed->fixedWidth = true;
    SetKeyboardFocus(fixed);
    Type(u"wwwwwwwwwwwwwwwwwwww");
    // How many fit depends on the font, so the test asks only that some were kept and some
    // refused.
    const size_t kept = fixed->GetText().size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 20u);
    EXPECT_EQ(fixed->scroll, 0);
    // Every accepted key and every key taken back told the window.
    EXPECT_EQ(Changes(), 20);

    // Again the maximum exceeds the 100 keys, leaving the field's size as the limit.
    auto* wrapped = Field<Wide>(0, 181, 60, 40);
    wrapped->wrapped = true;
    SetKeyboardFocus(wrapped);
    Type(std::u16string(100, u'w'));
    EXPECT_GT(wrapped->GetText().size(), 0u);
    EXPECT_LT(wrapped->GetText().size(), 100u);
}

TEST_F(TextInputTest, ScrollFollowsTheCaretAndLeftJumpsBackEight)
{
    auto* field = Field<Narrow>(0, 183, 60);
    SetKeyboardFocus(field);
    Type(std::u16string(40, u'm'));
    EXPECT_EQ(field->caret, 40);
    const int scrolled = field->scroll;
    // Above 10, so that the jump of eight tested next cannot be hidden by the stop at 0.
    EXPECT_GT(scrolled, 10);
    // Scroll counts characters, like the caret. The loop ends with the caret one left of the first
    // shown character: from a scroll of 30, the caret stops at 29 and the scroll becomes 22.
    while (field->caret >= scrolled)
        Key(kLeft);
    EXPECT_EQ(field->scroll, scrolled - 8);
    Key(kHome);
    EXPECT_EQ(field->scroll, 0);
    Key(kEnd);
    EXPECT_EQ(field->scroll, scrolled);
    // A caret step left of a scroll below 8 goes back to 0, not below.
    field->scroll = 3;
    // The key moves the caret to 2, left of the scroll of 3; 3 - 8 would be -5, so it stops at 0.
    field->caret = 3;
    Key(kLeft);
    EXPECT_EQ(field->scroll, 0);
}

TEST_F(TextInputTest, APressTakesTheFocusAndPlacesTheCaret)
{
    auto* text = Field<Narrow>(0, 40);
    text->SetText("abcdef");
    ClickAt(text, 1, 5);
    EXPECT_EQ(KeyboardFocusGump(), text);
    EXPECT_EQ(text->caret, 0);
    // A press beyond the last character puts the caret after it, at 6.
    ClickAt(text, 200, 5);
    EXPECT_EQ(text->caret, 6);

    // A number's caret goes to its end wherever the press is.
    auto* number = Field<Wide>(1, 99999);
    number->SetValue(1234);
    ClickAt(number, 1, 5);
    EXPECT_EQ(KeyboardFocusGump(), number);
    EXPECT_EQ(number->caret, 4);
    // The first field's focus went; typing reaches the number only.
    Key('5');
    // The digit is appended as 1234 * 10 + 5, which is still within the maximum of 99999.
    EXPECT_EQ(number->GetValue(), 12345u);
    EXPECT_EQ(text->GetText(), "abcdef");
}

TEST_F(TextInputTest, ADoubleClickNeedsBothPressesWithinTheDoubleClickTime)
{
    auto* field = Field<Wide>(0, 40);
    ClickAt(field, 5, 5);
    clock_.Advance(100);
    ClickAt(field, 5, 5);
    // Both presses are reported, but a release only after the second one, so "released" is the
    // sign of a double click.
    EXPECT_EQ(window->Take(),
        (std::vector<std::string> { "pressed UnicodeInputControl gump", "pressed UnicodeInputControl gump",
            "released UnicodeInputControl gump" }));
    ClickAt(field, 5, 5);
    clock_.Advance(600);
    // The tick after 600 ms lets the waiting first press lapse; without a double click, no
    // "released" follows.
    field->OnMouseTick();
    ClickAt(field, 5, 5); // late: a new first press
    EXPECT_EQ(window->Take(),
        (std::vector<std::string> { "pressed UnicodeInputControl gump", "pressed UnicodeInputControl gump" }));
    // A press held past the double-click time is a long press: its release fires nothing.
    clock_.Advance(600);
    const auto [x, y] = At(field, 5, 5);
    // Press and release are sent apart so that time can pass while the button is down.
    Press(x, y);
    clock_.Advance(600);
    field->OnMouseTick();
    EXPECT_TRUE(field->longPress);
    Release(x, y);
    EXPECT_FALSE(field->longPress);
    EXPECT_EQ(field->clickState, 0);
}

TEST_F(TextInputTest, APlayerPickFillsTheFieldWithAMobileAndRefusesAnythingElse)
{
    std::vector<std::vector<uint8_t>> sent;
    // The sink writes to a local vector, so the previous one is kept and put back before the test
    // returns.
    const GameMessageSink previous
        = SetGameMessageSink([&](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
    auto* field = Field<Narrow>(0, 40);
    field->playerTarget = true;
    ClickAt(field, 5, 5);
    ClickAt(field, 5, 5);
    EXPECT_EQ(systemLines, (std::vector<std::string> { "Select a player." }));
    ASSERT_TRUE(GetTargetModeState().active);
    EXPECT_EQ(GetTargetModeState().type, 2);
    EXPECT_EQ(TargetingInputControl(), field);

    // The callback is called directly in place of a click on the world; a null object stands for a
    // pick that hit no mobile. It ends the target mode and leaves the value at 0.
    InputControlTargetCallback(nullptr);
    EXPECT_EQ(systemLines.back(), "Not a mobile.");
    EXPECT_FALSE(GetTargetModeState().active);
    EXPECT_EQ(field->GetValue(), 0u);

    // Moves well past the double-click time, so the next two clicks form a pair of their own.
    clock_.Advance(1000);
    ClickAt(field, 5, 5);
    ClickAt(field, 5, 5);
    ASSERT_TRUE(GetTargetModeState().active);
    window->Take();
    auto* mobile = new CMobile(0x00012345, 400, 0);
    InputControlTargetCallback(mobile);
    // The field's value carries the mobile's serial while its text shows a placeholder.
    EXPECT_EQ(field->GetValue(), 0x00012345u);
    EXPECT_EQ(field->GetText(), "(mobile)");
    EXPECT_EQ(window->Take(), (std::vector<std::string> { "changed InputControl gump" }));
    // Exactly one message also proves that the refused pick sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    // The name request: its id, its length word, the serial.
    ASSERT_EQ(sent[0].size(), 7u);
    EXPECT_EQ(sent[0][0], 0x98);
    // Skips the id byte and the two length bytes; the remaining four are the serial, high byte
    // first.
    EXPECT_EQ(
        std::vector<uint8_t>(sent[0].begin() + 3, sent[0].end()), (std::vector<uint8_t> { 0x00, 0x01, 0x23, 0x45 }));
    EXPECT_FALSE(GetTargetModeState().active);
    mobile->Destroy();

    // A field that went while the player was picking is left alone.
    clock_.Advance(1000);
    ClickAt(field, 5, 5);
    ClickAt(field, 5, 5);
    delete field;
    // Deleting the field must clear the pointer to it, or the callback below would write to freed
    // memory.
    EXPECT_EQ(TargetingInputControl(), nullptr);
    InputControlTargetCallback(nullptr);
    (void)SetGameMessageSink(previous);
}

} // namespace
