/*
 * Remembers how cost, QP and size went together in coded pictures, and uses that to predict sizes
 * and correct guessed QPs. An insertion reduces the values to one field, ages the type's cache and
 * drops contradicted entries, then stores the picture in both cache and ring. Predictions start
 * from a recent cached picture and turn to the ring when its cost is too far off. Picking a QP
 * looks for cached pictures around the target size and marks those it used, which protects them
 * from being overwritten.
 */
#include "H264VidEncode/src/ratecontrol/CostModel.h"

#include <cstdlib>

#include "H264VidEncode/src/ratecontrol/QpScale.h"
#include "H264VidEncode/src/ratecontrol/Trace.h"

namespace encoder {
namespace {

constexpr int kSimilarCostPercent = 15;
// Counted in insertions of the same picture type, not in time.
constexpr int kMaxEntryAge = 26;
// A frame's size is twice the field's, and twice this limit still fits an int.
constexpr int64_t kMaxPredictedBits = 1 << 28;

// A newer picture replaces one at the same QP, and disproves one that would have size rise with the QP or fall with
// the cost.
bool IsSuperseded(const RC_COST_ENTRY& entry, ptrdiff_t index, const RC_OBSERVATION& seen) {
    // In 64 bits, so that the products below cannot overflow.
    const int64_t more_bits = int64_t{seen.bits} - entry.bits;
    if (std::abs(pct_diff(seen.cost, entry.cost)) <= kSimilarCostPercent) {
        if (entry.qp == seen.qp) {
            ratectrl_trace("COSTHND: KICKED entry %d because it has the same qp\n", index);
            return true;
        }
        // Say the new picture took 9000 bits at QP 30 and the entry 8000 at QP 26. More bits at a
        // higher QP make 1000 * 4 positive, so the older one goes.
        if (more_bits * (seen.qp - entry.qp) > 0) {
            ratectrl_trace("COSTHND: KICKED entry %d because of qp / bitcount missmatch\n", index);
            return true;
        }
    } else if (entry.qp == seen.qp && more_bits * (seen.cost - entry.cost) < 0) {
        // Here the costs differ clearly at one QP. If the new picture has twice the cost but fewer
        // bits, the product is negative and the entry is dropped.
        ratectrl_trace("COSTHND: KICKED entry %d because of qp=qp but cost / bitcount missmatch\n", index);
        return true;
    }
    return false;
}

void ratectrl_evict_costs(RC_COST_CACHE& cache, const RC_OBSERVATION& seen) {
    for (RC_COST_ENTRY& entry : cache) {
        entry.valid = entry.valid && !IsSuperseded(entry, &entry - cache.data(), seen);
        if (!entry.valid) continue;
        // Both counters grow before the new picture is stored with zeros, which keeps the ages in
        // a cache distinct.
        ++entry.lru;
        if (++entry.age == kMaxEntryAge) {
            ratectrl_trace("COSTHND: KICKED entry %d because it is too old\n", &entry - cache.data());
            entry.valid = false;
        }
    }
}

void ratectrl_store_cost(RC_COST_CACHE& cache, const RC_OBSERVATION& seen) {
    // An invalid slot is used first. In a full cache the entry that has gone longest without being
    // selected gives way, however young it may be.
    auto slot = std::ranges::find(cache, false, &RC_COST_ENTRY::valid);
    if (slot == cache.end()) slot = std::ranges::max_element(cache, {}, &RC_COST_ENTRY::lru);
    *slot = {seen, true, 0, 0};
}

// Multiplying by the qscale removes the QP's influence: 1000 bits at a qscale of 2 and a cost of
// 500 give 2000 / 500 = 4, held as 1024 in 8.8. The minimum of 1 is needed because a ratio of 0
// reads as an empty ring.
void ratectrl_store_ring(RC_SIZE_RING& ring, const RC_OBSERVATION& seen) {
    ring.bits_per_cost[ring.next] =
        std::max<int64_t>(fx64_div(fx64_mul(seen.bits, qp_to_scale(seen.qp)), seen.cost), 1);
    ring.next = (ring.next + 1) % RC_SIZE_RING::kLength;
    ring.count = std::min(ring.count + 1, RC_SIZE_RING::kLength);
}

// The newest value weighs a half, the one before a quarter, and so on. 0 for an empty ring.
int64_t WeightedMean(const RC_SIZE_RING& ring) {
    int64_t mean = 0;
    // Runs from the oldest value to the newest. The first is taken whole, so 400, 800 and 1000
    // lead to 400, then 600, then 800. Both halves are taken before adding, which keeps the sum in
    // range.
    for (int age = ring.count; age > 0; --age) {
        const int64_t value = ring.bits_per_cost[(ring.next - age + RC_SIZE_RING::kLength) % RC_SIZE_RING::kLength];
        mean = mean == 0 ? value : mean / 2 + value / 2;
    }
    return mean;
}

// Of the three youngest entries, the one whose cost is nearest; the younger on a tie.
const RC_COST_ENTRY* NearestRecentEntry(const RC_COST_CACHE& cache, int cost) {
    constexpr const char* kTraces[] = {"PRED: first: cost %d, bits %d\n", "PRED: second: cost %d, bits %d\n",
                                       "PRED: third: cost %d, bits %d\n"};
    const RC_COST_ENTRY* nearest = nullptr;
    int previous_age = -1;  // ages are distinct, since each insertion raises them all
    // Each pass finds the youngest entry that is older than the one before, so the cache needs no
    // sorting.
    for (const char* trace : kTraces) {
        const RC_COST_ENTRY* next = nullptr;
        for (const RC_COST_ENTRY& entry : cache)
            if (entry.valid && entry.age > previous_age && (!next || entry.age < next->age)) next = &entry;
        if (!next) break;
        ratectrl_trace(trace, next->cost, next->bits);
        // The strict comparison leaves a tie to the entry found earlier, which is the younger.
        if (!nearest || std::abs(next->cost - cost) < std::abs(nearest->cost - cost)) nearest = next;
        previous_age = next->age;
    }
    return nearest;
}

std::optional<int> PredictFieldSize(const RC_COST_MODEL& model, PictureType type, int cost, int qp) {
    constexpr int kMaxExtrapolationPercent = 1024;
    constexpr int64_t kMinBits = 20;

    const RC_COST_ENTRY* entry = NearestRecentEntry(model.caches[type], cost);
    if (!entry) return std::nullopt;
    const int more_cost = pct_diff(cost, entry->cost);
    // A cost more than about eleven times the entry's is too far for a straight line. An entry of
    // cost 1000 asked about 12000 is 1100 percent off, so the ring answers.
    if (more_cost > kMaxExtrapolationPercent) {
        const std::optional<int> size = ratectrl_predict_size_ring(model, type, cost, qp);
        ratectrl_trace("PREDfb qp: i_frame_qp %d, i_cost_delta: %d, predsize: %d\n", qp, more_cost, size.value_or(-1));
        return size;
    }
    const Fixed factor = type == PictureType::I ? qp_to_scale(entry->qp - qp) : qp_to_scale4(entry->qp - qp);
    const int64_t bits_at_qp = fx_mul(entry->bits, factor);
    // Size is taken to follow cost in proportion: 4000 bits with 20 percent more cost become 4800.
    // The lower limit also catches a cost of 0, which would cancel the size altogether.
    const int64_t size = std::clamp(bits_at_qp + bits_at_qp * more_cost / 100, kMinBits, kMaxPredictedBits);
    ratectrl_trace("PRED qp: old %d/ to %d, cost: old %d/ to %d | delta: %I64d, %I64d\n", entry->qp, qp, entry->cost,
                   cost, bits_at_qp, size);
    return static_cast<int>(size);
}

// Cached pictures of about the query's cost, the nearest in size on either side of its target.
struct Bracket {
    RC_COST_ENTRY* larger = nullptr;
    RC_COST_ENTRY* smaller = nullptr;
};

// For a target of 5000, entries of 7000, 5500 and 4500 bits yield 5500 as the larger and 4500 as
// the smaller. An exact hit counts as smaller. The result points into the cache, so it must not
// outlive the next insertion.
Bracket FindBracket(RC_COST_CACHE& cache, const RC_QP_QUERY& query) {
    const auto miss = [&](const RC_COST_ENTRY& entry) { return pct_diff(query.target_bits, entry.bits); };
    Bracket bracket;
    for (RC_COST_ENTRY& entry : cache) {
        if (!entry.valid || std::abs(pct_diff(query.intra_cost, entry.intra_cost)) > kSimilarCostPercent) continue;
        ratectrl_trace("Entry %d: bits: %d, cost: %d, qp: %d, age %d, lru %d\n", &entry - cache.data(), entry.bits,
                       entry.cost, entry.qp, entry.age, entry.lru);
        if (std::abs(pct_diff(query.cost, entry.cost)) >= kSimilarCostPercent) continue;
        RC_COST_ENTRY*& side = miss(entry) < 0 ? bracket.larger : bracket.smaller;
        if (!side || std::abs(miss(entry)) < std::abs(miss(*side))) side = &entry;
    }
    return bracket;
}

int QpBetween(RC_COST_ENTRY& larger, RC_COST_ENTRY& smaller, const RC_QP_QUERY& query) {
    constexpr int kWidestBracket = 5;
    constexpr int kSlightContradiction = 3;
    ratectrl_trace("selected %d and %d\n", larger.qp, smaller.qp);
    // Normally positive, as the smaller picture should have come from the higher QP.
    const int gap = smaller.qp - larger.qp;
    // The larger picture has the higher QP: the two contradict each other, slightly or altogether.
    if (gap < 0) return -gap <= kSlightContradiction ? larger.qp : query.guess;
    larger.lru = smaller.lru = 0;
    // QPs of 28 and 31 give 30 if the buffer has room and 29 if not. When the two lie further
    // apart, their middle says too little and the guess stands.
    return gap <= kWidestBracket ? (larger.qp + smaller.qp + query.buffer_has_room) / 2 : query.guess;
}

// A lone picture that came close to the target confirms the guess, or pulls it half way to its own QP.
int QpNear(RC_COST_ENTRY& entry, const RC_QP_QUERY& query) {
    ratectrl_trace("selected single %d\n", entry.qp);
    entry.lru = 0;
    const int overshoot = pct_diff(entry.bits, query.target_bits);
    // The bounds are lopsided: a picture that fell short of the target by up to half still counts
    // as close, one that exceeded it only by a small margin.
    const auto overshoots_by_under = [&](int percent) { return overshoot > -50 && overshoot < percent; };
    if (query.guess == entry.qp) return overshoots_by_under(10) ? entry.qp : entry.qp + query.buffer_has_room;
    // A guess of 32 and an entry at 29 meet at 31 with room in the buffer, else at 30.
    return overshoots_by_under(20) ? (query.guess + entry.qp + query.buffer_has_room) / 2 : query.guess;
}

int ratectrl_qp_from_cache(RC_COST_CACHE& cache, const RC_QP_QUERY& query) {
    const auto [larger, smaller] = FindBracket(cache, query);
    if (larger && smaller) return QpBetween(*larger, *smaller, query);
    if (larger || smaller) return QpNear(larger ? *larger : *smaller, query);
    return query.guess;
}

}  // namespace

void ratectrl_insert_cost(RC_COST_MODEL& model, bool is_field, PictureType type, RC_OBSERVATION seen) {
    // Works on the by-value copy, so the caller's numbers stay whole. The QP is left out, being
    // the same for a field and a frame.
    for (int* value : {&seen.cost, &seen.intra_cost, &seen.bits}) *value = ratectrl_field_cost(is_field, *value);
    // Evicting first frees the slots of contradicted entries, so that a useful one need not be
    // overwritten.
    ratectrl_evict_costs(model.caches[type], seen);
    ratectrl_store_cost(model.caches[type], seen);
    ratectrl_store_ring(model.rings[type], seen);
}

void ratectrl_clear_costs(RC_COST_MODEL& model) { model.caches = {}; }

std::optional<int> ratectrl_predict_size(const RC_COST_MODEL& model, bool is_field, PictureType type, int cost,
                                         int qp) {
    const std::optional<int> size = PredictFieldSize(model, type, ratectrl_field_cost(is_field, cost), qp);
    // The cache answers per field, so a frame gets double. An empty result passes through
    // unchanged.
    return size && !is_field ? 2 * *size : size;
}

std::optional<int> ratectrl_predict_size_ring(const RC_COST_MODEL& model, PictureType type, int cost, int qp) {
    constexpr int64_t kMinBits = 10;
    const int64_t bits_per_cost = Saturate(WeightedMean(model.rings[type]));
    if (bits_per_cost == 0) return std::nullopt;
    ratectrl_trace("sPRED: type %d, cost %d, qp %d, bits per satd: %I64d\n", type, cost, qp, bits_per_cost);
    // Reverses the ring's formula: a cost of 500 at a ratio of 4 and a qscale of 2 gives 2000 / 2
    // = 1000 bits. As size is proportional to cost, a frame's cost gives a frame's bits without
    // any halving.
    const int64_t size = fx64_div(fx64_mul(cost, bits_per_cost), qp_to_scale(qp));
    ratectrl_trace("sPRED: size: %d, scale: %d\n", size, qp_to_scale(qp));
    return static_cast<int>(std::clamp(size, kMinBits, kMaxPredictedBits));
}

int ratectrl_pick_qp(RC_COST_MODEL& model, bool is_field, PictureType type, RC_QP_QUERY query) {
    // Only the costs are halved: a frame's whole target is held against the cached sizes of single fields.
    query.cost = ratectrl_field_cost(is_field, query.cost);
    query.intra_cost = ratectrl_field_cost(is_field, query.intra_cost);
    const int qp = ratectrl_qp_from_cache(model.caches[type], query);
    ratectrl_trace("QP Picker : Selected qp %d (noselect %d)\n", qp, query.guess);
    return qp;
}

}  // namespace encoder
