// Where each row of a macroblock comes from in its blocks, and where it goes in the picture.
#pragma once

#include <array>

#include "conversion/formatter/BlockOrder.h"
#include "conversion/formatter/Variants.h"

namespace conversion {

struct BlockRow {
    bool lower;  // from the lower blocks
    int offset;  // of its first level in each block
    int line;    // from the macroblock's first line
    int column;  // from its first pixel
};

// The rows that are written, upper blocks first.
struct BlockRows {
    std::array<BlockRow, kMacroblockSize> rows;
    int count = 0;

    const BlockRow* begin() const { return rows.data(); }
    const BlockRow* end() const { return rows.data() + count; }
};

// A reduced resolution requires a raster of one field.
BlockRows SetupBlockLayout(const FormatterInfo_t& info, const MacroblockFormatRecord& record, BlockStepping stepping);

}  // namespace conversion
