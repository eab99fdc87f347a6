/*
 * Gives read-only access to a whole regular file through mmap, or to bytes the caller already
 * holds, behind one base and size. Map and MapBytes both start with Unmap, so an object holds at
 * most one view and one descriptor at a time. The borrowed_ flag picks the source in Map and tells
 * Unmap whether there is a mapping to release. After Close neither source is left, and Map returns
 * null until MapBytes supplies new bytes.
 */
#include "data/mapped_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/report.h"
#include "platform/message_box.h"

namespace {

// Running out of memory ends the program through the installed allocation-failure handler; a fatal
// report stands in when none is installed yet.
[[noreturn]] void OutOfMemoryWhileMapping(const std::string& path)
{
    // A handler that returns falls through to the fatal report below.
    if (std::new_handler handler = std::get_new_handler())
        handler();
    ReportFatal("Out of memory while mapping %s\n", path.c_str());
}

void ShowFileError(const char* format, const std::string& path, int code)
{
    char text[2048];
    std::snprintf(text, sizeof text, format, path.c_str(), code);
    platform::ShowPlainMessageBox(text, "File Error");
}

}

CMappedFile::CMappedFile(const char* path)
{
    if (!path)
        ReportFatal("%s", "");
    path_ = path;
    hasPath_ = true;
}

CMappedFile::~CMappedFile() { Close(); }

const uint8_t* CMappedFile::Map(bool showErrors)
{
    Unmap();
    if (borrowed_) {
        if (borrowedBytes_.empty())
            return nullptr;
        base_ = borrowedBytes_.data();
        size_ = borrowedBytes_.size();
        return base_;
    }
    if (!hasPath_ || path_.empty())
        return nullptr;

    // The random-access hint matters more than read-ahead: records are read scattered across the file.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        // errno is copied at once, before a later call can overwrite it.
        int code = errno;
        if (code == ENOMEM)
            OutOfMemoryWhileMapping(path_);
        if (showErrors)
            ShowFileError("Failed to open file %s: Error %d.", path_, code);
        return nullptr;
    }
    struct stat st {};
    int code = 0;
    if (::fstat(fd_, &st) != 0)
        code = errno;
    else if (!S_ISREG(st.st_mode) || st.st_size <= 0)
        code = EINVAL; // an empty file (or a folder) cannot be mapped
    void* view = MAP_FAILED;
    if (code == 0) {
        view = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd_, 0);
        if (view == MAP_FAILED)
            code = errno;
    }
    if (code != 0) {
        ::close(fd_);
        // Resetting fd_ keeps the next Unmap from closing the same descriptor number twice.
        fd_ = -1;
        if (code == ENOMEM)
            OutOfMemoryWhileMapping(path_);
        if (showErrors)
            ShowFileError("Failed to create mapping for file %s: Error %d.", path_, code);
        return nullptr;
    }
    ::madvise(view, static_cast<size_t>(st.st_size), MADV_RANDOM);
    size_ = static_cast<size_t>(st.st_size);
    base_ = static_cast<const uint8_t*>(view);
    return base_;
}

const uint8_t* CMappedFile::MapBytes(std::span<const uint8_t> bytes)
{
    // Must run before borrowed_ is set: with the flag already true, Unmap would skip munmap and
    // leak an earlier file view.
    Unmap();
    borrowed_ = true;
    borrowedBytes_ = bytes;
    return Map(false);
}

void CMappedFile::Unmap()
{
    // munmap needs the mapped length, so size_ is cleared only afterwards.
    if (base_ && !borrowed_)
        ::munmap(const_cast<uint8_t*>(base_), size_);
    base_ = nullptr;
    size_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void CMappedFile::Close()
{
    // Unmap goes first because it still reads borrowed_; clearing the flag earlier would pass the
    // caller's memory to munmap.
    Unmap();
    path_.clear();
    hasPath_ = false;
    borrowed_ = false;
    borrowedBytes_ = {};
}
