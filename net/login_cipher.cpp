#include "net/login_cipher.h"

void CLoginCipher::Reset()
{
    m_keyWord0 = 0;
    m_keyWord1 = 0;
}

void CLoginCipher::SetSeed(uint32_t seed, const CCipherSettings& settings)
{
    // Each word is put together 16 bits at a time from the seed and its complement, so that every
    // seed bit reaches both words; each half is XORed with its own constant.
    const uint32_t complement = ~seed;
    const uint32_t high0 = (complement >> 16) ^ settings.keyHalves[0];
    const uint32_t low0 = (seed & 0xFFFF) ^ settings.keyHalves[1];
    const uint32_t high1 = (seed >> 16) ^ settings.keyHalves[2];
    const uint32_t low1 = (complement & 0xFFFF) ^ settings.keyHalves[3];
    m_keyWord0 = ((high0 & 0xFFFF) << 16) | (low0 & 0xFFFF);
    m_keyWord1 = ((high1 & 0xFFFF) << 16) | (low1 & 0xFFFF);
    m_stepWord0 = settings.stepWord0;
    m_stepWord1First = settings.stepWord1First;
    m_stepWord1Second = settings.stepWord1Second;
}

void CLoginCipher::Step()
{
    // Both new words come from the old values of both.
    const uint32_t old0 = m_keyWord0;
    const uint32_t old1 = m_keyWord1;
    m_keyWord0 = ((old0 >> 1) | (old1 << 31)) ^ m_stepWord0;
    const uint32_t once = ((old1 >> 1) | (old0 << 31)) ^ m_stepWord1First;
    m_keyWord1 = ((once >> 1) | (old0 << 31)) ^ m_stepWord1Second;
}

uint8_t CLoginCipher::Apply(uint8_t byte)
{
    const uint8_t out = static_cast<uint8_t>(byte ^ m_keyWord0);
    Step();
    return out;
}

void CLoginCipher::Apply(std::span<uint8_t> bytes)
{
    for (uint8_t& b : bytes)
        b = Apply(b);
}
