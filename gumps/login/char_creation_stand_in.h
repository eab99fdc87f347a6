#pragma once
// The least of the appearance-and-name window and the start map that the login flow and the
// login-phase messages use before those windows are built. The creation windows replace this
// file with the same names.

#include "gump/gump.h"

// The appearance and name step: until it exists, a plain window that holds its place in the flow.
class CCharCreationGump final : public CGump {
public:
    CCharCreationGump();
    ~CCharCreationGump() override;
    bool IsCharCreationGump() const override { return true; }
};
class CStartMapGump final : public CGump {
public:
    ~CStartMapGump() override;
    // The start location picked on the map (an index of the character list's table).
    int chosenLocation = 0;
};
