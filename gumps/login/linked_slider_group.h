#pragma once
// Sliders whose values keep a fixed sum: when one moves, the others of the group give or take the
// difference between them, each within its own bounds.

#include <cstdint>
#include <vector>

#include "gump/button_gump.h"

class CSliderGump;

class CLinkedSliderGroup final : public CValueListener {
public:
    CLinkedSliderGroup(int32_t id, int32_t total, int32_t minimumTotal, CValueListener* listener);

    // The slider reports to the group with `sliderId` as its argument.
    void Add(CSliderGump* slider, int32_t sliderId);
    // A slider of the group moved: the others rebalance, then the listener hears the group's id.
    void OnValueChanged(int32_t sliderId) override;
    // Moves the others so the values sum to the total again (see the .cpp for the rounds).
    void Rebalance(CSliderGump* changed);

    const std::vector<CSliderGump*>& Sliders() const { return sliders_; }
    int32_t lastChanged = 0;

private:
    int32_t id_;
    int32_t total_;
    int32_t minimumTotal_;
    CValueListener* listener_;
    std::vector<CSliderGump*> sliders_;
    std::vector<int32_t> ids_;
};
