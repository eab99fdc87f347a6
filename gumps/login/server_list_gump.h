#pragma once
// The server list: the game servers the login server offered, with the round-trip time and loss
// the shard pinger measures, three sort orders, and the buttons that choose a server or go back.

#include <string>
#include <vector>

#include "gump/gump.h"
#include "platform/back_buffer.h"

class CButtonGump;
class CScrollChoiceGump;
class CInputControl;

class CServerListGump final : public CGump {
public:
    CServerListGump();
    ~CServerListGump() override;

    // The one way a server is chosen: the row with that server index becomes the shard, the choice
    // is sent and the window closes.
    void ChooseServer(int serverIndex);
    // Rewrites the two measured columns of every row.
    void RefreshPingColumn();
    // The default order: nearest time zone first, rows with time-zone byte 50 last.
    void SortServers();
    void SortByPercentFull();
    void SortByPing();

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnKey(int code) override;
    void OnEnterKey() override;
    // The sort buttons of the list.
    void OnCommand(int command) override;

    CScrollChoiceGump* List() const { return list_; }
    int PreselectedIndex() const { return preselected_; }
    const std::vector<int>& Order() const { return order_; }

private:
    void OnSelect();
    void OnLoginButton();
    void OnBack();
    // A selection sort over the row order by the key; rows the key leaves out are never picked.
    template <typename Key> void SortBy(Key key);

    int defaultIndex_ = 0;
    std::string preselectedName_;
    int preselected_ = 0;
    CScrollChoiceGump* list_ = nullptr;
    CButtonGump* login_ = nullptr;
    CButtonGump* back_ = nullptr;
    CButtonGump* select_ = nullptr;
    // Positions in the server table, in shown order.
    std::vector<int> order_;
};

// Sends the choice of the server with that index (shard name, LastServerID, 0xA0) without a window.
void SendServerChoice(int serverIndex);

// Draws art a at (x, y), then art a + 1 repeated, then art a + 2 ending at the clip's right edge.
void DrawGumpArtBar(int x, int y, int firstArt, const GumpRect& clip, const platform::SurfaceView& view);

// The formatted measured columns of a pinger entry ("-" when nothing is known).
std::string FormatPingTime(uint32_t replies, uint32_t meanMs);
std::string FormatPingLoss(uint32_t sent, uint32_t replies);
