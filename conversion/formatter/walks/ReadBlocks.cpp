// From a raster to macroblocks of 8x8 blocks.
#include <algorithm>
#include <array>

#include "conversion/formatter/BlockOrder.h"
#include "conversion/formatter/walks/InputCommon.h"
#include "conversion/formatter/walks/Walks.h"

namespace conversion {
namespace {

// Sixteen pixels of one row, limited and level-shifted.
struct Span {
    // The samples are as the reader gives them; Macroblock applies the limits and the level shift
    // when it stores them. CutRgb uses all sixteen of cb and cr, the other cuts at most the first
    // eight.
    std::array<int16_t, kMacroblockSize> y, cb, cr;
};

// The raster under a row of macroblocks.
class Source {
public:
    // The origin stays empty when a split raster comes without its low bits. Check refuses such a
    // source, so it has to pass before Read or Pixel is called.
    Source(RasterShape shape, const FormatterInfo_t& info, const BlockInputCall& call)
        : info_(info),
          raster_(shape, info, info.linePitch, info.width),
          rows_(kMacroblockSize - (call.picture.lastMacroblockRow ? info.padLines : 0)) {
        const SplitPlanes<const uint8_t>& planes = call.picture.planes;
        // The start phase counts only for a call of a single macroblock; any other count starts at
        // phase 0.
        if (!raster_.IsSplit())
            origin_ = {call.source, nullptr, call.count == 1 ? PhaseOfBit(call.picture.startPhase) : 0};
        else if (planes.lowBits)
            origin_ = {planes.highBits, planes.lowBits};
    }

    FormatResult Check(SettingsCheck check) const { return CheckSource(origin_, check, info_); }

    // How many of the sixteen rows lie inside the picture.
    int Rows() const { return rows_; }

    const uint8_t* Pixel(int row, ptrdiff_t column) const {
        return raster_.CodedLine(origin_, row).data + column * raster_.PixelBytes();
    }

    Span Read(ReadRow read, int row, ptrdiff_t column, const uint8_t* previousPixel = nullptr) const {
        Span span{};
        const ConstRasterRow start = raster_.Right(raster_.CodedLine(origin_, row), column);
        read(info_, {start, kMacroblockSize, previousPixel}, {span.y.data(), span.cb.data(), span.cr.data()});
        return span;
    }

private:
    const FormatterInfo_t& info_;
    RasterGeometry raster_;
    int rows_;
    ConstRasterRow origin_;
};

// The blocks of one macroblock.
class Macroblock {
public:
    Macroblock(int16_t* samples, const BlockOrder& order, SampleLimits luma, SampleLimits chroma)
        : samples_(samples), order_(order), luma_(luma), chroma_(chroma) {}

    // Row 0..15 of a component that is two blocks across.
    void StoreWide(BlockRole component, int row, const std::array<int16_t, kMacroblockSize>& samples) const {
        // A component has four roles in a row: upper left, upper right, lower left, lower right.
        // Row 9, x 10 goes to role component + 3, row 1, column 2.
        const int left = component + 2 * (row / kBlockSize);
        for (int x = 0; x < kMacroblockSize; ++x)
            Row(left + x / kBlockSize, row)[x % kBlockSize] = luma_.Apply(samples[x]);
    }

    // Row 0..15 of a chroma component, from `column` on: every `step`-th of a span's eight samples.
    void StoreChroma(BlockRole component, int row, const int16_t* samples, int step = 1, int column = 0) const {
        int16_t* out = Row(component + row / kBlockSize, row) + column;
        // With step 2, samples 0, 2, 4 and 6 fill four columns, which leaves the other half of the
        // block row to a second call.
        for (int x = 0; x < kBlockSize / step; ++x) out[x] = chroma_.Apply(samples[x * step]);
    }

private:
    // An entry of the order is the block's first row, counted in rows of eight samples from the
    // start of the macroblock: entry 24 with row 9 gives (24 + 1) * 8 = sample 200.
    int16_t* Row(int block, int row) const { return samples_ + (order_[block] + row % kBlockSize) * kBlockSize; }

    int16_t* samples_;
    const BlockOrder& order_;
    SampleLimits luma_;
    SampleLimits chroma_;
};

// What a macroblock covers, and how it is cut. `left` is its first column.
struct Shape {
    int blocks;
    int advance;  // pixels to the next macroblock
    void (*cut)(const Source&, ReadRow, ptrdiff_t left, const Macroblock&);
};

// With kRows of 8 only the upper blocks are filled, for layouts that have no lower ones. Rows past
// the end of the picture are not read and keep what CutRun put there.
template <int kRows>
void Cut422(const Source& source, ReadRow read, ptrdiff_t left, const Macroblock& macroblock) {
    for (int row = 0; row < std::min(kRows, source.Rows()); ++row) {
        const Span span = source.Read(read, row, left);
        macroblock.StoreWide(kLumaBlocks, row, span.y);
        macroblock.StoreChroma(kCbBlocks, row, span.cb.data());
        macroblock.StoreChroma(kCrBlocks, row, span.cr.data());
    }
}

// Pairs of rows give Cr and Cb in turn.
void Cut420(const Source& source, ReadRow read, ptrdiff_t left, const Macroblock& macroblock) {
    for (int row = 0; row < source.Rows(); ++row) {
        const Span span = source.Read(read, row, left);
        macroblock.StoreWide(kLumaBlocks, row, span.y);
        const bool givesCr = row % 4 < 2;
        // Every four source rows add two rows to each chroma block: rows 0 and 1 give Cr rows 0
        // and 1, rows 2 and 3 give Cb rows 0 and 1, and row 6 gives Cb row 1 * 2 + 0 = 2. Row 15
        // ends at 7, so one block per component is enough.
        macroblock.StoreChroma(givesCr ? kCrBlocks : kCbBlocks, row / 4 * 2 + row % 2,
                               (givesCr ? span.cr : span.cb).data());
    }
}

// A row of 32 pixels in two halves. The second half lies beside the first or, in a square macroblock, eight rows below.
template <bool kSquare>
void Cut411(const Source& source, ReadRow read, ptrdiff_t left, const Macroblock& macroblock) {
    for (int row = 0; row < kBlockSize; ++row) {
        for (int half = 0; half < 2; ++half) {
            const int sourceRow = kSquare ? row + half * kBlockSize : row;
            // In the square shape the second half can fall below the picture while the first still
            // lies inside it.
            if (sourceRow >= source.Rows()) continue;
            // The second half continues the first, so the reader is handed the pixel that ends the
            // first half: the left neighbour in the wide shape, the right end of the row eight
            // lines up in the square one.
            const Span span = source.Read(read, sourceRow, kSquare ? left : left + half * kMacroblockSize,
                                          half == 0 ? nullptr : source.Pixel(row, left + kMacroblockSize - 1));
            macroblock.StoreWide(kLumaBlocks, row + half * kBlockSize, span.y);
            // Every second chroma sample is kept, four from each half, so the two halves fill
            // columns 0 to 3 and 4 to 7 of the same block row.
            macroblock.StoreChroma(kCbBlocks, row, span.cb.data(), 2, half * kBlockSize / 2);
            macroblock.StoreChroma(kCrBlocks, row, span.cr.data(), 2, half * kBlockSize / 2);
        }
    }
}

// The reader puts red, green and blue where Y, Cb and Cr would be, all at full width. StoreWide
// holds all three to the luma limits.
void CutRgb(const Source& source, ReadRow read, ptrdiff_t left, const Macroblock& macroblock) {
    for (int row = 0; row < source.Rows(); ++row) {
        const Span span = source.Read(read, row, left);
        macroblock.StoreWide(kRedBlocks, row, span.y);
        macroblock.StoreWide(kGreenBlocks, row, span.cb);
        macroblock.StoreWide(kBlueBlocks, row, span.cr);
    }
}

constexpr Shape k422{8, kMacroblockSize, Cut422<kMacroblockSize>};
constexpr Shape kHalf422{4, kMacroblockSize, Cut422<kBlockSize>};
constexpr Shape k420{6, kMacroblockSize, Cut420};
constexpr Shape kWide411{6, 2 * kMacroblockSize, Cut411<false>};
constexpr Shape kSquare411{6, 2 * kMacroblockSize, Cut411<true>};
constexpr Shape kRgb{12, kMacroblockSize, CutRgb};

// Null means that the path does not serve the chroma format. 4:2:2 is accepted whatever the path
// says of six blocks, while 4:2:0 must carry the one code that the path names.
const Shape* ShapeOf(const BlockInputPath& path, const FormatterInfo_t& info, const InputPictureInfo_t& picture) {
    if (info.chromaFormat == DF_ChromaSubSampling_t::Chroma422)
        return HasLowerBlocks(info.blockLayout) ? &k422 : &kHalf422;
    if (path.sixBlocks == BlockInputPath::SixBlocks::Refused) return nullptr;
    if (info.chromaFormat == DF_ChromaSubSampling_t::Chroma411)
        return picture.macroblockShape ? &kSquare411 : &kWide411;
    return info.chromaFormat == path.codeFor420 ? &k420 : nullptr;
}

struct Cutting {
    const Shape& shape;
    ReadRow read;
    BlockOrder order;
    SampleLimits luma;
    SampleLimits chroma;
};

void CutRun(const Source& source, const Cutting& cutting, const FormatterInfo_t& info, const BlockInputCall& call) {
    const size_t size = size_t{kBlockSamples} * cutting.shape.blocks;
    // Rows below the picture keep this value.
    if (source.Rows() < kMacroblockSize) std::fill_n(call.blocks, call.count * size, MidScale(info.bitDepth) - 1);
    // The output is packed macroblock after macroblock, while the source column moves by the
    // shape's advance: with k420, macroblock 2 starts at sample 2 * 384 = 768 and column 32.
    for (ptrdiff_t i = 0; i < call.count; ++i) {
        const Macroblock macroblock(call.blocks + i * size, cutting.order, cutting.luma, cutting.chroma);
        cutting.shape.cut(source, cutting.read, i * cutting.shape.advance, macroblock);
    }
}

}  // namespace

// All refusals come before CutRun, so a refused call leaves the blocks untouched.
FormatResult ReadBlocks(const InputVariant& variant, const FormatterInfo_t& info, const BlockInputCall& call) {
    const BlockInputPath& path = variant.blocks;
    const Source source(variant.shape, info, call);
    if (FormatResult error = source.Check(path.check)) return error;
    const Shape* shape = ShapeOf(path, info, call.picture);
    if (!shape) return kFormatBadChroma;

    BlockOrder order = BlockOrderOf(info.blockLayout);
    if (info.chromaFormat != DF_ChromaSubSampling_t::Chroma422) {
        // Any other layout would put a chroma block on top of the luma or outside the macroblock.
        const bool crFirst = path.sixBlocks == BlockInputPath::SixBlocks::CrThenCb;
        if (info.blockLayout != (crFirst ? BlockLayout::CrFirst : BlockLayout::Alternating)) return kFormatUnsupported;
        // There is no lower Cr block, so Cb moves up into its place.
        if (crFirst) order[kCbBlocks] = order[kCrBlocks + 1];
    }
    // Samples are stored around zero unless the caller asks for unsigned ones, and some paths
    // shift even then.
    const bool shifts = path.alwaysShifts || !call.picture.unsignedSamples;
    CutRun(source, {*shape, path.atDepth, order, LumaLimits(path, info, shifts), ChromaLimits(path, info, shifts)},
           info, call);
    return kFormatOk;
}

FormatResult ReadBlocks(const RgbCodecInputVariant& variant, const FormatterInfo_t& info, const BlockInputCall& call) {
    const Source source(variant.shape, info, call);
    if (FormatResult error = source.Check(variant.check)) return error;
    if (info.blockLayout != BlockLayout::Rgb) return kFormatUnsupported;

    // A variant that always has ten bits ignores the caller's limits: 0 to 1023 less 512 gives
    // -512 to 511. The level shift is applied in both cases, without regard to unsignedSamples.
    const SampleLimits limits =
        variant.alwaysTenBits ? SampleLimits({0, 1023}, MidScale(10))
                              : SampleLimits({info.lumaMin, info.lumaMax}, MidScale(info.bitDepth), variant.limitOrder);
    CutRun(source, {kRgb, variant.atDepth, BlockOrderOf(info.blockLayout), limits, limits}, info, call);
    return kFormatOk;
}

}  // namespace conversion
