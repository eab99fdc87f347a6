// Gumps created, moved, clicked and closed at random, with handlers that close windows from inside
// walks and close loops; the lists must stay whole, nothing may touch a freed gump (the asan build
// checks that) and every presented frame must leave the world alone in the back buffer.

#include <map>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "gump/gump_redraw.h"
#include "gump_fixture.h"
#include "platform/input_messages.h"

namespace {

using namespace gump_test;

class GumpSoakTest : public GumpFixture {
protected:
    // Every gump reachable from the top-level list, with the links checked on the way.
    static size_t CheckTree(CGump* first, CGump* parent, CGump* last)
    {
        size_t count = 0;
        CGump* previous = nullptr;
        for (CGump* g = first; g; g = g->next) {
            EXPECT_TRUE(IsValidGump(g));
            EXPECT_EQ(g->prev, previous);
            EXPECT_EQ(g->parent, parent);
            count += 1 + CheckTree(g->firstChild, g, g->lastChild);
            previous = g;
        }
        EXPECT_EQ(previous, last);
        return count;
    }
};

TEST_F(GumpSoakTest, TenThousandRandomOperationsKeepTheTreeWhole)
{
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Every gump made, deleted ones too, with the serial it was made under. A new gump may be given a
    // deleted one's address; the serial keeps such a pick from depending on what the allocator reused.
    std::vector<std::pair<CGump*, uint32_t>> known;
    std::map<const CGump*, uint32_t> serialAt;
    auto anyLive = [&]() -> CGump* {
        for (int tries = 0; tries < 8 && !known.empty(); ++tries) {
            const auto [g, serial] = known[static_cast<size_t>(pick(static_cast<int>(known.size())))];
            if (IsValidGump(g) && serialAt[g] == serial)
                return g;
        }
        return nullptr;
    };
    auto arm = [&](TestGump* g) {
        // Some gumps close others, or themselves, from their handlers and destructors.
        switch (pick(8)) {
        case 0:
            g->onUpdate = [g] { delete g; };
            break;
        case 1:
            g->onUpdate = [&] {
                if (CGump* other = anyLive(); other && other->parent == nullptr)
                    delete other;
            };
            break;
        case 2:
            g->onDelete = [] { CloseEffectGumps(); };
            break;
        case 3:
            g->onLeftDown = [g] { delete g; };
            break;
        case 4:
            g->onLeftUp = [&] { CloseClosableGumps(); };
            break;
        case 5:
            g->onCapturedMove = [g] { g->MoveBy(3, 2, true); };
            break;
        default:
            break;
        }
    };
    CreateBackBuffer(160, 120);
    GetMainWindowState().clientWidth = 160;
    GetMainWindowState().clientHeight = 120;
    RecreateBackBufferDC();
    for (int op = 0; op < 10000; ++op) {
        switch (pick(12)) {
        case 0:
        case 1: {
            std::set<std::string> kinds;
            if (pick(5) == 0)
                kinds.insert("missile");
            if (pick(7) == 0)
                kinds.insert("unclosable");
            if (pick(6) == 0)
                kinds.insert("opaque");
            CGump* parent = pick(3) == 0 ? anyLive() : nullptr;
            auto* g = new TestGump(pick(200) - 20, pick(150) - 20, 1 + pick(60), 1 + pick(60), parent, kinds);
            if (pick(2))
                g->AllocateFrame(0, g->width, g->height)
                    ->pixels.assign(static_cast<size_t>(g->width) * g->height, static_cast<uint16_t>(pick(3)));
            arm(g);
            const uint32_t serial = static_cast<uint32_t>(known.size()) + 1;
            serialAt[g] = serial;
            known.emplace_back(g, serial);
            break;
        }
        case 2:
            if (CGump* g = anyLive())
                delete g;
            break;
        case 3:
            if (CGump* g = anyLive())
                g->BringToFront(pick(2));
            break;
        case 4:
            if (CGump* g = anyLive()) {
                if (g->minimised)
                    g->Restore();
                else
                    g->Minimise();
            }
            break;
        case 5:
            UpdateGumps();
            break;
        case 6:
            switch (pick(4)) {
            case 0:
                CloseEffectGumps();
                break;
            case 1:
                CloseWorldGumps();
                break;
            default:
                if (pick(10) == 0)
                    CloseClosableGumps();
                break;
            }
            break;
        case 7:
            HandleLeftButtonDown(pick(160), pick(120));
            break;
        case 8:
            HandleLeftButtonUp(pick(160), pick(120));
            break;
        case 9:
            platform::SetPointerPosition(pick(160), pick(120));
            UpdateMouseHover();
            break;
        case 10:
            if (pick(2))
                HandleRightButtonDown(pick(160), pick(120));
            else
                HandleMouseWheel(pick(5) - 2);
            break;
        default: {
            const std::vector<uint16_t> world = BackBuffer().pixels;
            RedrawGumps({ 0, 0, 160, 120 }, 1);
            // Only the world remains between frames.
            if (BackBuffer().pixels != world)
                FAIL() << "a frame left gump pixels behind at operation " << op;
            if (CGump* g = anyLive(); g && pick(3) == 0)
                SetKeyboardFocus(g);
            break;
        }
        }
        if (op % 97 == 0) {
            const size_t listed = CheckTree(TopLevelGumpList(), nullptr, TopLevelGumpTail());
            EXPECT_EQ(listed, LiveGumpCount());
            if (HasFailure())
                FAIL() << "at operation " << op;
        }
    }
    const std::vector<uint16_t> before = BackBuffer().pixels;
    RedrawGumps({ 0, 0, 160, 120 }, 1);
    EXPECT_EQ(BackBuffer().pixels, before); // only the world remains between frames
    GumpSystemShutdown(); // while the handlers' captures are still alive
}

} // namespace
