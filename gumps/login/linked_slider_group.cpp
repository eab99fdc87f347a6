/*
 * Keeps a group of sliders at a common total by listening to each of them. A moved slider reports
 * its id, Rebalance shifts the others, and then the group's own listener is told once with the
 * group's id. The even split applies only when exactly two others exist, that is, in a group of
 * three; other sizes only get the check against the minimum total.
 */
#include "gumps/login/linked_slider_group.h"

#include <algorithm>

#include "gump/slider_gump.h"

CLinkedSliderGroup::CLinkedSliderGroup(int32_t id, int32_t total, int32_t minimumTotal, CValueListener* listener)
    : id_(id)
    , total_(total)
    , minimumTotal_(minimumTotal)
    , listener_(listener)
{
}

void CLinkedSliderGroup::Add(CSliderGump* slider, int32_t sliderId)
{
    // Takes over the slider's listener, replacing any earlier one. The group keeps a plain pointer
    // and deletes nothing, so the slider has to outlive its use here.
    slider->listener = this;
    slider->listenerArgument = sliderId;
    sliders_.push_back(slider);
    ids_.push_back(sliderId);
}

void CLinkedSliderGroup::OnValueChanged(int32_t sliderId)
{
    // The two lists run in parallel. An id that is not in the group moves nothing, yet the
    // listener is still told.
    for (size_t i = 0; i < sliders_.size(); ++i)
        if (ids_[i] == sliderId)
            Rebalance(sliders_[i]);
    if (listener_)
        listener_->OnValueChanged(id_);
    lastChanged = sliderId;
}

void CLinkedSliderGroup::Rebalance(CSliderGump* changed)
{
    std::vector<CSliderGump*> others;
    for (CSliderGump* s : sliders_)
        if (s != changed)
            others.push_back(s);
    // Summed in 64 bits so that large slider values cannot overflow.
    const auto sum = [this] {
        int64_t s = 0;
        for (const CSliderGump* slider : sliders_)
            s += slider->value;
        return s;
    };

    if (others.size() == 2) {
        CSliderGump& a = *others[0];
        CSliderGump& b = *others[1];
        // Two rounds: a clamp in the first can leave part of the difference for the second.
        for (int round = 0; round < 2; ++round) {
            const int64_t excess = sum() - total_;
            if (excess == 0)
                continue;
            int64_t takeA = excess / 2;
            // B takes the odd unit: an excess of 5 splits into 2 and 3, and a shortage of 5 into
            // -2 and -3.
            int64_t takeB = excess - takeA;
            // What one slider cannot give passes to the other. With total 80 and values 50, 12 and
            // 28 the excess is 10; if A may not go below 10, it gives 2 and B gives 8, leaving 10
            // and 20.
            if (a.value - takeA < a.minimum) {
                const int64_t shortfall = a.minimum - (a.value - takeA);
                takeA -= shortfall;
                takeB += shortfall;
            }
            if (b.value - takeB < b.minimum) {
                const int64_t shortfall = b.minimum - (b.value - takeB);
                takeB -= shortfall;
                takeA += shortfall;
            }
            if (a.value - takeA > a.maximum) {
                const int64_t overshoot = (a.value - takeA) - a.maximum;
                takeA += overshoot;
                takeB -= overshoot;
            }
            if (b.value - takeB > b.maximum) {
                const int64_t overshoot = (b.value - takeB) - b.maximum;
                takeB += overshoot;
                takeA -= overshoot;
            }
            a.PlaceThumbForValue(static_cast<int32_t>(std::clamp<int64_t>(a.value - takeA, a.minimum, a.maximum)));
            b.PlaceThumbForValue(static_cast<int32_t>(std::clamp<int64_t>(b.value - takeB, b.minimum, b.maximum)));
        }
    }

    const int64_t deficit = minimumTotal_ - sum();
    if (deficit > 0) {
        for (CSliderGump* s : others) {
            // Only a slider with room for the whole deficit is raised. The deficit is not shared
            // out, so if neither has the room the sum stays below the minimum.
            if (s->maximum - s->value >= deficit) {
                s->PlaceThumbForValue(static_cast<int32_t>(s->value + deficit));
                break;
            }
        }
    }
}
