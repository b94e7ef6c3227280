// From macroblocks of 8x8 blocks to a raster.
#include <algorithm>
#include <array>

#include "conversion/formatter/ColorConversion.h"
#include "conversion/formatter/walks/BlockLayout.h"
#include "conversion/formatter/walks/Walks.h"

namespace conversion {
namespace {

// A macroblock of eight rows is as long as any other.
struct MacroblockKind {
    // The role of each component's first block. Gather adds the place within the component to it
    // and looks the sum up in the block order.
    std::array<BlockRole, 3> components;
    // The distance from one macroblock of a run to the next, in blocks. It counts four blocks for
    // each component with two blocks across and two for each with one: 4 + 2 + 2 = 8 for YCbCr, 3
    // * 4 = 12 for RGB.
    int blocks;
};
constexpr MacroblockKind kYCbCr{{kLumaBlocks, kCbBlocks, kCrBlocks}, 8};
constexpr MacroblockKind kRgb{{kRedBlocks, kGreenBlocks, kBlueBlocks}, 12};

// A structure that is not known counts as two fields, stored one right after the other.
FormatterInfo_t WithKnownStructure(FormatterInfo_t info) {
    // The parameter is a copy, so the caller's info keeps its own structure and only the walk sees
    // the substitute.
    if (StoresBothFields(info.pictureStructure) || StoresOneField(info.pictureStructure)) return info;
    info.pictureStructure = DF_BufferFieldOrder_t::Field1ThenField2;
    info.fieldOffset = 0;
    info.frameLayout = true;
    return info;
}

// A V210 line takes whole groups of 48 pixels, and lines of macroblocks that lay closer would overwrite each other.
uint32_t BlockPitch(RasterShape shape, const FormatterInfo_t& info, int width) {
    if (shape.packing != RasterShape::Packing::V210) return info.linePitch2;
    return RasterGeometry::AtLeastOwnPitch(shape, info, info.linePitch2, width);
}

// Writes one run of macroblocks. Run relies on a Check that passed. The path, the kind and the
// call are held by reference and must outlive the walk, while the info is an adjusted copy.
class BlockWalk {
public:
    BlockWalk(RasterShape shape, const BlockOutputPath& path, const MacroblockKind& kind, const FormatterInfo_t& info,
              const BlockOutputCall& call)
        : path_(path),
          kind_(kind),
          info_(WithKnownStructure(info)),
          call_(call),
          order_(BlockOrderOf(info.blockLayout)),
          pixels_(kMacroblockSize / Divisor(info.resolution)),
          raster_(shape, info_, BlockPitch(shape, info, info.width / Divisor(info.resolution)),
                  info.width / Divisor(info.resolution)) {}

    // Nothing is written here, so a refusal leaves blocks and raster as they were. The structure
    // is read from the adjusted copy, after an unknown one has been replaced.
    FormatResult Check() const {
        const SplitPlanes<uint8_t>& planes = call_.record.planes;
        if (raster_.IsSplit() && (!planes.highBits || !planes.lowBits)) return kFormatNullPointer;
        if (FormatResult error = path_.check ? path_.check(info_) : kFormatOk) return error;
        // A path's own ability to reduce counts only where the structure stores a single field.
        // For any other structure the resolution is judged as if the path could not reduce.
        const bool reduces = path_.reduces && StoresOneField(info_.pictureStructure);
        return ServesResolution(info_.resolution, reduces) ? kFormatOk : kFormatUnsupported;
    }

    // The order matters only to `sideBySide` macroblocks, which overlap their neighbours in the run.
    void Run(uint32_t startBit) const {
        SplitPlanes<uint8_t>& planes = call_.record.planes;
        // The start bit shifts only a raster in one piece. A split one begins at the two plane
        // pointers of the record.
        const RasterRow origin = raster_.IsSplit() ? RasterRow{planes.highBits, planes.lowBits}
                                                   : RasterRow{call_.destination, nullptr, PhaseOfBit(startBit)};
        const BlockRows rows = SetupBlockLayout(info_, call_.record, path_.stepping);
        if (path_.stepping == BlockStepping::Vector) {
            // One row goes across the whole run before the next row starts, whereas the loop
            // further down finishes a macroblock before it moves right.
            for (const BlockRow& row : rows)
                for (ptrdiff_t macroblock = 0; macroblock < call_.count; ++macroblock) Write(macroblock, row, origin);
            return;
        }
        for (ptrdiff_t macroblock = 0; macroblock < call_.count; ++macroblock)
            for (const BlockRow& row : rows) Write(macroblock, row, origin);
        if (raster_.IsSplit()) {
            // The place just right of the run, for example 48 pixels on after three macroblocks of
            // 16. It goes back into the caller's record, so a further call with that record
            // carries on from there.
            const RasterRow next = raster_.Right(origin, ptrdiff_t{call_.count} * pixels_);
            planes = {next.lowBits, next.data};
        }
    }

private:
    using Levels = std::array<uint16_t, kMacroblockSize>;

    void Write(ptrdiff_t macroblock, const BlockRow& row, RasterRow origin) const {
        // Macroblocks lie one after the other: in a YCbCr run, macroblock 2 starts after 2 * 8 =
        // 16 blocks.
        const uint16_t* blocks = call_.blocks + macroblock * kind_.blocks * kBlockSamples;
        const Levels first = Gather(blocks, kind_.components[0], row);
        const Levels second = Gather(blocks, kind_.components[1], row);
        const Levels third = Gather(blocks, kind_.components[2], row);
        const RasterRow line =
            call_.record.fieldMacroblock ? raster_.PictureLine(origin, row.line) : raster_.CodedLine(origin, row.line);
        // Positions count pixels of the reduced picture. At half size a macroblock is 8 wide, so
        // macroblock 3 starts 24 pixels into the line, plus the row's own column.
        path_.write(info_, {first.data(), second.data(), third.data()}, pixels_,
                    raster_.Right(line, macroblock * pixels_ + row.column));
    }

    Levels Gather(const uint16_t* blocks, BlockRole component, const BlockRow& row) const {
        // Cb and Cr are one block wide, so their lower block is role + 1. The others are two wide,
        // so their lower right block is role + 1 * 2 + 1 = role + 3.
        const int across = component == kCbBlocks || component == kCrBlocks ? 1 : 2;
        // What each block adds to the line: 8 samples at full size, 4 at half size, where the
        // second block's samples therefore start at index 4.
        const int side = pixels_ / 2;
        Levels levels{};
        for (int i = 0; i < across; ++i) {
            const uint16_t* block = blocks + order_[component + row.lower * across + i] * kBlockSize;
            std::copy_n(block + row.offset, side, &levels[i * side]);
        }
        // For Cb and Cr only the first `side` entries are filled, and the rest stay zero.
        return levels;
    }

    const BlockOutputPath& path_;
    const MacroblockKind& kind_;
    FormatterInfo_t info_;
    const BlockOutputCall& call_;
    BlockOrder order_;
    int pixels_;
    // Must stay declared after `info_`: members are initialised in the order of declaration, and
    // the geometry is built from the adjusted copy.
    RasterGeometry raster_;
};

// Only the first macroblock of a run is widened. False where its blocks have no room for that.
bool WidenFirstMacroblock(const ChromaWidening& widening, const FormatterInfo_t& info, const BlockOutputCall& call) {
    const bool is411 = info.chromaFormat == DF_ChromaSubSampling_t::Chroma411;
    // An empty run has no macroblock to touch, and other chroma formats are left as they are. Both
    // count as success.
    if (call.count == 0 || (!is411 && info.chromaFormat != DF_ChromaSubSampling_t::Chroma420LineAlternate)) return true;
    const BlockOrder order = BlockOrderOf(info.blockLayout);
    const NarrowChroma chroma{is411 ? NarrowChroma::Subsampling::Horizontal411 : NarrowChroma::Subsampling::Vertical420,
                              CodeOf(info.resolution), call.record.chromaRebuild, order};
    // The layout is tested first, so WidenChroma is not called for one without lower blocks.
    return HasLowerBlocks(info.blockLayout) && WidenChroma(call.blocks, chroma, widening);
}

}  // namespace

FormatResult WriteBlocks(const OutputVariant& variant, const FormatterInfo_t& info, const BlockOutputCall& call) {
    const BlockOutputPath& path = variant.blocks;
    const BlockWalk walk(variant.shape, path, kYCbCr, info, call);
    if (FormatResult error = walk.Check()) return error;
    // Widening and conversion work on the caller's blocks, and the walk reads those blocks only in
    // Run. Both steps must therefore stay between Check and Run, with widening first so that the
    // conversion meets the widened chroma.
    if (path.widening && !WidenFirstMacroblock(*path.widening, info, call)) return kFormatUnsupported;
    if (path.converts601709 && info.convert601709)
        OptColorConversion(info.colorSpace).OptConvertMacroblock601709(info, call.blocks, call.count);
    // The start phase of the record applies to a lone macroblock only; a longer run starts at bit
    // 0.
    walk.Run(call.count == 1 ? call.record.outputStartPhase : 0);
    return kFormatOk;
}

FormatResult WriteBlocks(const RgbCodecOutputVariant& variant, const FormatterInfo_t& info,
                         const BlockOutputCall& call) {
    const BlockWalk walk(variant.shape, variant.blocks, kRgb, info, call);
    if (FormatResult error = walk.Check()) return error;
    // The walk steps 12 blocks a macroblock for `kRgb`, so a layout of another size would make it
    // read the wrong blocks.
    if (info.blockLayout != BlockLayout::Rgb) return kFormatUnsupported;
    walk.Run(0);
    return kFormatOk;
}

}  // namespace conversion
