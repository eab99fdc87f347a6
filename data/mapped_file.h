#pragma once
// CMappedFile: one installed data file mapped read-only into memory, read in place.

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
    // Unmaps the view and closes the file; keeps the path; the size becomes 0.
    void Unmap();
    // As Unmap, then forgets the path.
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
};
