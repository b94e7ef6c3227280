// What rate control has learnt about the relation of look-ahead cost, QP and coded size, for each picture type.
//
// Two memories work together: a cache of recent pictures, which answers well for a similar cost, and a ring of
// bits-per-cost ratios, which answers roughly for any. Both hold values per field. `is_field` tells whether the
// arguments and the result are a field's or a frame's.
#pragma once

#include <array>
#include <optional>

#include "H264VidEncode/src/ratecontrol/RcPicture.h"

namespace encoder {

struct RC_OBSERVATION {
    int cost = 0;
    int intra_cost = 0;
    int bits = 0;
    int qp = 0;
};

struct RC_COST_ENTRY : RC_OBSERVATION {
    bool valid = false;
    int age = 0;  // insertions since its own
    int lru = 0;  // insertions since it last decided a QP
};

using RC_COST_CACHE = std::array<RC_COST_ENTRY, 10>;

struct RC_SIZE_RING {
    static constexpr int kLength = 15;
    std::array<int64_t, kLength> bits_per_cost{};  // 8.8, at a qscale of 1
    int count = 0;
    int next = 0;
};

struct RC_COST_MODEL {
    PerPictureType<RC_COST_CACHE> caches;
    PerPictureType<RC_SIZE_RING> rings;
};

// A picture for which a QP is wanted.
struct RC_QP_QUERY {
    int cost;
    int intra_cost;
    int target_bits;
    int guess;
    bool buffer_has_room;  // rounds towards the higher QP
};

constexpr int ratectrl_field_cost(bool is_field, int cost) { return is_field ? cost : cost / 2; }

void ratectrl_insert_cost(RC_COST_MODEL& model, bool is_field, PictureType type, RC_OBSERVATION seen);

// Empties the caches; the rings stay.
void ratectrl_clear_costs(RC_COST_MODEL& model);

// The expected bits of a picture: from the cache if it holds a comparable picture, else from the ring. Nothing while
// the cache is empty.
std::optional<int> ratectrl_predict_size(const RC_COST_MODEL& model, bool is_field, PictureType type, int cost, int qp);
std::optional<int> ratectrl_predict_size_ring(const RC_COST_MODEL& model, PictureType type, int cost, int qp);

// The query's guess, corrected by cached pictures of about the same cost.
int ratectrl_pick_qp(RC_COST_MODEL& model, bool is_field, PictureType type, RC_QP_QUERY query);

}  // namespace encoder
