// The allocation callbacks through which the encoder and the decoder get their memory, and owners for what they return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

enum MemoryTag : uint32_t { DATA_MEMORY = 0, FRAME_MEMORY = 1 };

// Returns a block aligned to 16 bytes, or null. File, line and label only identify the allocation for diagnostics.
using MemAllocCallback = void* (*)(uint32_t size, uint32_t tag, const char* file, uint32_t line, const char* label);
using MemFreeCallback = void (*)(void* block, uint32_t tag, const char* file, uint32_t line, const char* label);

inline constexpr size_t kCallbackAlignment = 16;

void* DefaultAlignedAlloc(uint32_t size, uint32_t tag, const char* file, uint32_t line, const char* label);
void DefaultAlignedFree(void* block, uint32_t tag, const char* file, uint32_t line, const char* label);

// What a block is for. A label converts to it, and the caller's position is filled in.
struct AllocationSite {
    const char* label;
    MemoryTag tag;
    const char* file;
    uint32_t line;

    constexpr AllocationSite(const char* label_ = "", MemoryTag tag_ = DATA_MEMORY,
                             const char* file_ = __builtin_FILE(), uint32_t line_ = __builtin_LINE())
        : label(label_), tag(tag_), file(file_), line(line_) {}
};

// Destroys `count` objects and hands their block back.
template <typename T>
struct CallbackDeleter {
    MemFreeCallback release = nullptr;
    AllocationSite site;
    size_t count = 0;

    void operator()(T* objects) const {
        std::destroy_n(objects, count);
        release(objects, site.tag, site.file, site.line, site.label);
    }
};

// One object in callback memory.
template <typename T>
using Owned = std::unique_ptr<T, CallbackDeleter<T>>;

// An array in callback memory.
template <typename T>
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(Owned<T> elements) : elements_(std::move(elements)) {}

    explicit operator bool() const { return elements_ != nullptr; }
    T* data() const { return elements_.get(); }
    size_t size() const { return elements_ ? elements_.get_deleter().count : 0; }
    T* begin() const { return data(); }
    T* end() const { return data() + size(); }
    T& operator[](size_t index) const { return data()[index]; }
    std::span<T> span() const { return {data(), size()}; }

private:
    Owned<T> elements_;
};

// A pair of callbacks; a null one selects the default. Every operation throws std::bad_alloc when memory is refused,
// so constructors need no failure paths and the entry points translate the exception into their own code.
class Allocator {
public:
    Allocator() = default;
    Allocator(MemAllocCallback allocate, MemFreeCallback release)
        : allocate_(allocate ? allocate : DefaultAlignedAlloc), release_(release ? release : DefaultAlignedFree) {}

    template <typename T, typename... Args>
    Owned<T> New(const AllocationSite& site, Args&&... args) const {
        Owned<T> object = Reserve<T>(1, site);
        new (object.get()) T(std::forward<Args>(args)...);
        object.get_deleter().count = 1;
        return object;
    }

    // Value-initialised: plain data is zero.
    template <typename T>
    Buffer<T> NewArray(size_t count, const AllocationSite& site) const {
        Owned<T> elements = Reserve<T>(count, site);
        std::uninitialized_value_construct_n(elements.get(), count);
        elements.get_deleter().count = count;
        return Buffer<T>(std::move(elements));
    }

    // Left untouched, so that pages which are never written cost nothing.
    template <typename T>
    Buffer<T> NewArrayForOverwrite(size_t count, const AllocationSite& site) const {
        static_assert(std::is_trivially_copyable_v<T>);
        Owned<T> elements = Reserve<T>(count, site);
        elements.get_deleter().count = count;
        return Buffer<T>(std::move(elements));
    }

private:
    template <typename T>
    Owned<T> Reserve(size_t count, const AllocationSite& site) const {
        static_assert(alignof(T) <= kCallbackAlignment);
        if (count > std::numeric_limits<uint32_t>::max() / sizeof(T)) throw std::bad_alloc();
        void* block = allocate_(static_cast<uint32_t>(count * sizeof(T)), site.tag, site.file, site.line, site.label);
        if (!block) throw std::bad_alloc();
        return Owned<T>(static_cast<T*>(block), CallbackDeleter<T>{release_, site, 0});
    }

    MemAllocCallback allocate_ = DefaultAlignedAlloc;
    MemFreeCallback release_ = DefaultAlignedFree;
};
