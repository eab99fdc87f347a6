/*
 * Shows a trade with a partner and passes the player's wishes to the server. The constructor links
 * the window to the partner, paints the art and both names once into the frame, then adds the
 * offer areas and switches as children. A click on the player's switch arrives in OnChildChanged,
 * which sends the request and puts the switch back; SetAcceptance later sets both switches. Either
 * area can be null or already gone, so they are checked before use.
 */
#include "gumps/character/trade_gump.h"

#include <algorithm>

#include "app/session.h"
#include "gump/mouse_input.h"
#include "gump/toggle_control.h"
#include "gumps/character/container_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kNameFont = 1;
constexpr int kNameHue = 902;
constexpr size_t kNameLength = 30;

constexpr int kSwitchOffArt = 2151;
constexpr int kSwitchOnArt = 2153;

CToggleControl* MakeSwitch(CGump* window, int x, int y)
{
    // A disabled switch (the partner's) shows the same off and on arts: it is the player's view of
    // the partner's acceptance, which only the server changes.
    auto* toggle = new CToggleControl(
        x, y, kSwitchOffArt, kSwitchOnArt, kNameFont, kNameHue, "", false, kSwitchOffArt, kSwitchOnArt);
    toggle->hoverOffArt = 2152;
    toggle->hoverOnArt = 2154;
    toggle->AddToParent(window);
    return toggle;
}

} // namespace

CTradeGump::CTradeGump(CMobile* partner, uint32_t myContainer, uint32_t partnerContainer, std::string name)
    : CGump(0, 0, nullptr, partner, 1, 0, 0)
{
    debugName = "trade gump";
    artId = kArt;
    myContainerSerial = myContainer;
    partnerContainerSerial = partnerContainer;
    partnerName = std::move(name);
    // Text after an embedded null would otherwise be measured and drawn too; the cut comes before
    // the length limit, so only the real name counts towards the 30.
    if (const size_t end = partnerName.find('\0'); end != std::string::npos)
        partnerName.resize(end);
    if (partnerName.size() > kNameLength)
        partnerName.resize(kNameLength);
    ownerSerial = partner ? partner->GetSerial() : 0;
    if (partner)
        partner->m_tradeGump = this;
    int w = 0, h = 0;
    GetGumpArtSize(kArt, w, h);
    // Keeps the frame at least one pixel in size when the art reports 0.
    width = std::max(w, 1);
    height = std::max(h, 1);
    rowPitch = width;
    GumpImage* frame = AllocateFrame(0, width, height);
    const platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, kArt, 0, 0, view);
    const GumpRect all { 0, 0, width, height };
    const std::string& me = GetSession().characterName;
    int tw = 0, th = 0, baseline = 0;
    MeasureAsciiText(kNameFont, me, tw, th, baseline);
    DrawAsciiText(84, 40 + baseline, kNameFont, kNameHue, me, view, all);
    MeasureAsciiText(kNameFont, partnerName, tw, th, baseline);
    // Right-aligned to end at x = 260: a name 50 pixels wide starts at 210. The player's own name
    // is left-aligned at 84 instead.
    DrawAsciiText(260 - tw, 170 + baseline, kNameFont, kNameHue, partnerName, view, all);

    myArea = MakeArea(myContainer, 46, 88, true);
    partnerArea = MakeArea(partnerContainer, 192, 71, false);
    mySwitch = MakeSwitch(this, 52, 29);
    partnerSwitch = MakeSwitch(this, 266, 160);
    partnerSwitch->disabled = true;
    // The switch was made enabled, so it is painted again after the flag changes.
    partnerSwitch->Redraw();
}

CTradeGump::~CTradeGump()
{
    // The offer containers forget their areas before the areas go with the window.
    for (CContainerGump* area : { myArea, partnerArea }) {
        // An area may be null because MakeArea refused its serial, or may have been deleted before
        // the window.
        if (!area || !IsValidGump(area))
            continue;
        area->tradeWindow = nullptr;
        // Cleared only while it still points to this area, so that another gump since opened for
        // the container keeps its link.
        if (CContainerItem* container = area->Container(); container && container->m_openGump == area)
            container->m_openGump = nullptr;
    }
}

CContainerGump* CTradeGump::MakeArea(uint32_t serial, int ax, int ay, bool own)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    auto* container = dynamic_cast<CContainerItem*>(object);
    // The cast gives null for an unknown serial as well as for a non-container, so object is not
    // null when IsMobile is called. Mobiles are refused even if they are containers.
    if (!container || object->IsMobile())
        return nullptr;
    int w = 0, h = 0;
    GetGumpArtSize(kOfferArt, w, h);
    auto* area = new CContainerGump(ax, ay, this, container, 1, std::max(w, 1), std::max(h, 1), kOfferArt, true);
    area->tradeWindow = this;
    area->ownOfferArea = own;
    area->AddToParent(this);
    return area;
}

bool CTradeGump::ShowsContainer(uint32_t serial) const
{
    // Compares the serials given at construction, so it can match even where no area was made.
    // Serial 0 is excluded because an unset container serial is also 0.
    return serial != 0 && (serial == myContainerSerial || serial == partnerContainerSerial);
}

void CTradeGump::SetAcceptance(bool mine, bool partners)
{
    if (mySwitch && IsValidGump(mySwitch))
        mySwitch->SetOn(mine);
    if (partnerSwitch && IsValidGump(partnerSwitch))
        partnerSwitch->SetOn(partners);
}

void CTradeGump::SendAction(uint8_t action, uint32_t value1, uint32_t value2)
{
    uint8_t buffer[32];
    // Every action names the trade by the player's own offer container; nothing is sent when the
    // message cannot be built.
    if (BuildSecureTradeMessage(buffer, action, myContainerSerial, value1, value2))
        SendGameMessage(buffer);
}

void CTradeGump::SendCancel() { SendAction(1, 0, 0); }

bool CTradeGump::ContainsPoint(int px, int py) { return CGump::ContainsPoint(px, py); }

void CTradeGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    dragging = 1;
    pressX = px;
    pressY = py;
}

void CTradeGump::OnLeftButtonUp(int, int) { dragging = 0; }

void CTradeGump::HandleCapturedMouseMove(int px, int py)
{
    // Moves by the distance from the press point, which is not updated here: pressed at (10, 10)
    // and now at (14, 9) means 4 right and 1 up.
    if (dragging && (px != pressX || py != pressY))
        MoveBy(px - pressX, py - pressY, true);
}

void CTradeGump::OnRightButtonUp(int, int)
{
    // Comes first because the window may be deleted below and must not remain the capture target.
    ReleaseMouseCaptureOf(this);
    if (myArea && IsValidGump(myArea)) {
        // The server ends the trade for both traders; the window stays until it does.
        SendCancel();
        return;
    }
    // Without the player's offer area no cancel is sent and the window just closes; no member may
    // be used after this.
    delete this;
}

void CTradeGump::OnChildChanged(CGump* child)
{
    if (child != mySwitch || !mySwitch || !IsValidGump(mySwitch))
        return;
    if (!CanSendGameMessages() || !myArea || !IsValidGump(myArea) || !myArea->Container())
        return;
    // The switch has already flipped by now, so this is the state the player asks for: a click on
    // an off switch sends 1, and the switch then shows off again until SetAcceptance.
    const bool nowOn = mySwitch->IsOn();
    SendAction(2, nowOn ? 1 : 0, 0);
    // The switch shows the server's state, which comes back as action 2.
    mySwitch->SetOn(!nowOn);
}
