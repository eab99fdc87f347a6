/*
 * Holds the process's single pinger; creating another frees the old one, destroying leaves null.
 */
#include "net/shard_pinger_stand_in.h"

#include <memory>

namespace {
std::unique_ptr<CShardPinger> g_pinger;
} // namespace

void CreateShardPinger() { g_pinger = std::make_unique<CShardPinger>(); }
void DestroyShardPinger() { g_pinger.reset(); }
CShardPinger* GetShardPinger() { return g_pinger.get(); }
