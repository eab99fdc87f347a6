#include "gump/gump.h"

#include "app/utilities.h"

namespace {
CGump* g_topLevel = nullptr;
CGump* g_focus = nullptr;
CGump* g_capture = nullptr;
CDragGump* g_drag = nullptr;
int g_cursorKind = kCursorNormal;
TargetCallbackFunction g_targetCallback = nullptr;
} // namespace

CGump::CGump()
    : m_guard(kLivenessGuard)
{
    RegisterLiveObject(this);
}

CGump::~CGump()
{
    // Children first, then out of every list and global that points here.
    while (firstChild) {
        CGump* child = firstChild;
        firstChild = child->next;
        child->parent = nullptr;
        delete child;
    }
    CGump** link = parent ? &parent->firstChild : &g_topLevel;
    for (; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    if (g_focus == this)
        g_focus = nullptr;
    if (g_capture == this)
        g_capture = nullptr;
    UnregisterLiveObject(this);
    m_guard = 0;
}

void CGump::AddToParent(CGump* newParent, int /*flag*/)
{
    parent = newParent;
    CGump*& head = newParent ? newParent->firstChild : g_topLevel;
    next = head;
    head = this;
}

CGump* TopLevelGumpList() { return g_topLevel; }

void CGump::BringToFront(int /*flag*/)
{
    CGump** link = parent ? &parent->firstChild : &g_topLevel;
    CGump** head = link;
    for (; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            next = *head;
            *head = this;
            return;
        }
    }
}

CGump* FindGumpForObject(const CWorldObject* object)
{
    if (!object)
        return nullptr;
    for (CGump* gump = g_topLevel; gump; gump = gump->next)
        if (gump->ownerObject == object)
            return gump;
    return nullptr;
}

void SetMouseCapture(CGump* gump) { g_capture = gump; }
CGump* GetMouseCapture() { return g_capture; }

CDragGump::CDragGump(int graphicId, uint16_t hueValue, int amountValue)
    : graphic(graphicId)
    , hue(hueValue)
    , amount(amountValue)
{
    // One drag at a time: a new drag replaces the old gump.
    delete g_drag;
    g_drag = this;
    AddToParent(nullptr, 0);
}

CDragGump::~CDragGump()
{
    if (g_drag == this)
        g_drag = nullptr;
}

CDragGump* GetDragGump() { return g_drag; }

CGump* KeyboardFocusGump() { return g_focus; }
void SetKeyboardFocus(CGump* gump) { g_focus = gump; }
void ReleaseKeyboardFocus() { g_focus = nullptr; }

void SetCursorKind(int kind) { g_cursorKind = kind; }
int GetCursorKind() { return g_cursorKind; }

TargetCallbackFunction& TargetCallback() { return g_targetCallback; }

void LoadMacros() { }
