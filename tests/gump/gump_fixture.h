#pragma once
// The gump tests' shared set-up: the object registry, the mouse and gump start-up as the program
// runs them, a 640 x 480 screen, and a test gump whose kind and reactions each test chooses.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/utilities.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "platform/pointer_timer.h"
#include "render/back_buffer.h"
#include "render/view_state.h"

namespace gump_test {

// A gump whose kind predicates answer from a set of names and whose operations are logged and may
// run a test's action.
class TestGump : public CGump {
public:
    TestGump(int x, int y, int width, int height, CGump* parent = nullptr, std::set<std::string> kinds = {})
        : CGump(x, y, parent, nullptr, 0, width, height)
        , kinds_(std::move(kinds))
    {
        AddToParent(parent, 0);
    }
    ~TestGump() override
    {
        if (onDelete)
            onDelete();
    }

    bool Has(const char* kind) const { return kinds_.count(kind) != 0; }

    bool IsBarkGump() const override { return Has("bark"); }
    bool IsMissileGump() const override { return Has("missile"); }
    bool IsGenericGump() const override { return Has("generic"); }
    bool IsChatConversationGump() const override { return Has("chat"); }
    bool IsJournalGump() const override { return Has("journal"); }
    bool IsStatusGump() const override { return Has("status"); }
    bool IsPaperdollGump() const override { return Has("paperdoll"); }
    bool IsContainerGump() const override { return Has("container"); }
    bool IsWorldViewGump() const override { return Has("view"); }
    bool IsPointerGump() const override { return Has("pointer"); }
    bool IsSystemMessageOverlayGump() const override { return Has("overlay"); }
    bool IsButtonGump() const override { return Has("button"); }
    bool IsCharCreationGump() const override { return Has("charcreation"); }
    bool IsOptionsGump() const override { return Has("options"); }
    bool IsShopGump() const override { return Has("shop"); }
    bool IsTradeGump() const override { return Has("trade"); }
    bool IsRadarGump() const override { return Has("radar"); }
    bool IsHueGump() const override { return Has("hue"); }
    bool IsTransparent() const override { return !Has("opaque"); }
    bool IsClosable() const override { return !Has("unclosable"); }
    bool IsWorldAnchored() const override { return Has("anchored"); }
    int MinimisedViewMarker() const override { return Has("minimisedbutton") ? 1 : 0; }
    CGump* AttachedToGump() const override { return anchor; }

    void OnLeftButtonDown(int x, int y) override { Log("down", x, y, onLeftDown); }
    void OnLeftButtonUp(int x, int y) override { Log("up", x, y, onLeftUp); }
    void OnRightButtonDown(int x, int y) override { Log("rdown", x, y, nullptr); }
    void OnRightButtonUp(int x, int y) override { Log("rup", x, y, nullptr); }
    void OnMouseWheel(int x, int y, int notches) override { Log("wheel", x, y, nullptr, notches); }
    void OnMouseMove(int x, int y) override { Log("move", x, y, nullptr); }
    void OnMouseLeave() override { Log("leave", 0, 0, nullptr); }
    void OnMouseTick() override { Log("tick", 0, 0, nullptr); }
    void HandleCapturedMouseMove(int x, int y) override { Log("captured", x, y, onCapturedMove); }
    void Update() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
    }

    // Every operation received, as "name x,y" (local coordinates).
    std::vector<std::string> events;
    int updates = 0;
    CGump* anchor = nullptr;
    std::function<void()> onUpdate, onLeftDown, onLeftUp, onCapturedMove, onDelete;

private:
    void Log(const char* name, int x, int y, const std::function<void()>& action, int extra = 0)
    {
        std::string e = std::string(name);
        if (std::string(name) != "leave" && std::string(name) != "tick")
            e += " " + std::to_string(x) + "," + std::to_string(y);
        if (extra)
            e += "," + std::to_string(extra);
        events.push_back(e);
        if (action)
            action();
    }
    std::set<std::string> kinds_;
};

// A window dragged by its frame: a press brings it to front and starts the drag, the captured moves
// follow the pointer, the release ends it. Presses and releases are logged as by TestGump.
class DraggableGump : public TestGump {
public:
    using TestGump::TestGump;
    void OnLeftButtonDown(int x, int y) override
    {
        TestGump::OnLeftButtonDown(x, y);
        BringToFront(0);
        pressX = x;
        pressY = y;
        dragging = true;
    }
    void HandleCapturedMouseMove(int x, int y) override
    {
        if (dragging)
            MoveBy(x - pressX, y - pressY, true);
    }
    void OnLeftButtonUp(int x, int y) override
    {
        TestGump::OnLeftButtonUp(x, y);
        dragging = false;
    }
    bool dragging = false;
};

class GumpFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GetObjectRegistry()) {
            CreateObjectRegistry();
            ownRegistry_ = true;
        }
        // What a test may change through the real code (a window place resizes the client area and
        // the back buffer, a layout sets options) is put back for the next test.
        savedWindow_ = GetMainWindowState();
        savedBuffer_ = BackBuffer();
        savedOptions_ = GetOptions();
        GetMainWindowState().clientWidth = 640;
        GetMainWindowState().clientHeight = 480;
        ViewDrawState() = ViewDrawStateValues {};
        MouseStartup();
        GumpSystemStartup();
        platform::SetPointerPosition(0, 0);
    }
    void TearDown() override
    {
        GumpSystemShutdown();
        MouseShutdown();
        SetInGameFlag(false);
        EXPECT_EQ(LiveGumpCount(), 0u);
        if (ownRegistry_)
            DestroyObjectRegistry();
        GetOptions() = savedOptions_;
        BackBuffer() = savedBuffer_;
        GetMainWindowState() = savedWindow_;
    }

    // The top-level gumps from the front, checked for consistent links on the way.
    static std::vector<CGump*> TopLevel()
    {
        std::vector<CGump*> out;
        CGump* previous = nullptr;
        for (CGump* g = TopLevelGumpList(); g; g = g->next) {
            EXPECT_TRUE(IsValidGump(g));
            EXPECT_EQ(g->prev, previous);
            EXPECT_EQ(g->parent, nullptr);
            out.push_back(g);
            previous = g;
        }
        EXPECT_EQ(TopLevelGumpTail(), previous);
        return out;
    }

    bool ownRegistry_ = false;
    MainWindowState savedWindow_;
    BackBufferState savedBuffer_;
    ConfigOptions savedOptions_;
};

} // namespace gump_test
