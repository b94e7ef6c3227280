#include "conversion/formatter/walks/BlockLayout.h"

#include <algorithm>

namespace conversion {
namespace {

// The lines that the upper or the lower blocks give.
class HalfMacroblock {
public:
    HalfMacroblock(const FormatterInfo_t& info, const MacroblockFormatRecord& record)
        : divisor_(Divisor(info.resolution)),
          losesOneField_(StoresOneField(info.pictureStructure) && info.frameLayout && !record.fieldMacroblock),
          firstRow_(losesOneField_ && divisor_ == 1 && StoresOddLinesOnly(info.pictureStructure)) {}

    // A reduced picture is one field high at half size, so the lines of a field are reduced by half the divisor.
    int Lines() const { return kBlockSize / RowStep(); }

    // The full-size block row for which a line stands.
    int Row(int line) const { return firstRow_ + line * RowStep(); }

    int Offset(int line) const {
        if (divisor_ == 1) return Row(line) * kBlockSize;
        // A reduced block is a small square, packed at its start. A field's block holds two, whose rows alternate.
        const int side = kBlockSize / divisor_;
        const int squares = Lines() / side;
        return line / squares * side + line % squares * (kBlockSamples / 2 / divisor_);
    }

private:
    int RowStep() const { return std::max(divisor_ / 2, 1) * (losesOneField_ ? 2 : 1); }

    int divisor_;
    bool losesOneField_;  // the rows are those of a frame, and the raster takes one of its fields
    int firstRow_;
};

}  // namespace

BlockRows SetupBlockLayout(const FormatterInfo_t& info, const MacroblockFormatRecord& record, BlockStepping stepping) {
    const HalfMacroblock half(info, record);
    const int width = kMacroblockSize / Divisor(info.resolution);
    const int visibleRows = kMacroblockSize - (record.lastRow ? info.padLines : 0);
    const bool oneField = StoresOneField(info.pictureStructure);

    const auto frameRow = [&](bool lower, int line) {
        const bool beside = lower && record.sideBySide;
        return BlockRow{lower, half.Offset(line), lower && !beside ? half.Lines() + line : line, beside ? width : 0};
    };
    const auto fieldRow = [&](bool lower, int line) {
        const bool folds = record.sideBySide && stepping == BlockStepping::Vector && width == kMacroblockSize;
        const bool beside = folds && line >= kBlockSize / 2;
        const int fieldLine = beside ? line - kBlockSize / 2 : line;
        return BlockRow{lower, half.Offset(line), oneField ? fieldLine : 2 * fieldLine + lower, beside ? width : 0};
    };

    BlockRows result;
    for (const bool lower : {false, true}) {
        if (lower && !HasLowerBlocks(info.blockLayout)) continue;
        if (record.fieldMacroblock && oneField && lower != StoresOddLinesOnly(info.pictureStructure)) continue;
        for (int line = 0; line < half.Lines(); ++line) {
            const int row = record.fieldMacroblock ? 2 * half.Row(line) + lower : half.Row(line) + lower * kBlockSize;
            if (row < visibleRows)
                result.rows[result.count++] = record.fieldMacroblock ? fieldRow(lower, line) : frameRow(lower, line);
        }
    }
    return result;
}

}  // namespace conversion
