#pragma once
// Links to several shards at once: a link to another shard opened by name, the player's state
// parked in the current link and restored from another, the menu of links, clearing the world
// before a switch, and marking a link for closing. The current link is the one whose connection
// is the primary game connection. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CShardLink;
struct CNetworkServices;

// Opens a link to the named shard through the login server chosen last, or, when a link of that
// name exists (any case), says so and, with a menu id other than -1, switches to it.
void ConnectToShardByName(std::string_view name, int32_t menuId);
// The same with no menu id.
void ConnectToShardByNameDefault(std::string_view name);

// Copies the player's position, direction and update range, the facet, the season and the walk
// keys into the current link.
void SaveStateToCurrentShardLink();

// One entry of the links menu: the shard name (" (connecting)" added while it cannot be chosen
// yet), the socket of the link's connection as its id, and whether it can be chosen.
struct ShardLinkMenuItem {
    std::string text;
    int id = 0;
    bool enabled = true;
};
// Shows the menu at the pointer over the main window and answers the chosen item's id, 0 when the
// menu was dismissed.
using ShardLinksMenuHook = std::function<int(const std::vector<ShardLinkMenuItem>& items)>;
void SetShardLinksMenuHook(ShardLinksMenuHook hook);
bool HasShardLinksMenuHook();

// Builds the menu of links (parking the current link's state first) and answers the socket of the
// chosen link, 0 when none was chosen. The current link's item is disabled when asked.
int ShowShardLinksMenu(bool disableCurrent);
// Makes the link whose connection uses the socket current (-1 asks through the menu). Answers the
// socket; 0 when the menu was dismissed.
int SelectShardLinkBySocket(int socket);
// Asks through the menu which link to close and marks it; the network pump closes it.
void ChooseShardLinkToClose();

// Destroys every world object but the player and resets the map block window, the walk state and
// the update range: what a switch to another shard starts from.
void ClearWorldExceptPlayer();
// Makes the link's connection the primary one, restores the player's state from the link and asks
// the shard to place the player where the link last had it.
void SwitchToShardLink(CShardLink& link);

// Fills the shard links' entries of the network services (clearing the world and switching links
// when the primary connection is lost while another link remains).
void AddShardLinkServices(CNetworkServices& services);
