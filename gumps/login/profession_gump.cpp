/*
 * Shows the profession step of character creation as buttons built from the profession list, and
 * turns the player's choice into stats, skills and a profession number. One window serves each
 * level: the old buttons go through DeleteButtons, then ShowRecord builds the next level or fills
 * the sliders. Buttons report through OnProfessionChosen, while the choice fields and the skill
 * list report numeric ids to OnValueChanged. Both paths end by copying the sliders and
 * skillNumbers into the shared creation values and redrawing. OnSkillsChosen checks the skills
 * before it shows the creation gump.
 */
#include "gumps/login/profession_gump.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/wide_chars.h"
#include "data/cliloc.h"
#include "data/language.h"
#include "data/skill_names.h"
#include "data/string_table.h"
#include "gump/control_drawing.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/slider_gump.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/creation_values.h"
#include "gumps/login/login_controls.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/start_map_gump.h"
#include "platform/message_box.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

// Changed through the reference CustomTemplateMode returns. ShowRecord clears it and
// OnProfessionChosen sets it for the template button, so a value set before a ShowRecord call is
// lost.
bool g_customTemplate = false;

constexpr const char* kUniqueSkills = "You must have three unique skills chosen!";
constexpr const char* kClickHere = "Click here";

// The text is copied out because the CWideString holding it ends with this function. A null buffer
// gives an empty string.
std::u16string ClilocText(uint32_t number)
{
    CWideString text;
    GetClilocString(text, number);
    const char16_t* buffer = text.GetBuffer();
    return buffer ? std::u16string(buffer) : std::u16string();
}

// The label is entry 0 of the table. A missing table, entry or buffer gives an empty label, and
// the button still gets its frame and art.
std::u16string CustomTemplateLabel()
{
    if (const CStringTable* table = LoadStringTable("professn", GetLanguageCode(), "", false, false, false))
        if (const CWideString* text = table->GetString(0); text && text->GetBuffer())
            return std::u16string(text->GetBuffer());
    return std::u16string();
}

void ShowSlider(CSliderGump* slider, bool shown)
{
    slider->visible = shown;
    slider->PlaceThumbForValue(slider->value);
}

// Builds a slider that stays hidden until ShowSlider. Ids 1 to 3 are the stats and 4 to 6 the
// skills. The range is set before the thumb is placed for the first value.
CSliderGump* MakeSlider(
    CGump* parent, CLinkedSliderGroup& group, int id, int minimum, int maximum, int value, int x, int y)
{
    auto* slider = new CSliderGump();
    slider->minimum = minimum;
    slider->maximum = maximum;
    group.Add(slider, id);
    slider->MoveTo(x, y, false);
    slider->visible = false;
    slider->AddToParent(parent, 0);
    slider->PlaceThumbForValue(value);
    return slider;
}

} // namespace

bool& CustomTemplateMode() { return g_customTemplate; }

// ---- CProfessionButton ----------------------------------------------------------------------------------

CProfessionButton::CProfessionButton(CProfessionGump* ownerGump, const ProfessionRecord* shown, int bx, int by)
    : CGump(bx, by, nullptr, nullptr, 1, 195, 60)
    , owner(ownerGump)
    , record(shown)
{
    debugName = "profession button";
    // Render draws into frame 0, so the frame is allocated first.
    AllocateFrame(0, 195, 60);
    Render();
}

// Takes the button out of the owner's list so the list keeps no pointer to a deleted gump.
// DeleteButtons nulls the owner beforehand, which skips this step.
CProfessionButton::~CProfessionButton()
{
    if (owner && IsValidGump(owner)) {
        auto& list = owner->buttons;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void CProfessionButton::Render()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    const platform::SurfaceView view = image->View();
    DrawGumpArtFrameRect(10, 13, 175, 34, 3000, view, true);
    // A record's pressed picture is the art number after its normal one: gumpArt 100 shows 101
    // while held. The template button has its own pair, two numbers apart.
    const int art = record ? (pressed ? record->gumpArt + 1 : record->gumpArt) : (pressed ? 5506 : 5504);
    ::DrawGumpArt(SpanCopyNonZero, art, 130, 0, view);
    std::u16string label;
    if (record) {
        // The lookup goes by number, so when several records share one, the first in the list
        // supplies the name.
        if (const ProfessionRecord* named = FindProfessionByNumber(record->profession))
            label = ClilocText(static_cast<uint32_t>(named->nameCliloc));
    } else {
        label = CustomTemplateLabel();
    }
    PushUnicodeTextStyle(18);
    DrawWrappedUnicodeText(view, 145, label, 17, 20, 0x8000, view.Clip(), false);
    PopUnicodeTextStyle();
}

// The whole rectangle takes clicks, whatever is drawn there. The right and bottom edges lie
// outside: at width 195, x 194 hits and 195 does not.
bool CProfessionButton::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CProfessionButton::OnLeftButtonDown(int, int)
{
    pressed = true;
    Render();
}

void CProfessionButton::OnLeftButtonUp(int, int)
{
    // Resetting the state, releasing the capture and redrawing all come before the owner is told,
    // because no member may be touched once that call has returned.
    pressed = false;
    ReleaseMouseCaptureOf(this);
    Render();
    if (owner && IsValidGump(owner))
        owner->OnProfessionChosen(this); // may delete this button
}

CWideString& CProfessionButton::GetToolTipString(CWideString& out, int, int)
{
    // The template button has a fixed text. A record uses its description number, and 0 clears the
    // output instead of looking anything up.
    uint32_t cliloc = 1061226;
    if (record) {
        const ProfessionRecord* named = FindProfessionByNumber(record->profession);
        cliloc = named ? static_cast<uint32_t>(named->descCliloc) : 0;
    }
    if (cliloc)
        GetClilocString(out, cliloc);
    else
        out = CWideString();
    return out;
}

// ---- CSkillChoiceField ----------------------------------------------------------------------------------

CSkillChoiceField::CSkillChoiceField(int fx, int fy, CValueListener* target, int32_t fieldId)
    : CFramedInputControl(fx, fy, 175, 25, 0, 30, 1, 902, true, false, false)
    , listener(target)
    , id(fieldId)
{
    // The player never types here: the gump sets the text after a pick, and a click only asks for
    // the skill list.
    readOnly = true;
    hoverHue = 696;
    selectedHue = 35;
    SetText(kClickHere);
    visible = false;
    Render();
}

void CSkillChoiceField::OnLeftButtonUp(int, int)
{
    // The listener receives 7, 8 or 9, which OnValueChanged turns into field 0, 1 or 2.
    ReleaseMouseCaptureOf(this);
    if (listener)
        listener->OnValueChanged(id);
}

// ---- CProfessionScrollChoiceGump ------------------------------------------------------------------------

CProfessionScrollChoiceGump::CProfessionScrollChoiceGump(
    CGump* ownerGump, int lx, int ly, CValueListener* target, int32_t id)
    : CScrollChoiceGump(ownerGump, 3000, lx, ly, 200, 215, nullptr, false, false)
    , listener(target)
    , listenerId(id)
{
    debugName = "scrollchoice gump";
    // The gump keeps a single list and shows it again for each field, so a right click hides it in
    // OnRightButtonUp.
    closeOnRightClick = false;
}

void CProfessionScrollChoiceGump::Draw(const GumpRect& clip)
{
    if (visible)
        CScrollChoiceGump::Draw(clip);
}

// Dismissing the list leaves chosen alone and does not call the listener, so the field keeps the
// skill it had.
void CProfessionScrollChoiceGump::OnRightButtonUp(int, int)
{
    if (!hideOnRightClick)
        return;
    ReleaseMouseCaptureOf(this);
    visible = false;
}

void CProfessionScrollChoiceGump::PickAt(int px, int py)
{
    if (!textRect.Contains(px, py))
        return;
    const int row = EntryAtY(py, RowHeight());
    // A row outside the entries is ignored and the list stays open.
    if (row < 0 || row >= count)
        return;
    visible = false;
    // This must be stored before the listener runs, since OnValueChanged reads it to find the
    // picked entry.
    chosen = row;
    if (listener)
        listener->OnValueChanged(listenerId);
}

// ---- CProfessionGump ------------------------------------------------------------------------------------

CProfessionGump::CProfessionGump()
    : CGump(0, 0, nullptr, nullptr, 1, 640, 480)
    , statGroup(kStatGroupId, 80, 80, this)
    , skillGroup(kSkillGroupId, 100, 100, this)
{
    LoginFlowGumps().profession = this;
    AddLoginScreenButtons(this);
    AllocateFrame(0, 640, 480);

    const std::u16string title = ClilocText(3000326);
    // One extra zero leaves room for a terminator. The string is then cut at the first null so the
    // label gets no padding.
    std::string narrow(title.size() + 1, '\0');
    NarrowCopyAscii(narrow.data(), title.c_str());
    narrow.resize(std::char_traits<char>::length(narrow.c_str()));
    AddLabel(this, narrow, 155, 124, 400, 30, 2, 847);

    LoadProfessions();
    // The sliders don't exist yet, but showingProfession is still false, so Redraw stops after the
    // background.
    Redraw();

    // The starting values add up to the numbers given to the two groups: 60 + 10 + 10 = 80 for
    // stats and 50 + 50 + 0 = 100 for skills.
    const std::array<int, 3> statValues = { 60, 10, 10 };
    const std::array<int, 3> skillValues = { 50, 50, 0 };
    for (int i = 0; i < 3; ++i) {
        statSliders[static_cast<size_t>(i)]
            = MakeSlider(this, statGroup, 1 + i, 10, 60, statValues[static_cast<size_t>(i)], 160, 191 + 80 * i);
        skillSliders[static_cast<size_t>(i)]
            = MakeSlider(this, skillGroup, 4 + i, 0, 50, skillValues[static_cast<size_t>(i)], 340, 201 + 80 * i);
    }
    for (int i = 0; i < 3; ++i) {
        // Each field sits 30 pixels above the slider of its row and takes the ids after the
        // sliders, 7 to 9.
        auto* field = new CSkillChoiceField(340, 171 + 80 * i, this, 7 + i);
        field->AddToParent(this, 0);
        choiceFields[static_cast<size_t>(i)] = field;
    }

    skillList = new CProfessionScrollChoiceGump(this, 320, 168, this, kSkillListId);
    skillList->visible = false;
    skillList->AddToParent(this, 0);
    const SkillNameTable& skills = GetSkillNames();
    for (int i = 0; i < skills.count && i < kMaxSkills; ++i) {
        // The entry id is the skill number, not the row, because the rows follow the table's order
        // and leave out skills that aren't offered.
        const int skill = skills.order[i];
        if (skill < kMaxSkills && IsSkillOfferedAtCreation(skill))
            skillList->AddEntry(skill, std::string_view(skills.names[skill]));
    }

    AddPushButton(this, 610, 435, 5540, 5542, 5541, 0, GumpAction(&CProfessionGump::OnSkillsChosen));
    AddPushButton(this, 586, 435, 5537, 5539, 5538, 0, GumpAction(&CProfessionGump::OnBack));

    // ShowRecord uses the sliders, fields and list without null checks, so all of them must exist
    // by now. With current still null it builds the top level.
    ShowRecord(current);
    skillNumbers = {};
    GetCharacterCreationChoices().skills = {};
}

CProfessionGump::~CProfessionGump()
{
    // The shared pointer is cleared only if it still names this gump, so a newer one that has
    // registered itself stays registered.
    if (LoginFlowGumps().profession == this)
        LoginFlowGumps().profession = nullptr;
}

// The member list is emptied and each owner nulled before deleting, so the button destructor does
// not search or change the list during the loop.
void CProfessionGump::DeleteButtons()
{
    const std::vector<CProfessionButton*> list = buttons;
    buttons.clear();
    for (CProfessionButton* button : list) {
        button->owner = nullptr;
        if (IsValidGump(button))
            delete button;
    }
}

void CProfessionGump::Redraw()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    const platform::SurfaceView view = image->View();
    DrawGumpArtFrameRect(100, 80, 470, 372, 2600, view, false);
    ::DrawGumpArt(SpanCopyNonZero, 1419, 213, 57, view);
    ::DrawGumpArt(SpanCopyNonZero, 1417, 290, 44, view);
    ::DrawGumpArt(SpanCopyNonZero, 5546, 299, 53, view);
    // Button levels need only the background; the names and numbers belong to the sliders.
    if (!showingProfession)
        return;
    static constexpr const char* kStatNames[3] = { "Strength", "Dexterity", "Intelligence" };
    for (int i = 0; i < 3; ++i) {
        const size_t k = static_cast<size_t>(i);
        DrawAsciiText(160, 181 + 80 * i, 1, 1, kStatNames[k], view, view.Clip());
        DrawAsciiText(
            285, 181 + 80 * i, 1, 1, std::to_string(statSliders[k] ? statSliders[k]->value : 0), view, view.Clip());
        // The skill value is clipped at x 530 at the latest, so a wide number is shortened there.
        platform::SurfaceRect cut = view.Clip();
        cut.right = std::min(cut.right, 530);
        DrawAsciiTextEllipsis(
            495, 211 + 80 * i, 1, 1, std::to_string(skillSliders[k] ? skillSliders[k]->value : 0), view, cut);
    }
}

// Hides all controls first, then shows what the record needs: null gives the top level, a
// profession fills the sliders, a category lists its children. Buttons are only added here, so
// callers run DeleteButtons first.
void CProfessionGump::ShowRecord(const ProfessionRecord* record)
{
    for (CSliderGump* s : statSliders)
        s->visible = false;
    for (CSliderGump* s : skillSliders)
        s->visible = false;
    for (CSkillChoiceField* f : choiceFields)
        f->visible = false;
    skillList->visible = false;
    showingProfession = false;
    CustomTemplateMode() = false;

    if (!record) {
        int index = 0;
        for (const ProfessionRecord& r : GetProfessions())
            if (r.topLevel)
                AddProfessionButton(&r, index++);
        // The template button takes the slot after the last top-level record: with five records it
        // gets index 5.
        AddProfessionButton(nullptr, index);
    } else if (!record->category) {
        for (CSliderGump* s : statSliders)
            ShowSlider(s, true);
        for (CSliderGump* s : skillSliders)
            ShowSlider(s, true);
        showingProfession = true;
        statSliders[0]->PlaceThumbForValue(record->strength);
        statSliders[1]->PlaceThumbForValue(record->dexterity);
        statSliders[2]->PlaceThumbForValue(record->intelligence);
        for (size_t i = 0; i < 3; ++i) {
            // A record may list fewer than three skills; the rows left over get value 0 and number
            // 0. Entries after the third are not used.
            const bool has = i < record->skills.size();
            skillSliders[i]->PlaceThumbForValue(has ? record->skills[i].value : 0);
            skillNumbers[i] = has ? record->skills[i].skill : 0;
        }
        profession = record->profession;
    } else {
        std::vector<const ProfessionRecord*> children;
        // All names are resolved before any button is made. One unknown name empties the list, so
        // the player sees the message and no partial category.
        for (const std::string& name : record->children) {
            const ProfessionRecord* child = FindProfession(name);
            if (!child) {
                // Parsed names are at most 127 characters, so the whole message fits.
                char text[512];
                std::snprintf(text, sizeof text,
                    "Couldn't find Profession %s in profession.txt.  Please insure that VH is fully installed on "
                    "your computer.",
                    name.c_str());
                platform::ShowPlainMessageBox(text, "Profession Gump");
                children.clear();
                break;
            }
            children.push_back(child);
        }
        for (size_t i = 0; i < children.size(); ++i)
            AddProfessionButton(children[i], static_cast<int>(i));
    }
    Redraw();
}

void CProfessionGump::AddProfessionButton(const ProfessionRecord* record, int index)
{
    // Two columns, filled left to right: index 0 lands at 135, 155 and index 3 at 330, 225.
    auto* button = new CProfessionButton(this, record, index % 2 == 0 ? 135 : 330, 155 + 70 * (index / 2));
    buttons.push_back(button);
    button->AddToParent(this, 0);
}

void CProfessionGump::OnProfessionChosen(CProfessionButton* button)
{
    // Read first because DeleteButtons below deletes the button. The record itself lives in the
    // profession list and stays valid.
    const ProfessionRecord* record = button->record;
    if (!record) {
        CustomTemplateMode() = true;
        DeleteButtons();
        for (CSliderGump* s : statSliders)
            ShowSlider(s, true);
        for (CSliderGump* s : skillSliders)
            ShowSlider(s, true);
        for (CSkillChoiceField* f : choiceFields) {
            f->visible = true;
            f->SetText(kClickHere);
            f->Render();
        }
        showingProfession = true;
        // Forgets the skills of a profession viewed earlier, so they match the fields, which have
        // just been reset to their prompt.
        skillNumbers = {};
        profession = 0;
    } else {
        DeleteButtons();
        ShowRecord(record);
        previous = current;
        current = record;
        // For a profession, ShowRecord has already filled the sliders and skillNumbers that this
        // call checks and copies.
        OnSkillsChosen();
    }
    CopyCreationValues();
    Redraw();
}

void CProfessionGump::OnLeftButtonDown(int px, int py)
{
    // The click area takes its size from the art. A hit is passed on as id 0, which means one
    // level up.
    const ArtSize up = GumpArtSize(5545);
    if (px > 231 && py > 51 && px < 231 + up.width && py < 51 + up.height)
        OnValueChanged(0);
}

void CProfessionGump::OnLeftButtonUp(int, int) { ReleaseMouseCaptureOf(this); }

void CProfessionGump::OnValueChanged(int32_t id)
{
    // Ids not listed here, such as those of the sliders, change no state in the switch but still
    // reach the copy and redraw below.
    switch (id) {
    case 0:
        // At the top level current is already null, so the same level is built again.
        current = current ? current->parent : nullptr;
        DeleteButtons();
        ShowRecord(current);
        break;
    case 7:
    case 8:
    case 9:
        // Remembers which field asked, as one list serves all three: id 8 stores 1, and the pick
        // then goes to the second field.
        activeChoice_ = id - 7;
        skillList->visible = true;
        skillList->BringToFront(0);
        break;
    case kSkillListId:
        if (skillList->chosen >= 0 && skillList->chosen < skillList->count) {
            const ChoiceEntry& entry = skillList->Entry(skillList->chosen);
            const size_t k = static_cast<size_t>(std::clamp(activeChoice_, 0, 2));
            skillNumbers[k] = entry.id;
            choiceFields[k]->SetText(entry.text);
            choiceFields[k]->Render();
        }
        break;
    default:
        break;
    }
    CopyCreationValues();
    Redraw();
}

// Skills are stored as number and value pairs, so the second skill fills indexes 2 and 3. Stats
// below 10 are raised to 10, and everything is narrowed to a byte.
void CProfessionGump::CopyCreationValues() const
{
    CharacterCreationChoices& choices = GetCharacterCreationChoices();
    for (size_t i = 0; i < 3; ++i) {
        choices.skills[2 * i] = static_cast<uint8_t>(skillNumbers[i]);
        choices.skills[2 * i + 1] = static_cast<uint8_t>(skillSliders[i]->value);
        choices.stats[i] = static_cast<uint8_t>(std::max(statSliders[i]->value, 10));
    }
    choices.profession = static_cast<uint8_t>(profession);
}

void CProfessionGump::OnSkillsChosen()
{
    // Fields without a pick still hold 0, so two untouched fields count as equal: 25, 0, 0 is
    // refused, while 25, 40, 1 passes.
    if (skillNumbers[0] == skillNumbers[1] || skillNumbers[0] == skillNumbers[2]
        || skillNumbers[1] == skillNumbers[2]) {
        visible = false;
        ShowMessageBox(kUniqueSkills, this);
        return;
    }
    // An existing creation gump is shown again rather than replaced. This gump is hidden, not
    // deleted, so its choices remain.
    if (CCharCreationGump* creation = CharCreationGumpGlobal()) {
        creation->visible = true;
    } else {
        auto* made = new CCharCreationGump();
        made->AddToParent(nullptr, 0);
    }
    visible = false;
    CopyCreationValues();
}

void CProfessionGump::OnBack()
{
    // Inside the custom template Back is one step up: the choice of professions, in this window.
    if (CustomTemplateMode()) {
        // ShowRecord clears the template flag, so a second Back takes the path below and leaves
        // the gump.
        current = nullptr;
        previous = nullptr;
        DeleteButtons();
        ShowRecord(nullptr);
        return;
    }
    CLoginGump* selection = LoginGumpGlobal();
    if (selection && selection->GetCharacterCount() > 0)
        selection->visible = true;
    else
        Relogin(this);
    // Must stay last: Relogin is still handed this gump, and no member may be used afterwards.
    delete this;
}
