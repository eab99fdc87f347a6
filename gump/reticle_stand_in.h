#pragma once
// The least of the target reticle that the target lists use before the reticle is built: one
// reticle, aimed at one serial, asking the server for its target's status. Its two halves drawn
// around the target come with the reticle itself, under the same names.

#include <cstdint>

class CReticle {
public:
    // Aims at the serial and asks for its status (0x34 type 4).
    explicit CReticle(uint32_t serial);
    virtual ~CReticle();
    CReticle(const CReticle&) = delete;
    CReticle& operator=(const CReticle&) = delete;

    // Aims at another serial (the status is asked for again).
    void SetTarget(uint32_t serial);
    uint32_t GetTarget() const { return serial_; }

private:
    uint32_t serial_ = 0;
};

// The one reticle, or null.
CReticle* GetReticle();
// Makes the reticle for the serial (an earlier one goes first).
CReticle* CreateReticle(uint32_t serial);
void DeleteReticle();
