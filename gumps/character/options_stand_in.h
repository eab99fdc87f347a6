#pragma once
// The least of the options window that the main window calls before that window is built: the
// options window with its key field (which records the last key pressed). The character windows
// replace this file with the same names.

#include <cstdint>

#include "gump/gump.h"

// The options window; its key field tells it when a key was recorded.
class COptionsGump final : public CGump {
public:
    bool IsOptionsGump() const override { return true; }
    void OnChildChanged(CGump* child) override
    {
        lastChanged = child;
        ++changeCount;
    }

    CGump* lastChanged = nullptr;
    int changeCount = 0;
};

// The key field of the options window (the macro page's key input).
class CKeyInputControl final : public CGump {
public:
    uint32_t lastKey = 0;
    intptr_t lastKeyFlags = 0;
};

// True when the gump is the options window's key field.
bool IsOptionsKeyField(const CGump* gump);

// The hue picker a colour row opened has closed with a hue number, or -1 when it was cancelled.
void OnOptionHuePicked(int hue);
