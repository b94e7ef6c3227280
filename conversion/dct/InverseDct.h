// The inverse 8x8 transforms: coefficients of the orthonormal DCT-II in, samples out, at full or reduced resolution.
//
// FormatterFactory makes the objects, and their owner fills the members. Transform only reads them, so threads may
// share an object. The plain (CBase) and the vector (COpt) form of a transform are not interchangeable: they differ in
// rounding, in the members they read and in where they put blocks.
#pragma once

#include <array>
#include <cstdint>

#include "conversion/dct/DctResult.h"
#include "interfaces/Vocabulary.h"

namespace conversion {

// A unit is a 4:2:2 macroblock: four luma blocks, two blocks of one chroma plane, two of the other.
inline constexpr int kBlocksPerUnit = 8;

// One byte for each block of a unit: 1 luma, anything else chroma. 0 skips the block, except in the plain
// full-resolution classes.
using BlockFlags = std::array<uint8_t, kBlocksPerUnit>;

struct UnitLayout {
    uint32_t row = 0;    // non-zero: the blocks lie side by side
    int32_t offset = 0;  // of the unit in the luma plane, in bytes; the reduced 8-bit classes take twice that
    uint32_t field = 0;  // non-zero: each block holds lines of one field
};

enum class OutputLayout : uint32_t {
    // 128 bytes for each block. A sample is a word with 14 significant bits; a residual is not scaled.
    BlockBuffer = 0,
    // Three 4:2:2 planes, one after the other: 10-bit words at full resolution, bytes at a reduced one.
    Planar = 1,
};

enum class DequantMode : uint32_t { None = 0, Matrix = 1 };

class CInverseDCT {
public:
    virtual ~CInverseDCT() = default;

    // Transforms `count` blocks of 64 coefficients. Block b takes the flag and the place in the picture of block
    // b mod 8. Nothing needs to be aligned. `layout` may be null for a block buffer at full resolution, and so may a
    // matrix that no block uses.
    //
    // At a reduced resolution, residual and expanded blocks have no planar form: `destination` is then a block buffer
    // whatever `outputLayout` says. CBaseIDCT_10Bit_Half_QuartRes_IEEE takes `coefficients` as its block buffer, and
    // overwrites them for a picture too.
    virtual DctResult Transform(int16_t* coefficients, void* destination, uint16_t count, const BlockFlags* flags,
                                const UnitLayout* layout) const;

    uint32_t enabled = 0;

    // The coefficients. Their default order is TransformOrder, which holds F(v, u) at element 8u' + v', where u' and
    // v' are u and v with their three bits reversed. Each class says which values of a switch count as set.
    uint32_t naturalOrderInput = 0;
    DequantMode dequantMode = DequantMode::None;
    const uint16_t* lumaMatrix = nullptr;
    const uint16_t* chromaMatrix = nullptr;

    // The vector 8-bit classes only.
    uint32_t zigzagInput = 0;
    uint32_t clampCoefficients = 0;  // to -1024..1023; without it they must bring their four fraction bits along
    uint32_t mismatchControl = 0;    // full resolution: makes the sum of the coefficients odd

    // The vector full-resolution classes skip block b when flag b mod `skipModulus` is 0. Outside 1..8 it counts as 8.
    uint32_t skipModulus = 0;

    // The output.
    OutputLayout outputLayout = OutputLayout::BlockBuffer;
    int32_t pictureWidth = 0;  // at full resolution
    int32_t pictureHeight = 0;
    // Signed differences in place of samples. COptIDCT_8Bit_Half_QuartRes_IEEE has none, and expands its samples to
    // rows of eight instead.
    uint32_t residualOutput = 0;

    // The reduced classes only.
    uint32_t reductionFactor = 0;  // 2: four columns of eight lines; 4: two columns of four lines
    uint32_t singleField = 1;      // a block of frame lines keeps only the field that `pictureStructure` names
    DF_BufferFieldOrder_t pictureStructure{};
};

namespace dct {

struct InverseVariant;
extern const InverseVariant kPlainFull8, kPlainFull10, kPlainReduced8, kPlainReduced10;
extern const InverseVariant kOptFull8, kOptFull10, kOptReduced8, kOptReduced10;

class InverseTransform : public CInverseDCT {
public:
    DctResult Transform(int16_t* coefficients, void* destination, uint16_t count, const BlockFlags* flags,
                        const UnitLayout* layout) const override;

protected:
    explicit InverseTransform(const InverseVariant& variant) : variant_(variant) {}

private:
    const InverseVariant& variant_;
};

template <const InverseVariant& kVariant>
class InverseClass final : public InverseTransform {
public:
    InverseClass() : InverseTransform(kVariant) {}
};

}  // namespace dct

// Despite their names, only the first is held to the accuracy limits of IEEE Std 1180.
using CBaseIDCT_8Bit_FullRes_IEEE = dct::InverseClass<dct::kPlainFull8>;
using CBaseIDCT_10Bit_FullRes_IEEE = dct::InverseClass<dct::kPlainFull10>;
using CBaseIDCT_8Bit_Half_QuartRes_IEEE = dct::InverseClass<dct::kPlainReduced8>;
using CBaseIDCT_10Bit_Half_QuartRes_IEEE = dct::InverseClass<dct::kPlainReduced10>;
using COptIDCT_8Bit_FullRes_IEEE = dct::InverseClass<dct::kOptFull8>;
using COptIDCT_10Bit_FullRes_IEEE = dct::InverseClass<dct::kOptFull10>;
using COptIDCT_8Bit_Half_QuartRes_IEEE = dct::InverseClass<dct::kOptReduced8>;
using COptIDCT_10Bit_Half_QuartRes_IEEE = dct::InverseClass<dct::kOptReduced10>;

}  // namespace conversion
