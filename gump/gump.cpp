#include "gump/gump.h"

#include "app/utilities.h"

namespace {
CGump* g_topLevel = nullptr;
CGump* g_focus = nullptr;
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

CGump* KeyboardFocusGump() { return g_focus; }
void SetKeyboardFocus(CGump* gump) { g_focus = gump; }
void ReleaseKeyboardFocus() { g_focus = nullptr; }

void SetCursorKind(int kind) { g_cursorKind = kind; }
int GetCursorKind() { return g_cursorKind; }

TargetCallbackFunction& TargetCallback() { return g_targetCallback; }

void LoadMacros() { }
