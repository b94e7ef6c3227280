// residual_block_cabac() (H.264 7.3.5.3.3, 9.3.3.1.1.9, 9.3.3.1.3).
#include <array>

#include "Decoder/macroblock/CabacReader.h"
#include "Decoder/macroblock/Residual.h"

namespace decoder {
namespace {

// The first ctxIdx of each syntax element (Tables 9-34 and 9-40). Pairs are for frame and field macroblocks.
struct CategoryContexts {
    // First of four contexts: a coded block to the left adds 1 and one above adds 2, so the row at
    // 93 uses 93 to 96.
    int coded_block_flag;
    std::array<int, 2> significant;
    std::array<int, 2> last;
    int level;
};

// Indexed by `BlockCategory`, so the rows must stay in the order of its values.
constexpr std::array<CategoryContexts, 6> kContexts = {{
    {85, {105, 277}, {166, 338}, 227},
    {89, {120, 292}, {181, 353}, 237},
    {93, {134, 306}, {195, 367}, 247},
    {97, {149, 321}, {210, 382}, 257},
    {101, {152, 324}, {213, 385}, 266},
    {0, {402, 436}, {417, 451}, 426},  // An 8x8 block has no coded_block_flag.
}};

// The contexts of coeff_abs_level_minus1 depend on how many ones and how many larger levels the block has had. States
// 0-3 count the ones while there is nothing larger, states 4-7 count the larger levels.
struct LevelState {
    // The first two fields are offsets from `CategoryContexts::level`, for the bin that tells a
    // one from a larger level and for the bins after it. The other two are the next state.
    uint8_t first_bin;
    uint8_t later_bins;
    uint8_t after_one;
    uint8_t after_larger;
};
// Levels of 1, 3, 1 and 2 are read in states 0, 1, 4 and 4 and leave state 5. State 3 stays after
// another one and state 7 after anything, so the counts saturate.
constexpr std::array<LevelState, 8> kLevelStates = {
    {{1, 5, 1, 4}, {2, 5, 2, 4}, {3, 5, 3, 4}, {4, 5, 3, 4}, {0, 6, 4, 5}, {0, 7, 5, 6}, {0, 8, 6, 7}, {0, 9, 7, 7}}};

// Reached after 14 bins of one; an Exp-Golomb suffix then holds the rest.
constexpr int kEscapedMagnitude = 15;

// Collects the scan positions of the significant coefficients and returns their number.
template <BlockCategory kCategory>
[[gnu::always_inline]] inline int DecodeSignificanceMap(CABAC_DECODER& engine, CABAC_CONTEXT* contexts, bool field,
                                                        uint8_t* positions) {
    constexpr int kFinal = MaxNumCoeff(kCategory) - 1;
    constexpr bool k8x8 = kCategory == kLuma8x8;
    CABAC_CONTEXT* significant = contexts + kContexts[kCategory].significant[field];
    CABAC_CONTEXT* last = contexts + kContexts[kCategory].last[field];
    const auto& increments8x8 = field ? h264::kSignificantInc8x8Field : h264::kSignificantInc8x8Frame;

    int count = 0;
    for (int i = 0; i < kFinal; ++i) {
        // Positions of an 8x8 block share contexts through the tables; in other blocks each
        // position has its own.
        if (!engine.DecodeDecision(significant[k8x8 ? increments8x8[i] : i])) continue;
        positions[count++] = static_cast<uint8_t>(i);
        if (engine.DecodeDecision(last[k8x8 ? h264::kLastSignificantInc8x8[i] : i])) return count;
    }
    // No coefficient was flagged as the last, so the final position must be significant and has no
    // bins of its own: with 16 coefficients, 0 to 14 are read and 15 is inferred. The count is
    // therefore at least 1.
    positions[count] = kFinal;
    return count + 1;
}

// Everything of a block that is known to have coefficients.
template <BlockCategory kCategory>
[[gnu::noinline]] void ReadResidualBlockCabac(CABAC_DECODER& shared, CABAC_CONTEXT* contexts, bool field,
                                              int16_t* block) {
    // The contexts are updated in place, but the engine is a copy, which must be written back at
    // the end or the next block would start from the old position.
    CABAC_DECODER engine = shared;
    uint8_t positions[MaxNumCoeff(kCategory)];
    int count = DecodeSignificanceMap<kCategory>(engine, contexts, field, positions);

    const uint8_t* scan = InverseScan(kCategory, field);
    CABAC_CONTEXT* levelContexts = contexts + kContexts[kCategory].level;
    const LevelState* state = kLevelStates.data();
    // Levels come from the highest frequency down, so the positions are used from the back.
    // Testing at the end relies on a count of at least 1.
    do {
        int magnitude = 1;
        if (engine.DecodeDecision(levelContexts[state->first_bin])) {
            CABAC_CONTEXT& later = levelContexts[state->later_bins];
            magnitude = 2;
            while (magnitude < kEscapedMagnitude && engine.DecodeDecision(later)) ++magnitude;
            // A suffix of 0 leaves 15, and a suffix of 3 gives 18.
            if (magnitude == kEscapedMagnitude) magnitude += engine.DecodeExpGolombBypass(0);
            state = &kLevelStates[state->after_larger];
        } else {
            state = &kLevelStates[state->after_one];
        }
        block[scan[positions[--count]]] = static_cast<int16_t>(engine.DecodeSign(magnitude));
    } while (count > 0);
    shared = engine;
}

class CabacBlockReader {
public:
    // For inter macroblocks the mask turns the count `kTotalCoeffUnavailable` into zero and keeps
    // real counts, which needs that constant to be a power of two above them. For intra
    // macroblocks it stays nonzero.
    CabacBlockReader(CABAC_DECODER& engine, CABAC_DECODER_CONTEXTS& contexts, CurrentMb& current)
        : engine_(engine),
          contexts_(contexts.data()),
          current_(current),
          codedMask_(current.mb.IsIntra() ? 0xFF : kTotalCoeffUnavailable - 1),
          counts_(current) {}

    template <BlockCategory kCategory>
    [[gnu::always_inline]] int Read(int block) {
        if constexpr (kCategory == kLuma8x8) {
            // No flag is read here, so all four 4x4 blocks are marked as coded for the contexts of
            // later blocks.
            for (int i = 0; i < 4; ++i) counts_.Set(block + i, 1);
        } else if constexpr (kCategory == kLumaDc || kCategory == kChromaDc) {
            // Luma DC has bit 0, and the chroma DC blocks follow with bits 1 and 2.
            const unsigned bit = kCategory == kLumaDc ? 1U : 2U << (block - kFirstChromaDcBlock);
            const Neighbours& neighbours = current_.neighbours;
            if (!DecodeCodedBlockFlag(kCategory, HasDc(neighbours.Left(), bit), HasDc(neighbours.above, bit))) return 0;
            current_.context->coded_dc_blocks |= bit;
        } else {
            if (!DecodeCodedBlockFlag(kCategory, counts_.Left(block) & codedMask_, counts_.Above(block) & codedMask_))
                return 0;
            // Only zero or nonzero matters to the contexts here, so 1 stands for any number of
            // coefficients.
            counts_.Set(block, 1);
        }
        ReadResidualBlockCabac<kCategory>(engine_, contexts_, current_.mb.position.IsField(),
                                          current_.mb.Levels(block));
        return 1;
    }

private:
    [[gnu::always_inline]] bool DecodeCodedBlockFlag(BlockCategory category, bool leftCoded, bool aboveCoded) {
        return engine_.DecodeDecision(contexts_[kContexts[category].coded_block_flag + leftCoded + 2 * aboveCoded]);
    }

    bool HasDc(NeighbourMb neighbour, unsigned bit) const {
        return neighbour.IsAvailable() ? (neighbour->coded_dc_blocks & bit) != 0 : current_.mb.IsIntra();
    }

    CABAC_DECODER& engine_;
    CABAC_CONTEXT* contexts_;
    CurrentMb& current_;
    int codedMask_;  // A block that is not available counts as coded for intra macroblocks only.
    CoefficientCounts counts_;
};

}  // namespace

int CabacReader::ReadResidual() {
    CabacBlockReader blocks(engine_, contexts_, current_);
    return ReadResidualBlocks(blocks, current_.mb);
}

}  // namespace decoder
