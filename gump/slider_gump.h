#pragma once
// CSliderGump: a horizontal value slider of fixed gump art (213 left end, 214 three times, 215 right
// end) with a draggable thumb (CSliderThumbGump, art 216). Moving the thumb sets the value between
// the minimum and the maximum and tells the listener, which reads the slider's value.

#include <cstdint>

#include "gump/button_gump.h"
#include "gump/gump.h"

class CSliderThumbGump;

class CSliderGump : public CGump, public CValueListener {
public:
    static constexpr int kLeftArt = 213;
    static constexpr int kMiddleArt = 214;
    static constexpr int kRightArt = 215;
    static constexpr int kThumbArt = 216;
    // The thumb's travel is taken as this minus the thumb's width, whatever the art sizes are.
    static constexpr int kTravelBase = 96;

    // Builds the track and its thumb; minimum 0, maximum 100, value 0. The owner then sets the
    // listener, the range and the value, links the slider and places the thumb.
    CSliderGump();

    // The thumb's x for a value, and the thumb moved there (the value stored as given, clamped):
    // how owners place the thumb for a value, linked sliders included.
    int ThumbXForValue(int value) const;
    void PlaceThumbForValue(int value);
    CSliderThumbGump* Thumb() const { return thumb; }

    // The thumb reports its new x here.
    void OnValueChanged(int32_t thumbX) override;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    bool IsClosable() const override { return false; }

    CSliderThumbGump* thumb = nullptr;
    int32_t listenerArgument = 0;
    CValueListener* listener = nullptr;
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t value = 0;
    int32_t thumbWidth = 0;

private:
    int Travel() const;
};

class CSliderThumbGump : public CGump {
public:
    explicit CSliderThumbGump(CSliderGump* slider);

    // Redraws the thumb's art into its bitmap.
    void Redraw();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    bool IsClosable() const override { return false; }

    CSliderGump* slider;
    bool dragging = false;
};
