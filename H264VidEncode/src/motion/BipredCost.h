// The distortion of bi-prediction, from the vectors that the searches of the two lists found apart.
#pragma once

#include "H264VidEncode/src/motion/PartitionSearch.h"

namespace encoder {

// Bi-predicts the whole macroblock in partitions of one size, which both lists must have searched throughout, and
// measures each block. No bits are counted.
template <BlockSize Size>
BlockCosts b_bipred_cost(const MB_WORK_RECORD& work, const PerList<ME_PARTITION_RESULTS>& results) {
    PerList<LumaSamples> predictions;
    for (int list = 0; list < 2; ++list)
        results[list].area.template predict_partitions<Size>(results[list].partitions[Size], predictions[list]);
    const int weight = work.references->bipred_weight[results[0].ref_idx][results[1].ref_idx];
    if (weight == kEqualWeight) return results[0].area.measure(predictions[0], predictions[1]);
    bipred_average(work.dsp->luma_mc, weight, predictions[0].data(), kMbSize, predictions[1].data(), kMbSize, kMbSize,
                   kMbSize);
    return results[0].area.measure(predictions[0], predictions[0]);
}

}  // namespace encoder
