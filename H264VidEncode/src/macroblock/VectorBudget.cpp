/*
 * Keeps macroblocks within the level's limit on motion vectors. The count of one coded macroblock
 * determines the budget of the next, and cheapest_within then picks codings that fit that budget
 * by dynamic programming over the parts.
 */
#include "H264VidEncode/src/macroblock/VectorBudget.h"

#include <algorithm>
#include <limits>

#include "H264VidEncode/src/macroblock/Partitions.h"

namespace encoder {

int vector_budget(int max_mvs_per_2mb, int previous) {
    if (max_mvs_per_2mb == 0) return kMaxMbVectors;
    // With a limit of 16, a previous count of 0 gives 15, 10 gives 6 and 15 gives 1.
    return std::min(max_mvs_per_2mb - previous, max_mvs_per_2mb - 1);
}

int motion_vector_count(const MACROBLOCK_RECORD& mb, SliceType slice_type) {
    if (slice_type == SliceType::I || mb.is_intra()) return 0;
    int count = 0;
    // A bi-predicted partition beside one that uses a single list gives 2 + 1 = 3.
    for (const Partition& part : motion_partitions(mb, slice_type))
        for (int list = 0; list < 2; ++list)
            count += part.mode == kPredDirect ? mb.ref_idx[list][part.block] != kNoReference : part.uses(list);
    return count;
}

// Builds, part by part, the cheapest way to reach each count of vectors, and remembers how it got there.
std::optional<std::array<int, 4>> cheapest_within(std::span<const PartOptions> parts, int budget) {
    constexpr int64_t kUnreached = std::numeric_limits<int64_t>::max();
    struct Step {
        int64_t cost = kUnreached;
        int option = 0;
        int from = 0;  // the count of vectors before this part
    };
    // Keeps the indices within the table; a negative budget becomes 0, which admits only options
    // without vectors.
    const int limit = std::clamp(budget, 0, kMaxMbVectors);
    // steps[p][n] is the cheapest way to code the first p parts with exactly n vectors.
    std::array<std::array<Step, kMaxMbVectors + 1>, 5> steps{};
    steps[0][0].cost = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
        for (int vectors = 0; vectors <= limit; ++vectors) {
            const Step& before = steps[part][vectors];
            if (before.cost == kUnreached) continue;
            for (int option = 0; option < parts[part].size(); ++option) {
                const VectorOption& candidate = parts[part][option];
                const int after = vectors + candidate.vectors;
                if (after > limit) continue;
                Step& step = steps[part + 1][after];
                // If two parts each offer cost 10 with 2 vectors or cost 14 with 1, a budget of 3
                // rules out 10 + 10. Both mixed picks cost 24, and the one found first stays.
                if (before.cost + candidate.cost < step.cost) step = {before.cost + candidate.cost, option, vectors};
            }
        }
    }

    const auto& last = steps[parts.size()];
    // The first minimum wins, so equal costs go to the fewer vectors.
    const auto best = std::min_element(last.begin(), last.begin() + limit + 1,
                                       [](const Step& a, const Step& b) { return a.cost < b.cost; });
    if (best->cost == kUnreached) return std::nullopt;
    std::array<int, 4> chosen{};
    // Walks back from the last part, as each step knows only the count before it.
    for (int part = static_cast<int>(parts.size()), vectors = static_cast<int>(best - last.begin()); part > 0; --part) {
        const Step& step = steps[part][vectors];
        chosen[part - 1] = step.option;
        vectors = step.from;
    }
    return chosen;
}

}  // namespace encoder
