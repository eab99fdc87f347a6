#pragma once
// The text window tests' set-up: the control fixture (fonts, hues, the mouse and the gump manager as
// the program starts them) with the text windows' art and the journal's parchment, the messages the
// client sends caught by the test sink, error lines counted, world items made and removed, and the
// server's messages built and handed to the program's own handlers.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/report.h"
#include "gump/text_entry.h"
#include "net/send_game_message.h"
#include "net/text_window_messages.h"
#include "platform/input_messages.h"
#include "testkit/datakit/status_art.h"
#include "testkit/datakit/text_window_art.h"
#include "tests/gump/control_fixture.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace text_window_test {

// A server message: id, the length word when variable, then the fields.
class Msg {
public:
    explicit Msg(uint8_t id, bool variable = true)
        : variable_(variable)
    {
        bytes_.reserve(64);
        bytes_.push_back(id);
        if (variable) {
            bytes_.push_back(0);
            bytes_.push_back(0);
        }
    }
    Msg& U8(uint32_t v)
    {
        bytes_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Msg& U16(uint32_t v) { return U8(v >> 8).U8(v); }
    Msg& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    Msg& Bytes(std::string_view text)
    {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Exactly `size` bytes: the text, then NULs.
    Msg& Field(std::string_view text, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        return *this;
    }
    Msg& CString(std::string_view text) { return Bytes(text).U8(0); }
    Msg& Units(std::u16string_view text)
    {
        for (char16_t c : text)
            U16(c);
        return *this;
    }
    std::vector<uint8_t> Done() const
    {
        std::vector<uint8_t> out = bytes_;
        if (variable_) {
            out[1] = static_cast<uint8_t>(out.size() >> 8);
            out[2] = static_cast<uint8_t>(out.size());
        }
        return out;
    }

private:
    std::vector<uint8_t> bytes_;
    bool variable_;
};

// A sent message's fields after its id and length word (the sink has the length in host order).
inline std::vector<uint8_t> Payload(const std::vector<uint8_t>& message)
{
    return message.size() > 3 ? std::vector<uint8_t>(message.begin() + 3, message.end()) : std::vector<uint8_t> {};
}

class TextWindowFixture : public gump_test::ControlFixture {
protected:
    TextWindowFixture()
    {
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::AddJournalArt(gumps);
            datakit::AddTextWindowArt(gumps);
        };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent.emplace_back(m.begin(), m.end()); });
        SetReportLineObserver([this](const char* caption, const char*) { errors += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        for (CDynamicItem* item : items_)
            if (IsLiveObject(item))
                item->Destroy();
        items_.clear();
        SetReportLineObserver(nullptr);
        SetGameMessageSink({});
        ControlFixture::TearDown();
    }

    CDynamicItem* Item(uint32_t serial, uint16_t graphic = 0x0FEF)
    {
        CDynamicItem* item = AllocDynamicItem(serial, graphic, 0);
        items_.push_back(item);
        return item;
    }
    CContainerItem* Container(uint32_t serial, uint16_t graphic = 0x1E5E)
    {
        auto* container = new CContainerItem(serial, graphic, 0, true);
        items_.push_back(container);
        return container;
    }

    // The messages sent with an id, each from its first byte.
    std::vector<std::vector<uint8_t>> Sent(uint8_t id) const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const std::vector<uint8_t>& m : sent)
            if (!m.empty() && m[0] == id)
                out.push_back(m);
        return out;
    }

    static void Key(int code)
    {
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
    static void RightClickAt(const CGump* gump, int lx, int ly)
    {
        const auto [x, y] = At(gump, lx, ly);
        HandleRightButtonDown(x, y);
        HandleRightButtonUp(x, y);
    }
    // A click that the window's own clock turns into a single click: press, release, then a tick
    // after the double-click time.
    void SingleClickAt(CGump* gump, int lx, int ly)
    {
        ClickAt(gump, lx, ly);
        clock_.Advance(600);
        gump->OnMouseTick();
    }
    void DoubleClickAt(const CGump* gump, int lx, int ly)
    {
        ClickAt(gump, lx, ly);
        clock_.Advance(100);
        ClickAt(gump, lx, ly);
        clock_.Advance(600);
    }

    std::vector<std::vector<uint8_t>> sent;
    int errors = 0;

private:
    std::vector<CDynamicItem*> items_;
};

} // namespace text_window_test
