#pragma once
// ZeroedArray: a fixed number of plain values that start all zero without a byte being written. A
// large array is mapped from the system's fresh pages, which it clears itself as each is first
// used, so a table costs memory only where it is used; clearing it by hand touched every page at
// once (much of the start-up went on tables that stay mostly unused).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>

#include "platform/address_sanitizer.h"

namespace platform {

// T must be a type whose all-zero bytes are its value-initialised state (integers, pointers, and
// aggregates of them whose member initialisers are all zero).
template <typename T> class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    ZeroedArray() = default;
    explicit ZeroedArray(size_t count) { AssignZero(count); }
    ZeroedArray(ZeroedArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr))
        , size_(std::exchange(other.size_, 0))
    {
    }
    ZeroedArray& operator=(ZeroedArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { Release(); }

    // `count` values, all zero, in new storage (the old is given back first). Running out of memory
    // goes to the allocation failure handler, as operator new does.
    void AssignZero(size_t count)
    {
        Release();
        if (count == 0)
            return;
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* memory = nullptr;
        while (!(memory = Allocate(count * sizeof(T)))) {
            std::new_handler handler = std::get_new_handler();
            if (!handler)
                throw std::bad_alloc();
            handler();
        }
        data_ = static_cast<T*>(memory);
        size_ = count;
    }
    void Clear() { Release(); }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    // From this size on the array has a mapping of its own; smaller ones come from calloc, which
    // may hand back memory used before and clear it. Under AddressSanitizer all come from calloc.
    static constexpr size_t kMappedBytes = kAddressSanitizer ? SIZE_MAX : 64 * 1024;

    static void* Allocate(size_t bytes)
    {
        if (bytes < kMappedBytes)
            return std::calloc(1, bytes);
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return memory == MAP_FAILED ? nullptr : memory;
    }

    void Release()
    {
        if (data_) {
            const size_t bytes = size_ * sizeof(T);
            if (bytes < kMappedBytes)
                std::free(data_);
            else
                ::munmap(data_, bytes);
        }
        data_ = nullptr;
        size_ = 0;
    }

    T* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace platform
