// A list of bounded length that needs no allocation.
#pragma once

#include <algorithm>
#include <array>

namespace encoder {

template <typename T, int kCapacity>
class FixedList {
public:
    // Returns false, and changes nothing, when the list is full.
    bool push_back(const T& item) {
        if (size_ == kCapacity) return false;
        items_[size_++] = item;
        return true;
    }

    // Keeps at most `size` items.
    void truncate(int size) { size_ = std::min(size_, size); }
    void clear() { size_ = 0; }

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](int index) { return items_[index]; }
    const T& operator[](int index) const { return items_[index]; }
    T* begin() { return items_.data(); }
    T* end() { return begin() + size_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return begin() + size_; }

    friend bool operator==(const FixedList& a, const FixedList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    std::array<T, kCapacity> items_{};
    int size_ = 0;
};

}  // namespace encoder
