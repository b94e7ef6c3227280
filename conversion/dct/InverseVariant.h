// What an inverse class adds to the call that all of them share.
#pragma once

#include "conversion/dct/Block.h"
#include "conversion/dct/InverseDct.h"
#include "conversion/dct/Placement.h"

namespace conversion::dct {

// One block of a call that has passed its checks.
struct BlockJob {
    int16_t* coefficients;
    const uint16_t* matrix;  // null unless the block is dequantised
    bool luma;
    bool fieldUnit;

    uint8_t* words;    // the block's part of a block buffer
    uint8_t* picture;  // null unless the output is planar
    BlockArea area;
};

enum class Skipping { Never, ByOwnFlag, BySkipModulus };

struct InverseVariant {
    void (*transformBlock)(const CInverseDCT& settings, const BlockJob& job);
    // Null where every combination of settings has an output.
    bool (*accepts)(const CInverseDCT& settings, bool fieldUnit) = nullptr;
    Skipping skipping;
    bool hasAllLumaFlag = false;  // a first flag of 4 gives every block `lumaMatrix`
    PlacementRules placement;
};

}  // namespace conversion::dct
