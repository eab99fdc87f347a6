#pragma once
// CMappedFile: one installed data file mapped read-only into memory, read in place, or bytes the
// caller already holds in memory read through the same interface.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class CMappedFile {
public:
    // Stores a copy of the path and opens nothing. A null path is a fatal error.
    explicit CMappedFile(const char* path);
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps the whole file read-only and returns its base, or null. With `showErrors` a failure to open or
    // map shows a "File Error" box; an empty file cannot be mapped and fails that way.
    const uint8_t* Map(bool showErrors);
    // Reads `bytes` in place of the file from now on (no file is opened): Map gives their base again
    // after an Unmap. The caller keeps them alive and unchanged while they are mapped. Empty bytes map
    // nothing, as an empty file does.
    const uint8_t* MapBytes(std::span<const uint8_t> bytes);
    // Unmaps the view and closes the file; keeps the path (or the caller's bytes); the size becomes 0.
    void Unmap();
    // As Unmap, then forgets the path and the caller's bytes.
    void Close();

    const uint8_t* Base() const { return base_; }
    size_t Size() const { return size_; }
    // The mapped bytes; empty while not mapped.
    std::span<const uint8_t> Bytes() const { return base_ ? std::span<const uint8_t>(base_, size_) : std::span<const uint8_t>(); }
    const std::string& Path() const { return path_; }
    bool HasPath() const { return hasPath_; }

private:
    std::string path_;
    bool hasPath_ = false;
    int fd_ = -1;
    size_t size_ = 0;
    const uint8_t* base_ = nullptr;
    // Set while the bytes are the caller's: nothing to unmap, and no file behind them.
    bool borrowed_ = false;
    std::span<const uint8_t> borrowedBytes_;
};
