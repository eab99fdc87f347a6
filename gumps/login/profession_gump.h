#pragma once
// The first step of character creation: a tree of professions read from prof.txt, or the custom
// template whose three stats and three skills the player sets with linked sliders and skill lists.
// The choice goes into the character-creation values the create request carries.

#include <array>
#include <cstdint>
#include <vector>

#include "gump/button_gump.h"
#include "gump/choice_gumps.h"
#include "gump/gump.h"
#include "gump/input_control.h"
#include "gumps/login/linked_slider_group.h"
#include "gumps/login/professions.h"

class CSliderGump;
class CProfessionGump;

// Set while the custom template is chosen (the creation gump's Back and the start map read it).
bool& CustomTemplateMode();

class CProfessionButton final : public CGump {
public:
    CProfessionButton(CProfessionGump* owner, const ProfessionRecord* record, int x, int y);
    ~CProfessionButton() override;
    void Render();
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseMove(int, int) override { }
    void OnMouseLeave() override { }
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsClosable() const override { return false; }

    CProfessionGump* owner;
    const ProfessionRecord* record; // null: the custom template
    bool pressed = false;
};

// A read-only framed field that tells its listener its id when clicked.
class CSkillChoiceField final : public CFramedInputControl {
public:
    CSkillChoiceField(int x, int y, CValueListener* listener, int32_t id);
    void OnLeftButtonUp(int px, int py) override;
    CValueListener* listener;
    int32_t id;
};

// The skill list of the custom template: a pick hides it and tells the listener.
class CProfessionScrollChoiceGump final : public CScrollChoiceGump {
public:
    CProfessionScrollChoiceGump(CGump* owner, int x, int y, CValueListener* listener, int32_t id);
    void Draw(const GumpRect& clip) override;
    void OnRightButtonUp(int px, int py) override;
    void PickAt(int px, int py) override;
    CValueListener* listener;
    int32_t listenerId;
    int32_t chosen = -1;
    bool hideOnRightClick = true;
};

class CProfessionGump final : public CGump, public CValueListener {
public:
    static constexpr int kStatGroupId = 11;
    static constexpr int kSkillGroupId = 12;
    static constexpr int kSkillListId = 10;

    CProfessionGump();
    ~CProfessionGump() override;

    void ShowRecord(const ProfessionRecord* record);
    void AddProfessionButton(const ProfessionRecord* record, int index);
    void OnProfessionChosen(CProfessionButton* button);
    void Redraw();
    void OnSkillsChosen();
    // Back: in the custom template, the top level again; otherwise the character selection again
    // when it lists a character, else a new account login.
    void OnBack();
    // Writes the stats, skills and profession into the character-creation values.
    void CopyCreationValues() const;

    bool ContainsPoint(int, int) override { return true; }
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    bool IsClosable() const override { return false; }
    void OnValueChanged(int32_t id) override;

    CProfessionScrollChoiceGump* skillList = nullptr;
    std::array<CSkillChoiceField*, 3> choiceFields {};
    CLinkedSliderGroup statGroup;
    std::array<CSliderGump*, 3> statSliders {};
    CLinkedSliderGroup skillGroup;
    std::array<CSliderGump*, 3> skillSliders {};
    std::array<int32_t, 3> skillNumbers {};
    int32_t profession = 0;
    const ProfessionRecord* current = nullptr;
    const ProfessionRecord* previous = nullptr;
    std::vector<CProfessionButton*> buttons;
    bool showingProfession = false;

private:
    void DeleteButtons();
    int32_t activeChoice_ = 0;
};
