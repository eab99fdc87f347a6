/*
 * Turns command-line options into a walk policy and builds from it a referee stocked with the demo
 * world's containers, ground items and backpack. Options have to be parsed before a referee is
 * made, because the policy is handed over at construction.
 */
#include "tools/testshard/walk_mode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "testkit/fakeshard/demo_world.h"

namespace {
// Text without a leading number counts as 0, and values outside the range are pulled in: "150"
// gives 100, "-5" gives 0.
int Percent(const char* text) { return std::clamp(std::atoi(text), 0, 100); }
} // namespace

bool WalkMode::ParseOption(int argc, char** argv, int& i)
{
    const char* option = argv[i];
    if (!std::strcmp(option, "--walk")) {
        afterScript = true;
        return true;
    }
    // The options below need a value, so one standing last gives false, with i unchanged.
    if (i + 1 >= argc)
        return false;
    const char* value = argv[i + 1];
    if (!std::strcmp(option, "--walk-delay"))
        policy.delayPercent = Percent(value);
    else if (!std::strcmp(option, "--walk-refuse"))
        policy.refusePercent = Percent(value);
    else if (!std::strcmp(option, "--walk-force"))
        policy.forcePercent = Percent(value);
    else if (!std::strcmp(option, "--walk-resync"))
        policy.resyncPercent = Percent(value);
    else if (!std::strcmp(option, "--walk-seed"))
        policy.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    else
        return false;
    // Leaves i on the value, so that a caller's loop increment lands on the next option: from 3, i
    // becomes 4 here and 5 there.
    ++i;
    return true;
}

std::unique_ptr<fakeshard::WalkReferee> WalkMode::MakeReferee(bool demoGameLogin, bool script) const
{
    if (!demoGameLogin && !(script && afterScript))
        return nullptr;
    auto referee = std::make_unique<fakeshard::WalkReferee>(
        fakeshard::kDemoPlayerSerial, 0x0190, fakeshard::DemoStartPosition(), policy);
    for (fakeshard::ShardContainer& container : fakeshard::DemoContainers())
        referee->AddContainer(std::move(container));
    for (const fakeshard::ShardGroundItem& item : fakeshard::DemoGroundItems())
        referee->Containers().AddGroundItem(item);
    referee->Containers().SetBackpack(fakeshard::kDemoBackpackSerial);
    return referee;
}
