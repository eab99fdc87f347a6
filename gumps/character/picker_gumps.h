#pragma once
// The server's choice dialogs (0x7C): the object picker (CObjPickerGump), a sliding strip of
// pictures with the hovered entry's name below it, and the text picker (CStringPickerGump), a
// column of check boxes with one choice at a time. Each sends exactly one answer (0x7D) when it
// closes, however it closes; with nothing chosen the answer is index 0.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gump/gump.h"

class CButtonGump;
class CInputControl;

class CObjPickerGump final : public CGump {
public:
    static constexpr int kArt = 2320;
    static constexpr int kMaxEntries = 256;
    static constexpr size_t kMaxPrompt = 79;

    CObjPickerGump(int x, int y, std::string_view prompt, uint32_t serial, uint16_t menuId, int count,
        std::span<const uint16_t> graphics, std::span<const uint16_t> hues, std::span<const std::string> texts);
    // Sends the answer (index 0 when nothing was chosen) while a connection exists, unless it was
    // answered or set aside unanswered before.
    ~CObjPickerGump() override;

    void ScrollObjPickerLeft();
    void ScrollObjPickerRight();
    // Draws the strip from the first visible entry (less the slide offset while sliding).
    void DrawStrip();
    // The entry under a local point, -1 for none (outside the strip or while sliding).
    int EntryAt(int px, int py) const;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void Update() override;

    int32_t dragging = 0;
    int32_t held = 0;
    uint32_t pressTick = 0;
    int32_t clickState = 0;
    int32_t sliding = 0;
    uint32_t dialogSerial = 0;
    int32_t entryCount = 0;
    int32_t firstVisible = 0;
    int32_t slideOffset = 0;
    int32_t slideStep = 0;
    int32_t hovered = -1;
    int32_t chosen = 0;
    uint16_t menuId = 0;
    bool answered = false;
    std::vector<uint16_t> graphics;
    std::vector<uint16_t> hues;
    std::string prompt;
    std::array<std::string, kMaxEntries> names;
    GumpRect strip { 40, 47, 257, 91 };
    CInputControl* nameBox = nullptr;
    CButtonGump* leftButton = nullptr;
    CButtonGump* rightButton = nullptr;

private:
    // The picture of an entry (remapped), its width for sliding and hovering.
    int EntryWidth(int index) const;
};

class CStringPickerGump final : public CGump {
public:
    static constexpr int kWidth = 400;

    CStringPickerGump(std::string_view prompt, uint32_t serial, uint16_t menuId, int count,
        std::span<const uint16_t> graphics, std::span<const std::string> texts);
    // A picker closed without an answer (closing all windows, leaving the world) cancels.
    ~CStringPickerGump() override;

    void CancelStringPicker();
    void AcceptStringPicker();
    // The 1-based index of the first switch that is on, 0 when none.
    int ChosenIndex() const;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseTick() override;
    void OnChildChanged(CGump* child) override;

    int32_t dragging = 0;
    int32_t held = 0;
    uint32_t pressTick = 0;
    int32_t clickState = 0;
    std::array<uint16_t, 256> graphics {};
    uint32_t dialogSerial = 0;
    uint16_t menuId = 0;
    bool answered = false;
    std::vector<CGump*> toggles;

private:
    void Answer(int index);
};

// Sends the picker answer (0x7D).
void SendItemListMenuResponse(uint32_t serial, uint16_t menuId, uint16_t index, uint16_t graphic, uint16_t hue);
