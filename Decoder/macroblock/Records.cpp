#include "Decoder/macroblock/Records.h"

#include <algorithm>

namespace decoder {
namespace {

constexpr DECODER_MB_MOTION_STRUCTURE MakeIntraMotion() {
    DECODER_MB_MOTION_STRUCTURE motion{};
    for (auto& list : motion.ref_pic_id) std::ranges::fill(list, NoRefPicId);
    return motion;
}

constexpr DECODER_MB_CONTEXT MakeContext(int8_t ref_idx, int8_t intraMode, uint8_t total_coeff, uint8_t pattern) {
    DECODER_MB_CONTEXT context{};
    std::ranges::fill(context.total_coeff, total_coeff);
    for (auto& list : context.ref_idx) std::ranges::fill(list, ref_idx);
    context.coded_block_pattern = pattern;
    context.right_intra_modes.fill(intraMode);
    context.bottom_intra_modes.fill(intraMode);
    return context;
}

}  // namespace

// These are copied for every macroblock. Where a compiler sees their values it clears the copy with a string
// instruction instead, which takes several times as long.
constinit const DECODER_MB_MOTION_STRUCTURE kIntraMotion = MakeIntraMotion();
constinit const DECODER_MB_CONTEXT kBlankContext = MakeContext(kRefUnused, kIntraNxNDcMode, 0, 0);
constinit const DECODER_MB_CONTEXT kUnavailableContext =
    MakeContext(kRefUnavailable, kIntraModeUnavailable, kTotalCoeffUnavailable, kCbpLuma);

}  // namespace decoder
