// The distortion of bi-predicted partitions, from the vectors that the searches of the two lists found apart.
#pragma once

#include <optional>

#include "H264VidEncode/src/motion/PartitionSearch.h"

namespace encoder {

class BipredMeter {
public:
    // Both lists must have chosen their reference before the first measurement.
    BipredMeter(const MB_WORK_RECORD& work, const PerList<ME_PARTITION_RESULTS>& results)
        : work_(work), results_(results) {}

    // The partition of size `area` at `block`, with the vectors of its parts of size `part`. No bits are counted.
    int b_bipred_cost(BlockSize area, int block, BlockSize part);

private:
    using VectorPair = PerList<MotionVector>;

    int part_cost(BlockSize size, int block);
    void predict(BlockSize size, int block, VectorPair vectors, LumaSamples& prediction) const;

    const MB_WORK_RECORD& work_;
    const PerList<ME_PARTITION_RESULTS>& results_;
    // The last 16x16 measurement, which also answers for every part that ends at the same two vectors.
    std::optional<VectorPair> whole_vectors_;
    BlockCosts whole_costs_;
};

}  // namespace encoder
