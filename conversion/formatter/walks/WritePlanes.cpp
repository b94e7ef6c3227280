// From planes to a raster: one field a call, or consecutive lines.
#include <type_traits>

#include "conversion/formatter/walks/ChromaRows.h"
#include "conversion/formatter/walks/Walks.h"

namespace conversion {
namespace {

template <typename Sample>
class PlaneWalk {
public:
    PlaneWalk(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
              const LineOutputCall<Sample>& call)
        : path_(path),
          info_(info),
          call_(call),
          is420_(info.chromaFormat == DF_ChromaSubSampling_t::Chroma420 ||
                 (path.takesOthersAs420 && info.chromaFormat != DF_ChromaSubSampling_t::Chroma422)),
          width_(path.wholeGroups ? info.width / kGroupPixels * kGroupPixels : info.width),
          divisor_(PlanesAreReducedAlready() ? 1 : Divisor(info.resolution)),
          raster_(shape, info, PitchOf(shape, path, info, info.width / divisor_), info.width / divisor_),
          origin_{call.destination, raster_.IsSplit() ? call.record.lowBits : nullptr} {}

    FormatResult Run() const {
        if (FormatResult error = Check()) return error;
        if (is420_ || path_.rows422 == Rows422::Field)
            WriteField();
        else
            WriteLines();
        return kFormatOk;
    }

private:
    static constexpr int kGroupPixels = 16;
    static constexpr bool kTenBits = std::is_same_v<Sample, uint16_t>;

    static uint32_t PitchOf(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
                            int width) {
        return path.raisesShortPitch ? RasterGeometry::AtLeastOwnPitch(shape, info, info.linePitch2, width)
                                     : info.linePitch2;
    }

    bool InterleavedChroma() const { return call_.chromaStep == 2; }

    // Separate 8-bit 4:2:2 planes arrive at the size of the raster, and `width` is theirs.
    bool PlanesAreReducedAlready() const { return !is420_ && !kTenBits && !InterleavedChroma(); }

    // Chroma in 10-bit planes always belongs to the fields.
    bool ProgressiveChroma() const { return is420_ && call_.record.progressiveChroma && !kTenBits; }

    bool PlacesByStructure() const { return path_.rows422 == Rows422::Frame && !is420_ && divisor_ == 1; }

    FormatResult Check() const {
        if (raster_.IsSplit() && !origin_.lowBits) return kFormatNullPointer;
        const bool knownStructure = StoresBothFields(info_.pictureStructure) || StoresOneField(info_.pictureStructure);
        if ((PlacesByStructure() || path_.checksStructure420) && call_.lineCount > 1 && !knownStructure)
            return kFormatBadStructure;
        if (!is420_ && info_.chromaFormat != DF_ChromaSubSampling_t::Chroma422) return kFormatBadChroma;
        if (!ServesResolution(info_.resolution, path_.reduces)) return kFormatUnsupported;
        if (FormatResult error = path_.check ? path_.check(info_) : kFormatOk) return error;
        return width_ % (2 * divisor_) == 0 ? kFormatOk : kFormatOddCount;
    }

    void WriteField() const {
        // A field is half the picture's height as it is; only a quarter-size picture leaves lines out.
        const int lineStep = divisor_ == 4 ? 2 : 1;
        const bool planesHoldOneField = !is420_ && divisor_ > 1 && info_.halfSourceRowStep;
        const bool atPointers = is420_ || (path_.loneLineAtPointers && call_.lineCount <= 1);
        const int firstLine = atPointers ? 0 : static_cast<int>(call_.firstLine);
        for (int i = 0; i < static_cast<int>(call_.lineCount) / lineStep; ++i) {
            const int line = firstLine + i * lineStep;
            const int row = planesHoldOneField ? line : 2 * line;
            Write(row, is420_ ? Chroma420(line) : ChromaRows{row, row},
                  origin_.Down(i * call_.record.rasterLineStep, raster_.Pitch()));
        }
    }

    void WriteLines() const {
        const bool byStructure = PlacesByStructure();
        const ptrdiff_t firstLine = byStructure ? call_.firstLine : 0;
        for (int i = 0; i < static_cast<int>(call_.lineCount) / divisor_; ++i) {
            const int row = i * divisor_;
            // A lone line has no field to go to.
            Write(row, {row, row},
                  byStructure && call_.lineCount > 1 ? raster_.PictureLine(origin_, firstLine + i)
                                                     : origin_.Down(firstLine + i, raster_.Pitch()));
        }
    }

    ChromaRows Chroma420(int line) const {
        const LineFormatRecord& record = call_.record;
        const FieldChroma field{
            .lines = static_cast<int>(call_.lineCount),
            .secondField = record.secondField,
            .progressive = ProgressiveChroma(),
            .closedTop = record.firstStrip || !path_.readsStripFlags,
            .closedBottom = record.lastStrip || !path_.readsStripFlags,
            // With the even lines stored first, `secondField` is set for the planes' first field instead, whose
            // pointers lie at row 0, and is clear for the field that starts at row 1.
            .mayStartAtRow1 = record.secondField != StoresEvenLinesFirst(info_.pictureStructure),
        };
        if (divisor_ == 1) return field.RowsOf(line);
        const ReducedChroma& reduced = kTenBits              ? kReducedFromWords
                                       : InterleavedChroma() ? kReducedFromPairs
                                                             : kReducedFromBytes;
        return reduced.RowsOf(field, line, divisor_);
    }

    void Write(int lumaRow, ChromaRows chroma, RasterRow destination) const {
        const LineFormatRecord& record = call_.record;
        const ptrdiff_t lumaStride = record.lumaStride ? record.lumaStride : width_;
        const ptrdiff_t chromaStride = record.chromaStride ? record.chromaStride : width_ / 2 * call_.chromaStep;
        const PlanarRow<const Sample>& planes = call_.planes;
        const PlaneLine<Sample> line{
            .y = planes.y + lumaRow * lumaStride,
            .cb = {planes.cb + chroma.upper * chromaStride, planes.cb + chroma.lower * chromaStride},
            .cr = {planes.cr + chroma.upper * chromaStride, planes.cr + chroma.lower * chromaStride},
            .chromaStep = call_.chromaStep,
            .pixels = width_,
            .secondField = is420_ && record.secondField,
            .progressiveChroma = ProgressiveChroma(),
            .divisor = divisor_,
        };
        raster_.ClearPadding(destination);
        (is420_ ? path_.write420 : path_.write422)(info_, line, destination, call_.buffers);
    }

    const LineOutputPath<Sample>& path_;
    const FormatterInfo_t& info_;
    const LineOutputCall<Sample>& call_;
    bool is420_;
    int width_;
    int divisor_;
    RasterGeometry raster_;
    RasterRow origin_;
};

}  // namespace

template <typename Sample>
FormatResult WritePlanes(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
                         const LineOutputCall<Sample>& call) {
    return PlaneWalk<Sample>(shape, path, info, call).Run();
}

template FormatResult WritePlanes(RasterShape, const LineOutputPath<uint8_t>&, const FormatterInfo_t&,
                                  const LineOutputCall<uint8_t>&);
template FormatResult WritePlanes(RasterShape, const LineOutputPath<uint16_t>&, const FormatterInfo_t&,
                                  const LineOutputCall<uint16_t>&);

}  // namespace conversion
