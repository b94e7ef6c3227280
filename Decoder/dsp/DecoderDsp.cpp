/*
 * Assembles the kernel tables in layers. Each faster table starts as a copy of the slower one and
 * has some of its pointers replaced, so a kernel without a faster form stays usable. The tables
 * are built once, on first use, and then shared as constants. SelectLumaInterpKernels derives a
 * cheaper luma set from a finished one by redirecting positions.
 */
#include "Decoder/dsp/DecoderDsp.h"

#include <string_view>

#include "Decoder/dsp/KernelForms.h"
#include "platform/Platform.h"

namespace decoder {
namespace {

// The positions by LumaPosition, under their names in H.264 Figure 8-4; then, for each level of thinning, the position
// whose kernel serves in their place.
// clang-format off
constexpr std::string_view kPositionNames =
    "Gdhnaeipbfjqcgkr";
// Rows are levels and columns are LumaPosition. At level 3, mvx 1 and mvy 1 give position 5, named
// e, whose letter here is G: the full-sample kernel serves it.
constexpr std::array<std::string_view, 5> kStandIns = {
    "GGGGGGGGGGGGGGGG",
    "GhhhbGhhbbGjbbbh",
    "GhhhbGhjbbjjbjjj",
    "GdhnaGhjbbjjcjjj",
    "GdhnaGijbfjqcjkj",
};
// clang-format on

DspTable WithSse2(DspTable table) {
    UseLumaSse2(table.prediction.LumaInterp);
    UseChromaSse2(table.prediction);
    UseWeightingSse2(table.prediction);
    UseResidualSse2(table.residual);
    UseEdgesSse2(table.edge);
    return table;
}

// Needs a filled table, since UseChromaAvx2 keeps the existing copy kernels.
DspTable WithAvx2(DspTable table) {
    UseLumaAvx2(table.prediction.LumaInterp);
    UseChromaAvx2(table.prediction);
    UseResidualAvx2(table.residual);
    UseResidualSquareAvx2(table.residual);
    return table;
}

}  // namespace

const DspTable& PlainDecoderDspTable() {
    static const DspTable table{PlainPredictionKernels(), PlainResidualKernels(), PlainEdgeKernels()};
    return table;
}

const DspTable& Sse2DecoderDspTable() {
    static const DspTable table = WithSse2(PlainDecoderDspTable());
    return table;
}

const DspTable& DecoderDspTable() {
    static const DspTable table =
        platform::CpuFeatures().avx2 ? WithAvx2(Sse2DecoderDspTable()) : Sse2DecoderDspTable();
    return table;
}

LumaKernelSet SelectLumaInterpKernels(const LumaKernelSet& exact, unsigned level) {
    if (level >= kStandIns.size()) return exact;
    const auto thin = [level](const LumaKernels& kernels) {
        LumaKernels thinned{};
        // Each letter in kStandIns must occur in kPositionNames, because the result of find is
        // used directly as an index.
        for (size_t width = 0; width < kernels.size(); ++width)
            for (size_t position = 0; position < kPositionNames.size(); ++position)
                thinned[width][position] = kernels[width][kPositionNames.find(kStandIns[level][position])];
        return thinned;
    };
    return {thin(exact.kernels), thin(exact.averaging)};
}

}  // namespace decoder
