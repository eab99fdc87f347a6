#pragma once
// Damage numbers: when the server reports damage dealt to a mobile, the amount shows just above
// the mobile's head, rises for one and a half seconds, turns half transparent for its last half
// second and goes. The player's own damage is in hue 52, everybody else's in hue 33. A new number
// for the same mobile keeps clear of the one before it.

#include <cstdint>
#include <span>
#include <string>

#include "gump/gump.h"

class CMessageReader;

class CDamageNumbersGump final : public CGump {
public:
    // Made, shown over the mobile and added to the top-level list and to the list of numbers.
    CDamageNumbersGump(uint32_t serial, int amount, uint16_t hue);
    ~CDamageNumbersGump() override;

    // Places the number over its mobile again (it keeps its place when the mobile is not known),
    // then rises.
    void UpdatePosition();
    // One motion step: 50 pixels a second at speed 1.2, kept inside the game area.
    void Rise();
    // Deletes itself once its time is over; half transparent in its last half second.
    void Draw(const GumpRect& clip) override;
    bool IsDamageNumbersGump() const override { return true; }

    uint32_t GetSerial() const { return m_serial; }
    uint16_t GetHue() const { return m_hue; }
    const std::string& GetText() const { return m_text; }
    bool IsFading() const { return m_fading != 0; }
    int32_t GetBaseX() const { return m_baseX; }
    int32_t GetBaseY() const { return m_baseY; }
    int32_t GetExtraY() const { return m_extraY; }

private:
    uint32_t m_serial;
    uint32_t m_startTime;
    uint32_t m_endTime;
    uint32_t m_fadeTime;
    uint32_t m_lastUpdate;
    int32_t m_baseX = 0;
    int32_t m_baseY = 0;
    uint8_t m_fading = 0;
    std::string m_text;
    uint16_t m_hue;
    float m_speed = 1.2f;
    float m_rise = 0.0f;
    int32_t m_extraY = 0;
};

// Message 0x0B, whole: u32 serial, u16 amount; an amount of 0 shows nothing.
void ShowDamageNumber(std::span<const uint8_t> message);
// The damage sub-command 0x22 of message 0xBF, the reader after the sub-command word: byte (not
// used), u32 serial, byte amount; an amount of 0 shows nothing.
void ShowDamageNumberFromInfo(CMessageReader& reader);
// Every number rises one step, back to front (the per-frame gump update).
void RiseDamageNumbers();
// Every number is placed over its mobile again (after a walk step).
void RelayoutDamageNumbers();
// The numbers shown now, newest first.
int CountDamageNumbers();
CDamageNumbersGump* NewestDamageNumber();
