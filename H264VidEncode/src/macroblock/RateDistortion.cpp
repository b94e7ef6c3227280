/*
 * Codes a candidate fully and then measures it, so that candidates can be compared by actual
 * distortion and bits. Both entry points leave their result in `work`, and rate_distortion_cost
 * reads it from there, so it must come last.
 */
#include "H264VidEncode/src/macroblock/RateDistortion.h"

#include "H264VidEncode/src/bitstream/MacroblockWriter.h"
#include "H264VidEncode/src/dsp/PictureQuality.h"
#include "H264VidEncode/src/macroblock/IntraCoding.h"
#include "H264VidEncode/src/macroblock/IntraDecision.h"

namespace encoder {
namespace {

int rate_distortion_cost(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work) {
    int64_t cost = ssd_16x16(work.src_y.data(), kMbSize, work.recon.y, work.recon.stride);
    for (int plane = 0; plane < 2; ++plane)
        cost +=
            ssd_8x8(work.src_chroma[plane].data(), kChromaMbSize, work.recon.chroma[plane], work.recon.chroma_stride);
    // RD_LAMBDA is in 256ths, and adding 128 rounds to nearest: at QP 12 the entry is 230, so 100
    // bits cost (23000 + 128) >> 8 = 90.
    if (slice.entropy_coding_mode_flag)
        cost += (int64_t{rdo_cabac_bits_mb(slice, work)} * RD_LAMBDA[work.quantiser.qp] + 128) >> 8;
    return static_cast<int>(cost);
}

}  // namespace

int rdo_encode_mb_p(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PCandidate& candidate,
                    const ME_PARTITION_RESULTS& results) {
    code_p_candidate(slice, work, candidate, results);
    return rate_distortion_cost(slice, work);
}

int rdo_encode_mb_i(const SLICE_CONTEXT& slice, MB_WORK_RECORD& work) {
    choose_intra_chroma_mode(work);
    complete_intra_mb(work, encode_intra_luma(work));
    return rate_distortion_cost(slice, work);
}

}  // namespace encoder
