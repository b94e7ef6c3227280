// What the fuzz targets share: decisions drawn from the input, and memory whose every neighbouring byte is guarded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>

namespace fuzz {

// Reads bytes from the front. Zeros, which it yields once the bytes run out, choose what a careful host would do.
class Choices {
public:
    explicit Choices(std::span<const uint8_t> bytes) : rest_(bytes) {}

    bool Exhausted() const { return rest_.empty(); }
    std::span<const uint8_t> Rest() const { return rest_; }

    uint8_t Byte() {
        if (rest_.empty()) return 0;
        const uint8_t byte = rest_.front();
        rest_ = rest_.subspan(1);
        return byte;
    }

    uint32_t Number(int bytes = 4) {
        uint32_t value = 0;
        while (bytes-- > 0) value = value << 8 | Byte();
        return value;
    }

    // `count` is at most 256.
    size_t Below(size_t count) { return Byte() % count; }
    bool OneIn(size_t count) { return Below(count) == count - 1; }

    template <typename Range>
    auto& From(Range& range) {
        return range[Below(std::size(range))];
    }

private:
    std::span<const uint8_t> rest_;
};

// A heap block without spare capacity. Even an empty one has an address.
class ExactMemory {
public:
    explicit ExactMemory(size_t size = 0) : bytes_(std::make_unique<uint8_t[]>(size)), size_(size) {}
    explicit ExactMemory(std::span<const uint8_t> content) : ExactMemory(content.size()) {
        std::copy(content.begin(), content.end(), data());
    }

    uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    std::span<uint8_t> span() const { return {data(), size_}; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_;
};

// A broken promise is a finding, just as a crash is.
inline void Require(bool kept, const char* promise) {
    if (kept) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

}  // namespace fuzz
