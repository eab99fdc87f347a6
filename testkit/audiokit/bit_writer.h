#pragma once
// Writes bits most significant first into a growing byte vector (test streams).

#include <cstdint>
#include <vector>

namespace audiokit {

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out)
        : m_out(out)
    {
    }
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_fill == 0)
                m_out.push_back(0);
            if ((value >> i) & 1)
                m_out.back() |= uint8_t(0x80 >> m_fill);
            m_fill = (m_fill + 1) & 7;
        }
    }

private:
    std::vector<uint8_t>& m_out;
    int m_fill = 0;
};

} // namespace audiokit
