/*
 * Measures bi-prediction with the vectors that each list's search found on its own. The block
 * costs of the last 16x16 prediction are kept, so a smaller partition with the same vector pair is
 * summed from them without being predicted again.
 */
#include "H264VidEncode/src/motion/BipredCost.h"

#include "H264VidEncode/src/motion/InterPrediction.h"

namespace encoder {

int BipredMeter::b_bipred_cost(BlockSize area, int block, BlockSize part) {
    int cost = 0;
    for (int i = 0; i < parts_in(area, part); ++i) cost += part_cost(part, block + i * kPartitionStep[part]);
    return cost;
}

int BipredMeter::part_cost(BlockSize size, int block) {
    const VectorPair vectors = {results_[0].at(size, block).mv, results_[1].at(size, block).mv};
    // Only the vectors are compared, so the kept costs hold just for the reference pair they were
    // measured with.
    if (vectors != whole_vectors_) {
        LumaSamples prediction;
        predict(size, block, vectors, prediction);
        const ptrdiff_t offset = block_offset(block);
        // Smaller partitions return here and leave the kept 16x16 costs untouched.
        if (size != k16x16) return (*work_.metrics)[size](&work_.src_y[offset], kMbSize, &prediction[offset], kMbSize);
        measure_prediction(work_, prediction, whole_costs_);
        whole_vectors_ = vectors;
    }
    return with_block_size(size, [&]<BlockSize Size>() { return partition_cost<Size>(whole_costs_, block); });
}

void BipredMeter::predict(BlockSize size, int block, VectorPair vectors, LumaSamples& prediction) const {
    const BlockMotion motion = {{static_cast<int8_t>(results_[0].ref_idx), static_cast<int8_t>(results_[1].ref_idx)},
                                vectors};
    predict_luma(work_, size, block, motion, prediction.data(), kMbSize);
}

}  // namespace encoder
