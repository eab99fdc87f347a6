/*
 * Holds at most one reticle, owned by a file-level pointer; constructing it or aiming it again
 * sends a status request for the serial when one can be built.
 */
#include "gump/reticle_stand_in.h"

#include <array>
#include <memory>

#include "net/message_builders.h"
#include "net/send_game_message.h"

namespace {

std::unique_ptr<CReticle> g_reticle;

void RequestStatus(uint32_t serial)
{
    std::array<uint8_t, 10> request {};
    if (BuildStatusRequestMessage(request, 4, serial))
        SendGameMessage(request);
}

} // namespace

CReticle::CReticle(uint32_t serial)
    : serial_(serial)
{
    RequestStatus(serial);
}

CReticle::~CReticle() = default;

void CReticle::SetTarget(uint32_t serial)
{
    serial_ = serial;
    RequestStatus(serial);
}

CReticle* GetReticle() { return g_reticle.get(); }

CReticle* CreateReticle(uint32_t serial)
{
    // Clearing first destroys the old reticle before the new one exists.
    g_reticle.reset();
    g_reticle = std::make_unique<CReticle>(serial);
    return g_reticle.get();
}

void DeleteReticle() { g_reticle.reset(); }
