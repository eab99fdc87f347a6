#pragma once
// The least of the gump framework that the session uses before the framework is built: the gump
// base with its key entry and kind predicates, the top-level gump list, the keyboard focus, the
// cursor kind, the target callback and the macro loader. The framework replaces this file with
// the same names.

#include <cstdint>

class CWorldObject;

class CGump {
public:
    CGump();
    virtual ~CGump();
    CGump(const CGump&) = delete;
    CGump& operator=(const CGump&) = delete;

    // Key codes (8, 9, 13, 27, 0xE000 + virtual key) and characters.
    virtual void OnKey(int code) { (void)code; }
    virtual bool IsStatusGump() const { return false; }
    virtual bool IsPaperdollGump() const { return false; }
    virtual bool IsOptionsGump() const { return false; }
    virtual bool IsInputControl() const { return false; }
    virtual bool IsUnicodeInputControl() const { return false; }
    // A child tells its window that its value changed.
    virtual void OnChildChanged(CGump* child) { (void)child; }
    // The per-frame work of a top-level gump (timers, animation); it may delete the gump.
    virtual void OnFrame() { }
    // Null parent: links the gump at the front of the top-level list. The flag is not used.
    void AddToParent(CGump* parent, int flag);
    // Moves the gump to the front of its siblings.
    void BringToFront(int flag);

    // The world object the gump shows, or null.
    CWorldObject* ownerObject = nullptr;
    // Where the pointer holds the gump, relative to its corner.
    int grabX = 0;
    int grabY = 0;

    uint32_t m_guard;
    CGump* next = nullptr; // the next top-level gump
    CGump* firstChild = nullptr;
    CGump* parent = nullptr;
};

// The front of the top-level gump list, walked with each gump's next link.
CGump* TopLevelGumpList();
// The first top-level gump bound to the object, or null.
CGump* FindGumpForObject(const CWorldObject* object);

// The gump that has captured the mouse, or null.
void SetMouseCapture(CGump* gump);
CGump* GetMouseCapture();

// The gump of the item being dragged with the pointer; deleting it cancels the drag.
class CDragGump : public CGump {
public:
    CDragGump(int graphic, uint16_t hue, int amount);
    ~CDragGump() override;
    int graphic;
    uint16_t hue;
    int amount;
};
// The one drag gump, or null.
CDragGump* GetDragGump();

// The gump that holds the keyboard focus, or null.
CGump* KeyboardFocusGump();
void SetKeyboardFocus(CGump* gump);
void ReleaseKeyboardFocus();

// 17 the normal cursor, 19 the target cursor.
constexpr int kCursorNormal = 17;
constexpr int kCursorTarget = 19;
void SetCursorKind(int kind);
int GetCursorKind();

// The one callback the world view calls when a target is chosen in target mode.
using TargetCallbackFunction = void (*)(CWorldObject* object);
TargetCallbackFunction& TargetCallback();

// Reads the key names and macros files again; the macro engine is not on this branch yet.
void LoadMacros();
