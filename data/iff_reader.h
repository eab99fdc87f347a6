#pragma once
// CIffReader: a bounded walker over an IFF file (nested FORMs and CHUNKs, big-endian tags and sizes) held in memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A four-character tag as a 32-bit value, first character most significant ("DATA" = 0x44415441).
constexpr uint32_t IffTag(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8)
        | uint32_t(uint8_t(text[3]));
}

// The reader never owns the data and never reads outside [data, data + size). Every entered item must lie
// wholly inside the item that holds it, so all reads stay inside the innermost frame; a file that claims more
// than it holds simply fails to enter, and a loop over its items ends.
class CIffReader {
public:
    CIffReader(const uint8_t* data, size_t size);

    void SetFileName(const std::string& name) { m_fileName = name; }
    const std::string& GetFileName() const { return m_fileName; }

    // The 4 bytes at the cursor as a tag; 0 when fewer than 4 bytes remain in the innermost frame.
    uint32_t PeekTag() const;
    // True when the cursor stands on "FORM" and type is 0 or equals the FORM's type.
    bool IsFormOf(uint32_t type) const;
    // True when tag is not 0 and the 4 bytes at the cursor equal it.
    bool IsTag(uint32_t tag) const;

    bool EnterForm(uint32_t type);
    bool EnterChunk(uint32_t tag);
    // Neither exit compares the tag; the cursor moves to the end of the item (past a chunk's pad byte).
    bool ExitChunk(uint32_t tag = 0, bool strict = false);
    bool ExitForm(uint32_t type = 0);
    // Enters the next chunk of the innermost frame, passing over any FORMs nested before it, and gives its tag;
    // 0 when the frame holds no further chunk or the next item does not fit in it.
    uint32_t EnterNextChunk();

    bool IsAtEnd() const;
    // Bytes from the cursor to the end of the innermost frame; 0 at depth 0.
    size_t GetRemaining() const;
    // Reads a NUL-terminated text (the NUL not included in out) and moves past the NUL. A text without its NUL
    // inside the innermost frame gives false, out holding the bytes up to the frame end, and the cursor at that end.
    bool ReadString(std::string& out);
    // 4 bytes as a signed value; fewer than 4 bytes left in the frame give 0 and move the cursor to its end.
    int32_t ReadInt32(bool bigEndian = false);
    const uint8_t* GetCursor() const { return m_data + m_cursor; }
    size_t GetCursorOffset() const { return m_cursor; }
    size_t GetDepth() const { return m_frames.size(); }

private:
    struct Frame {
        size_t header;
        size_t size;
        uint32_t tag;
    };
    // The end of the innermost frame, or of the buffer at depth 0.
    size_t Limit() const;
    uint32_t ReadBigEndianAt(size_t offset) const;
    bool Enter(uint32_t tag, size_t headerSize);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_cursor = 0;
    std::vector<Frame> m_frames;
    std::string m_fileName;
};
