#include "common/AlignedBuffer.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

// A block is a header that starts with its tag, 0 to 15 bytes of padding, a byte that counts them, and the data.
namespace {

constexpr size_t kAlignment = 16;
constexpr size_t kHeaderSize = 16;
constexpr size_t kOverhead = kHeaderSize + kAlignment;

using Tag = std::array<char, 4>;
constexpr Tag kMallocTag{'M', 'A', 'L', 'C'};
constexpr Tag kNewTag{'N', 'E', 'W', ' '};

void* AlignedMallocTagged(const Tag& tag, size_t size) {
    if (size > PTRDIFF_MAX - kOverhead) return nullptr;
    void* raw = tag == kNewTag ? ::operator new(size + kOverhead, std::nothrow) : std::malloc(size + kOverhead);
    if (!raw) return nullptr;
    std::memcpy(raw, tag.data(), tag.size());
    uint8_t* afterHeader = static_cast<uint8_t*>(raw) + kHeaderSize;
    const auto padding = static_cast<uint8_t>(kAlignment - 1 - reinterpret_cast<uintptr_t>(afterHeader) % kAlignment);
    afterHeader[padding] = padding;
    return afterHeader + padding + 1;
}

}  // namespace

void* AlignedMalloc16(size_t size) { return AlignedMallocTagged(kMallocTag, size); }

void* AlignedNew16(size_t size) { return AlignedMallocTagged(kNewTag, size); }

void AlignedFree16(void* block) {
    if (!block) return;
    uint8_t* padding = static_cast<uint8_t*>(block) - 1;
    uint8_t* raw = padding - *padding - kHeaderSize;
    Tag tag;
    std::memcpy(tag.data(), raw, tag.size());
    if (tag == kNewTag)
        ::operator delete(raw);
    else if (tag == kMallocTag)
        std::free(raw);
}

bool AlignedBuffer::Allocate(size_t size) {
    Release();
    data_.reset(static_cast<uint8_t*>(AlignedMalloc16(size)));
    size_ = size;
    return data_ != nullptr;
}

void AlignedBuffer::Release() { data_.reset(); }
