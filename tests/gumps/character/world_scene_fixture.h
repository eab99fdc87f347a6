#pragma once
// The character windows' tests in a scene with the demo art: the client's own wiring, the gump
// system and the mouse on a 640 x 480 client, the player standing at (32, 32), a settable clock,
// every message the client sends collected, and presses, releases and ticks through the real mouse
// dispatch.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/view_state.h"
#include "sent_ids.h"
#include "testkit/scenekit/scene.h"
#include "world/object_updates.h"

namespace world_scene {

using Message = std::vector<uint8_t>;

class WorldSceneFixture : public ::testing::Test {
protected:
    // `extraFiles` writes more files into the scene's install (gump art, for one); `buildMap` paints
    // the scene's map.
    explicit WorldSceneFixture(const std::function<void(const datakit::InstallFolder&)>& extraFiles = {},
        const std::function<void(datakit::FacetMapBuilder&)>& buildMap = {})
        : scene_(buildMap, extraFiles)
    {
    }
    void SetUp() override
    {
        InstallClientWiring();
        platform::SetDoubleClickTimeForTest(500);
        savedWindow_ = GetMainWindowState();
        GetMainWindowState().clientWidth = 640;
        GetMainWindowState().clientHeight = 480;
        MouseStartup();
        GumpSystemStartup();
        SetInGameFlag(true);
        scene_.StandAt(32, 32, 0, 4, 640, 480);
        previousSink_
            = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
    }
    void TearDown() override
    {
        SetGameMessageSink(previousSink_);
        GetDragRecord() = {};
        GumpSystemShutdown();
        MouseShutdown();
        SetInGameFlag(false);
        platform::SetDoubleClickTimeForTest(0);
        // A test may give the client another size; the next one starts from what this one found.
        GetMainWindowState() = savedWindow_;
    }

    // The pointer moves to a screen point; the next hover update sees it there.
    static void MoveTo(int x, int y)
    {
        platform::SetPointerPosition(x, y);
        SetPointerPosition(x, y);
    }
    static void Press(int x, int y)
    {
        MoveTo(x, y);
        HandleLeftButtonDown(x, y);
    }
    static void Release(int x, int y) { HandleLeftButtonUp(x, y); }
    void Tick(uint32_t ms)
    {
        clock_.Advance(ms);
        UpdateMouseHover();
    }
    // The ids sent, without the popup help's requests that the hover makes.
    std::vector<uint8_t> Ids() { return SentIds(sent_); }
    static uint16_t WordAt(const Message& m, size_t at) { return static_cast<uint16_t>(m[at] << 8 | m[at + 1]); }
    static uint32_t SerialAt(const Message& m, size_t at)
    {
        return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
    }

    platform::FakeClock clock_ { 100000, 100000 };
    platform::ScopedFakeClock scoped_ { clock_ };
    scenekit::Scene scene_;
    std::vector<Message> sent_;
    GameMessageSink previousSink_;
    MainWindowState savedWindow_;
};

} // namespace world_scene
