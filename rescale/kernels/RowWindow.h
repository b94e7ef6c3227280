// The horizontally filtered source rows under a vertical filter. A row is filtered once, when it enters the window.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "rescale/KernelArgs.h"

namespace rescale {

// In tap order.
template <class Value, size_t kTaps>
using FilteredRows = std::array<Value*, kTaps>;

template <class Value, size_t kTaps>
class RowWindow {
public:
    explicit RowWindow(const RowBuffers& buffers) {
        for (size_t tap = 0; tap < kTaps; ++tap) rows_[tap] = static_cast<Value*>(buffers[tap]);
    }

    const FilteredRows<Value, kTaps>& Rows() const { return rows_; }

    // Centres the window on source row `index`, and calls `fill(sourceRow, tap)` from the top for each row that is new.
    // The window never moves backwards.
    template <class Fill>
    void MoveTo(int index, Fill fill) {
        constexpr int kRows = kTaps;
        const int newRows = index_ ? std::min(index - *index_, kRows) : kRows;
        if (newRows <= 0) return;
        index_ = index;
        std::rotate(rows_.begin(), rows_.begin() + newRows, rows_.end());
        for (int tap = kRows - newRows; tap < kRows; ++tap) fill(index - TapsBefore(kRows) + tap, tap);
    }

private:
    FilteredRows<Value, kTaps> rows_;
    std::optional<int> index_;
};

}  // namespace rescale
