/*
 * Runs an inverse transform over a run of blocks, with the variant supplying the arithmetic and
 * the placement. All arguments, flags and matrices are checked before the first block is
 * transformed, so a call refused here has written nothing. Each remaining block then gets its
 * matrix, its role and its destination, and goes to the variant's `transformBlock`.
 */
#include "conversion/dct/InverseDct.h"

#include "conversion/dct/InverseVariant.h"

namespace conversion {

DctResult CInverseDCT::Transform(int16_t*, void*, uint16_t, const BlockFlags*, const UnitLayout*) const {
    return kDctNotImplemented;
}

namespace dct {
namespace {

// What the flags of a call say about its blocks.
class BlockRoles {
public:
    BlockRoles(const InverseVariant& variant, const CInverseDCT& settings, const BlockFlags& flags)
        : variant_(variant), settings_(settings), flags_(flags) {}

    // A skipped block is passed over entirely: its coefficients are not read and its place in the
    // output keeps what it held.
    bool IsSkipped(int block) const {
        return variant_.skipping != Skipping::Never && flags_[block % SkipPeriod()] == kAbsentBlock;
    }

    bool IsLuma(int block) const { return flags_[block % kBlocksPerUnit] == kLumaBlock; }

    // Null means no dequantisation, or a missing matrix in Matrix mode, which LacksMatrix rules
    // out beforehand. The all-luma flag changes only the choice of matrix; IsLuma still goes by
    // the block's own flag.
    const uint16_t* Matrix(int block) const {
        constexpr uint8_t kAllLuma = 4;
        if (settings_.dequantMode != DequantMode::Matrix) return nullptr;
        const bool luma = IsLuma(block) || (variant_.hasAllLumaFlag && flags_[0] == kAllLuma);
        return luma ? settings_.lumaMatrix : settings_.chromaMatrix;
    }

    bool LacksMatrix(int count) const {
        if (settings_.dequantMode != DequantMode::Matrix) return false;
        for (int block = 0; block < count; ++block)
            if (!IsSkipped(block) && !Matrix(block)) return true;
        return false;
    }

private:
    // Applies to skipping only. With a modulus of 6, block 7 is skipped by flag 1 but takes its
    // matrix by flag 7.
    uint32_t SkipPeriod() const {
        const uint32_t modulus = variant_.skipping == Skipping::BySkipModulus ? settings_.skipModulus : 0;
        return modulus >= 1 && modulus <= kBlocksPerUnit ? modulus : kBlocksPerUnit;
    }

    const InverseVariant& variant_;
    const CInverseDCT& settings_;
    const BlockFlags flags_;
};

}  // namespace

DctResult InverseTransform::Transform(int16_t* coefficients, void* destination, uint16_t count, const BlockFlags* flags,
                                      const UnitLayout* layout) const {
    // The order decides the result: a disabled object reports that even for null pointers, and a
    // count of 0 succeeds without flags or layout.
    if (!enabled) return kDctNotEnabled;
    if (!coefficients || !destination) return kDctBadArgument;
    if (count == 0) return kDctOk;

    const bool planar = outputLayout == OutputLayout::Planar;
    const bool needsLayout = planar || variant_.placement.planes != PlaneForm::FullWords;
    if (!flags || (needsLayout && !layout)) return kDctBadArgument;
    const bool fieldUnit = needsLayout && layout->field != 0;
    const BlockRoles roles(variant_, *this, *flags);
    if (roles.LacksMatrix(count) || (variant_.accepts && !variant_.accepts(*this, fieldUnit))) return kDctBadArgument;

    auto* const bytes = static_cast<uint8_t*>(destination);
    const UnitAreas areas = planar ? PlaceUnit(variant_.placement, *this, *layout, *flags) : UnitAreas{};
    for (int block = 0; block < count; ++block) {
        if (roles.IsSkipped(block)) continue;
        // Block 9 reads from element 576 and has its words at byte 1152, but shares area 1 with
        // block 1.
        variant_.transformBlock(*this, {.coefficients = coefficients + block * kBlockSize,
                                        .matrix = roles.Matrix(block),
                                        .luma = roles.IsLuma(block),
                                        .fieldUnit = fieldUnit,
                                        .words = bytes + block * sizeof(Block),
                                        .picture = planar ? bytes : nullptr,
                                        .area = areas[block % kBlocksPerUnit]});
    }
    return kDctOk;
}

}  // namespace dct
}  // namespace conversion
