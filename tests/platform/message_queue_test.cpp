/*
 * Checks how a MessageQueue orders, filters and merges messages, and how accelerator keys become
 * commands. Messages enter by Post, by PostQuit or from a MessageSource that the queue pumps when
 * it is asked for one; they leave by Take or by the selective calls, which pass over messages that
 * do not match. Taking input also sets the current key modifiers, which live outside the queue, so
 * the test that uses them clears them again.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/accelerators.h"
#include "platform/message_queue.h"

namespace {

using namespace platform;

constexpr WindowId kMain = 3;
constexpr WindowId kOther = 4;

WindowMessage Msg(WindowId window, uint32_t id, uintptr_t w = 0, uint32_t modifiers = 0)
{
    return WindowMessage { window, id, w, 0, modifiers };
}

// Hands out prepared messages on the next pump, as the SDL source hands out translated events.
class FakeSource final : public MessageSource {
public:
    // Appends to out and then empties pending, so each prepared message is delivered once however
    // often the queue pumps.
    void Pump(std::vector<WindowMessage>& out) override
    {
        out.insert(out.end(), pending.begin(), pending.end());
        pending.clear();
        ++pumps;
    }
    // Returns at once without any message, so a wait through this source ends unsuccessfully
    // without taking real time.
    void Wait(uint32_t) override { ++waits; }
    void Wake() override { ++wakes; }

    std::vector<WindowMessage> pending;
    int pumps = 0, waits = 0, wakes = 0;
};

TEST(MessageQueueTest, MessagesComeOutInOrderAndSelectiveRemovalsKeepTheRest)
{
    MessageQueue queue;
    queue.Post(Msg(kMain, WM_KEYDOWN, 'A'));
    queue.Post(Msg(kOther, WM_PAINT));
    queue.Post(Msg(kMain, WM_SYSCHAR, 'a'));
    queue.Post(Msg(kMain, WM_COMMAND, 40001));
    queue.Post(Msg(kMain, WM_CHAR, 'b'));
    queue.Post(Msg(kMain, WM_CHAR, 'c'));

    WindowMessage m;
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_KEYDOWN);
    // "Remove the next message of this window" skips the other window's message.
    ASSERT_TRUE(queue.TakeNextOfWindow(m, kMain));
    EXPECT_EQ(m.id, WM_SYSCHAR);
    // "Take the next character" skips the command but leaves it queued.
    ASSERT_TRUE(queue.TakeNextCharacter(m, kMain));
    EXPECT_EQ(m.wParam, uintptr_t('b'));
    // With window and id range all 0 any message matches, and the final false leaves it queued:
    // WM_PAINT turns up again first in rest.
    ASSERT_TRUE(queue.Peek(m, 0, 0, 0, false));
    EXPECT_EQ(m.id, WM_PAINT);

    std::vector<uint32_t> rest;
    while (queue.Take(m))
        rest.push_back(m.id);
    EXPECT_EQ(rest, (std::vector<uint32_t> { WM_PAINT, WM_COMMAND, WM_CHAR }));
    // The loop above ran until the queue was empty, so there is no character left to find.
    EXPECT_FALSE(queue.TakeNextCharacter(m, kMain));
}

// The quit message waits its turn between the two keys, carries the exit code in wParam and has
// window 0.
TEST(MessageQueueTest, QuitKeepsItsPlaceInTheQueue)
{
    MessageQueue queue;
    queue.Post(Msg(kMain, WM_KEYDOWN, 'A'));
    queue.PostQuit(5);
    queue.Post(Msg(kMain, WM_KEYDOWN, 'B'));
    WindowMessage m;
    ASSERT_TRUE(queue.Take(m));
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_QUIT);
    EXPECT_EQ(m.window, 0u);
    EXPECT_EQ(m.wParam, 5u);
    // A thread message is not the next message of any window.
    queue.PostQuit(0);
    EXPECT_TRUE(queue.TakeNextOfWindow(m, kMain));
    EXPECT_EQ(m.wParam, uintptr_t('B'));
    // What remains is the second quit message, passed over by the search for kMain.
    EXPECT_EQ(queue.Size(), 1u);
}

// Merging goes by window: the second paint of kMain is dropped and kOther keeps its own, so three
// posts leave two messages.
TEST(MessageQueueTest, PaintIsCoalescedPerWindow)
{
    MessageQueue queue;
    queue.Post(Msg(kMain, WM_PAINT));
    queue.Post(Msg(kMain, WM_PAINT));
    queue.Post(Msg(kOther, WM_PAINT));
    EXPECT_EQ(queue.Size(), 2u);
}

TEST(MessageQueueTest, TranslatedControlCharacterIsTheNextMessage)
{
    MessageQueue queue;
    WindowMessage tab = Msg(kMain, WM_KEYDOWN, VK_TAB);
    queue.Post(tab);
    queue.Post(Msg(kMain, WM_KEYUP, VK_TAB));
    WindowMessage m;
    ASSERT_TRUE(queue.Take(m));
    // The key-up is already queued, so the character has to go in at the front; at the back, Tab's
    // release would come before its character.
    queue.Translate(m);
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_CHAR);
    EXPECT_EQ(m.wParam, 9u);
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_KEYUP);

    // A plain letter makes no character here: it comes as a text event.
    queue.Translate(Msg(kMain, WM_KEYDOWN, 'A'));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(MessageQueueTest, InputIsPumpedBeforeEachLookAndKeyStateFollowsTakenInput)
{
    MessageQueue queue;
    FakeSource source;
    queue.SetSource(&source);
    queue.Post(Msg(kMain, WM_COMMAND, 1));
    // Post wakes the source, so that a thread waiting in it would notice the new message.
    EXPECT_EQ(source.wakes, 1);
    // Alt+Q pressed: the key-down and the system character it typed arrive together.
    source.pending = { Msg(kMain, WM_SYSKEYDOWN, 'Q', kModAlt), Msg(kMain, WM_SYSCHAR, 'q', kModAlt) };

    WindowMessage m;
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_COMMAND);
    // Cleared so that the Alt found below can only come from taking the key-down.
    SetCurrentKeyModifiers(0);
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, WM_SYSKEYDOWN);
    EXPECT_EQ(CurrentKeyModifiers(), uint32_t(kModAlt));
    // A macro bound to Alt+Q removes the system character that would follow.
    ASSERT_TRUE(queue.TakeNextOfWindow(m, kMain));
    EXPECT_EQ(m.id, WM_SYSCHAR);
    EXPECT_FALSE(queue.Take(m));
    // source is declared after queue and so destroyed first; detaching it leaves the queue no
    // dangling pointer.
    queue.SetSource(nullptr);
    SetCurrentKeyModifiers(0);
}

TEST(MessageQueueTest, WaitReturnsWhenAMessageIsPostedFromAnotherThread)
{
    MessageQueue queue;
    EXPECT_FALSE(queue.WaitForMessage(0));
    // The post may land before or during the wait, and either must return true. The thread uses
    // queue by reference, so it is joined before the test ends.
    std::thread poster([&] { queue.Post(Msg(kMain, MM_MCINOTIFY, 1)); });
    // Generous bound: it only matters when the wake is lost.
    EXPECT_TRUE(queue.WaitForMessage(10000));
    poster.join();
    WindowMessage m;
    ASSERT_TRUE(queue.Take(m));
    EXPECT_EQ(m.id, MM_MCINOTIFY);
}

TEST(MessageQueueTest, WaitUsesTheSourceWhenNothingIsQueued)
{
    MessageQueue queue;
    FakeSource source;
    queue.SetSource(&source);
    EXPECT_FALSE(queue.WaitForMessage(50));
    EXPECT_EQ(source.waits, 1);
    source.pending = { Msg(kMain, WM_PAINT) };
    EXPECT_TRUE(queue.WaitForMessage(50));
    // Still 1: the second call pumped the paint message first and had no need to wait.
    EXPECT_EQ(source.waits, 1);
    queue.SetSource(nullptr);
}

struct AcceleratorCase {
    const char* name;
    WindowMessage key;
    int command; // -1: no accelerator
};

// Modifiers must match exactly: Ctrl+Shift+F is a command, Ctrl+F is not, and Shift added to
// Ctrl+Z spoils it. Only key-down messages count, not releases or characters.
TEST(AcceleratorTest, KeysWithExactModifiersBecomeCommands)
{
    const AcceleratorCase cases[] = {
        { "Ctrl+Shift+F", Msg(kMain, WM_KEYDOWN, 'F', kModCtrl | kModShift), 40143 },
        { "Alt+Enter", Msg(kMain, WM_SYSKEYDOWN, VK_RETURN, kModAlt), 40089 },
        { "Ctrl+Z", Msg(kMain, WM_KEYDOWN, 'Z', kModCtrl), 40114 },
        { "Alt+Z", Msg(kMain, WM_SYSKEYDOWN, 'Z', kModAlt), 40117 },
        { "Ctrl+F", Msg(kMain, WM_KEYDOWN, 'F', kModCtrl), -1 },
        { "Ctrl+Shift+Z", Msg(kMain, WM_KEYDOWN, 'Z', kModCtrl | kModShift), -1 },
        { "Ctrl+Alt+Enter", Msg(kMain, WM_KEYDOWN, VK_RETURN, kModCtrl | kModAlt), -1 },
        { "Enter", Msg(kMain, WM_KEYDOWN, VK_RETURN), -1 },
        { "Alt+Enter release", Msg(kMain, WM_SYSKEYUP, VK_RETURN, kModAlt), -1 },
        { "character 26", Msg(kMain, WM_CHAR, 'Z', kModCtrl), -1 },
    };
    for (const AcceleratorCase& c : cases) {
        WindowMessage command;
        bool hit = TranslateAccelerator(c.key, command);
        EXPECT_EQ(hit, c.command >= 0) << c.name;
        if (hit) {
            EXPECT_EQ(command.id, WM_COMMAND) << c.name;
            EXPECT_EQ(command.wParam & 0xFFFF, uintptr_t(c.command)) << c.name;
            // As in Win32, the low word is the command and a high word of 1 marks an accelerator:
            // 40143 arrives as 65536 + 40143 = 105679.
            EXPECT_EQ(command.wParam >> 16, 1u) << c.name;
            EXPECT_EQ(command.window, kMain) << c.name;
        }
    }
}

} // namespace
