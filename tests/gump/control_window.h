/*
 * Two recording windows for the control tests. A control calls back into its parent, and the
 * parent turns the call into a short string, so a test can compare a whole sequence of calls with
 * one expected list. ControlWindow receives the plain child and key callbacks, PanelWindow the
 * panel operations, whose text it keeps apart as UTF-16. Take moves the log out and leaves it
 * empty, so the next Take returns just what came in between.
 */
#pragma once
// A window for control tests: it logs what its children tell it, in order, and its operations can
// serve as button callbacks.

#include <string>
#include <vector>

#include "gump/child_panel.h"
#include "gump_fixture.h"

namespace gump_test {

class ControlWindow : public TestGump {
public:
    ControlWindow(int x, int y, int width, int height, std::set<std::string> kinds = {})
        : TestGump(x, y, width, height, nullptr, std::move(kinds))
    {
    }

    bool IsMahjongTextGump() const override { return Has("mahjongtext"); }

    void OnOk() { log.push_back("ok"); }
    void OnOther() { log.push_back("other"); }
    // Needs a window made with new; the log dies with it, so nothing may be read from the window
    // afterwards.
    void CloseSelf() { delete this; }
    void OnCommand(int command) override { log.push_back("command " + std::to_string(command)); }
    void OnChildChanged(CGump* child) override { log.push_back(std::string("changed ") + Name(child)); }
    void OnChildPressed(CGump* child) override { log.push_back(std::string("pressed ") + Name(child)); }
    void OnChildReleased(CGump* child) override { log.push_back(std::string("released ") + Name(child)); }
    void OnChildActivated(CGump* child) override { log.push_back(std::string("activated ") + Name(child)); }
    void OnChoiceClosed() override { log.push_back("choice closed"); }
    void OnTabKey() override { log.push_back("tab"); }
    void OnEnterKey() override { log.push_back("enter"); }
    void OnEscapeKey() override { log.push_back("escape"); }
    // The sender is left out of the entry: position 3 in a range of 10 logs "thumb 3/10".
    void OnThumbMoved(int pos, int range, CGump*) override
    {
        log.push_back("thumb " + std::to_string(pos) + "/" + std::to_string(range));
    }
    void OnThumbReleased(int pos, int range, CGump*) override
    {
        log.push_back("thumb released " + std::to_string(pos) + "/" + std::to_string(range));
    }

    // The log since the last take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

    // Public so that a test can poll it without emptying it, as Take would.
    std::vector<std::string> log;

private:
    // A null child is logged as "null", since a std::string can't be built from a null pointer.
    static const char* Name(const CGump* child) { return child ? child->GetDebugName() : "null"; }
};

// A family window: logs the panel operations its members send.
class PanelWindow : public CChildPanelGump {
public:
    explicit PanelWindow(CGump* parent)
        : CChildPanelGump(parent)
    {
    }
    void OnContentChanged(int offset, int extent, int tag) override
    {
        log.push_back("content " + std::to_string(offset) + "/" + std::to_string(extent) + " tag "
            + std::to_string(tag));
    }
    // Leaves no entry in log, just the text in entered; a null text is kept as an empty string.
    int OnLineEntered(const char16_t* text, CGump*) override
    {
        entered.push_back(text ? std::u16string(text) : std::u16string());
        return acceptLines ? 1 : 0;
    }
    void OnScrollBarThumb(int pos, int range, CGump*) override
    {
        log.push_back("bar thumb " + std::to_string(pos) + "/" + std::to_string(range));
    }
    void OnScrollBarButton(int id, CGump*) override { log.push_back("bar button " + std::to_string(id)); }
    // Writes to both lists, so once lines are entered too, the indexes of log and entered no
    // longer match.
    void Notify(int code, const char16_t* text, CGump*) override
    {
        log.push_back("notify " + std::to_string(code));
        entered.push_back(text ? std::u16string(text) : std::u16string());
    }

    std::vector<std::string> Take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    // Not cleared by Take; it grows for the window's whole life.
    std::vector<std::u16string> entered;
    // Chooses OnLineEntered's answer, 1 or 0; the text is recorded either way.
    bool acceptLines = true;
};

} // namespace gump_test
