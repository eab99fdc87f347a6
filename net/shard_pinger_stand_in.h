#pragma once
// The least of the shard pinger that the server list message uses before the pinger is built: one
// pinger object that collects the servers' addresses. The pinger replaces this file with the same
// names.

#include <cstdint>
#include <vector>

class CShardPinger {
public:
    // address in network byte order, as the server table keeps it.
    void AddServer(uint32_t address) { servers.push_back(address); }
    std::vector<uint32_t> servers;
};

// Replaces any pinger with a new one.
void CreateShardPinger();
void DestroyShardPinger();
// Null while there is none.
CShardPinger* GetShardPinger();
