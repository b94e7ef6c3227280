/*
 * Builds a set of kernel tables for each combination of five processor features and returns the
 * set that matches a mask. The first call fills the whole array; later calls just turn the mask
 * into an index. Mask bits outside the five have no influence.
 */
#include "H264VidEncode/src/dsp/DspTables.h"

#include <array>

namespace encoder {
namespace {

constexpr std::array<uint32_t, 5> kSelectingBits = {kCpuMmx, kCpuMmxExt, kCpuSse2, kCpuSse3, kCpuSsse3};
constexpr size_t kLevels = size_t{1} << kSelectingBits.size();

EncoderDspTables make_tables(size_t level) {
    uint32_t mask = 0;
    for (size_t i = 0; i < kSelectingBits.size(); ++i)
        if (level >> i & 1) mask |= kSelectingBits[i];
    return {
        .pixel = init_pixel_functions(mask),
        .quant = init_quant_functions(mask),
        .luma_mc = init_luma_mc_functions(mask),
        .transform = init_transform_functions(mask),
        .chroma_mc = init_chroma_mc_functions(mask),
        .intra = init_intra_functions(mask),
        .activity = init_activity_functions(mask),
        .margins = init_margin_functions(mask),
        .half_sample = init_half_sample_functions(mask),
        .deblock = init_deblock_functions(mask),
    };
}

}  // namespace

const EncoderDspTables& init_dsp_tables(uint32_t cpu_mask) {
    // A function-local static is initialised once even if several threads arrive together.
    static const auto tables = [] {
        std::array<EncoderDspTables, kLevels> all;
        for (size_t level = 0; level < kLevels; ++level) all[level] = make_tables(level);
        return all;
    }();
    // Packs the mask bits into an index: kCpuMmx and kCpuSse2 alone give 1 + 4 = 5.
    size_t level = 0;
    for (size_t i = 0; i < kSelectingBits.size(); ++i)
        if (cpu_mask & kSelectingBits[i]) level |= size_t{1} << i;
    return tables[level];
}

}  // namespace encoder
